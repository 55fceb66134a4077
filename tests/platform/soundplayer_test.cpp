// The player's semantics on a stand-in device that plays in real time and
// keeps what it played: sync, async, loop, replace, stop, and a device that is
// missing, breaks or stalls.
#include "platform/soundplayer.h"
#include "tests/support/fakeaudio.h"
#include "tests/support/wavefiles.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

using fakeaudio::waitUntil;
using plat::PlayMode;
using plat::SoundPlayer;

namespace {

std::shared_ptr<const plat::WaveClip> clip16(int rate, size_t samples) {
    const auto decoded =
        plat::decodeWave(testwave::wave(rate, 1, 16, testwave::pcm16(testwave::ramp(samples))));
    return std::make_shared<const plat::WaveClip>(*decoded);
}

std::shared_ptr<const plat::WaveClip> clip8(int rate, size_t samples) {
    QByteArray pcm;
    for (size_t i = 0; i < samples; ++i) {
        pcm.append(char(1 + i % 100));
    }
    return std::make_shared<const plat::WaveClip>(
        *plat::decodeWave(testwave::wave(rate, 1, 8, pcm)));
}

// The first len bytes of the clip played over and over.
QByteArray repeated(const QByteArray& pcm, qsizetype len) {
    QByteArray out;
    while (out.size() < len) {
        out += pcm;
    }
    return out.left(len);
}

class SoundPlayerTest : public testing::Test {
protected:
    fakeaudio::Device device;
    std::unique_ptr<SoundPlayer> player = std::make_unique<SoundPlayer>(device.output());

    bool closed(size_t take) {
        return waitUntil([&] { return device.takeCount() > take && device.take(take).closed; });
    }
};

TEST_F(SoundPlayerTest, SyncReturnsOnceTheWholeSoundHasPlayed) {
    // The silence that pushes the end out of the buffer differs by format.
    const struct {
        const char* what;
        std::shared_ptr<const plat::WaveClip> clip;
        char silence;
    } cases[] = {{"16 bit", clip16(16000, 1600), 0}, {"8 bit", clip8(8000, 800), char(0x80)}};
    size_t take = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        player->play(c.clip, PlayMode::Sync);
        ASSERT_EQ(device.takeCount(), take + 1);
        const fakeaudio::Take t = device.take(take++);
        EXPECT_TRUE(t.closed);
        EXPECT_EQ(t.format, c.clip->format);
        ASSERT_GE(t.heard.size(), c.clip->pcm.size());
        EXPECT_EQ(t.heard.left(c.clip->pcm.size()), c.clip->pcm);
        EXPECT_EQ(t.heard.mid(c.clip->pcm.size()).count(c.silence),
                  t.heard.size() - c.clip->pcm.size());
    }
}

TEST_F(SoundPlayerTest, AsyncReturnsWhileTheSoundPlaysOnToItsEnd) {
    const auto clip = clip16(8000, 8000); // one second
    player->play(clip, PlayMode::Async);
    ASSERT_TRUE(waitUntil([&] { return device.takeCount() == 1; }));
    EXPECT_LT(device.take(0).heard.size(), clip->pcm.size());
    ASSERT_TRUE(closed(0));
    EXPECT_TRUE(device.take(0).heard.startsWith(clip->pcm));
}

TEST_F(SoundPlayerTest, ANewSoundCutsOffTheOneThatPlays) {
    const auto first = clip16(8000, 8000);
    const auto second = clip16(11025, 1100);
    for (PlayMode mode : {PlayMode::Async, PlayMode::Loop}) {
        const size_t take = device.takeCount();
        player->play(first, mode);
        ASSERT_TRUE(waitUntil([&] { return device.takeCount() == take + 1; }));
        ASSERT_TRUE(waitUntil([&] { return device.take(take).heard.size() > 400; }));
        player->play(second, PlayMode::Sync);

        const fakeaudio::Take cut = device.take(take);
        EXPECT_TRUE(cut.closed);
        EXPECT_LT(cut.heard.size(), first->pcm.size());
        EXPECT_TRUE(first->pcm.startsWith(cut.heard));
        EXPECT_TRUE(device.take(take + 1).heard.startsWith(second->pcm));
    }
}

TEST_F(SoundPlayerTest, LoopRepeatsWithoutASeamUntilStopped) {
    const auto clip = clip16(16000, 800); // 50 ms, so many loop points pass
    player->play(clip, PlayMode::Loop);
    ASSERT_TRUE(waitUntil([&] { return device.takeCount() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return device.take(0).heard.size() > 4 * clip->pcm.size(); }));
    EXPECT_FALSE(device.take(0).closed);
    player->stop();
    ASSERT_TRUE(closed(0));
    const QByteArray heard = device.take(0).heard;
    EXPECT_EQ(heard, repeated(clip->pcm, heard.size()));
}

// A sound played once asks for a short buffer, as its start and a waiting
// caller's end depend on it; a loop asks for one that rides out a player
// thread held up on a busy machine.
TEST_F(SoundPlayerTest, TheBufferAskedForFollowsTheMode) {
    using std::chrono::milliseconds;
    const struct {
        PlayMode mode;
        milliseconds atLeast;
        milliseconds atMost;
    } cases[] = {
        {PlayMode::Sync, milliseconds(20), milliseconds(50)},
        {PlayMode::Async, milliseconds(20), milliseconds(50)},
        {PlayMode::Loop, milliseconds(250), milliseconds(1000)},
    };
    const auto clip = clip16(8000, 400);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(int(cases[i].mode));
        player->play(clip, cases[i].mode);
        ASSERT_TRUE(waitUntil([&] { return device.takeCount() == i + 1; }));
        const auto asked = device.take(i).bufferAsked;
        EXPECT_GE(asked, cases[i].atLeast);
        EXPECT_LE(asked, cases[i].atMost);
    }
    player->stop();
    ASSERT_TRUE(closed(std::size(cases) - 1));
}

TEST_F(SoundPlayerTest, StopWithNothingPlayingOpensNothing) {
    player->stop();
    player->play(nullptr, PlayMode::Sync);
    player.reset(); // waits for the player's thread to finish its work
    EXPECT_EQ(device.takeCount(), 0u);
}

TEST_F(SoundPlayerTest, DestroyingThePlayerSilencesIt) {
    player->play(clip16(8000, 16000), PlayMode::Loop);
    ASSERT_TRUE(waitUntil([&] { return device.takeCount() == 1; }));
    player.reset();
    EXPECT_TRUE(device.take(0).closed);
}

// A server takes bytes ahead of playing them and drops what it holds when
// the stream closes: a sound is over, and a caller waiting for it goes on,
// only once its last sample has been played out, not once it was taken.
TEST(SoundPlayerBehindAServerWithLatency, ASoundEndsOnlyOnceItsLastSampleHasBeenHeard) {
    const auto clip = clip16(16000, 1600); // 100 ms
    const struct {
        const char* what;
        PlayMode mode;
        std::chrono::milliseconds latency;
    } cases[] = {
        {"to the end, 150 ms held", PlayMode::Sync, std::chrono::milliseconds(150)},
        {"to the end, 20 ms held", PlayMode::Sync, std::chrono::milliseconds(20)},
        {"in the background, 150 ms held", PlayMode::Async, std::chrono::milliseconds(150)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fakeaudio::Device device({.latency = c.latency});
        SoundPlayer player(device.output());
        player.play(clip, c.mode);
        if (c.mode == PlayMode::Sync) {
            ASSERT_EQ(device.takeCount(), 1u);
            EXPECT_TRUE(device.take(0).closed) << "the call returned before the sound's end";
        }
        ASSERT_TRUE(waitUntil([&] { return device.takeCount() == 1 && device.take(0).closed; }));
        const QByteArray heard = device.take(0).heard;
        EXPECT_TRUE(heard.startsWith(clip->pcm))
            << "heard " << heard.size() << " of " << clip->pcm.size() << " bytes";
    }
}

// Preparing connects on the player's own thread: the caller goes on at
// once, and a sound asked for during the connection plays after it.
TEST(SoundPlayerPrepare, ConnectsOnThePlayersThreadWithoutHoldingTheCaller) {
    struct Connecting final : plat::PcmOutput {
        explicit Connecting(fakeaudio::Device& d)
            : inner(d.output()) {}
        std::unique_ptr<plat::PcmStream> open(const QAudioFormat& format,
                                              std::chrono::microseconds buffer) override {
            return inner->open(format, buffer);
        }
        void prepare() override {
            // Connecting takes until the caller has moved on.
            (void)waitUntil([this] { return callerWentOn.load(); });
            sawCallerGoOn = callerWentOn.load();
            thread = QThread::currentThread();
            ++prepares;
        }
        std::unique_ptr<plat::PcmOutput> inner;
        std::atomic<bool> callerWentOn = false;
        std::atomic<bool> sawCallerGoOn = false;
        std::atomic<QThread*> thread = nullptr;
        std::atomic<int> prepares = 0;
    };
    fakeaudio::Device device;
    auto output = std::make_unique<Connecting>(device);
    Connecting& connecting = *output;
    SoundPlayer player(std::move(output));
    player.prepare();
    connecting.callerWentOn = true;
    player.play(clip16(8000, 400), PlayMode::Sync);
    EXPECT_EQ(connecting.prepares.load(), 1);
    EXPECT_TRUE(connecting.sawCallerGoOn.load()) << "prepare() held its caller";
    EXPECT_NE(connecting.thread.load(), QThread::currentThread());
    ASSERT_EQ(device.takeCount(), 1u);
    EXPECT_GE(device.take(0).heard.size(), 800); // the whole sound, then silence
}

TEST(SoundPlayerWithoutDevice, EveryCallReturnsAndTheProgramGoesOn) {
    const auto longClip = clip16(8000, 80000); // ten seconds
    const struct {
        const char* what;
        fakeaudio::Options options;
        bool opened;
    } cases[] = {
        {"no device", {.noDevice = true}, false},
        {"the device breaks", {.failAfterBytes = 800}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fakeaudio::Device device(c.options);
        SoundPlayer player(device.output());
        player.play(longClip, PlayMode::Sync);
        player.play(longClip, PlayMode::Async);
        player.play(longClip, PlayMode::Loop);
        player.stop();
        ASSERT_TRUE(waitUntil([&] {
            return device.takeCount() == (c.opened ? 3u : 0u) &&
                   (!c.opened || device.take(2).closed);
        }));
        for (size_t i = 0; i < device.takeCount(); ++i) {
            EXPECT_LT(device.take(i).heard.size(), longClip->pcm.size());
        }
    }
}

TEST(SoundPlayerWithoutDevice, AStalledDeviceReleasesASyncCallerAfterTheSoundsLength) {
    fakeaudio::Device device({.stalled = true});
    SoundPlayer player(device.output());
    player.play(clip16(8000, 800), PlayMode::Sync);
    ASSERT_EQ(device.takeCount(), 1u);
    EXPECT_TRUE(waitUntil([&] { return device.take(0).closed; }));
    EXPECT_TRUE(device.take(0).heard.isEmpty());
}

TEST(SoundPlayerWithoutDevice, AnOutputHangingInTheAudioLibraryHoldsNoCaller) {
    // Outlives the player's thread, which is left behind while it hangs: the
    // process keeps it to its end, as the player keeps that thread.
    static auto* const device = new fakeaudio::Device({.hangOnOpen = true});
    auto player = std::make_unique<SoundPlayer>(device->output());
    const auto longClip = clip16(8000, 80000); // ten seconds
    const auto start = std::chrono::steady_clock::now();
    player->play(longClip, PlayMode::Sync);
    EXPECT_TRUE(device->openPending());
    player->play(longClip, PlayMode::Sync);
    player->play(longClip, PlayMode::Loop);
    player->stop();
    player.reset();
    // Against the sound's own length: a caller held until the sound's end
    // or its grace would take longer.
    EXPECT_LT(std::chrono::steady_clock::now() - start, longClip->duration());
    EXPECT_TRUE(device->openPending());
    EXPECT_EQ(device->takeCount(), 0u);
    device->release();
}

} // namespace
