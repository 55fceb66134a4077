/*
 * Runs one real desktop on its own X server and lets a test click on it, take screenshots and ask
 * about windows. The constructor makes the server and a temporary folder, then takes a start path
 * by kind: a window manager followed by a panel on X11, or a compositor whose socket and output
 * window are waited for on Wayland. A start that fails leaves its reason in why_ and ready_ false;
 * one that succeeds has set area_. Window state comes back through the session's log for kwin and
 * through the IPC socket for sway, both found in the same temporary folder. The destructor ends
 * the process groups before the folder and the server go.
 */
#include "tests/e2e/desktops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>

#include <gtest/gtest.h>

#include <grp.h>
#include <signal.h>
#include <unistd.h>

namespace e2e {
namespace {

// When the test runs as root, startSway() hands its files to this pair of ids and the child in
// startSession() switches to the same pair; the two places have to agree, or sway cannot enter its
// own folders.
constexpr uid_t nobody = 65534;
constexpr gid_t nogroup = 65534;
// Given to mutter and kwin as the name of their socket, which they create in XDG_RUNTIME_DIR.
// startWayland() appends it to the same folder to form socket_, so the path is known before the
// compositor runs.
const QString socketName = QStringLiteral("vorlo-desktop");

// The size comes from desktopCount in the header. An entry more than that does not compile, but an
// entry fewer does, and leaves a zeroed case at the end with a null name.
constexpr DesktopCase desktops[desktopCount] = {
    {DesktopKind::mutterX11, "MutterX11"},
    {DesktopKind::kwinX11, "KwinX11"},
    {DesktopKind::mutterWayland, "MutterWayland"},
    {DesktopKind::kwinWayland, "KwinWayland"},
    {DesktopKind::sway, "Sway"},
};

// A panel of 30 pixels along the top edge, as GNOME's and KDE's have one
// there or at the bottom; its strut moves the work area down.
constexpr char topPanel[] = R"(panel_items = T
panel_position = top center horizontal
panel_size = 100% 30
strut_policy = follow_size
panel_layer = top
taskbar_mode = single_desktop
)";

// sway's own bar along the top; windows tile below it without borders, so
// the table's place can be measured against the output, or with sway's
// default title bar and border.
constexpr char swayConfig[] = R"(output X11-1 resolution %1x%2 position 0 0 scale %3
default_border %4
bar {
    position top
    status_command while true; do echo Vorlo; sleep 3600; done
}
)";

// The session bus of the system's own configuration, also on a socket of a
// known path, so that the test can reach the compositor there.
constexpr char busConfig[] =
    R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <include>/usr/share/dbus-1/session.conf</include>
  <listen>unix:path=%1</listen>
</busconfig>
)";

// kwin's script API: each window on a line of its own after the marker,
// tab-separated, then the marker and "end". print() lands in kwin's log.
constexpr char kwinQuery[] = R"(var all = workspace.clientList();
for (var i = 0; i < all.length; ++i) {
    var w = all[i], g = w.frameGeometry;
    print("%1\t" + w.caption + "\t" + w.active + "\t" + w.minimized + "\t" +
          w.demandsAttention + "\t" + g.x + "\t" + g.y + "\t" + g.width + "\t" + g.height);
}
print("%1\tend");
)";

// The property holds four numbers for each virtual desktop, and the first desktop's are taken: "0,
// 30, 1280, 770, 0, 30, 1280, 770" gives QRect(0, 30, 1280, 770), as toInt() ignores the spaces.
// With fewer than four numbers the result is a null rectangle, whose top of 0 startPanel() reads
// as not there yet.
QRect workAreaOf(const XServer& x) {
    const QStringList v = x.property({}, QStringLiteral("_NET_WORKAREA")).split(QLatin1Char(','));
    return v.size() >= 4 ? QRect(v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt()) : QRect();
}

// A socket file can exist without anyone listening on it, so a connection is really made, for
// which at most 200 ms are allowed. It is dropped again when probe goes out of scope.
bool accepts(const QString& socket) {
    QLocalSocket probe;
    probe.connectToServer(socket);
    return probe.waitForConnected(200);
}

} // namespace

// FAIL and GTEST_SKIP return from this function only, so whatever follows the call in a SetUp
// still runs; GoogleTest then leaves out the test's body.
void requireInstalled(const QStringList& missing) {
    if (missing.isEmpty()) {
        return;
    }
    const std::string what = "not installed: " + missing.join(QLatin1Char(' ')).toStdString();
    if (qEnvironmentVariable("CI") == QLatin1String("true")) {
        FAIL() << what;
    }
    GTEST_SKIP() << what;
}

// The waiting is done inside the condition, 50 ms at a time, hence the poll's own pause of 0. The
// end of the process also ends the wait, and a complete line it left behind is still returned.
// Text without a line end is not, and a blank line looks the same as none.
QByteArray lineWithin(QProcess& process, std::chrono::milliseconds limit) {
    pollUntil(
        [&] {
            process.waitForReadyRead(50);
            return process.canReadLine() || process.state() == QProcess::NotRunning;
        },
        limit, 0ms);
    return process.canReadLine() ? process.readLine().trimmed() : QByteArray();
}

const DesktopCase* allDesktops() {
    return desktops;
}

// This list has to follow what the start paths and queries run: tint2 for startPanel(), dbus-send
// for kwinView(), swaybar for the bar in sway's configuration. A program left out here is not
// reported as missing but shows up later as a desktop that did not get ready.
QStringList missingPrograms(DesktopKind kind) {
    QStringList needed = {QStringLiteral("Xvfb"), QStringLiteral("xdotool"),
                          QStringLiteral("import"), QStringLiteral("xwininfo"),
                          QStringLiteral("xprop")};
    switch (kind) {
    case DesktopKind::mutterX11:
        needed << QStringLiteral("dbus-run-session") << QStringLiteral("mutter")
               << QStringLiteral("tint2");
        break;
    case DesktopKind::kwinX11:
        needed << QStringLiteral("dbus-run-session") << QStringLiteral("kwin_x11")
               << QStringLiteral("tint2");
        break;
    case DesktopKind::mutterWayland:
        needed << QStringLiteral("dbus-run-session") << QStringLiteral("mutter");
        break;
    case DesktopKind::kwinWayland:
        needed << QStringLiteral("dbus-run-session") << QStringLiteral("dbus-send")
               << QStringLiteral("kwin_wayland");
        break;
    case DesktopKind::sway:
        needed << QStringLiteral("sway") << QStringLiteral("swaybar") << QStringLiteral("swaymsg");
        break;
    }
    QStringList missing;
    for (const QString& program : needed) {
        if (QStandardPaths::findExecutable(program).isEmpty()) {
            missing << program;
        }
    }
    return missing;
}

// Failure does not throw: the constructor returns early with why_ set, and the object can still be
// destroyed, because the destructor passes over processes that never ran. The server comes first
// since each start path needs its display or size.
PlayersDesktop::PlayersDesktop(DesktopKind kind, int width, int height, Output output)
    : kind_(kind)
    , output_(output)
    , x_(std::make_unique<XServer>(width, height)) {
    if (!x_->running()) {
        why_ = QStringLiteral("Xvfb did not start");
        return;
    }
    if (!dir_.isValid()) {
        why_ = QStringLiteral("no temporary folder");
        return;
    }
    // A runtime folder only its user may enter, as a login gives one.
    QDir(dir_.path()).mkpath(QStringLiteral("run"));
    QFile::setPermissions(dir_.filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Both output channels go into one file, set before any start. logTail() shows its end, and
    // kwinView() reads kwin's answers from it, so sending the output elsewhere would leave those
    // queries without an answer.
    session_.setProcessChannelMode(QProcess::MergedChannels);
    session_.setStandardOutputFile(dir_.filePath(QStringLiteral("session.log")));
    switch (kind) {
    case DesktopKind::mutterX11:
        // The panel may start only once the window manager is in charge, for it waits until the
        // manager has made room for it. startPanel() is also what sets area_ on X11.
        ready_ = startX11(QStringLiteral("mutter")) && startPanel();
        break;
    case DesktopKind::kwinX11:
        ready_ = startX11(QStringLiteral("kwin_x11")) && startPanel();
        break;
    case DesktopKind::mutterWayland:
        ready_ = startWayland(QStringLiteral("mutter"),
                              {QStringLiteral("--nested"), QStringLiteral("--wayland"),
                               QStringLiteral("--wayland-display=") + socketName});
        break;
    case DesktopKind::kwinWayland: {
        // The installed kwin_wayland carries a file capability, with which it
        // refuses to start in a container; a copy without it runs.
        const QString copy = dir_.filePath(QStringLiteral("kwin_wayland"));
        // The copy takes over the content and the permission bits, so it can be executed, but not
        // the extended attribute in which Linux keeps a file capability. The folder is fresh, so
        // no older copy is in the way.
        if (!QFile::copy(QStandardPaths::findExecutable(QStringLiteral("kwin_wayland")), copy)) {
            why_ = QStringLiteral("kwin_wayland could not be copied");
            return;
        }
        // Its session bus where the test finds it, to ask kwin's scripting.
        const QString config = dir_.filePath(QStringLiteral("bus.conf"));
        const QString busSocket = dir_.filePath(QStringLiteral("bus"));
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly) ||
            f.write(QString::fromLatin1(busConfig).arg(busSocket).toUtf8()) < 0) {
            why_ = QStringLiteral("the session bus's configuration could not be written");
            return;
        }
        // Closing writes out what is still buffered; the bus daemon started below has to find the
        // whole file.
        f.close();
        // Both members are set before startWayland(), which puts the option on dbus-run-session's
        // command line. bus_ names the same socket path as the configuration's listen element, and
        // kwinView() connects there later.
        busOptions_ = {QStringLiteral("--config-file=") + config};
        bus_ = QStringLiteral("unix:path=") + busSocket;
        ready_ = startWayland(copy, {QStringLiteral("--x11-display"), x_->display(),
                                     QStringLiteral("--width"), QString::number(width),
                                     QStringLiteral("--height"), QString::number(height),
                                     QStringLiteral("--socket"), socketName});
        break;
    }
    case DesktopKind::sway:
        ready_ = startSway();
        break;
    }
}

// This body runs before any member is destroyed, so the processes are gone when the temporary
// folder with their logs and sockets is removed and the X server is let go. The panel, a client of
// the window manager, goes first.
PlayersDesktop::~PlayersDesktop() {
    // The session leads a process group of its own: dbus-run-session, the
    // bus, the compositor and what it started (Xwayland) go together.
    for (QProcess* p : {&panel_, &session_}) {
        // Not just a shortcut: without a process processId() is 0, and kill() with 0 would signal
        // the test's own process group.
        if (p->state() == QProcess::NotRunning) {
            continue;
        }
        // Kept in a variable because processId() falls back to 0 once the process has finished,
        // while the last SIGKILL still needs the group. The pid serves as group id since the child
        // called setsid().
        const auto group = pid_t(p->processId());
        ::kill(-group, SIGTERM);
        if (!p->waitForFinished(5000)) {
            ::kill(-group, SIGKILL);
            p->waitForFinished(5000);
        }
        ::kill(-group, SIGKILL); // whatever outlived its leader
    }
}

bool PlayersDesktop::wayland() const {
    return kind_ == DesktopKind::mutterWayland || kind_ == DesktopKind::kwinWayland ||
           kind_ == DesktopKind::sway;
}

QProcessEnvironment PlayersDesktop::sessionEnvironment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The compositors are Qt or GTK programs of their own: nothing of the
    // test's platform choice or of another session reaches them.
    for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                             "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "XDG_CONFIG_HOME",
                             "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        env.remove(QString::fromLatin1(name));
    }
    env.insert(QStringLiteral("DISPLAY"), x_->display());
    // With the XDG_*_HOME variables removed above, their defaults lie below HOME. Settings, caches
    // and state thus stay in the temporary folder, and the tester's own settings do not change how
    // the desktop behaves.
    env.insert(QStringLiteral("HOME"), dir_.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.filePath(QStringLiteral("run")));
    return env;
}

// Success here means only that the program was launched, not that it is ready; callers look at
// why_ and then wait for a sign of their own. The setsid() in the child makes its pid the id of a
// new process group, on which the destructor relies.
void PlayersDesktop::startSession(const QString& program, const QStringList& args,
                                  bool unprivileged) {
    session_.setProgram(program);
    session_.setArguments(args);
    // In the child between fork and exec: system calls only.
    session_.setChildProcessModifier([unprivileged] {
        ::setsid();
        // The order matters: after setuid() the process has lost the right to change its groups,
        // so those go first. When the test is not root nothing is dropped and the program runs as
        // the tester. If a step fails, _exit() ends the child without running the exit handlers it
        // inherited from the test.
        if (unprivileged && geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(nogroup) != 0 || ::setuid(nobody) != 0)) {
            ::_exit(127);
        }
    });
    session_.start();
    if (!session_.waitForStarted(5000)) {
        why_ = program + QStringLiteral(" did not start: ") + session_.errorString();
    }
}

bool PlayersDesktop::startX11(const QString& program) {
    QProcessEnvironment env = sessionEnvironment();
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("x11"));
    session_.setProcessEnvironment(env);
    startSession(QStringLiteral("dbus-run-session"),
                 {QStringLiteral("--"), program, QStringLiteral("--replace")}, false);
    if (!why_.isEmpty()) {
        return false;
    }
    // kwin sets no work area before a panel asks for room.
    const auto managing = [&] {
        // A window manager that follows the EWMH standard sets this property on the root window,
        // so a value there shows that one is in charge.
        return !x_->property({}, QStringLiteral("_NET_SUPPORTING_WM_CHECK")).isEmpty();
    };
    pollUntil([&] { return session_.state() != QProcess::Running || managing(); }, 30s);
    // Asked again because the poll also ends when the session dies or time runs out. A manager
    // that set the property and then exited counts as failed.
    if (session_.state() != QProcess::Running || !managing()) {
        why_ = program + QStringLiteral(" did not take over the X server");
        return false;
    }
    return true;
}

bool PlayersDesktop::startPanel() {
    const QString config = dir_.filePath(QStringLiteral("tint2rc"));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly) || f.write(topPanel) < 0) {
        why_ = QStringLiteral("the panel's configuration could not be written");
        return false;
    }
    f.close();
    panel_.setProcessEnvironment(sessionEnvironment());
    panel_.setProcessChannelMode(QProcess::MergedChannels);
    panel_.setStandardOutputFile(dir_.filePath(QStringLiteral("panel.log")));
    panel_.setChildProcessModifier([] { ::setsid(); });
    // The start itself is not checked here: a tint2 that fails to launch shows up as the time
    // running out below.
    panel_.start(QStringLiteral("tint2"), {QStringLiteral("-c"), config});
    // The window manager has taken the panel's strut into its work area.
    if (!pollUntil(
            [&] {
                const QRect work = workAreaOf(*x_);
                // On a 1280x800 server with the 30 pixel panel the area becomes (0, 30, 1280,
                // 770): top 30 is above 0 and height 770 below 800. The whole screen, (0, 0, 1280,
                // 800), fails both tests, so an area from before the panel is not taken.
                if (work.top() > 0 && work.height() < x_->size().height()) {
                    area_ = work;
                }
                return !area_.isEmpty();
            },
            20s)) {
        why_ = QStringLiteral("the work area did not make room for the top panel");
        return false;
    }
    return true;
}

bool PlayersDesktop::startWayland(const QString& program, const QStringList& args) {
    QProcessEnvironment env = sessionEnvironment();
    // mutter reads its monitor's size and scale from the environment, whereas kwin gets its size
    // as arguments. For 1280 by 800 at scale 1.5 the two values are "1280x800" and "1.5".
    env.insert(QStringLiteral("MUTTER_DEBUG_DUMMY_MODE_SPECS"),
               QStringLiteral("%1x%2").arg(x_->size().width()).arg(x_->size().height()));
    env.insert(QStringLiteral("MUTTER_DEBUG_DUMMY_MONITOR_SCALES"), QString::number(output_.scale));
    session_.setProcessEnvironment(env);
    // The bus options must stand before the "--", as all that follows it is the command to run.
    // For kwin this gives --config-file=..., then --, the copied program and its arguments; for
    // mutter busOptions_ is empty.
    startSession(QStringLiteral("dbus-run-session"),
                 busOptions_ + QStringList{QStringLiteral("--"), program} + args, false);
    socket_ = dir_.filePath(QStringLiteral("run/") + socketName);
    return why_.isEmpty() && waitForOutputWindow();
}

bool PlayersDesktop::startSway() {
    // sway refuses to run as root: it runs as nobody, in a runtime folder
    // and home of nobody's own.
    const QString run = dir_.filePath(QStringLiteral("run"));
    const QString config = dir_.filePath(QStringLiteral("sway.conf"));
    QFile f(config);
    // Each arg() fills the lowest mark still open, so the order is width, height, scale, border.
    // With 1280, 800, 1.5 and title bars the file says "resolution 1280x800 position 0 0 scale
    // 1.5" and "default_border normal".
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(QString::fromLatin1(swayConfig)
                    .arg(x_->size().width())
                    .arg(x_->size().height())
                    .arg(output_.scale)
                    .arg(QLatin1String(output_.titleBars ? "normal" : "none"))
                    .toUtf8()) < 0) {
        why_ = QStringLiteral("sway's configuration could not be written");
        return false;
    }
    f.close();
    // The same test as in startSession()'s child, so files and process change hands together. It
    // has to happen before sway starts: the runtime folder admits its owner alone.
    if (geteuid() == 0) {
        for (const QString& path : {dir_.path(), run, config}) {
            if (::chown(QFile::encodeName(path).constData(), nobody, nogroup) != 0) {
                why_ = QStringLiteral("cannot give ") + path + QStringLiteral(" to nobody");
                return false;
            }
        }
    }
    QProcessEnvironment env = sessionEnvironment();
    // The x11 backend makes sway open its output as a window on DISPLAY instead of looking for
    // graphics hardware, and pixman draws in software, so no GPU is needed.
    env.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("x11"));
    env.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    env.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    session_.setProcessEnvironment(env);
    startSession(QStringLiteral("sway"), {QStringLiteral("-c"), config}, true);
    if (!why_.isEmpty()) {
        return false;
    }
    // sway names its socket itself.
    pollUntil(
        [&] {
            // Sockets count as system files, which entryList() lists only with QDir::System.
            const QStringList sockets =
                QDir(run).entryList({QStringLiteral("wayland-*")}, QDir::System);
            for (const QString& s : sockets) {
                // Beside wayland-1 the server keeps a wayland-1.lock, which the pattern matches
                // too; nobody listens on that one.
                if (!s.endsWith(QLatin1String(".lock"))) {
                    socket_ = QDir(run).filePath(s);
                }
            }
            return !socket_.isEmpty() || session_.state() != QProcess::Running;
        },
        20s);
    // A socket that was not found needs no check of its own: with socket_ empty the wait cannot
    // succeed, and it sets why_ itself.
    return waitForOutputWindow();
}

// The compositor takes clients and shows its output as a window that covers
// the X server's screen.
bool PlayersDesktop::waitForOutputWindow() {
    // Matches a child line of xwininfo such as: 0x400003 "sway": ("sway" "sway")  1280x800+0+0
    // +0+0. The captures are the id, width, height, x and y. The plus sign demanded at the end
    // belongs to the absolute position, which ties the match to the geometry and not to similar
    // text in a title.
    static const QRegularExpression child(QStringLiteral("^\\s*(0x[0-9a-f]+) .* (\\d+)x(\\d+)"
                                                         "\\+(-?\\d+)\\+(-?\\d+)\\s+\\+"));
    const QRect whole(QPoint(0, 0), x_->size());
    bool up = false;
    pollUntil(
        [&] {
            // A dead session ends the poll at once instead of after 40 s; up is still false then,
            // so it is reported as a failure.
            if (session_.state() != QProcess::Running) {
                return true;
            }
            if (socket_.isEmpty() || !accepts(socket_)) {
                return false;
            }
            const auto out = x_->tool(QStringLiteral("xwininfo"),
                                      {QStringLiteral("-root"), QStringLiteral("-children")});
            if (!out) {
                return false;
            }
            for (const QByteArray& line : out->split('\n')) {
                const auto m = child.match(QString::fromUtf8(line));
                // A window of another size or place, such as a small helper window, is passed
                // over. The id is handed on in decimal: 0x400003 loses its "0x" and becomes
                // 4194307.
                if (m.hasMatch() &&
                    QRect(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(2).toInt(),
                          m.captured(3).toInt()) == whole &&
                    x_->viewable(QString::number(m.captured(1).mid(2).toULongLong(nullptr, 16)))) {
                    up = true;
                }
            }
            return up;
        },
        40s, 100ms);
    if (!up) {
        why_ = QStringLiteral("the compositor did not show its output or take clients");
        return false;
    }
    area_ = whole;
    return true;
}

QProcessEnvironment PlayersDesktop::clientEnvironment() const {
    QProcessEnvironment env;
    if (wayland()) {
        // The full path lets a client connect although its own XDG_RUNTIME_DIR is not the
        // session's.
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), socket_);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    } else {
        env.insert(QStringLiteral("DISPLAY"), x_->display());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }
    return env;
}

QImage PlayersDesktop::screenshot() const {
    return x_->screenshot();
}

void PlayersDesktop::click(QPoint at) const {
    x_->move(at);
    x_->tool(QStringLiteral("xdotool"), {QStringLiteral("mousedown"), QStringLiteral("1")});
    QThread::msleep(100); // the hold of the press, not a wait for anything
    x_->tool(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
}

// cond never sees a null image. When time runs out the last shot is returned all the same, null if
// that one failed, so a caller has to test the result itself.
QImage PlayersDesktop::shotWhen(const std::function<bool(const QImage&)>& cond,
                                std::chrono::milliseconds limit) const {
    QImage shot;
    pollUntil(
        [&] {
            shot = screenshot();
            return !shot.isNull() && cond(shot);
        },
        limit, 100ms);
    return shot;
}

QImage PlayersDesktop::clickUntil(QPoint at, const std::function<bool(const QImage&)>& cond) const {
    QImage shot;
    for (int attempt = 0; attempt < 3; ++attempt) {
        click(at);
        shot = shotWhen(cond, 5s);
        // shotWhen() does not tell whether cond held, so it is asked again on the same shot. cond
        // must therefore give the same answer twice for one image.
        if (!shot.isNull() && cond(shot)) {
            break;
        }
    }
    return shot;
}

QImage PlayersDesktop::turnUntil(QPoint arrow, QRect board,
                                 const std::function<bool(const QImage&)>& done,
                                 QImage last) const {
    for (int n = 0; n < 60 && !done(last); ++n) {
        // Comparing the board's part alone keeps changes elsewhere on the screen, such as a bar,
        // from passing for a turn.
        const QImage before = last.copy(board);
        // Alternate sides, so two clicks never make a double click.
        click(arrow + QPoint(n % 2 == 0 ? -6 : 6, 0));
        // If nothing changes within 1.5 s the click was lost or had no effect; it still counts
        // towards the 60, which keeps the loop finite.
        last = shotWhen([&](const QImage& s) { return s.copy(board) != before; }, 1500ms);
        // Starts null, so the first shot cannot pass for rest: it takes two shots in a row with
        // the same board. A shot on which done holds ends the wait even while something moves.
        QImage sliding;
        last = shotWhen(
            [&](const QImage& s) {
                const bool rests = s.copy(board) == sliding;
                sliding = s.copy(board);
                return rests || done(s);
            },
            5s);
    }
    return last;
}

QString PlayersDesktop::logTail() const {
    QFile f(dir_.filePath(QStringLiteral("session.log")));
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray all = f.readAll();
    return QString::fromUtf8(all.right(1500));
}

std::optional<QByteArray> PlayersDesktop::run(const QString& program, const QStringList& args,
                                              const QProcessEnvironment& env) const {
    return runTool(program, args, env, 10s);
}

std::optional<WindowView> PlayersDesktop::windowView(const QString& caption) const {
    switch (kind_) {
    case DesktopKind::kwinWayland:
        return kwinView(caption);
    case DesktopKind::sway:
        return swayView(caption);
    default:
        return std::nullopt;
    }
}

// A script loaded into kwin over its session bus, run and unloaded again;
// its answer is read from kwin's log.
std::optional<WindowView> PlayersDesktop::kwinView(const QString& caption) const {
    // The log keeps the answers of earlier queries, so each query gets a number of its own:
    // vorlo-query-1, then vorlo-query-2. The marker also names the script file and, inside kwin,
    // the script to unload.
    const QString marker = QStringLiteral("vorlo-query-%1").arg(++queries_);
    const QString script = dir_.filePath(marker + QStringLiteral(".js"));
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(QString::fromLatin1(kwinQuery).arg(marker).toUtf8()) < 0) {
        return std::nullopt;
    }
    f.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_);
    const auto call = [&](const QString& method, const QStringList& args) {
        return run(QStringLiteral("dbus-send"),
                   QStringList{QStringLiteral("--session"), QStringLiteral("--print-reply"),
                               QStringLiteral("--dest=org.kde.KWin"), QStringLiteral("/Scripting"),
                               QStringLiteral("org.kde.kwin.Scripting.") + method} +
                       args,
                   env)
            .has_value();
    };
    if (!call(QStringLiteral("loadScript"),
              {QStringLiteral("string:") + script, QStringLiteral("string:") + marker}) ||
        !call(QStringLiteral("start"), {})) {
        return std::nullopt;
    }
    QList<QByteArray> answer;
    // The tab belongs to the tag: without it, looking for vorlo-query-1 would also find the lines
    // of vorlo-query-12.
    const QByteArray tag = marker.toLatin1() + '\t';
    pollUntil(
        [&] {
            QFile log(dir_.filePath(QStringLiteral("session.log")));
            if (!log.open(QIODevice::ReadOnly)) {
                return false;
            }
            // The whole log is read anew each round, so lines from the round before would
            // otherwise be there twice.
            answer.clear();
            for (const QByteArray& line : log.readAll().split('\n')) {
                const qsizetype at = line.indexOf(tag);
                if (at >= 0) {
                    answer.push_back(line.mid(at + tag.size()));
                }
            }
            // kwin may still be writing when the log is read; the closing "end" shows that the
            // list of windows is complete.
            return !answer.isEmpty() && answer.back() == "end";
        },
        10s);
    call(QStringLiteral("unloadScript"), {QStringLiteral("string:") + marker});
    for (const QByteArray& line : answer) {
        const QList<QByteArray> field = line.split('\t');
        // A window's line has eight fields, "end" just one. "Vorlo", true, false, false, 100, 50,
        // 800, 600 becomes an active window at QRect(100, 50, 800, 600). A caption with a tab in
        // it gives more fields and is not found.
        if (field.size() == 8 && QString::fromUtf8(field[0]) == caption) {
            return WindowView{.active = field[1] == "true",
                              .minimised = field[2] == "true",
                              .attention = field[3] == "true",
                              .geometry = QRect(field[4].toInt(), field[5].toInt(),
                                                field[6].toInt(), field[7].toInt()),
                              .content = {}};
        }
    }
    return std::nullopt;
}

namespace {

// Searches depth first, tiled children before floating ones, and returns the first match.
// Workspaces and outputs have names as well; sway gives app_id to windows, so asking for it keeps
// a workspace of the same name out.
std::optional<QJsonObject> findNode(const QJsonObject& node, const QString& caption) {
    if (node.value(QStringLiteral("name")).toString() == caption &&
        node.contains(QStringLiteral("app_id"))) {
        return node;
    }
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue& child : node.value(QLatin1String(children)).toArray()) {
            if (auto found = findNode(child.toObject(), caption)) {
                return found;
            }
        }
    }
    return std::nullopt;
}

} // namespace

// sway names its IPC socket after its process.
std::optional<QByteArray> PlayersDesktop::swaymsg(const QStringList& args) const {
    const QDir run(dir_.filePath(QStringLiteral("run")));
    const QStringList sockets = run.entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
    if (kind_ != DesktopKind::sway || sockets.isEmpty()) {
        return std::nullopt;
    }
    // The local QDir hides the method of the same name, hence this->. The -r asks for raw JSON,
    // which swayView() and sway() parse.
    return this->run(
        QStringLiteral("swaymsg"),
        QStringList{QStringLiteral("-s"), run.filePath(sockets.front()), QStringLiteral("-r")} +
            args,
        QProcessEnvironment::systemEnvironment());
}

std::optional<WindowView> PlayersDesktop::swayView(const QString& caption) const {
    const auto tree = swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")});
    if (!tree) {
        return std::nullopt;
    }
    // An answer that is not valid JSON parses to an empty object, in which findNode() finds
    // nothing, so it ends as nullopt too.
    const auto node = findNode(QJsonDocument::fromJson(*tree).object(), caption);
    if (!node) {
        return std::nullopt;
    }
    const auto rectOf = [&](const char* name) {
        const QJsonObject r = node->value(QLatin1String(name)).toObject();
        return QRect(r.value(QStringLiteral("x")).toInt(), r.value(QStringLiteral("y")).toInt(),
                     r.value(QStringLiteral("width")).toInt(),
                     r.value(QStringLiteral("height")).toInt());
    };
    // With rect (100, 50, 800, 600) and window_rect (2, 28, 796, 570) the content is (102, 78,
    // 796, 570), in the same coordinates as geometry.
    const QRect geometry = rectOf("rect");
    // The surface's place is given within the window's.
    return WindowView{.active = node->value(QStringLiteral("focused")).toBool(),
                      .attention = node->value(QStringLiteral("urgent")).toBool(),
                      .geometry = geometry,
                      .content = rectOf("window_rect").translated(geometry.topLeft())};
}

bool PlayersDesktop::sway(const QStringList& command) const {
    const auto out = swaymsg(command);
    // One answer per command, each with its success.
    const QJsonArray answers = out ? QJsonDocument::fromJson(*out).array() : QJsonArray();
    // all_of() is true for an empty list, so without the first test a swaymsg that failed or gave
    // no usable answer would count as success.
    return !answers.isEmpty() && std::all_of(answers.begin(), answers.end(), [](const auto& a) {
        return a.toObject().value(QStringLiteral("success")).toBool();
    });
}

// --- the token client ---------------------------------------------------------

TokenClient::TokenClient(const QString& socket) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), socket);
    // Without DISPLAY the client cannot end up on an X server instead of the compositor under
    // test.
    env.remove(QStringLiteral("DISPLAY"));
    process_.setProcessEnvironment(env);
    // Errors appear among the test's own output, while standard output stays readable for line(),
    // which takes the tokens from it.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(VORLO_TOKEN_CLIENT), {});
}

TokenClient::~TokenClient() {
    // The end of its input is the client's sign to quit; it is killed only if it has not gone
    // after 5 s.
    process_.closeWriteChannel();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

QByteArray TokenClient::line(std::chrono::milliseconds limit) {
    return lineWithin(process_, limit);
}

QByteArray TokenClient::tokenFor(const std::function<void()>& click) {
    // A compositor may keep only the newest token (kwin does): one of an
    // earlier click is no use.
    while (!line(0ms).isEmpty()) {
    }
    QByteArray token;
    // Each click gets 5 s to bring a line, so a call that yields nothing takes about 15 s.
    for (int attempt = 0; attempt < 3 && token.isEmpty(); ++attempt) {
        click();
        token = line(5s);
    }
    return token;
}

} // namespace e2e
