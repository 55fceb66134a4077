// With no sound server to reach, the real player is silent and no call waits
// for a sound.
#include "platform/soundplayer.h"
#include "table/sound.h"
#include "tests/platform/testsounds.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>

#include <dlfcn.h>

namespace {

using Clock = std::chrono::steady_clock;

TEST(SoundWithoutServer, EveryCallReturnsWithoutWaitingForTheSound) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A server address where nothing listens; nothing may be started in its
    // place either.
    qputenv("PULSE_SERVER", ("unix:" + dir.filePath("nothing-here")).toUtf8());

    // Qt Multimedia comes with the first sound, not with the program or the
    // player, and a silent sound switch never loads it.
    const auto multimediaLoaded = [] {
        void* const library = dlopen("libQt6Multimedia.so.6", RTLD_NOW | RTLD_NOLOAD);
        if (library != nullptr) {
            dlclose(library);
        }
        return library != nullptr;
    };
    EXPECT_FALSE(multimediaLoaded());
    plat::SoundPlayer player;
    {
        table::SoundEffects switchedOff(
            player, [] { return false; }, &testsounds::wave);
        switchedOff.sound(u"karten", game::SoundMode::toEnd, false);
        player.stop();
        EXPECT_FALSE(multimediaLoaded());
    }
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
    EXPECT_TRUE(multimediaLoaded());
}

} // namespace
