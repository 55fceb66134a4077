/*
 * Tries the program's folder first and falls back to the user's, flagging only the fallback for
 * creation.
 */
#include "scores/settings_place.h"

#include "platform/userfiles.h"

namespace scores {

SettingsPlace chooseSettingsPlace(const QString& programFolder, const QString& userConfig) {
    const QString beside = plat::withSeparator(programFolder);
    // Tested left to right, so userConfig counts only once folder and file both refuse writing.
    if (plat::canWriteFolder(beside) || plat::canWriteFile(beside + settingsFileName.toString()) ||
        userConfig.isEmpty()) {
        return {beside, false};
    }
    return {plat::withSeparator(userConfig) + QStringLiteral("vorlo/"), true};
}

SettingsPlace settingsPlace() {
    return chooseSettingsPlace(plat::executableFolder(), plat::userConfigFolder());
}

} // namespace scores
