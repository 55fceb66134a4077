#pragma once
// The folder of the running executable, found from the process itself (not
// from the command line or the working folder), so that files kept beside the
// program are found however it was started.

#include <QString>

namespace plat {

// The executable's folder as an absolute path with a trailing separator;
// the current folder (with a trailing separator) if the process cannot tell.
QString executableFolder();

} // namespace plat
