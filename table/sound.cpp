/*
 * Turns a named sound into a decoded clip and hands it to the sound output. Both spellings of a
 * name become one QString and meet in play, which asks the switch first and then either stops the
 * output or starts a clip. Clips are shared pointers, so the map and the output can hold the same
 * decoded sound.
 */
#include "table/sound.h"

#include <cassert>

namespace table {
namespace {

plat::PlayMode playModeOf(game::SoundMode wie) {
    switch (wie) {
    case game::SoundMode::toEnd:
        return plat::PlayMode::Sync;
    case game::SoundMode::background:
        return plat::PlayMode::Async;
    case game::SoundMode::looping:
        return plat::PlayMode::Loop;
    }
    assert(!"not a sound mode");
    return plat::PlayMode::Async;
}

} // namespace

SoundEffects::SoundEffects(plat::SoundOutput& output, SwitchReader BLTon, WaveLookup wave)
    : output_(output)
    , BLTon_(std::move(BLTon))
    , wave_(std::move(wave)) {}

void SoundEffects::sound(const char16_t* was, game::SoundMode wie, bool trotzdem) {
    const QString name = was != nullptr ? QString::fromUtf16(was) : QString();
    // Null is passed on as a null pointer, since an empty name is looked up like other names.
    play(was != nullptr ? &name : nullptr, wie, trotzdem);
}

void SoundEffects::sound(const char* was, game::SoundMode wie, bool trotzdem) {
    const QString name = was != nullptr ? QString::fromUtf8(was) : QString();
    play(was != nullptr ? &name : nullptr, wie, trotzdem);
}

void SoundEffects::play(const QString* name, game::SoundMode wie, bool trotzdem) {
    if (!trotzdem && !BLTon_()) {
        return; // switched off: not even a stop
    }
    if (name == nullptr) {
        output_.stop();
        return;
    }
    if (auto found = clip(name->toLower())) {
        output_.play(std::move(found), playModeOf(wie));
    } else {
        output_.stop(); // what cannot be played still ends what plays
    }
}

std::shared_ptr<const plat::WaveClip> SoundEffects::clip(const QString& name) {
    // Comparing with the end, not testing the clip, lets a remembered null count as an answer.
    if (const auto found = clips_.constFind(name); found != clips_.constEnd()) {
        return *found;
    }
    std::shared_ptr<const plat::WaveClip> decoded;
    if (auto wave = plat::decodeWave(wave_(name))) {
        decoded = std::make_shared<const plat::WaveClip>(std::move(*wave));
    }
    clips_.insert(name, decoded);
    return decoded;
}

} // namespace table
