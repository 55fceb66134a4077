#pragma once
// The desktops players run, each on an Xvfb server of its own: GNOME's
// mutter and KDE's kwin as X11 window managers under a panel along the top,
// and mutter, kwin and sway as Wayland compositors nested in the server (their
// output is a window there, so xdotool drives them and one GetImage of the
// root shows what a player sees). Every process started here is ended with
// its owner. On Wayland a small client plays a launcher's part, minting
// activation tokens for clicks.

#include "tests/e2e/harness.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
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
// For a test's SetUp: with any program missing, the test fails under
// CI=true (where scripts/install-deps.sh installs every one) and is skipped
// elsewhere, naming what is missing.
void requireInstalled(const QStringList& missing);

// The next line a process prints within the limit, without its line end;
// empty when none comes.
QByteArray lineWithin(QProcess& process, std::chrono::milliseconds limit);

// A window as the compositor itself sees it: kwin on Wayland answers a
// script of ours, sway its tree.
struct WindowView {
    bool active = false;    // it has the focus
    bool minimised = false; // never under sway, which has no such state
    bool attention = false; // it asks for attention (sway: urgent)
    QRect geometry;
    // The window's own surface, without what the compositor draws around
    // it (sway's title bar and border); only sway tells it.
    QRect content;
};

// How a Wayland compositor shows its output: at a scale of its own (mutter
// and sway, fractional ones included), and under sway with the title bars
// and borders of its default configuration instead of none.
struct Output {
    double scale = 1.0;
    bool titleBars = false;
};

class PlayersDesktop {
public:
    PlayersDesktop(DesktopKind kind, int width, int height, Output output = {});
    ~PlayersDesktop();
    PlayersDesktop(const PlayersDesktop&) = delete;
    PlayersDesktop& operator=(const PlayersDesktop&) = delete;

    // Everything runs and takes clients; otherwise why() says what failed.
    bool ready() const { return ready_; }
    const QString& why() const { return why_; }
    bool wayland() const;
    const XServer& x() const { return *x_; }
    // The output's scale: device pixels of the screen per logical pixel.
    double scale() const { return output_.scale; }

    // What a program started on this desktop adds to its environment.
    QProcessEnvironment clientEnvironment() const;
    // On X11 the work area the panel leaves (_NET_WORKAREA); on Wayland the
    // whole output, as the compositor's window shows it on the X server.
    QRect area() const { return area_; }
    // Whether the compositor keeps a bar of its own along the top of that
    // area (sway's), below which windows are placed.
    bool barAtTheTop() const { return kind_ == DesktopKind::sway; }
    // Whether a window can be minimised there; sway has no such state.
    bool minimises() const { return kind_ != DesktopKind::sway; }
    // The Wayland socket's full path (empty on X11).
    const QString& waylandSocket() const { return socket_; }

    // The top-level window of this caption as the compositor sees it; only
    // kwin on Wayland and sway are asked, and nullopt when there is none
    // (or the answer did not come).
    std::optional<WindowView> windowView(const QString& caption) const;
    // Runs a sway command (swaymsg) in this sway; true when sway took it.
    bool sway(const QStringList& command) const;

    // The X server's screenshot (one GetImage of the root): what is on
    // screen, covered windows as covered; a null image when it failed.
    QImage screenshot() const;
    // Moves the pointer there, presses the button, holds it 0.1 s and lets
    // it go: a nested compositor may lose a click whose press and release
    // come together.
    void click(QPoint at) const;
    // A screenshot once cond holds on it, or the last one taken.
    QImage shotWhen(const std::function<bool(const QImage&)>& cond,
                    std::chrono::milliseconds limit) const;
    // Clicks until the click shows (cond holds on a screenshot) or three
    // clicks have gone by: a compositor nested in an X server now and then
    // drops a press that comes with the pointer's arrival. The last shot.
    QImage clickUntil(QPoint at, const std::function<bool(const QImage&)>& cond) const;
    // Turns the stock by clicks on the arrow at `arrow`, each once the last
    // turn has shown on `board` and come to rest there (a click while a card
    // still slides is ignored), until `done` holds or 60 clicks have gone
    // by; the last shot. `last` is the shot before the first click.
    QImage turnUntil(QPoint arrow, QRect board, const std::function<bool(const QImage&)>& done,
                     QImage last) const;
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
    std::optional<QByteArray> run(const QString& program, const QStringList& args,
                                  const QProcessEnvironment& env) const;
    std::optional<WindowView> kwinView(const QString& caption) const;
    std::optional<WindowView> swayView(const QString& caption) const;
    std::optional<QByteArray> swaymsg(const QStringList& args) const;

    DesktopKind kind_;
    Output output_;
    std::unique_ptr<XServer> x_;
    QTemporaryDir dir_; // HOME and XDG_RUNTIME_DIR of the session, its logs
    QProcess session_;
    QProcess panel_;
    QString socket_;         // full path of the Wayland socket
    QStringList busOptions_; // of the session's dbus-run-session
    QString bus_;            // the session bus's address, where it is known
    mutable int queries_ = 0;
    QRect area_;
    bool ready_ = false;
    QString why_;
};

// The token client (tests/e2e/token_client.cpp): a fullscreen magenta
// surface that hands out a token for each click on it. Its standard input
// stays open as long as it should live.
class TokenClient {
public:
    explicit TokenClient(const QString& socket);
    ~TokenClient();
    TokenClient(const TokenClient&) = delete;
    TokenClient& operator=(const TokenClient&) = delete;

    // The next line it prints within the limit, or empty.
    QByteArray line(std::chrono::milliseconds limit);
    // A token for a click made by `click`, clicked again (at most three
    // times) while none comes; lines of earlier clicks are dropped first.
    // Empty when none came.
    QByteArray tokenFor(const std::function<void()>& click);

private:
    QProcess process_;
};

} // namespace e2e
