#pragma once
// The later start's side of the single-instance channel (platform/instance.h)
// without Qt: where the guard's files lie, whether a running game holds the
// guard, and one request to it. The program's launcher hands over with it
// before anything of Qt is loaded; SingleInstance builds on the same
// functions, so both name the same files.

#include <optional>
#include <string>
#include <string_view>

namespace plat::handover {

// --- where the guard lies --------------------------------------------------
// The display of a process as a scope: on Wayland WAYLAND_DISPLAY (with a
// prefix, as "wl-wayland-0"), otherwise DISPLAY without its screen number, or
// WAYLAND_DISPLAY, or "" when neither is set.
std::string scopeOf(bool onWayland);
// The same before the application object exists, where the environment
// alone tells it (see SingleInstance::displayScopeAhead).
std::optional<std::string> displayScopeAhead();
bool isWaylandScope(std::string_view scope);

// $XDG_RUNTIME_DIR when it is set and is a private folder of this user;
// otherwise a folder "vorlo-<uid>" under the temporary folder ($TMPDIR or
// /tmp), created with mode 0700 and refused if anyone else owns it. Empty
// when there is none.
std::string runtimeFolder();
// The guard's files without their endings (".lock", ".sock"): the name and
// the scope in the runtime folder, every character outside A-Z, a-z, 0-9,
// '.', '_' and '-' written as '_'. Empty when there is no runtime folder.
std::string guardBase(std::string_view name, std::string_view scope);

// Whether another process holds the lock on the lock file at path; the lock
// is not taken, and a missing file is held by nobody.
bool heldElsewhere(const std::string& lockPath);

// --- asking the running game -----------------------------------------------
// The request lines, with their newline.
std::string stateLine();
std::string raiseLine(std::string_view token); // empty token: a plain raise
// Sends one request line to the socket at path and returns the reply's line
// without its newline; nothing when no game answers within timeoutMs.
std::optional<std::string> request(const std::string& socketPath, std::string_view line,
                                   int timeoutMs);

// --- what the launcher handed this start -----------------------------------
inline constexpr char startupIdVariable[] = "DESKTOP_STARTUP_ID";
inline constexpr char activationTokenVariable[] = "XDG_ACTIVATION_TOKEN";
inline constexpr std::size_t maxLaunchToken = 512;
// 1 to maxLaunchToken printable ASCII characters without blanks, quotes or
// backslashes.
bool isLaunchToken(std::string_view text);
// The variable's value when it is a launch token, else empty.
std::string tokenFromEnvironment(const char* variable);
// The token for a window on this kind of desktop: the platform's own, or
// else the other one, since launchers hand the same token under either name.
std::string tokenForDesktop(bool wayland);

} // namespace plat::handover
