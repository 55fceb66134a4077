// The launcher Vorlo. Where the environment tells the display and a game
// already runs on it, a start hands over to that game here
// (platform/handover.h), minimised or not, and ends. Everything else is the
// program's (app/program.cpp), loaded only then.
#include "app/program.h"
#include "platform/exepath.h"
#include "platform/handover.h"

#include <cstdio>
#include <optional>
#include <string>

#include <dlfcn.h>

namespace {

namespace handover = plat::handover;

// Whether a running game was handed this start; false when the program has
// to take it.
bool handedOver() {
    const std::optional<std::string> scope = handover::displayScopeAhead();
    if (!scope) {
        return false;
    }
    const std::string token =
        handover::LaunchTokens::fromEnvironment().forDesktop(handover::isWaylandScope(*scope));
    return handover::handOver(app::uniqueStr, *scope, token);
}

int runProgram(int argc, char** argv) {
    const std::string folder = plat::executableFolderPath();
    const std::string module = folder + app::programModuleFileName;
    // A full path: no search path is consulted.
    void* handle = folder.empty() ? nullptr : ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    const auto entry = handle != nullptr
                           ? reinterpret_cast<app::ProgramEntry>(::dlsym(handle, app::programEntry))
                           : nullptr;
    if (entry == nullptr) {
        std::fprintf(stderr, "Vorlo: %s cannot be loaded: %s\n", module.c_str(), ::dlerror());
        return 1;
    }
    return entry(argc, argv);
}

} // namespace

int main(int argc, char** argv) {
    if (handedOver()) {
        return 0;
    }
    return runProgram(argc, argv);
}
