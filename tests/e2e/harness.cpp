/*
 * Wraps a private display server, a desktop session, a headless Wayland compositor and a runnable
 * copy of the program as objects that own their child processes and temporary folders.
 * Constructors report no error: a step that fails leaves a member empty or false, which running(),
 * ready() or ok() then shows, so callers test that before going on. An XServer comes first, since
 * a Desktop and the X runs of an Installation take their display name from it. Queries go through
 * short-lived command-line tools, while XServer screenshots use xcb directly. Waiting for a state
 * to appear goes through pollUntil, which blocks the calling thread.
 */
#include "tests/e2e/harness.h"

#include "app/program.h"
#include "platform/soundplayer.h"
#include "tests/support/files.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>

#include <cstdlib>
#include <memory>

#include <grp.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace e2e {

// The condition is tested before the deadline, so it runs at least once even with a zero limit,
// and once more after the last sleep. A call can therefore outlast the limit by one interval plus
// the time the condition itself takes.
bool pollUntil(const std::function<bool()>& cond, std::chrono::milliseconds limit,
               std::chrono::milliseconds every) {
    QDeadlineTimer deadline(limit);
    for (;;) {
        if (cond()) {
            return true;
        }
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(static_cast<unsigned long>(every.count()));
    }
}

// --- X server ----------------------------------------------------------------

XServer::XServer(int width, int height, int dpi)
    : size_(width, height) {
    // -displayfd picks a free display and writes its number to our pipe.
    server_.setProgram(QStringLiteral("Xvfb"));
    // Without -noreset the server would reset itself when its last client disconnects. The tools
    // used here are such brief clients, and a reset would wipe what they leave on the root window,
    // the Xft.dpi resource included.
    server_.setArguments(
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
         QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(width).arg(height),
         QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset"),
         QStringLiteral("-dpi"), QString::number(dpi)});
    // Standard output carries the display number, so the server's messages on standard error must
    // not be mixed into it.
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    server_.start();
    if (!server_.waitForStarted(5000)) {
        return;
    }
    QByteArray out;
    QDeadlineTimer deadline(15000);
    // The number may arrive in pieces, and only the newline shows that it is complete. The state
    // test ends the wait early when the server exits instead of using up the 15 seconds.
    while (!out.contains('\n') && !deadline.hasExpired() && server_.state() == QProcess::Running) {
        server_.waitForReadyRead(int(deadline.remainingTime()));
        out += server_.readAllStandardOutput();
    }
    bool number = false;
    const int n = out.trimmed().toInt(&number);
    // Output "99\n" becomes ":99". Anything that is not a number leaves display_ empty, and
    // running() stays false.
    if (number) {
        display_ = QStringLiteral(":%1").arg(n);
    }
    if (running() && dpi != 96) {
        // Read by the toolkit at start-up, as a desktop's scale setting is.
        QProcess xrdb;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        xrdb.setProcessEnvironment(env);
        xrdb.start(QStringLiteral("xrdb"), {QStringLiteral("-nocpp"), QStringLiteral("-merge")});
        xrdb.write(QByteArray("Xft.dpi: ") + QByteArray::number(dpi) + "\n");
        // xrdb reads its standard input to the end, so the channel has to be closed before the
        // wait or it would never finish.
        xrdb.closeWriteChannel();
        if (!xrdb.waitForFinished(10000) || xrdb.exitCode() != 0) {
            display_.clear(); // a server without its scale is no use to the test
        }
    }
}

XServer::~XServer() {
    server_.kill();
    server_.waitForFinished(5000);
}

// Success means a normal exit with code 0 within the limit. A program that cannot be started makes
// waitForFinished fail too, so it ends in the same empty result as a timeout. An empty byte array,
// by contrast, is a successful run that printed nothing.
std::optional<QByteArray> runTool(const QString& program, const QStringList& args,
                                  const QProcessEnvironment& env, std::chrono::milliseconds limit) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(int(limit.count()))) {
        p.kill();
        p.waitForFinished(2000);
        return std::nullopt;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        return std::nullopt;
    }
    return p.readAllStandardOutput();
}

std::optional<QByteArray> XServer::tool(const QString& program, const QStringList& args,
                                        std::chrono::milliseconds limit) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    return runTool(program, args, env, limit);
}

std::vector<QString> XServer::windows(const QString& caption) const {
    // xdotool takes the name as a regular expression that may match anywhere in a title. Escaping
    // and anchoring make it exact: "A.B" becomes "^A\.B$", which matches neither "AxB" nor "A.B
    // 2".
    const QString pattern =
        QLatin1Char('^') + QRegularExpression::escape(caption) + QLatin1Char('$');
    const auto out =
        tool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                         QStringLiteral("--name"), pattern});
    std::vector<QString> ids;
    // A failed search gives an empty list, just as a search without matches does; callers cannot
    // tell the two apart.
    if (out) {
        for (const QByteArray& line : out->split('\n')) {
            if (!line.trimmed().isEmpty()) {
                ids.push_back(QString::fromLatin1(line.trimmed()));
            }
        }
    }
    return ids;
}

QString XServer::waitWindow(const QString& caption, std::chrono::milliseconds limit) const {
    QString found;
    pollUntil(
        [&] {
            const auto ids = windows(caption);
            // Two windows with the same caption keep the wait going, because neither can be
            // chosen. If that lasts until the limit, the result is empty.
            if (ids.size() == 1) {
                found = ids.front();
            }
            return !found.isEmpty();
        },
        limit, 100ms);
    return found;
}

QRect XServer::geometry(const QString& window) const {
    const auto out = tool(QStringLiteral("xdotool"),
                          {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    if (!out) {
        return {};
    }
    int x = 0, y = 0, w = 0, h = 0;
    // The tool prints lines such as "X=10" and "WIDTH=640". Other keys, and lines without exactly
    // one equals sign, are passed over, and a value that never appears stays 0.
    for (const QByteArray& line : out->split('\n')) {
        const QList<QByteArray> kv = line.split('=');
        if (kv.size() != 2) {
            continue;
        }
        const int v = kv[1].trimmed().toInt();
        if (kv[0] == "X") {
            x = v;
        } else if (kv[0] == "Y") {
            y = v;
        } else if (kv[0] == "WIDTH") {
            w = v;
        } else if (kv[0] == "HEIGHT") {
            h = v;
        }
    }
    return QRect(x, y, w, h);
}

// windowfocus sets the input focus directly, so it also works on a bare server without a window
// manager. The wait of --sync is bounded by the default limit of tool().
void XServer::focus(const QString& window) const {
    tool(QStringLiteral("xdotool"),
         {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
}

// Not xdotool's --sync: it waits for the pointer to leave where it was, for
// ever when it is at the target already.
void XServer::move(QPoint at) const {
    tool(QStringLiteral("xdotool"),
         {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    // A failed query yields nullopt, which never equals a point, so polling simply goes on. A
    // target outside the screen cannot be reached and costs the full 5 seconds; the timeout is not
    // reported to the caller.
    pollUntil([&] { return pointer() == at; }, 5s, 10ms);
}

std::optional<QPoint> XServer::pointer() const {
    // Output such as "x:640 y:400 screen:0 window:123" gives the point (640, 400).
    static const QRegularExpression where(QStringLiteral("^x:(-?\\d+) y:(-?\\d+) "));
    const auto out = tool(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation")});
    const auto m = out ? where.match(QString::fromLatin1(*out)) : QRegularExpressionMatch();
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    return QPoint(m.captured(1).toInt(), m.captured(2).toInt());
}

void XServer::click(QPoint at, int button) const {
    // The click carries no position of its own and lands wherever the pointer is, so the move has
    // to come first.
    move(at);
    tool(QStringLiteral("xdotool"), {QStringLiteral("click"), QString::number(button)});
}

void XServer::key(const QString& name) const {
    tool(QStringLiteral("xdotool"), {QStringLiteral("key"), name});
}

// One GetImage of the root, in this process: what the screen shows, a
// covered window as covered. A screenshot is taken in every turn of many
// waits, so it costs milliseconds rather than two programs started.
QImage XServer::screenshot() const {
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(display_.toLatin1().constData(), &screenNumber);
    // The guard stands before the error test because xcb_connect returns an object even on
    // failure, and that object must be released with xcb_disconnect as well.
    const auto disconnect = qScopeGuard([c] { xcb_disconnect(c); });
    if (xcb_connection_has_error(c) != 0) {
        return {};
    }
    // The display name may select a screen other than the first; the iterator is stepped forward
    // to the one xcb_connect reported.
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    const xcb_screen_t* screen = screens.data;
    if (screen == nullptr || screen->root_depth != 24) {
        return {};
    }
    const int width = screen->width_in_pixels;
    const int height = screen->height_in_pixels;
    // xcb allocates the reply with malloc, hence std::free as the deleter. With no place given for
    // an error, a refused request shows up only as a null reply.
    const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                                          uint16_t(width), uint16_t(height), ~0u),
                            nullptr),
        &std::free);
    // Depth 24 comes as 32 bits a pixel, rows unpadded: the layout of RGB32.
    if (!reply || xcb_get_image_data_length(reply.get()) != width * height * 4) {
        return {};
    }
    QImage image(width, height, QImage::Format_RGB32);
    // The exact length test above keeps the index y * width + x inside the reply. An image of 1280
    // by 800 needs 4,096,000 bytes.
    const auto* pixels = reinterpret_cast<const quint32*>(xcb_get_image_data(reply.get()));
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            row[x] = pixels[y * width + x] | 0xff000000u; // the unused byte says nothing
        }
    }
    return image;
}

// Compares consecutive screenshots, not each one with the first, so movement may go on for a while
// before it settles. The first turn has nothing to compare with, so at least two shots are taken;
// the later of the equal pair is returned. A null area compares the whole screen.
QImage XServer::restingShot(QRect area, std::chrono::milliseconds apart,
                            std::chrono::milliseconds limit) const {
    QImage before;
    QImage now;
    const bool rested = pollUntil(
        [&] {
            before = now;
            now = screenshot();
            return !before.isNull() && !now.isNull() && now.copy(area) == before.copy(area);
        },
        limit, apart);
    return rested ? now : QImage();
}

namespace {

// xprop and xwininfo name windows in hexadecimal, xdotool in decimal.
QString decimalId(const QByteArray& hex) {
    bool ok = false;
    const qulonglong id = hex.trimmed().toULongLong(&ok, 16);
    return ok ? QString::number(id) : QString();
}

} // namespace

QString XServer::property(const QString& window, const QString& name) const {
    const QStringList where = window.isEmpty() ? QStringList{QStringLiteral("-root")}
                                               : QStringList{QStringLiteral("-id"), window};
    const auto out =
        tool(QStringLiteral("xprop"), where + QStringList{QStringLiteral("-notype"), name});
    // xprop can report a missing property in its output without failing, so the text is checked as
    // well as the exit code.
    if (!out || out->contains("not found") || out->contains("no such atom")) {
        return {};
    }
    QByteArray text = out->trimmed();
    // For example "_NET_WORKAREA = 0, 0, 1280, 770" is reduced to "0, 0, 1280, 770".
    text = text.mid(name.size()); // the name, then " = value" or ":\n\t..."
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '=' || text.front() == ':')) {
        text.remove(0, 1);
    }
    return QString::fromUtf8(text.trimmed());
}

std::vector<QString> XServer::windowList(const QString& window, const QString& name) const {
    std::vector<QString> ids;
    // Picks out the hexadecimal numbers whatever text surrounds them, so "window id # 0x1e00003,
    // 0x1e00007" gives two ids in the order listed. An unset property gives an empty list.
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    const QString text = property(window, name);
    for (auto it = hex.globalMatch(text); it.hasNext();) {
        ids.push_back(decimalId(it.next().captured().mid(2).toLatin1()));
    }
    return ids;
}

QString XServer::wmState(const QString& window) const {
    static const QRegularExpression state(QStringLiteral("window state: (\\w+)"));
    const QRegularExpressionMatch m = state.match(property(window, QStringLiteral("WM_STATE")));
    return m.hasMatch() ? m.captured(1) : QString();
}

// In X a window is viewable when it and its ancestors are mapped. One that is merely covered by
// others still counts; use a screenshot to learn what can be seen.
bool XServer::viewable(const QString& window) const {
    const auto out = tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    return out && out->contains("Map State: IsViewable");
}

// --- desktop -----------------------------------------------------------------

namespace {

// A panel of 30 pixels along the bottom edge with a taskbar; its strut keeps
// maximised and work-area windows above it.
constexpr char tint2Config[] = R"(panel_items = T
panel_position = bottom center horizontal
panel_size = 100% 30
strut_policy = follow_size
panel_layer = top
taskbar_mode = single_desktop
task_text = 1
task_icon = 1
task_maximum_size = 200 30
mouse_left = toggle_iconify
)";

// The property holds four numbers per virtual desktop, and the first four are used. An unset
// property splits into a single empty item and gives an invalid rectangle, which the polling in
// Desktop takes as not there yet.
QRect workAreaOf(const XServer& x) {
    const QStringList v = x.property({}, QStringLiteral("_NET_WORKAREA")).split(QLatin1Char(','));
    return v.size() >= 4 ? QRect(v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt()) : QRect();
}

} // namespace

Desktop::Desktop(const XServer& x) {
    if (!home_.isValid() || !x.running()) {
        return;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.display());
    env.insert(QStringLiteral("HOME"), home_.path()); // no user configuration
    const QString config = home_.filePath(QStringLiteral("tint2rc"));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly) || f.write(tint2Config) < 0) {
        return;
    }
    // Closing flushes the buffered text to disk before tint2 is started to read it.
    f.close();
    for (QProcess* p : {&wm_, &panel_}) {
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Standard output is discarded, as nothing here reads it; errors still reach the output of
        // the test run.
        p->setStandardOutputFile(QProcess::nullDevice());
    }
    wm_.start(QStringLiteral("openbox"), {});
    // The window manager sets this root property once it is up. The panel is started afterwards so
    // that it finds a manager to honour its strut.
    pollUntil([&] { return !x.property({}, QStringLiteral("_NET_SUPPORTING_WM_CHECK")).isEmpty(); },
              10s);
    panel_.start(QStringLiteral("tint2"), {QStringLiteral("-c"), config});
    pollUntil(
        [&] {
            const QRect area = workAreaOf(x);
            // Before the panel has reserved its strip, the work area can be as tall as the screen.
            // On a screen 800 pixels high, 800 keeps the wait going and 770 ends it. workArea_ is
            // set only here, so ready() also implies that the strut took effect.
            if (area.isValid() && area.height() < x.size().height()) {
                workArea_ = area;
            }
            return ready();
        },
        10s);
}

Desktop::~Desktop() {
    // The panel goes before the window manager it depends on, the reverse of the starting order.
    for (QProcess* p : {&panel_, &wm_}) {
        p->kill();
        p->waitForFinished(5000);
    }
}

// --- Wayland compositor ------------------------------------------------------

Compositor::Compositor(int width, int height) {
    if (!runtime_.isValid()) {
        return;
    }
    // A runtime directory is expected to be accessible to its owner alone.
    QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    // The session that runs the tests may have displays of its own; weston must not see them.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("DISPLAY"));
    weston_.setProcessEnvironment(env);
    weston_.setProcessChannelMode(QProcess::MergedChannels);
    // The log lies in the temporary folder and disappears with this object, so copy it first when
    // a failed start has to be examined.
    weston_.setStandardOutputFile(runtime_.filePath(QStringLiteral("weston.log")));
    weston_.start(QStringLiteral("weston"),
                  {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--use-pixman"),
                   QStringLiteral("--width=%1").arg(width),
                   QStringLiteral("--height=%1").arg(height), QStringLiteral("--socket=vorlo-test"),
                   QStringLiteral("--idle-time=0"), QStringLiteral("--debug")});
    const QString path = runtime_.filePath(QStringLiteral("vorlo-test"));
    // The tests run from left to right: process started, socket present, picture of the right
    // width taken. socket_ is set only after the last one, so running() means that screenshots
    // work. screenshot() can be called this early because it uses the fixed socket name and not
    // socket_; a null image has width 0 and fails the test.
    if (weston_.waitForStarted(5000) && pollUntil([&] { return QFileInfo::exists(path); }, 15s) &&
        screenshot().width() == width) {
        socket_ = path;
    }
}

Compositor::~Compositor() {
    // A polite request comes first so that weston can shut down by itself; it is killed only if it
    // has not ended after 5 seconds.
    weston_.terminate();
    if (!weston_.waitForFinished(5000)) {
        weston_.kill();
        weston_.waitForFinished(5000);
    }
}

QImage Compositor::screenshot() const {
    QTemporaryDir out;
    QProcess shooter;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("vorlo-test"));
    shooter.setProcessEnvironment(env);
    // The screenshooter writes its picture into the working directory under a name of its own. A
    // fresh folder for each call means that any PNG found there is the one just taken.
    shooter.setWorkingDirectory(out.path());
    shooter.start(QStringLiteral("weston-screenshooter"), {});
    if (!shooter.waitForFinished(10000)) {
        shooter.kill();
        shooter.waitForFinished(2000);
        return {};
    }
    const QStringList shots = QDir(out.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
    if (shots.isEmpty()) {
        return {};
    }
    // The picture is read into memory before the temporary folder is deleted on return. The
    // conversion gives it the same format as the X server's screenshots, so the picture helpers
    // work on both.
    return QImage(QDir(out.path()).filePath(shots.front())).convertToFormat(QImage::Format_RGB32);
}

// --- installation ------------------------------------------------------------

namespace {

constexpr uid_t nobody = 65534;

// Sets owner and group alike. Changing the owner takes root's rights, which is why the callers
// check the effective user first.
bool giveToNobody(const QString& path) {
    return ::chown(QFile::encodeName(path).constData(), nobody, nobody) == 0;
}

// The environment of an X client of this server.
QProcessEnvironment onDisplay(const XServer& x) {
    // Starts empty instead of from the system environment, because environment() lays it over the
    // usual variables as an addition.
    QProcessEnvironment env;
    env.insert(QStringLiteral("DISPLAY"), x.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
}

} // namespace

uid_t Installation::ordinaryUid() {
    return geteuid() == 0 ? nobody : geteuid();
}

Installation::Installation(const Options& options)
    : installed_(options.installed)
    , ordinaryUser_(options.ordinaryUser) {
    if (!dir_.isValid() || !runtime_.isValid()) {
        return;
    }
    QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Done before the branch for installed programs, since those runs use this folder as HOME too
    // and must be able to write there.
    if (ordinaryUser_ && geteuid() == 0 && !giveToNobody(runtime_.path())) {
        return;
    }
    // Nothing is copied for an installed program, so cardLibrary and settings have no effect on
    // it. The check only asks whether the file can be executed.
    if (!installed_.isEmpty()) {
        ok_ = QFileInfo(installed_).isExecutable();
        return;
    }
    const QDir bin(QStringLiteral(VORLO_BIN_DIR));
    ok_ = QFile::copy(bin.filePath(QStringLiteral("Vorlo")), program());
    // The program's module and its own audio output come with it.
    for (const QString module :
         {QLatin1String(app::programModuleFileName), QLatin1String(plat::audioModuleFileName)}) {
        // Once a step has failed, the short circuit skips the remaining copies and ok_ stays
        // false.
        ok_ = ok_ && QFile::copy(bin.filePath(module), QDir(folder()).filePath(module));
    }
    if (options.cardLibrary) {
        for (const QString& lib : bin.entryList({QStringLiteral("*Skalo*")}, QDir::Files)) {
            ok_ = ok_ && QFile::copy(bin.filePath(lib), QDir(folder()).filePath(lib));
        }
    }
    // No value means no settings file at all, while an empty value creates an empty file. This
    // step follows the copying because settingsPath() resolves the program's real path, which
    // needs the file to exist. The file is closed at the end of the block, before its owner
    // changes.
    if (options.settings) {
        QFile f(settingsPath());
        ok_ = ok_ && f.open(QIODevice::WriteOnly) && f.write(*options.settings) >= 0;
    }
    if (ordinaryUser_ && geteuid() == 0) {
        for (const QString& file : QDir(folder()).entryList(QDir::Files)) {
            ok_ = ok_ && giveToNobody(QDir(folder()).filePath(file));
        }
        // The temporary folder is private to its creator, so without this the other user could not
        // even enter it, nor create files beside the program.
        ok_ = ok_ && giveToNobody(folder());
    }
}

// The runs are ended here, before the members are destroyed and the temporary folders deleted
// under them. Pointers returned by start() are invalid from then on.
Installation::~Installation() {
    for (const auto& run : runs_) {
        if (run->state() != QProcess::NotRunning) {
            run->kill();
            run->waitForFinished(5000);
        }
    }
}

QString Installation::program() const {
    return installed_.isEmpty() ? QDir(folder()).filePath(QStringLiteral("Vorlo")) : installed_;
}

QString Installation::settingsPath() const {
    // Links are resolved first: if /usr/bin/Vorlo pointed to /opt/vorlo/Vorlo, the settings would
    // be looked for in /opt/vorlo.
    const QString real = QFileInfo(program()).canonicalFilePath();
    return QFileInfo(real).dir().filePath(QStringLiteral("BL13~.ini"));
}

QByteArray Installation::settings() const {
    return testing_support::fileBytes(settingsPath());
}

QProcess* Installation::start(const XServer& x) {
    return start(onDisplay(x));
}

// The result is never null, even when the program could not be started, so check its state(). The
// installation keeps ownership; the pointer stays valid while further runs are added, because the
// vector holds pointers and not the processes themselves.
QProcess* Installation::start(const QProcessEnvironment& extra) {
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(environment(extra));
    p->setProgram(program());
    p->setWorkingDirectory(installed_.isEmpty() ? folder() : home());
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (ordinaryUser_) {
        // In the child between fork and exec: system calls only. A child
        // that cannot give up root must not run as root.
        p->setChildProcessModifier([] {
            // The order matters: supplementary groups and group id must go while the process is
            // still root, since after setuid it may no longer change them.
            if (geteuid() == 0 &&
                (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)) {
                ::_exit(127);
            }
        });
    }
    p->start();
    p->waitForStarted(5000);
    runs_.push_back(std::move(p));
    return runs_.back().get();
}

QProcessEnvironment Installation::environment(const QProcessEnvironment& extra) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    env.insert(QStringLiteral("HOME"), runtime_.path());
    // Without this variable, programs following the XDG convention fall back to .config under
    // HOME, which is the private folder set above.
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    // No sound server: the game stays silent and never waits for audio.
    env.insert(QStringLiteral("PULSE_SERVER"), runtime_.path() + QStringLiteral("/no-pulse"));
    // The screen's scale comes from the display server, as on a desktop, not
    // from the settings of the test process.
    for (const char* scaling : {"QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR",
                                "QT_SCREEN_SCALE_FACTORS", "QT_SCALE_FACTOR_ROUNDING_POLICY"}) {
        env.remove(QString::fromLatin1(scaling));
    }
    // Comes last so that the caller's values win: a DISPLAY in extra replaces the one removed
    // above.
    env.insert(extra);
    return env;
}

// A run that exceeds the limit is not stopped here; it stays in runs_ and is killed with the
// installation. The exit status is checked too, as an exit code means nothing after a crash.
bool Installation::secondStart(const QProcessEnvironment& env, std::chrono::milliseconds limit) {
    QProcess* second = start(env);
    return second->waitForFinished(int(limit.count())) &&
           second->exitStatus() == QProcess::NormalExit && second->exitCode() == 0;
}

bool Installation::secondStart(const XServer& x, const QProcessEnvironment& extra,
                               std::chrono::milliseconds limit) {
    QProcessEnvironment env = onDisplay(x);
    // Values in extra override those of the display, and both then override the defaults in
    // environment().
    env.insert(extra);
    return secondStart(env, limit);
}

int Installation::runningCopies() const {
    // The exe links in /proc name the resolved file, so the program's path is resolved in the same
    // way before comparing. Copies in other temporary folders have other paths and are not
    // counted, whereas for an installed program runs started elsewhere count too.
    const QString target = QFileInfo(program()).canonicalFilePath();
    int n = 0;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        // Process folders have purely numeric names; others such as "self" or "sys" are skipped.
        pid.toInt(&numeric);
        if (!numeric) {
            continue;
        }
        const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
        if (exe == target) {
            // A zombie has no exe link, so only live processes count.
            ++n;
        }
    }
    return n;
}

bool launchGame(std::unique_ptr<Installation>& install, QProcess*& process,
                const Installation::Options& options, const QProcessEnvironment& env) {
    // The new installation is built before the old one is destroyed, and destroying the old one
    // kills its runs. A process pointer from an earlier call is dangling at that moment, until the
    // next line replaces it.
    install = std::make_unique<Installation>(options);
    process = install->ok() ? install->start(env) : nullptr;
    return process != nullptr && process->state() == QProcess::Running;
}

bool launchGame(std::unique_ptr<Installation>& install, QProcess*& process,
                const Installation::Options& options, const XServer& x) {
    return launchGame(install, process, options, onDisplay(x));
}

// --- pictures ----------------------------------------------------------------

QRgb pixel(const QImage& shot, QPoint p) {
    // Drops the alpha byte so that results compare directly with 0xRRGGBB values. The point must
    // lie inside the picture.
    return shot.pixel(p) & 0xFFFFFF;
}

void save(const QImage& shot, const QString& name) {
    // Creates the folder when needed; an existing picture of the same name is overwritten.
    QDir().mkpath(QStringLiteral(VORLO_SHOT_DIR));
    shot.save(QDir(QStringLiteral(VORLO_SHOT_DIR)).filePath(name + QStringLiteral(".png")));
}

int countColour(const QImage& shot, QRect area, QRgb colour) {
    int n = 0;
    // Clipping keeps pixel() inside the picture. A null picture or an area wholly outside it
    // leaves an empty rectangle, and the count is 0.
    area = area.intersected(shot.rect());
    // bottom() and right() are the last row and column inside the rectangle, hence "<=": top 5
    // with height 3 covers rows 5, 6 and 7.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            n += pixel(shot, {x, y}) == (colour & 0xFFFFFF);
        }
    }
    return n;
}

} // namespace e2e
