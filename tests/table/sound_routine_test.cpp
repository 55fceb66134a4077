// sound(was, wie, trotzdem): the sound switch, forced play, stop, the modes,
// names in any case, decoding once, and sounds that are missing or damaged.
#include "table/sound.h"
#include "tests/support/fakeaudio.h"
#include "tests/support/wavefiles.h"

#include <gtest/gtest.h>

#include <map>

using plat::PlayMode;

namespace {

// Keeps every request instead of playing it.
class RecordingOutput final : public plat::SoundOutput {
public:
    struct Call {
        std::shared_ptr<const plat::WaveClip> clip; // null for a stop
        PlayMode mode = PlayMode::Sync;
    };
    // Holding the shared pointer keeps the clip alive, so comparing pointers between calls later
    // is meaningful.
    void play(std::shared_ptr<const plat::WaveClip> clip, PlayMode mode) override {
        calls.push_back({std::move(clip), mode});
    }
    // A stop goes into the same list as a default Call, which keeps its place in the order among
    // the plays.
    void stop() override { calls.push_back({}); }

    std::vector<Call> calls;
};

// Each test gets fresh effects and so starts with nothing looked up or decoded. The files are only
// filled in the constructor body, after the effects exist, which works because wave() reads them
// when a sound is asked for.
class SoundRoutine : public testing::Test {
protected:
    SoundRoutine() {
        files["arrow"] = testwave::wave(44100, 1, 16, testwave::pcm16(testwave::ramp(1720)));
        files["click"] = testwave::wave(11025, 1, 16, testwave::pcm16(testwave::ramp(352)));
        // The length 12 must be given because the text holds zero bytes; without it the array
        // would end after the fifth byte.
        files["bite"] = QByteArray("RIFF\x04\0\0\0WAVE", 12); // damaged: no format, no samples
    }

    // Counts under the name exactly as it is passed in, so the tests see both how often and in
    // which spelling a sound is looked up. An unknown name yields an empty array.
    QByteArray wave(QStringView name) {
        ++lookups[name.toString()];
        return files.value(name.toString());
    }

    bool BLTon = false;
    QHash<QString, QByteArray> files;
    std::map<QString, int> lookups;
    RecordingOutput output;
    // Must stay the last member: it holds a reference to output, and its callbacks reach the other
    // members through this. The switch is read through a callback, so a test can flip BLTon
    // between calls.
    table::SoundEffects effects{output, [this] { return BLTon; },
                                [this](QStringView name) { return wave(name); }};
};

// Only an unforced call with the switch off is dropped, and that holds for a stop (null name) as
// well as for a play.
TEST_F(SoundRoutine, SwitchOffSilencesEverythingButForcedCalls) {
    const struct {
        bool on;
        const char16_t* was;
        bool trotzdem;
        size_t calls;
        bool isStop;
    } cases[] = {
        {false, u"arrow", false, 0, false}, {false, nullptr, false, 0, false},
        {false, u"arrow", true, 1, false},  {false, nullptr, true, 1, true},
        {true, u"arrow", false, 1, false},  {true, nullptr, false, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "on " << c.on << " stop " << (c.was == nullptr)
                                        << " forced " << c.trotzdem);
        output.calls.clear();
        BLTon = c.on;
        effects.sound(c.was, game::SoundMode::background, c.trotzdem);
        // The same request through the const char* overload; the typed conditional also picks that
        // overload for null. Hence two recorded calls for each one expected below.
        effects.sound(c.was == nullptr ? nullptr : "arrow", game::SoundMode::background,
                      c.trotzdem);
        ASSERT_EQ(output.calls.size(), 2 * c.calls);
        for (const auto& call : output.calls) {
            EXPECT_EQ(call.clip == nullptr, c.isStop);
        }
    }
}

TEST_F(SoundRoutine, ModesMapToSyncAsyncAndLoop) {
    BLTon = true;
    const std::pair<game::SoundMode, PlayMode> cases[] = {
        {game::SoundMode::toEnd, PlayMode::Sync},
        {game::SoundMode::background, PlayMode::Async},
        {game::SoundMode::looping, PlayMode::Loop}};
    for (const auto& [wie, mode] : cases) {
        SCOPED_TRACE(static_cast<int>(wie));
        output.calls.clear();
        // The sound must be an intact one, since a damaged one would be recorded without a clip
        // and with no mode to compare.
        effects.sound(u"click", wie, false);
        ASSERT_EQ(output.calls.size(), 1u);
        ASSERT_NE(output.calls[0].clip, nullptr);
        EXPECT_EQ(output.calls[0].mode, mode);
    }
}

TEST_F(SoundRoutine, NamesMatchInAnyCaseAndSpellingAndAreDecodedOnce) {
    BLTon = true;
    effects.sound(u"arrow", game::SoundMode::background, false);
    effects.sound(u"ARROW", game::SoundMode::background, false);
    effects.sound("Arrow", game::SoundMode::toEnd, false);
    ASSERT_EQ(output.calls.size(), 3u);
    EXPECT_EQ(lookups["arrow"], 1);
    // If the lookup had used another spelling, the subscript above would have added "arrow" as a
    // second key, so a size of 1 proves the lower-case name.
    EXPECT_EQ(lookups.size(), 1u);
    // Equal pointers, not merely equal samples: the decoded clip itself is reused.
    EXPECT_EQ(output.calls[0].clip, output.calls[1].clip);
    EXPECT_EQ(output.calls[0].clip, output.calls[2].clip);
    EXPECT_EQ(output.calls[0].clip->format.sampleRate(), 44100);
    // 1720 mono frames of two bytes each, 3440 bytes.
    EXPECT_EQ(output.calls[0].clip->pcm.size(), 2 * 1720);
}

// Six requests, three per name, each give one entry without a clip, yet each name is looked up
// once: a failure is remembered like a decoded clip.
TEST_F(SoundRoutine, MissingOrDamagedSoundsEndWhatPlaysAndAreLookedUpOnce) {
    BLTon = true;
    for (const char16_t* name : {u"nothing", u"bite"}) {
        for (const game::SoundMode wie :
             {game::SoundMode::toEnd, game::SoundMode::background, game::SoundMode::looping}) {
            output.calls.clear();
            effects.sound(name, wie, false);
            ASSERT_EQ(output.calls.size(), 1u);
            EXPECT_EQ(output.calls[0].clip, nullptr);
        }
    }
    EXPECT_EQ(lookups["nothing"], 1);
    EXPECT_EQ(lookups["bite"], 1);
}

// The routine on the real player, over a device that keeps what it played.
TEST(SoundRoutineOnPlayer, StopsWhileSwitchedOffLeaveALoopPlayingAndTheClickEndsIt) {
    fakeaudio::Device device;
    // The player works on the device and the effects on the player, so they are declared in this
    // order and destroyed in reverse.
    plat::SoundPlayer player(device.output());
    bool BLTon = true;
    const QByteArray karten = testwave::wave(16000, 1, 16, testwave::pcm16(testwave::ramp(1600)));
    // The rates differ, 16000 against 11025, so the format of a take tells which sound it is.
    const QByteArray click = testwave::wave(11025, 1, 16, testwave::pcm16(testwave::ramp(352)));
    table::SoundEffects effects(
        player, [&] { return BLTon; },
        [&](QStringView name) { return name == u"karten" ? karten : click; });

    effects.sound(u"karten", game::SoundMode::looping, false);
    ASSERT_TRUE(fakeaudio::waitUntil([&] { return device.takeCount() == 1; }));
    BLTon = false;
    // Both calls are unforced and the switch is off, so the effects drop the stop and the click
    // alike.
    effects.sound(nullptr, game::SoundMode::toEnd, false);
    effects.sound(u"click", game::SoundMode::toEnd, false);
    // Nothing above reached the player, so the loop is still going.
    const qsizetype before = device.take(0).heard.size();
    // One pass of karten is 1600 * 2 = 3200 bytes. Growth beyond that cannot come from the rest of
    // a single pass, so the sound must have started over.
    ASSERT_TRUE(fakeaudio::waitUntil([&] { return device.take(0).heard.size() > before + 3200; }));
    EXPECT_FALSE(device.take(0).closed);

    // Forced, so it gets through although BLTon is still false, and it takes the place of the loop
    // on a second take.
    effects.sound(u"click", game::SoundMode::background, true); // the loudspeaker's own click
    ASSERT_TRUE(fakeaudio::waitUntil([&] { return device.takeCount() == 2; }));
    EXPECT_TRUE(device.take(0).closed);
    EXPECT_EQ(device.take(1).format.sampleRate(), 11025);
}

} // namespace
