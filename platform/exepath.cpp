#include "platform/exepath.h"

#include "platform/userfiles.h"

#include <QDir>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

namespace plat {

QString executableFolder() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    QString file = error ? QString() : QString::fromStdString(exe.string());
    // The kernel marks a program file replaced while it runs; the folder is still the one.
    constexpr QStringView deleted = u" (deleted)";
    if (file.endsWith(deleted)) {
        file.chop(deleted.size());
    }
    return withSeparator(file.isEmpty() ? QDir::currentPath() : QFileInfo(file).absolutePath());
}

} // namespace plat
