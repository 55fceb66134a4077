// The eleven sound files: their format, rate, length and byte size, a level
// that is heard without clipping, clean starts and ends, and a shuffling loop
// that repeats without a seam.
#include "resources/catalogue.h"
#include "resources/resources.h"
#include "tests/resources/wave_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <ostream>
#include <vector>

namespace res {
// Has to be in namespace res, where GoogleTest looks it up through the type of its argument.
void PrintTo(const SoundEntry& e, std::ostream* os) {
    *os << e.name;
}
} // namespace res

namespace {

class Sound : public testing::TestWithParam<res::SoundEntry> {
protected:
    // Reads and parses the sound anew on each call. An error is not reported here, so tests check
    // that there are samples before using them.
    WaveFacts facts() const {
        const res::SoundEntry& e = GetParam();
        return readWave(
            res::wave(QString::fromLatin1(e.name.data(), static_cast<qsizetype>(e.name.size()))));
    }
};

TEST_P(Sound, IsMono16BitPcmAtItsRateLengthAndSize) {
    const res::SoundEntry& e = GetParam();
    const QByteArray file =
        res::wave(QString::fromLatin1(e.name.data(), static_cast<qsizetype>(e.name.size())));
    EXPECT_EQ(file.size(), e.byteSize);
    const WaveFacts f = readWave(file);
    ASSERT_TRUE(f.error.isEmpty()) << f.error.toStdString();
    // The RIFF size field leaves out the 8 bytes of the chunk's own id and size.
    EXPECT_EQ(f.riffSize, static_cast<std::uint32_t>(e.byteSize - 8));
    EXPECT_EQ(f.formatTag, 1);
    EXPECT_EQ(f.channels, 1);
    EXPECT_EQ(f.bitsPerSample, 16);
    EXPECT_EQ(f.sampleRate, e.sampleRate);
    // One channel of 16 bits takes 2 bytes per sample: at 22050 samples a second that is 44100
    // bytes.
    EXPECT_EQ(f.byteRate, e.sampleRate * 2);
    EXPECT_EQ(f.blockAlign, 2);
    // With a single channel, the sample count is the number of moments in time: 11025 samples at a
    // rate of 22050 last 500 ms.
    const double ms = 1000.0 * static_cast<double>(f.samples.size()) / e.sampleRate;
    EXPECT_NEAR(ms, e.lengthMs, 0.5);
}

TEST_P(Sound, IsClearlyHeardWithoutClipping) {
    const WaveFacts f = facts();
    ASSERT_FALSE(f.samples.empty());
    int peak = 0;
    for (const std::int16_t s : f.samples) {
        // Widened to int first, because -32768 has no positive counterpart in 16 bits. Its
        // magnitude of 32768 then fails the upper limit, just as 32767 does.
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    EXPECT_GT(peak, 8000);
    EXPECT_LT(peak, 32767);
}

INSTANTIATE_TEST_SUITE_P(All, Sound, testing::ValuesIn(res::soundTable),
                         [](const auto& info) { return std::string(info.param.name); });

// Every sound but the loop, which runs on into its own start.
std::vector<res::SoundEntry> oneShotSounds() {
    std::vector<res::SoundEntry> sounds;
    std::copy_if(res::soundTable.begin(), res::soundTable.end(), std::back_inserter(sounds),
                 [](const res::SoundEntry& e) { return e.name != "karten"; });
    return sounds;
}

// A class of its own gives these tests their own parameter list, while facts() is inherited.
class OneShotSound : public Sound {};

TEST_P(OneShotSound, StartsAndEndsWithoutAClick) {
    const WaveFacts f = facts();
    ASSERT_FALSE(f.samples.empty());
    // A jump from silence to a large value is heard as a click; 200 is under one percent of full
    // scale.
    EXPECT_LT(std::abs(f.samples.front()), 200);
    EXPECT_LT(std::abs(f.samples.back()), 200);
}

INSTANTIATE_TEST_SUITE_P(All, OneShotSound, testing::ValuesIn(oneShotSounds()),
                         [](const auto& info) { return std::string(info.param.name); });

// Compares the step from the last sample to the first with the steps inside the loop.
TEST(ShufflingLoop, RunsOnIntoItsStartWithoutASeam) {
    const WaveFacts f = readWave(res::wave(u"karten"));
    // Keeps size() - 800 below from wrapping around, as the type is unsigned, and ensures that
    // there are steps to sort.
    ASSERT_GT(f.samples.size(), 1000U);
    std::vector<int> steps;
    for (std::size_t i = 0; i + 1 < f.samples.size(); ++i) {
        steps.push_back(std::abs(f.samples[i + 1] - f.samples[i]));
    }
    std::sort(steps.begin(), steps.end());
    // The 99th percentile, so that a few extreme steps do not loosen the limit. With 1000 steps it
    // is the one at index 990.
    const int typical = steps[steps.size() * 99 / 100];
    const int seam = std::abs(f.samples.front() - f.samples.back());
    EXPECT_LE(seam, typical);
    // Both ends carry sound: the loop does not fall silent at its seam.
    const auto energy = [&f](std::size_t from, std::size_t count) {
        // The mean magnitude of count samples; the caller keeps from + count within the sample
        // vector.
        double sum = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            sum += std::abs(f.samples[i]);
        }
        return sum / static_cast<double>(count);
    };
    EXPECT_GT(energy(0, 800), 50);
    EXPECT_GT(energy(f.samples.size() - 800, 800), 50);
}

} // namespace
