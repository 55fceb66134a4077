/*
 * Finds a running instance by its lock and asks it over a local socket to come forward. A name and
 * a display scope form a base path in a folder private to the user; the lock and socket paths are
 * that base with different endings, so both processes must arrive at the same name and scope.
 * handOver checks the lock first and contacts the socket only when another holder exists. The
 * state lies in the environment and the file system, none in this code.
 */
#include "platform/handover.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace plat::handover {
namespace {

constexpr std::string_view waylandScopePrefix = "wl-";
// A reply is one short word.
constexpr std::size_t maxReply = 64;

// An unset variable and an empty one look the same here; where the difference counts, std::getenv
// is asked directly.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// A real folder (no link) owned by this user that nobody else may enter.
bool isPrivateFolder(const std::string& path) {
    struct stat st {};
    // lstat looks at a link itself, not at its target, so a link fails the S_ISDIR test below.
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) {
        return false;
    }
    // Any permission bit for group or others refuses the folder: 0700 passes, 0750 leaves 050 and
    // fails.
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 0077) == 0;
}

// The temporary folder with its links resolved.
std::string temporaryFolder() {
    std::string folder = environment("TMPDIR");
    if (folder.empty()) {
        folder = "/tmp";
    }
    char resolved[PATH_MAX];
    return ::realpath(folder.c_str(), resolved) != nullptr ? std::string(resolved)
                                                           : std::string("/tmp");
}

// Works byte by byte, so "x11:0" becomes "x11_0" and a '/' can't lead into another folder.
std::string fileSafe(std::string_view s) {
    std::string out(s);
    for (char& ch : out) {
        const bool kept = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                          (ch >= '0' && ch <= '9') || ch == '.' || ch == '_' || ch == '-';
        if (!kept) {
            ch = '_';
        }
    }
    return out;
}

using Clock = std::chrono::steady_clock;

int msLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Never negative, because poll would take a negative timeout as waiting without end.
    return int(std::max<long long>(0, left));
}

bool waitFor(int fd, short events, Clock::time_point deadline) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int n = ::poll(&p, 1, msLeft(deadline));
        // Also true for an error or hang-up on the descriptor; the send or recv that follows then
        // reports it.
        if (n > 0) {
            return true;
        }
        if (n == 0 || errno != EINTR) {
            return false;
        }
    }
}

// Tries at least once, even with the deadline already past. Errors other than a full backlog or an
// interruption, such as a missing socket file, end it at once.
bool connectBy(int fd, const sockaddr_un& address, Clock::time_point deadline) {
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            return true;
        }
        // A full backlog: the game takes the waiting ones in turn.
        if ((errno != EAGAIN && errno != EINTR) || msLeft(deadline) == 0) {
            return false;
        }
        ::usleep(1000);
    }
}

bool sendAll(int fd, std::string_view bytes, Clock::time_point deadline) {
    while (!bytes.empty()) {
        // With MSG_NOSIGNAL a peer that has closed gives an error here instead of a SIGPIPE that
        // would end the process.
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
            bytes.remove_prefix(size_t(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            if (!waitFor(fd, POLLOUT, deadline)) {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

// Gives nothing when the peer closes, time runs out or maxReply bytes arrive without a line break.
// A blank line is still a reply: an empty string.
std::optional<std::string> readLine(int fd, Clock::time_point deadline) {
    std::string got;
    char buffer[maxReply];
    while (got.find('\n') == std::string::npos) {
        if (got.size() >= maxReply || !waitFor(fd, POLLIN, deadline)) {
            return std::nullopt;
        }
        const ssize_t n = ::recv(fd, buffer, maxReply - got.size(), 0);
        if (n > 0) {
            got.append(buffer, size_t(n));
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            return std::nullopt;
        }
    }
    // Bytes after the first line break are dropped, then blanks at both ends: " ok\r\n" gives
    // "ok".
    got.resize(got.find('\n'));
    const auto blank = [](char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); };
    while (!got.empty() && blank(got.back())) {
        got.pop_back();
    }
    got.erase(got.begin(), std::find_if_not(got.begin(), got.end(), blank));
    return got;
}

} // namespace

std::string scopeOf(bool onWayland) {
    const std::string wayland = environment("WAYLAND_DISPLAY");
    if (onWayland) {
        return std::string(waylandScopePrefix) + (wayland.empty() ? "wayland-0" : wayland);
    }
    std::string display = environment("DISPLAY");
    if (!display.empty()) {
        // ":0" and ":0.0" are the same desktop.
        const size_t colon = display.rfind(':');
        // Searched from the last colon on, so dots in a host name stay: "a.b:0.1" becomes "a.b:0".
        // Without a colon nothing is cut.
        const size_t dot = colon == std::string::npos ? colon : display.find('.', colon);
        if (dot != std::string::npos) {
            display.resize(dot);
        }
        return "x11" + display;
    }
    return wayland.empty() ? std::string() : std::string(waylandScopePrefix) + wayland;
}

// The scope as far as the environment settles it before Qt has chosen its platform; nullopt when
// Wayland is possible and the choice is still open.
std::optional<std::string> displayScopeAhead() {
    const std::string platforms = environment("QT_QPA_PLATFORM");
    if (!platforms.empty()) {
        if (platforms.find("wayland") != std::string::npos) {
            return std::nullopt; // Qt falls back to the next one if it fails
        }
        return scopeOf(false);
    }
    // A WAYLAND_DISPLAY that is set but empty counts here too.
    if (std::getenv("WAYLAND_DISPLAY") != nullptr || environment("XDG_SESSION_TYPE") == "wayland") {
        return std::nullopt;
    }
    return scopeOf(false);
}

bool isWaylandScope(std::string_view scope) {
    return scope.starts_with(waylandScopePrefix);
}

std::string runtimeFolder() {
    const std::string xdg = environment("XDG_RUNTIME_DIR");
    if (isPrivateFolder(xdg)) {
        return xdg;
    }
    const std::string own = temporaryFolder() + "/vorlo-" + std::to_string(::geteuid());
    ::mkdir(own.c_str(), 0700);
    // The result of mkdir isn't needed: the folder may remain from an earlier run, and this check
    // alone decides, also refusing one that belongs to another user.
    return isPrivateFolder(own) ? own : std::string();
}

// For example "app" and "x11:0" in /run/user/1000 give "/run/user/1000/app-x11_0". Empty when
// there is no private folder, which callers must test before adding an ending.
std::string guardBase(std::string_view name, std::string_view scope) {
    const std::string folder = runtimeFolder();
    return folder.empty() ? folder : folder + '/' + fileSafe(name) + '-' + fileSafe(scope);
}

bool heldElsewhere(const std::string& lockPath) {
    // Without O_CREAT, so asking leaves no file behind; a missing lock file means no holder.
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    // Taken for a moment when nobody holds it; closing gives it back.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

std::string raiseLine(std::string_view token) {
    std::string line(raiseWord);
    if (!token.empty()) {
        line += ' ';
        line += token;
    }
    return line + '\n';
}

std::string lockPath(std::string_view base) {
    return std::string(base) + ".lock";
}

std::string socketPath(std::string_view base) {
    return std::string(base) + ".sock";
}

bool socketAddress(std::string_view path, sockaddr_un& address) {
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    // The path must leave room for the closing zero, which the cleared structure supplies; with
    // the 108 bytes of Linux the longest path is 107.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

std::optional<std::string> request(const std::string& socketPath, std::string_view line,
                                   int timeoutMs) {
    sockaddr_un address{};
    if (!socketAddress(socketPath, address)) {
        return std::nullopt;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return std::nullopt;
    }
    // One deadline for connecting, sending and reading together, not timeoutMs for each.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::optional<std::string> reply;
    if (connectBy(fd, address, deadline) && sendAll(fd, line, deadline)) {
        reply = readLine(fd, deadline);
    }
    ::close(fd);
    return reply;
}

bool isLaunchToken(std::string_view text) {
    // No blanks or control characters, so a token stays one word on the raise line. Bytes from
    // 0x80 up fail whether char is signed or not.
    return !text.empty() && text.size() <= maxLaunchToken &&
           std::all_of(text.begin(), text.end(),
                       [](char ch) { return ch > ' ' && ch < 0x7F && ch != '"' && ch != '\\'; });
}

LaunchTokens LaunchTokens::fromEnvironment() {
    const auto token = [](const char* variable) {
        std::string value = environment(variable);
        // An unusable value counts as absent, so forDesktop can fall back to the other token.
        return isLaunchToken(value) ? value : std::string();
    };
    return {.startupId = token(startupIdVariable),
            .activationToken = token(activationTokenVariable)};
}

std::string LaunchTokens::forDesktop(bool wayland) const {
    const std::string& own = wayland ? activationToken : startupId;
    // The desktop's own kind of token goes first, the other stands in for it; empty only if both
    // are.
    return own.empty() ? (wayland ? startupId : activationToken) : own;
}

bool handOver(std::string_view name, std::string_view scope, std::string_view token) {
    const std::string base = guardBase(name, scope);
    if (base.empty() || !heldElsewhere(lockPath(base))) {
        return false;
    }
    // An unusable token is left out, but the request to come forward is still sent.
    const std::string line = raiseLine(isLaunchToken(token) ? token : std::string_view());
    (void)request(socketPath(base), line, answerLimitMs);
    // The held lock alone decides: the result is true even if the holder didn't answer within
    // answerLimitMs.
    return true;
}

} // namespace plat::handover
