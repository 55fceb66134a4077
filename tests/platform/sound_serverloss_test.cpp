// The sound server dies while a sound plays: from then on the player is
// silent and no call waits for a sound.
#include "platform/soundplayer.h"
#include "table/sound.h"
#include "tests/platform/testsounds.h"
#include "tests/support/eventually.h"
#include "tests/support/pulseserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace {

using namespace std::chrono_literals;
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

    {
        // The loop is heard on the sink before the server dies.
        pulsetest::Recorder recorder(server.address());
        effects.sound(u"karten", game::SoundMode::looping, false);
        const auto heard = [&] {
            const std::vector<int16_t> samples = recorder.samples();
            return std::any_of(samples.begin(), samples.end(), [](int16_t s) { return s != 0; });
        };
        ASSERT_TRUE(testing_support::eventually(heard)) << "the loop was not heard";
        server.kill();
    }
    // Until the client library has seen the connection go (nothing outside
    // the player shows when), a synchronous sound may still wait for its
    // length; once it has, every call returns at once. (A stream set up in
    // the very moment the server dies hangs inside Qt 6.4's PulseAudio
    // backend; the player then leaves that thread behind, see SoundPlayer.)
    const auto returnsAtOnce = [&] {
        const auto start = Clock::now();
        effects.sound(u"ende", game::SoundMode::toEnd, false);
        return Clock::now() - start < ende->duration() / 2;
    };
    ASSERT_TRUE(testing_support::eventually(returnsAtOnce, 30s))
        << "a synchronous sound still waits long after the server died";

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
