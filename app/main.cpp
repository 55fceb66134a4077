// The launcher Vorlo. Where the environment tells the display and a game
// already runs on it, a start hands over to that game here: a game in its
// normal state is asked to come forward with this start's launch token.
// Everything else, a minimised game's handover with its click included, is
// the program's (app/program.cpp), loaded only then.
#include "app/program.h"
#include "platform/exepath.h"
#include "platform/handover.h"

#include <cstdio>
#include <optional>
#include <string>

#include <dlfcn.h>

namespace {

namespace handover = plat::handover;

// A request to a game that does not answer in time gets no other.
constexpr int answerLimitMs = 2000;

// Whether a running game was handed this start; false when the program has
// to take it.
bool handedOver() {
    const std::optional<std::string> scope = handover::displayScopeAhead();
    if (!scope) {
        return false;
    }
    const std::string base = handover::guardBase(app::uniqueStr, *scope);
    if (base.empty() || !handover::heldElsewhere(base + ".lock")) {
        return false;
    }
    const std::string socket = base + ".sock";
    const std::optional<std::string> state =
        handover::request(socket, handover::stateLine(), answerLimitMs);
    if (state == "iconic") {
        return false;
    }
    // A game that does not answer is left alone, as the program does.
    if (state == "normal") {
        const std::string token = handover::tokenForDesktop(handover::isWaylandScope(*scope));
        (void)handover::request(socket, handover::raiseLine(token), answerLimitMs);
    }
    return true;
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
