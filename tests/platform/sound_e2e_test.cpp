// End to end on a real sound server: sound() through the real player and
// Qt's audio output into a null sink of a sound server of the test's own,
// whose monitor is recorded and measured. Built twice: on PulseAudio, and on
// PipeWire's PulseAudio server (VORLO_ON_PIPEWIRE), which GNOME and KDE run.
#include "platform/soundplayer.h"
#include "table/sound.h"
#include "tests/platform/testsounds.h"
#include "tests/support/pulseserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

namespace {

using Samples = std::vector<int16_t>;
using Clock = std::chrono::steady_clock;

std::vector<int16_t> clipSamples(QStringView name) {
    const auto clip = plat::decodeWave(testsounds::wave(name));
    EXPECT_TRUE(clip.has_value()) << "no sound " << name.toString().toStdString();
    if (!clip) {
        return {};
    }
    EXPECT_EQ(clip->format.sampleFormat(), QAudioFormat::Int16);
    EXPECT_EQ(clip->format.channelCount(), 1);
    Samples out(size_t(clip->pcm.size() / 2));
    std::memcpy(out.data(), clip->pcm.constData(), out.size() * 2);
    return out;
}

int clipRate(QStringView name) {
    const auto clip = plat::decodeWave(testsounds::wave(name));
    return clip ? clip->format.sampleRate() : 1;
}

// The first and one past the last sample louder than the threshold.
struct Span {
    size_t begin = 0;
    size_t end = 0;
    size_t size() const { return end - begin; }
};
std::optional<Span> loudSpan(const Samples& s, int threshold, size_t from = 0) {
    auto loud = [threshold](int16_t v) { return std::abs(int(v)) > threshold; };
    const auto first = std::find_if(s.begin() + std::min(from, s.size()), s.end(), loud);
    if (first == s.end()) {
        return std::nullopt;
    }
    const auto last = std::find_if(s.rbegin(), s.rend(), loud);
    return Span{size_t(first - s.begin()), size_t(s.rend() - last)};
}

double seconds(size_t samples, int rate) {
    return double(samples) / rate;
}

// Whether b matches a from the given offsets on for len samples, allowing a
// difference of tolerance in each.
bool matches(const Samples& a, size_t atA, const Samples& b, size_t atB, size_t len,
             int tolerance) {
    if (atA + len > a.size() || atB + len > b.size()) {
        return false;
    }
    for (size_t i = 0; i < len; ++i) {
        if (std::abs(int(a[atA + i]) - int(b[atB + i])) > tolerance) {
            return false;
        }
    }
    return true;
}

double millis(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

#ifdef VORLO_ON_PIPEWIRE
using SoundServer = pulsetest::PipeWireServer;
constexpr const char* serverName = "PipeWire";
// Its resampler starts each play where the graph's cycle stands, so two
// plays of a sound at another rate than the sink's differ in their samples.
constexpr bool resamplesAlike = false;
// PipeWire runs the whole graph in cycles as short as its most hurried
// client asks for; a recorder in a hurry would make them too short for a
// busy machine.
constexpr int recorderLatency = 20;
#else
using SoundServer = pulsetest::Server;
constexpr const char* serverName = "PulseAudio";
constexpr bool resamplesAlike = true;
constexpr int recorderLatency = 5;
#endif

class SoundEndToEnd : public testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new SoundServer;
        if (!server_->start()) {
            skipReason_ = server_->why().toStdString();
            return;
        }
        // The null sink answers a new recorder only at its next wake-up, up to
        // two seconds away; from then on one recorder serves every take.
        recorder_ = new pulsetest::Recorder(server_->address(), recorderLatency);
        if (!recorder_->waitForSound()) {
            skipReason_ = "the sink's monitor could not be recorded";
            return;
        }
        qputenv("PULSE_SERVER", server_->address().toUtf8());
        player_ = new plat::SoundPlayer;
    }
    static void TearDownTestSuite() {
        delete player_;
        player_ = nullptr;
        delete recorder_;
        recorder_ = nullptr;
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override {
        if (player_ == nullptr) {
            // On CI the servers are installed (scripts/install-deps.sh).
            if (qEnvironmentVariable("CI") == QLatin1String("true")) {
                FAIL() << "No " << serverName << " server could be started: " << skipReason_;
            }
            GTEST_SKIP() << "No " << serverName
                         << " server could be started, nothing was played: " << skipReason_;
        }
        effects_.emplace(
            *player_, [] { return true; }, &testsounds::wave);
    }

    void sound(const char16_t* was, game::SoundMode wie) { effects_->sound(was, wie, false); }

    // Records while the action runs and for a while after it, and returns
    // what the sink played, from the action on.
    template <typename Action>
    Samples record(Action action,
                   std::chrono::milliseconds after = std::chrono::milliseconds(400)) {
        recorder_->recordFor(std::chrono::milliseconds(100));
        const size_t from = recorder_->sampleCount();
        const Clock::time_point called = Clock::now();
        action();
        recorder_->recordFor(after);
        const Samples all = recorder_->samples();
        // Whatever still sounded before the action would not be the action's.
        const auto before = all.begin() + from;
        EXPECT_FALSE(loudSpan(Samples(before - pulsetest::sinkRate / 20, before), 0).has_value());
        if (const auto heard = loudSpan(all, 0, from)) {
            lastDelay_ = recorder_->arrival(heard->begin) - called;
        }
        return Samples(all.begin() + from, all.end());
    }

    Clock::duration lastDelay_{};

    static inline SoundServer* server_ = nullptr;
    static inline pulsetest::Recorder* recorder_ = nullptr;
    static inline plat::SoundPlayer* player_ = nullptr;
    static inline std::string skipReason_;

private:
    std::optional<table::SoundEffects> effects_;
};

// A sound's audible length, for the clip and for its recording, by one rule.
constexpr int audible = 300;

TEST_F(SoundEndToEnd, SyncEndeIsHeardInFullBeforeTheCallReturns) {
    const Samples clip = clipSamples(u"ende");
    const auto clipSpan = loudSpan(clip, audible);
    ASSERT_TRUE(clipSpan.has_value());
    const double expected = seconds(clipSpan->size(), clipRate(u"ende"));
    const auto length =
        std::chrono::microseconds(int64_t(clip.size()) * 1'000'000 / clipRate(u"ende"));

    // How the whole sound comes out of the sink when nothing cuts it off.
    const Samples whole = record([&] { sound(u"ende", game::SoundMode::background); },
                                 std::chrono::milliseconds(900));
    const auto wholeSpan = loudSpan(whole, 0);
    ASSERT_TRUE(wholeSpan.has_value()) << "nothing was heard";

    Clock::duration held{};
    const Samples heard = record([&] {
        const auto start = Clock::now();
        sound(u"ende", game::SoundMode::toEnd);
        held = Clock::now() - start;
        sound(nullptr, game::SoundMode::toEnd); // cuts off whatever is still to come
    });
    const auto heardSpan = loudSpan(heard, 0);
    ASSERT_TRUE(heardSpan.has_value()) << "nothing was heard";
    // Sample for sample the whole sound, its last one included.
    EXPECT_EQ(heardSpan->size(), wholeSpan->size());
    if (resamplesAlike) {
        EXPECT_TRUE(
            matches(heard, heardSpan->begin, whole, wholeSpan->begin, wholeSpan->size(), 2));
    }
    // And the sound as the file has it, by the same measure of loudness.
    const auto loud = loudSpan(heard, audible);
    ASSERT_TRUE(loud.has_value());
    EXPECT_NEAR(seconds(loud->size(), pulsetest::sinkRate), expected, 0.006);
    EXPECT_GE(held, length);

    std::printf("ende: %.1f ms heard of %.1f ms, the call held %.1f ms for a sound of %.1f ms, "
                "first sound %.1f ms after the call\n",
                seconds(loud->size(), pulsetest::sinkRate) * 1000, expected * 1000, millis(held),
                millis(length), millis(lastDelay_));
    RecordProperty("ende_delay_ms", int(millis(lastDelay_)));
}

TEST_F(SoundEndToEnd, TheStartSoundIsHeardInFullBeforeTheCallReturns) {
    // "anf" plays at the sink's own rate, so it arrives sample for sample.
    ASSERT_EQ(clipRate(u"anf"), pulsetest::sinkRate);
    const Samples clip = clipSamples(u"anf");
    const auto clipSpan = loudSpan(clip, 0);
    ASSERT_TRUE(clipSpan.has_value());
    const auto length =
        std::chrono::microseconds(int64_t(clip.size()) * 1'000'000 / clipRate(u"anf"));
    Clock::duration held{};
    const Samples heard = record([&] {
        const auto start = Clock::now();
        sound(u"anf", game::SoundMode::toEnd);
        held = Clock::now() - start;
    });
    const auto heardSpan = loudSpan(heard, 0);
    ASSERT_TRUE(heardSpan.has_value()) << "nothing was heard";
    EXPECT_EQ(heardSpan->size(), clipSpan->size());
    EXPECT_TRUE(matches(heard, heardSpan->begin, clip, clipSpan->begin, clipSpan->size(), 0))
        << "what was heard is not the start sound";
    EXPECT_GE(held, length);
    std::printf("anf on %s: %.1f ms heard, the call held %.1f ms, first sound %.1f ms after it\n",
                serverName, seconds(heardSpan->size(), pulsetest::sinkRate) * 1000, millis(held),
                millis(lastDelay_));
}

TEST_F(SoundEndToEnd, KartenLoopsForSixSecondsWithoutAGapAndSilenceFollowsTheStop) {
    ASSERT_EQ(clipRate(u"karten"), pulsetest::sinkRate); // played untouched, sample for sample
    const Samples clip = clipSamples(u"karten");
    const auto clipStart = loudSpan(clip, 0);
    ASSERT_TRUE(clipStart.has_value());

    Clock::duration looped{};
    const Samples heard = record([&] {
        const auto start = Clock::now();
        sound(u"karten", game::SoundMode::looping);
        std::this_thread::sleep_for(std::chrono::seconds(6));
        sound(nullptr, game::SoundMode::toEnd);
        looped = Clock::now() - start;
    });
    const auto heardSpan = loudSpan(heard, 0);
    ASSERT_TRUE(heardSpan.has_value()) << "nothing was heard";
    ASSERT_GE(heardSpan->begin, clipStart->begin);
    const size_t start = heardSpan->begin - clipStart->begin; // where the clip's first sample lies

    // Every sample from the first to the stop is the clip's, repeated: no
    // gap, no repeat, no skip at a loop point.
    size_t same = 0;
    while (start + same < heard.size() && heard[start + same] == clip[same % clip.size()]) {
        ++same;
    }
    const double length = seconds(same, pulsetest::sinkRate);
    EXPECT_NEAR(length, millis(looped) / 1000, 0.15);
    EXPECT_GT(same, 2 * clip.size()) << "not even two loop points were passed";
    // After the stop: silence, to the end of the recording.
    const auto after = loudSpan(heard, 0, start + same);
    EXPECT_FALSE(after.has_value())
        << "sound " << seconds(after->begin - start, pulsetest::sinkRate) << " s after the start";
    EXPECT_GT(heard.size() - (start + same), size_t(pulsetest::sinkRate / 4));
    std::printf("karten: %.3f s played without a seam in %.3f s of looping, %zu loop points\n",
                length, millis(looped) / 1000, same / clip.size());
}

// The arrow's beginning is told from the los2 by the samples each gives
// alone, which only a server that resamples alike repeats exactly.
#ifndef VORLO_ON_PIPEWIRE
TEST_F(SoundEndToEnd, ArrowIsCutOffByTheLos2ThatFollowsIt) {
    // How each sounds alone, through the same output and resampling.
    const Samples arrow = record([&] { sound(u"arrow", game::SoundMode::toEnd); });
    const Samples los2 = record([&] { sound(u"los2", game::SoundMode::toEnd); });
    const auto arrowSpan = loudSpan(arrow, 0);
    const auto los2Span = loudSpan(los2, 0);
    ASSERT_TRUE(arrowSpan && los2Span);
    const Samples arrowAlone(arrow.begin() + arrowSpan->begin, arrow.begin() + arrowSpan->end);
    const Samples los2Alone(los2.begin() + los2Span->begin, los2.begin() + los2Span->end);

    const Samples both = record(
        [&] {
            sound(u"arrow", game::SoundMode::background);
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            sound(u"los2", game::SoundMode::background);
        },
        std::chrono::milliseconds(1000));
    // The recording ends with the whole los2, alone ...
    size_t los2At = both.size();
    for (size_t at = 0; at + los2Alone.size() <= both.size(); ++at) {
        if (matches(both, at, los2Alone, 0, los2Alone.size(), 2)) {
            los2At = at;
            break;
        }
    }
    ASSERT_LT(los2At, both.size()) << "los2 is not heard in full and alone";
    EXPECT_FALSE(loudSpan(both, 0, los2At + los2Alone.size()).has_value());
    // ... and before it lies only a beginning of the arrow, never all of it.
    const Samples before(both.begin(), both.begin() + los2At);
    if (const auto cut = loudSpan(before, 0)) {
        EXPECT_LT(cut->size(), arrowAlone.size()) << "the arrow was heard in full";
        EXPECT_TRUE(matches(before, cut->begin, arrowAlone, 0, cut->size(), 2))
            << "what comes before los2 is not the arrow's beginning";
        std::printf("arrow: %.1f ms of %.1f ms heard before los2 cut it off\n",
                    seconds(cut->size(), pulsetest::sinkRate) * 1000,
                    seconds(arrowAlone.size(), pulsetest::sinkRate) * 1000);
    }
}

#endif

TEST_F(SoundEndToEnd, DelayFromTheCallToTheSink) {
    std::vector<double> delays;
    for (int i = 0; i < 5; ++i) {
        const Samples heard = record([&] { sound(u"click", game::SoundMode::background); },
                                     std::chrono::milliseconds(150));
        ASSERT_TRUE(loudSpan(heard, 0).has_value()) << "click " << i << " was not heard";
        delays.push_back(millis(lastDelay_));
    }
    std::sort(delays.begin(), delays.end());
    std::printf("click: delay from the call to the sink %.1f ms median, %.1f to %.1f ms\n",
                delays[2], delays.front(), delays.back());
    RecordProperty("click_delay_median_ms", int(delays[2]));
}

} // namespace
