#pragma once
// Where the settings file lives. Beside the executable whenever the user may
// write there: the folder can be written, or the file exists in it and can
// be written (a portable folder, the build folder, a copy of the user's
// own). An install the user cannot write (the package in /usr, a
// read-only prefix) keeps the file in the user's settings folder instead:
// $XDG_CONFIG_HOME/vorlo/, by default ~/.config/vorlo/, made on the first
// write and readable by the user only.
//
// The choice is made once, at start-up, and holds for the whole run.

#include <QString>
#include <QStringView>

namespace scores {

inline constexpr QStringView settingsFileName = u"BL13~.ini";

struct SettingsPlace {
    QString folder;          // with a trailing separator
    bool makeFolder = false; // the folder is created (0700) before a write
};

// The place for an executable in `programFolder`, given the user's settings
// folder (empty when the user has none; the file then stays beside the
// executable, and a failed write names it there).
SettingsPlace chooseSettingsPlace(const QString& programFolder, const QString& userConfig);

// The place for this program and this user.
SettingsPlace settingsPlace();

} // namespace scores
