#pragma once
// One running game per user and display.
//
// The guard is an exclusive lock (flock) on a file in the user's private
// runtime folder; the kernel drops the lock when the process ends in any way,
// so a crashed game never blocks the next start; a game that ends the regular
// way removes both files. Beside the lock lies a local
// socket on which the running game answers a later start:
//
//   later start -> "state\n"          running game -> "iconic\n" or "normal\n"
//   later start -> "raise\n"          running game restores and raises its
//                                     window -> "ok\n"
//   later start -> "raise TOKEN\n"    the same, presenting the window with
//                                     the later start's launch token
//
// TOKEN is a launch token as isLaunchToken (platform/activation.h) allows;
// a request of any other form is not answered. A peer that sends a line
// longer than any request is dropped.
//
// The folder is $XDG_RUNTIME_DIR when it is set and is a private folder of
// this user; otherwise a folder "vorlo-<uid>" under the temporary folder,
// created with mode 0700 and refused if anyone else owns it.

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;

namespace plat {

// --- the channel's requests --------------------------------------------------
struct InstanceRequest {
    enum class Kind { state, raise };
    Kind kind = Kind::state;
    QByteArray token{}; // a raise's launch token, or empty
    bool operator==(const InstanceRequest&) const = default;
};
// The line of a request, with its newline.
QByteArray requestLine(const InstanceRequest& request);
// A line as it arrived, without its newline; nullopt when it is no request.
std::optional<InstanceRequest> parseRequest(QByteArrayView line);
// No request is longer, newline included.
inline constexpr qsizetype maxRequestLine = 520;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // name: the guard's name; scope: what separates desktops (the display).
    SingleInstance(const QString& name, const QString& scope, QObject* parent = nullptr);
    ~SingleInstance() override;

    // --- first start -------------------------------------------------------
    // Takes the guard. False when another process holds it. When the lock
    // file cannot be made at all, the game runs unguarded: true, and
    // guarded() stays false.
    bool acquire();
    bool guarded() const { return lockFd_ >= 0; }

    // Starts answering later starts. isIconic and raise are called on this
    // thread from the event loop; raise gets the later start's launch token,
    // empty when it brought none.
    using Raise = std::function<void(const QByteArray& token)>;
    bool listen(std::function<bool()> isIconic, Raise raise);

    // --- later start -------------------------------------------------------
    // Asks the running game whether its window is minimised. Empty when no
    // running game answers within timeoutMs (it has not opened its channel
    // yet, or is gone).
    enum class Remote { none, iconic, normal };
    Remote askState(int timeoutMs = 2000);
    // Asks the running game to restore and raise its window, presenting it
    // with this start's launch token when there is one.
    bool askRaise(const QByteArray& token = {}, int timeoutMs = 2000);

    // The files used, for tests and messages.
    QString lockPath() const { return base_ + QStringLiteral(".lock"); }
    QString socketPath() const { return base_ + QStringLiteral(".sock"); }

    // The display of this process as a scope: WAYLAND_DISPLAY on Qt's
    // Wayland platform, otherwise DISPLAY without its screen number, or
    // WAYLAND_DISPLAY, or "" when neither is set.
    static QString currentDisplayScope();
    // The same before the application object exists, where the environment
    // alone tells it: Qt's platform chosen by QT_QPA_PLATFORM without a
    // Wayland one, or a session with no sign of Wayland. Empty where Qt's own
    // choice decides, as it may in a Wayland session that offers an X server.
    static std::optional<QString> displayScopeAhead();
    // Whether a scope names a Wayland display.
    static bool isWaylandScope(const QString& scope);

private:
    // The scope of a process drawing on Wayland's display or on another.
    static QString scopeOf(bool onWayland);
    // Sends one request line and returns the reply's line.
    QString request(const QByteArray& line, int timeoutMs);
    // A later start connected to the channel.
    class Peer;
    void acceptPeers();
    QByteArray reply(const InstanceRequest& request);

    QString base_;
    int lockFd_ = -1;
    int serverFd_ = -1;                    // the channel's listening socket
    QSocketNotifier* accepting_ = nullptr; // when a later start connects
    std::function<bool()> isIconic_;
    Raise raise_;
};

// What a later start does: if the running game is minimised, click() plays
// (and ends) first; then the game is asked to restore and raise its window,
// with the launch token of this start (empty when it has none). Returns
// whether the running game answered.
bool bringRunningGameForward(SingleInstance& guard, const std::function<void()>& click,
                             const QByteArray& token = {});

} // namespace plat
