// With no sound server to reach, the real player is silent and no call waits
// for a sound.
#include "platform/soundplayer.h"
#include "table/sound.h"
#include "tests/sound/testsounds.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

TEST(SoundWithoutServer, EveryCallReturnsWithoutWaitingForTheSound) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A server address where nothing listens; nothing may be started in its
    // place either.
    qputenv("PULSE_SERVER", ("unix:" + dir.filePath("nothing-here")).toUtf8());

    plat::SoundPlayer player;
    table::SoundEffects effects(
        player, [] { return true; }, &testsounds::wave);
    const auto karten = plat::decodeWave(testsounds::wave(u"karten"));
    ASSERT_TRUE(karten.has_value());

    const auto start = Clock::now();
    effects.sound(u"karten", game::SoundMode::toEnd, false);
    effects.sound(u"karten", game::SoundMode::looping, false);
    effects.sound(u"ende", game::SoundMode::toEnd, false);
    effects.sound(nullptr, game::SoundMode::toEnd, false);
    // Measured against the sounds' own length: a call that waited for a
    // sound would take at least that long.
    EXPECT_LT(Clock::now() - start, karten->duration());
}

} // namespace
