#include "platform/exepath.h"

#include <filesystem>
#include <system_error>

namespace plat {

std::string executableFolderPath() {
    std::error_code error;
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe", error).string();
    // Cut after the last '/': a program file replaced while it runs, which the
    // kernel marks " (deleted)", still lies in the same folder.
    const std::size_t slash = exe.rfind('/');
    return error || slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

} // namespace plat
