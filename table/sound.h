#pragma once
// The game's one way of making a sound: sound(was, wie, trotzdem) plays a
// named sound of the executable's resources, stops sound, or does nothing
// while the sound switch is off. It needs no window, so it also serves the
// second start of the program, which creates none.

#include "game/table_ops.h"
#include "platform/soundplayer.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <functional>
#include <memory>

namespace table {

// Called from one thread, the GUI thread.
class SoundEffects {
public:
    // Reads the sound switch `BLTon` at every call.
    using SwitchReader = std::function<bool()>;
    // A sound resource by name: the complete RIFF WAVE file, empty when the
    // resource does not exist.
    using WaveLookup = std::function<QByteArray(QStringView)>;

    SoundEffects(plat::SoundOutput& output, SwitchReader BLTon, WaveLookup wave);

    // `was`: a sound's name (any case), or null to stop whatever plays.
    // `wie`: to the end, in the background or looping; `trotzdem`: play
    // even while the switch is off.
    // A missing or damaged sound ends what plays and is not heard.
    void sound(const char16_t* was, game::SoundMode wie, bool trotzdem);
    // The same for a name in UTF-8, as the rules spell it.
    void sound(const char* was, game::SoundMode wie, bool trotzdem);
    // sound(nullptr, ...) stops, whichever spelling the caller uses.
    void sound(std::nullptr_t, game::SoundMode wie, bool trotzdem) {
        sound(static_cast<const char16_t*>(nullptr), wie, trotzdem);
    }

private:
    void play(const QString* name, game::SoundMode wie, bool trotzdem);
    std::shared_ptr<const plat::WaveClip> clip(const QString& name);

    plat::SoundOutput& output_;
    SwitchReader BLTon_;
    WaveLookup wave_;
    // Every sound is decoded once, at its first use; a missing or damaged
    // one is remembered as null, so it is not looked up again.
    QHash<QString, std::shared_ptr<const plat::WaveClip>> clips_;
};

} // namespace table
