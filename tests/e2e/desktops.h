#pragma once
// The desktops players run, each on an Xvfb server of its own: GNOME's
// mutter and KDE's kwin as X11 window managers under a panel along the top,
// and mutter, kwin and sway as Wayland compositors nested in the server (their
// output is a window there, so xdotool drives them and one GetImage of the
// root shows what a player sees). Every process started here is ended with
// its owner.

#include "tests/e2e/harness.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

namespace e2e {

enum class DesktopKind { mutterX11, kwinX11, mutterWayland, kwinWayland, sway };

struct DesktopCase {
    DesktopKind kind;
    const char* name;
    friend void PrintTo(const DesktopCase& c, std::ostream* os) { *os << c.name; }
};

// All five, for INSTANTIATE_TEST_SUITE_P.
const DesktopCase* allDesktops();
constexpr int desktopCount = 5;

// The programs a desktop needs that are not installed; empty when all are.
QStringList missingPrograms(DesktopKind kind);

class PlayersDesktop {
public:
    PlayersDesktop(DesktopKind kind, int width, int height);
    ~PlayersDesktop();
    PlayersDesktop(const PlayersDesktop&) = delete;
    PlayersDesktop& operator=(const PlayersDesktop&) = delete;

    // Everything runs and takes clients; otherwise why() says what failed.
    bool ready() const { return ready_; }
    const QString& why() const { return why_; }
    bool wayland() const;
    const XServer& x() const { return *x_; }

    // What a program started on this desktop adds to its environment.
    QProcessEnvironment clientEnvironment() const;
    // On X11 the work area the panel leaves (_NET_WORKAREA); on Wayland the
    // whole output, as the compositor's window shows it on the X server.
    QRect area() const { return area_; }
    // Whether the compositor keeps a bar of its own along the top of that
    // area (sway's), below which windows are placed.
    bool barAtTheTop() const { return kind_ == DesktopKind::sway; }

    // One GetImage of the root (import -window root): what is on screen,
    // covered windows as covered; a null image when it failed.
    QImage screenshot() const;
    // Moves the pointer there, presses the button, holds it 0.1 s and lets
    // it go: a nested compositor may lose a click whose press and release
    // come together.
    void click(QPoint at) const;
    // The end of the compositor's log, for a failure message.
    QString logTail() const;

private:
    bool startX11(const QString& program);
    bool startPanel();
    bool startWayland(const QString& program, const QStringList& args);
    bool startSway();
    void startSession(const QString& program, const QStringList& args, bool unprivileged);
    QProcessEnvironment sessionEnvironment() const;
    bool waitForOutputWindow();

    DesktopKind kind_;
    std::unique_ptr<XServer> x_;
    QTemporaryDir dir_; // HOME and XDG_RUNTIME_DIR of the session, its logs
    QProcess session_;
    QProcess panel_;
    QString socket_; // full path of the Wayland socket
    QRect area_;
    bool ready_ = false;
    QString why_;
};

} // namespace e2e
