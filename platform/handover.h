#pragma once
// A later start's hand-over to the running game, without Qt: where the
// guard's files lie, whether a running game holds the guard, the one request
// of the single-instance channel (platform/instance.h answers it) and the
// launch token it carries. Every later start hands over here, the
// program's launcher before anything of Qt is loaded; SingleInstance builds
// on the same functions, so both name the same files.

#include <optional>
#include <string>
#include <string_view>

struct sockaddr_un;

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

// --- the channel to the running game ----------------------------------------
// A later start's one request asks the running game to come forward:
// "raise\n", or "raise TOKEN\n" with the later start's launch token. The
// game answers "ok\n" once it has done so. A request that gets no answer
// within answerLimitMs gets no other.
inline constexpr std::string_view raiseWord = "raise";
inline constexpr std::string_view raisedReply = "ok";
inline constexpr int answerLimitMs = 2000;
inline constexpr std::size_t maxLaunchToken = 512;
// No request is longer, newline included.
inline constexpr std::size_t maxRequestLine = raiseWord.size() + 1 + maxLaunchToken + 1;
// The request line, with its newline; an empty token makes a plain raise.
std::string raiseLine(std::string_view token);
// The guard's lock file and the channel's socket, from the guard's base.
std::string lockPath(std::string_view base);
std::string socketPath(std::string_view base);
// The channel's address for a socket path; false when the path is empty or
// too long for one.
bool socketAddress(std::string_view path, sockaddr_un& address);
// Sends one request line to the socket at path and returns the reply's line
// without its newline; nothing when no game answers within timeoutMs.
std::optional<std::string> request(const std::string& socketPath, std::string_view line,
                                   int timeoutMs);

// --- what the launcher handed this start -----------------------------------
inline constexpr char startupIdVariable[] = "DESKTOP_STARTUP_ID";
inline constexpr char activationTokenVariable[] = "XDG_ACTIVATION_TOKEN";
// 1 to maxLaunchToken printable ASCII characters without blanks, quotes or
// backslashes (so it needs no quoting in a startup notification message).
bool isLaunchToken(std::string_view text);
struct LaunchTokens {
    std::string startupId;       // X11 startup notification
    std::string activationToken; // Wayland xdg-activation

    // Read before the application object exists: Qt's X11 platform takes
    // DESKTOP_STARTUP_ID for the program's first window as it starts. A
    // value that is no launch token is left out.
    static LaunchTokens fromEnvironment();
    // The token for a window on this kind of desktop: the platform's own, or
    // else the other one, since launchers hand the same token under either
    // name. Empty when there is none.
    std::string forDesktop(bool wayland) const;
};

// --- the hand-over -----------------------------------------------------------
// A later start's whole part, the launcher's and the program's alike: where
// a game holds the guard `name` for the display scope, it is asked to come
// forward with the token (a minimised game first plays the later start's
// click to its end, then comes back). True when a game holds that guard,
// whether or not it answered in time (one that does not is left alone);
// false when none does, and this start is to be the game.
bool handOver(std::string_view name, std::string_view scope, std::string_view token);

} // namespace plat::handover
