#pragma once
// The folder of the running executable, found from the process itself (not
// from the command line or the working folder), so that files kept beside the
// program are found however it was started. Without Qt, as the launcher finds
// the program module with it; the program's own rooms take it as a QString
// (plat::executableFolder, platform/userfiles.h).

#include <string>

namespace plat {

// The executable's folder as an absolute path with a trailing '/'; empty if
// the process cannot tell.
std::string executableFolderPath();

} // namespace plat
