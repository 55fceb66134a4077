#pragma once
// Where the user may keep files, and whether the effective user may write
// somewhere. Answers come from the system's own access check, so read-only
// mounts, ownership and access lists count as they do for a real write.

#include <QString>

namespace plat {

// The folder's path ending in a separator, as the program joins file names
// onto it.
inline QString withSeparator(QString folder) {
    if (!folder.endsWith(u'/')) {
        folder += u'/';
    }
    return folder;
}

// The executable's folder (platform/exepath.h) with its trailing separator,
// where the program keeps the files that lie beside it; the current folder
// when the process cannot tell.
QString executableFolder();

// Whether files can be created, renamed and removed in `folder`.
bool canWriteFolder(const QString& folder);
// Whether `path` is an existing regular file that may be written.
bool canWriteFile(const QString& path);

// The folder for the user's settings, without a trailing separator:
// `configHome` ($XDG_CONFIG_HOME) when it is an absolute path, else
// `home`/.config when `home` is absolute; empty when neither is.
QString configFolderFrom(const QString& configHome, const QString& home);
// configFolderFrom with $XDG_CONFIG_HOME and $HOME, or the account's home
// folder when $HOME is not set.
QString userConfigFolder();

// Creates `folder` and whatever parents are missing, each one it creates
// readable and writable by its owner only (0700). True when the folder
// exists afterwards; a folder that already exists keeps its mode.
bool makePrivateFolder(const QString& folder);

} // namespace plat
