#pragma once
// One running game per user and display.
//
// The guard is an exclusive lock (flock) on a file in the user's private
// runtime folder; the kernel drops the lock when the process ends in any way,
// so a crashed game never blocks the next start; a game that ends the regular
// way removes both files. Beside the lock lies a local socket on which the
// running game answers a later start's one request (platform/handover.h,
// which also says where both files lie):
//
//   later start -> "raise\n"          running game comes forward -> "ok\n"
//   later start -> "raise TOKEN\n"    the same, presenting its window with
//                                     the later start's launch token
//
// TOKEN is a launch token as handover::isLaunchToken allows; a request of
// any other form is not answered. A peer that sends a line longer than any
// request is dropped.

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;

namespace plat {

// The launch token of a raise request's line as it arrived, without its
// newline (empty for a plain raise); nullopt when the line is no request.
std::optional<QByteArray> parseRaise(QByteArrayView line);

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

    // Starts answering later starts. raise is called on this thread from
    // the event loop with the later start's launch token, empty when it
    // brought none; the answer goes once it has returned.
    using Raise = std::function<void(const QByteArray& token)>;
    bool listen(Raise raise);

    // The files used, for tests and messages.
    QString lockPath() const;
    QString socketPath() const;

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
    // A later start connected to the channel.
    class Peer;
    void acceptPeers();
    QByteArray answer(const QByteArray& token);

    QString base_;
    int lockFd_ = -1;
    int serverFd_ = -1;                    // the channel's listening socket
    QSocketNotifier* accepting_ = nullptr; // when a later start connects
    Raise raise_;
};

} // namespace plat
