/*
 * Finds the folders for the user's files, tests them and creates them. userConfigFolder reads the
 * environment and, on Unix, the account's home, then leaves the choice to configFolderFrom, which
 * touches no disk. The write checks settle what kind of entry the path is before asking for
 * access. makePrivateFolder climbs to the nearest existing parent and creates downwards from
 * there.
 */
#include "platform/userfiles.h"

#include "platform/exepath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#endif

namespace plat {

QString executableFolder() {
    const std::string folder = executableFolderPath();
    return folder.empty() ? withSeparator(QDir::currentPath()) : QString::fromStdString(folder);
}

namespace {

#ifdef Q_OS_UNIX
// With the effective ids, as the write itself will run.
bool mayAccess(const QString& path, int mode) {
    return faccessat(AT_FDCWD, QFile::encodeName(path).constData(), mode, AT_EACCESS) == 0;
}

QString accountHome() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // An account without an entry still returns 0 and only leaves found null, so both are tested.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr) {
        return {};
    }
    // pw_dir points into buffer, so the path is copied out before buffer goes.
    return QFile::decodeName(found->pw_dir);
}
#endif

} // namespace

bool canWriteFolder(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.isDir()) {
        return false;
    }
#ifdef Q_OS_UNIX
    // Changing a folder's entries takes search permission (X_OK) as well as write permission.
    return mayAccess(folder, W_OK | X_OK);
#else
    return info.isWritable();
#endif
}

bool canWriteFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        return false;
    }
#ifdef Q_OS_UNIX
    return mayAccess(path, W_OK);
#else
    return info.isWritable();
#endif
}

QString configFolderFrom(const QString& configHome, const QString& home) {
    // Relative values are to be ignored, so a stray setting cannot send the
    // file to wherever the program happens to be started from.
    if (!configHome.isEmpty() && QDir::isAbsolutePath(configHome)) {
        return QDir::cleanPath(configHome);
    }
    if (!home.isEmpty() && QDir::isAbsolutePath(home)) {
        return QDir::cleanPath(home + QStringLiteral("/.config"));
    }
    return {};
}

QString userConfigFolder() {
    QString home = qEnvironmentVariable("HOME");
#ifdef Q_OS_UNIX
    if (home.isEmpty()) {
        home = accountHome();
    }
#endif
    return configFolderFrom(qEnvironmentVariable("XDG_CONFIG_HOME"), home);
}

bool makePrivateFolder(const QString& folder) {
    // An absolute path lets the recursion end at the root, which is its own parent. With only /a
    // present, /a/b/c makes /a/b first, then /a/b/c.
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    if (QFileInfo(clean).isDir()) {
        return true;
    }
    const QString parent = QFileInfo(clean).path();
    if (parent == clean || !makePrivateFolder(parent)) {
        return false;
    }
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(clean);
    if (mkdir(name.constData(), 0700) != 0) {
        return errno == EEXIST && QFileInfo(clean).isDir(); // made meanwhile by someone else
    }
    // Exactly 0700, whatever the umask took away.
    return chmod(name.constData(), 0700) == 0;
#else
    return QDir().mkdir(clean);
#endif
}

} // namespace plat
