#pragma once
// Runs the built program as a player would: copied into a folder of its own
// (the settings file lies beside it), on a private X server of a given size,
// driven by real X input and checked by screenshots, the settings file and
// the process table. Every wait polls with a deadline; every process started
// here is killed when its owner goes.

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;

// Calls cond until it holds or the time is up; true when it held.
// Runs program to its end within limit; its standard output, or nothing
// when it could not start, failed or was killed at the limit.
std::optional<QByteArray> runTool(const QString& program, const QStringList& args,
                                  const QProcessEnvironment& env, std::chrono::milliseconds limit);

bool pollUntil(const std::function<bool()>& cond, std::chrono::milliseconds limit,
               std::chrono::milliseconds every = 50ms);

// An Xvfb server on a free display number, without a window manager. A dpi
// other than 96 sets the desktop's scale as desktops do: the server's
// resolution and Xft.dpi in the X resources (d = dpi / 96).
class XServer {
public:
    XServer(int width, int height, int dpi = 96);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool running() const { return !display_.isEmpty(); }
    const QString& display() const { return display_; } // ":N"
    QSize size() const { return size_; }

    // Runs an X client tool to its end on this display; its standard output,
    // or nullopt when it failed or took longer than the limit.
    std::optional<QByteArray> tool(const QString& program, const QStringList& args,
                                   std::chrono::milliseconds limit = 10s) const;

    // Top-level windows whose name is exactly caption, visible ones only.
    std::vector<QString> windows(const QString& caption) const;
    // Waits until exactly one such window is mapped; its id or empty.
    QString waitWindow(const QString& caption, std::chrono::milliseconds limit = 20s) const;
    QRect geometry(const QString& window) const;

    void focus(const QString& window) const;
    // Moves the pointer there and returns once it is there.
    void move(QPoint at) const;
    // Where the pointer is; nullopt when that could not be asked.
    std::optional<QPoint> pointer() const;
    void click(QPoint at, int button = 1) const;
    void key(const QString& name) const;
    // The whole screen; a null image when it could not be taken.
    QImage screenshot() const;
    // The screen once `area` shows the same on two screenshots taken
    // `apart`: what moved there has come to rest. A null image when it
    // never did within the limit.
    QImage restingShot(QRect area, std::chrono::milliseconds apart = 500ms,
                       std::chrono::milliseconds limit = 20s) const;

    // --- what the window manager sees (window ids in decimal, as xdotool
    // gives them) ---
    // One property of a window ("" for the root) as xprop prints it after
    // the name, without the type; empty when it is not set.
    QString property(const QString& window, const QString& name) const;
    // The windows a property lists (WM_TRANSIENT_FOR, _NET_CLIENT_LIST...).
    std::vector<QString> windowList(const QString& window, const QString& name) const;
    // "Normal", "Iconic", "Withdrawn" or "" from WM_STATE.
    QString wmState(const QString& window) const;
    bool viewable(const QString& window) const;

private:
    QProcess server_;
    QString display_;
    QSize size_;
};

// A desktop on an X server: openbox as the window manager and a tint2 panel
// at the bottom whose strut makes the work area smaller than the screen.
class Desktop {
public:
    explicit Desktop(const XServer& x);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // Both run and the work area has shrunk by the panel.
    bool ready() const { return !workArea_.isEmpty(); }
    QRect workArea() const { return workArea_; }

private:
    QTemporaryDir home_;
    QProcess wm_;
    QProcess panel_;
    QRect workArea_;
};

// A Wayland compositor with no screen of its own: weston's headless backend
// with an output of the given size, drawn in software so that its debug
// screenshooter can read it back. Its desktop shell puts a panel at the top.
class Compositor {
public:
    Compositor(int width, int height);
    ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    bool running() const { return !socket_.isEmpty(); }
    // The full path of its socket, usable as WAYLAND_DISPLAY.
    const QString& socket() const { return socket_; }
    // The whole output; a null image when it could not be taken.
    QImage screenshot() const;

private:
    QTemporaryDir runtime_;
    QProcess weston_;
    QString socket_;
};

// The program copied into a fresh folder, with or without its card library
// and settings file, or a program installed elsewhere, and the runs of it.
class Installation {
public:
    struct Options {
        bool cardLibrary = true;
        std::optional<QByteArray> settings{}; // content of BL13~.ini beside a copy
        // Runs this installed program where it lies instead of a copy.
        QString installed{};
        // Runs it as the user "nobody", without root's right to write
        // everywhere; the runs' HOME, and a copy's folder, are theirs. A
        // test run by an ordinary user runs it as that user.
        bool ordinaryUser = false;
    };
    // The user of the ordinary-user runs.
    static uid_t ordinaryUid();
    explicit Installation(const Options& options);
    ~Installation();
    bool ok() const { return ok_; }

    QString folder() const { return dir_.path(); }
    QString program() const;
    // The settings file beside the program.
    QString settingsPath() const;
    QByteArray settings() const;
    // HOME (and XDG_RUNTIME_DIR) of the runs; XDG_CONFIG_HOME is not set.
    QString home() const { return runtime_.path(); }

    // Starts the program on the display; the process is killed when the
    // installation goes.
    QProcess* start(const XServer& x);
    // Starts it with this environment added to the usual one (no X display
    // when `env` names none).
    QProcess* start(const QProcessEnvironment& env);
    // The environment those runs get, with `extra` added: also for a
    // launcher that starts the program itself.
    QProcessEnvironment environment(const QProcessEnvironment& extra) const;
    // Starts the program once more, as a player does while a game runs, and
    // waits for its end: true when it ended normally with code 0 within the
    // limit. With an X server: on its display, with `extra` added.
    bool secondStart(const QProcessEnvironment& env, std::chrono::milliseconds limit = 15s);
    bool secondStart(const XServer& x, const QProcessEnvironment& extra = {},
                     std::chrono::milliseconds limit = 15s);
    // XDG_RUNTIME_DIR of the runs, where the single-instance guard lies.
    QString runtimeFolder() const { return runtime_.path(); }
    // Processes now running the copied program.
    int runningCopies() const;

private:
    QTemporaryDir dir_;
    QTemporaryDir runtime_; // private XDG_RUNTIME_DIR and HOME of the runs
    QString installed_;
    bool ordinaryUser_ = false;
    bool ok_ = false;
    std::vector<std::unique_ptr<QProcess>> runs_;
};

// Makes a copy with these options and starts its program with `env` added
// (or on the X server's display): true when the copy was made and its
// program runs. install and process are set either way, process to null
// when there is no copy to start.
bool launchGame(std::unique_ptr<Installation>& install, QProcess*& process,
                const Installation::Options& options, const QProcessEnvironment& env);
bool launchGame(std::unique_ptr<Installation>& install, QProcess*& process,
                const Installation::Options& options, const XServer& x);

// Screenshot helpers.
QRgb pixel(const QImage& shot, QPoint p);
// The screenshot is saved under the build folder's e2e-shots/NAME.png.
void save(const QImage& shot, const QString& name);
// How many pixels of the rectangle have exactly this colour.
int countColour(const QImage& shot, QRect area, QRgb colour);

} // namespace e2e
