// The sound server dies while a sound plays: from then on the player is
// silent and no call waits for a sound.
#include "platform/soundplayer.h"
#include "table/sound.h"
#include "tests/platform/testsounds.h"
#include "tests/support/pulseserver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

TEST(SoundServerLoss, CallsReturnWithoutWaitingOnceTheServerHasDied) {
    pulsetest::Server server;
    if (!server.start()) {
        GTEST_SKIP() << "No PulseAudio server could be started, nothing was played: "
                     << server.why().toStdString();
    }
    qputenv("PULSE_SERVER", server.address().toUtf8());
    plat::SoundPlayer player;
    table::SoundEffects effects(
        player, [] { return true; }, &testsounds::wave);
    const auto ende = plat::decodeWave(testsounds::wave(u"ende"));
    ASSERT_TRUE(ende.has_value());

    const auto before = Clock::now();
    effects.sound(u"ende", game::SoundMode::toEnd, false);
    ASSERT_GE(Clock::now() - before, ende->duration()) << "the server did not play";

    effects.sound(u"karten", game::SoundMode::looping, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    server.kill();
    // Time for the client library to see the connection go, generous for a
    // busy machine; nothing outside the player tells when it has. (A stream
    // set up in the very moment the server dies hangs inside Qt 6.4's
    // PulseAudio backend; the player then leaves that thread behind, see
    // SoundPlayer.)
    std::this_thread::sleep_for(std::chrono::seconds(1));

    const auto start = Clock::now();
    for (int i = 0; i < 3; ++i) {
        effects.sound(u"ende", game::SoundMode::toEnd, false);
        effects.sound(u"karten", game::SoundMode::looping, false);
        effects.sound(nullptr, game::SoundMode::toEnd, false);
    }
    // Three synchronous sounds that waited would take three times as long.
    EXPECT_LT(Clock::now() - start, ende->duration());
}

} // namespace
