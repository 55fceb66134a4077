// A second start under the window managers of the desktops players use:
// openbox (with a panel), GNOME's mutter and KDE's kwin, each on its own X
// server. A minimised table comes back on the whole work area; a covered
// table comes forward when the second start carries a launcher's startup
// notification id, and the launcher's busy feedback for it ends. Under
// mutter as a Wayland compositor (nested in an X server), a minimised or
// covered table comes forward when the second start carries an activation
// token that a client minted from a click, as a launcher does.
#include "game/layout.h"
#include "resources/resources.h"
#include "tests/e2e/button_faces.h"
#include "tests/e2e/desktops.h"
#include "tests/e2e/harness.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <ostream>

#include <unistd.h>

namespace {

using namespace e2e;

const QString caption = QStringLiteral("Vorlo (13)");
const QByteArray quietSettings("[Setup]\nPRZ=1.5\nTon=0\n");

enum class Manager { openbox, mutter, kwin, mutterWayland };

std::string nameOf(Manager m) {
    switch (m) {
    case Manager::openbox:
        return "openbox";
    case Manager::mutter:
        return "mutter";
    case Manager::kwin:
        return "kwin";
    case Manager::mutterWayland:
        return "mutter-wayland";
    }
    return {};
}

void PrintTo(Manager m, std::ostream* os) {
    *os << nameOf(m);
}

// mutter or kwin on the X server, each in a D-Bus session of its own, as a
// process group that goes as a whole. mutter as a Wayland compositor shows
// its output in a window on the X server and offers its socket in the
// session's runtime folder.
class ManagerSession {
public:
    ManagerSession(const XServer& x, Manager m) {
        if (!home_.isValid()) {
            return;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), x.display());
        env.insert(QStringLiteral("HOME"), home_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("KWIN_COMPOSE"), QStringLiteral("N"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        QFile::setPermissions(home_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.setStandardOutputFile(home_.filePath(QStringLiteral("wm.log")));
        process_.setChildProcessModifier([] { ::setpgid(0, 0); });
        QStringList wm;
        switch (m) {
        case Manager::mutter:
            wm = {QStringLiteral("mutter"), QStringLiteral("--x11"), QStringLiteral("--replace")};
            break;
        case Manager::kwin:
            wm = {QStringLiteral("kwin_x11"), QStringLiteral("--replace")};
            break;
        case Manager::mutterWayland:
            env.insert(QStringLiteral("MUTTER_DEBUG_DUMMY_MODE_SPECS"),
                       QStringLiteral("%1x%2").arg(x.size().width()).arg(x.size().height()));
            wm = {QStringLiteral("mutter"), QStringLiteral("--nested"), QStringLiteral("--wayland"),
                  QStringLiteral("--wayland-display=vorlo-test")};
            break;
        case Manager::openbox:
            return;
        }
        process_.setProcessEnvironment(env);
        process_.start(QStringLiteral("dbus-run-session"), QStringList{QStringLiteral("--")} + wm);
        if (!process_.waitForStarted(5000)) {
            return;
        }
        if (m == Manager::mutterWayland) {
            const QString socket = home_.filePath(QStringLiteral("vorlo-test"));
            running_ = pollUntil([&] { return QFileInfo::exists(socket); }, 30s);
            socket_ = socket;
        } else {
            running_ = pollUntil(
                [&] {
                    return !x.property({}, QStringLiteral("_NET_SUPPORTING_WM_CHECK")).isEmpty();
                },
                30s);
        }
    }
    ~ManagerSession() {
        if (process_.state() == QProcess::NotRunning) {
            return;
        }
        const auto group = pid_t(process_.processId());
        ::kill(-group, SIGTERM);
        if (!process_.waitForFinished(5000)) {
            ::kill(-group, SIGKILL);
            process_.waitForFinished(5000);
        }
        ::kill(-group, SIGKILL); // what outlived the session's own end
    }
    ManagerSession(const ManagerSession&) = delete;
    ManagerSession& operator=(const ManagerSession&) = delete;

    bool running() const { return running_; }
    // The Wayland socket's full path, for WAYLAND_DISPLAY.
    const QString& socket() const { return socket_; }

private:
    QTemporaryDir home_;
    QProcess process_;
    QString socket_;
    bool running_ = false;
};

// Plays a desktop launcher's part on the X server: mints a startup
// notification id with the server's current time, announces it as a
// launcher does ("new:") and listens for the messages that end it.
class Launcher {
public:
    explicit Launcher(const QString& display)
        : c_(xcb_connect(display.toLocal8Bit().constData(), nullptr)) {
        if (xcb_connection_has_error(c_) != 0) {
            return;
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        const uint32_t rootMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &rootMask);
        window_ = xcb_generate_id(c_);
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, root_, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &mask);
        xcb_flush(c_);
    }
    ~Launcher() { xcb_disconnect(c_); }
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    bool ok() const { return window_ != 0; }

    // The id of a launch of the game now, announced to the desktop.
    QByteArray launch() {
        const uint32_t time = serverTime();
        if (time == 0) {
            return {};
        }
        const QByteArray id = "vorlo-test-launcher-" + QByteArray::number(::getpid()) + "-Vorlo-" +
                              QByteArray::number(++launches_) + "_TIME" + QByteArray::number(time);
        send("new: ID=" + id + " NAME=Vorlo BIN=Vorlo WMCLASS=Vorlo SCREEN=0");
        return id;
    }

    // Whether a startup message equal to text arrives within the limit.
    bool hears(const QByteArray& text, std::chrono::milliseconds limit) {
        return pollUntil(
            [&] {
                readEvents();
                return std::find(heard_.begin(), heard_.end(), text) != heard_.end();
            },
            limit, 20ms);
    }

private:
    // The time of a property change on our own window: the server's now.
    uint32_t serverTime() {
        const char name[] = "VORLO_TEST_TIME";
        const auto cookie = xcb_intern_atom(c_, 0, uint16_t(std::strlen(name)), name);
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
            xcb_intern_atom_reply(c_, cookie, nullptr), &std::free);
        if (!atom) {
            return 0;
        }
        xcb_change_property(c_, XCB_PROP_MODE_APPEND, window_, atom->atom, XCB_ATOM_STRING, 8, 0,
                            nullptr);
        xcb_flush(c_);
        time_ = 0;
        pollUntil(
            [&] {
                readEvents();
                return time_ != 0;
            },
            5s, 10ms);
        return time_;
    }

    void send(const QByteArray& text) {
        const xcb_atom_t begin = intern("_NET_STARTUP_INFO_BEGIN");
        const xcb_atom_t more = intern("_NET_STARTUP_INFO");
        const QByteArray bytes = text + '\0';
        for (qsizetype at = 0; at < bytes.size(); at += 20) {
            xcb_client_message_event_t m{};
            m.response_type = XCB_CLIENT_MESSAGE;
            m.format = 8;
            m.window = window_;
            m.type = at == 0 ? begin : more;
            std::memcpy(m.data.data8, bytes.constData() + at,
                        size_t(std::min<qsizetype>(20, bytes.size() - at)));
            xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_PROPERTY_CHANGE,
                           reinterpret_cast<const char*>(&m));
        }
        xcb_flush(c_);
    }

    xcb_atom_t intern(const char* name) {
        const auto cookie = xcb_intern_atom(c_, 0, uint16_t(std::strlen(name)), name);
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(c_, cookie, nullptr), &std::free);
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    void readEvents() {
        if (begin_ == XCB_ATOM_NONE) {
            begin_ = intern("_NET_STARTUP_INFO_BEGIN");
            more_ = intern("_NET_STARTUP_INFO");
        }
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            const uint8_t type = e->response_type & 0x7F;
            if (type == XCB_PROPERTY_NOTIFY) {
                const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
                if (p->window == window_) {
                    time_ = p->time;
                }
            } else if (type == XCB_CLIENT_MESSAGE) {
                const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
                if (m->format == 8 && (m->type == begin_ || m->type == more_)) {
                    collect(m);
                }
            }
            std::free(e);
        }
    }

    // Pieces of one message come from one sender's window, the first
    // marked as the beginning; the message ends with its NUL.
    void collect(const xcb_client_message_event_t* m) {
        QByteArray& text = partial_[m->window];
        if (m->type == begin_) {
            text.clear();
        }
        const auto* data = reinterpret_cast<const char*>(m->data.data8);
        const auto* end = static_cast<const char*>(std::memchr(data, '\0', 20));
        text.append(data, end != nullptr ? end - data : 20);
        if (end != nullptr) {
            heard_.push_back(text);
            partial_.erase(m->window);
        }
    }

    xcb_connection_t* c_;
    xcb_window_t root_ = 0;
    xcb_window_t window_ = 0;
    xcb_atom_t begin_ = XCB_ATOM_NONE;
    xcb_atom_t more_ = XCB_ATOM_NONE;
    uint32_t time_ = 0;
    int launches_ = 0;
    std::map<xcb_window_t, QByteArray> partial_;
    std::vector<QByteArray> heard_;
};

// One GetImage of the X server's root, where the nested compositor draws,
// or of a part of it.
QImage rootImage(const XServer& x, QRect part = {}) {
    const QImage root = x.screenshot();
    return part.isEmpty() ? root : root.copy(part);
}

// Share of the pixels of the picture that have this colour.
double colourShare(const QImage& shot, QRgb colour) {
    return shot.isNull()
               ? 0.0
               : double(countColour(shot, shot.rect(), colour)) / (shot.width() * shot.height());
}

// A press and a release apart, as the nested compositor may miss a click
// that is over at once; the pointer rests first, so the client under it
// has seen it come.
void slowClick(const XServer& x, QPoint at) {
    x.move(at);
    pollUntil([] { return false; }, 200ms);
    x.tool(QStringLiteral("xdotool"), {QStringLiteral("mousedown"), QStringLiteral("1")});
    pollUntil([] { return false; }, 100ms);
    x.tool(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
}

class UnderEachManager : public testing::TestWithParam<Manager> {
protected:
    void SetUp() override {
        x = std::make_unique<XServer>(1920, 1080);
        ASSERT_TRUE(x->running()) << "Xvfb did not start";
        if (GetParam() == Manager::openbox) {
            desktop = std::make_unique<Desktop>(*x);
            ASSERT_TRUE(desktop->ready()) << "openbox and tint2 did not come up";
        } else {
            session = std::make_unique<ManagerSession>(*x, GetParam());
            ASSERT_TRUE(session->running()) << nameOf(GetParam()) << " did not come up";
        }
        ASSERT_TRUE(launchGame(install, process, {.settings = quietSettings}, *x))
            << "the game did not start";
        table = x->waitWindow(caption);
        ASSERT_FALSE(table.isEmpty()) << "no window named " << caption.toStdString();
        area = workArea();
        ASSERT_TRUE(pollUntil([&] { return x->geometry(table) == area; }, 20s))
            << "the table does not cover the work area";
        // mutter fades a new window in; a window minimised before the fade
        // has ended comes back a shade too faint.
        ASSERT_TRUE(pollUntil([&] { return laidOutForTheWorkArea(); }, 20s))
            << "the table is not drawn for the work area";
    }
    // kwin without panels announces no work area: it is the screen.
    QRect workArea() const {
        const QStringList v =
            x->property({}, QStringLiteral("_NET_WORKAREA")).split(QLatin1Char(','));
        return v.size() >= 4 ? QRect(v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt())
                             : QRect(QPoint(), x->size());
    }
    // A second start with this environment added; true when it ended well.
    bool secondStart(const QProcessEnvironment& extra = {}) {
        return install->secondStart(*x, extra);
    }
    QString activeWindow() const {
        const auto active = x->windowList({}, QStringLiteral("_NET_ACTIVE_WINDOW"));
        return active.empty() ? QString() : active.front();
    }
    // Whether `above` lies higher than `below` in the manager's stacking.
    bool stackedAbove(const QString& above, const QString& below) const {
        const auto s = x->windowList({}, QStringLiteral("_NET_CLIENT_LIST_STACKING"));
        const auto a = std::find(s.begin(), s.end(), above);
        const auto b = std::find(s.begin(), s.end(), below);
        return a != s.end() && b != s.end() && a > b;
    }
    void shoot(const QString& what) const {
        save(rootImage(*x), QStringLiteral("activation-%1-%2")
                                .arg(QString::fromStdString(nameOf(GetParam())), what));
    }
    // "Start" is drawn whole where the layout for the work area puts it.
    bool laidOutForTheWorkArea() const {
        const game::TableLayout layout = game::layOut(area.width(), area.height(), 1.5f);
        const QRect start =
            QRect(layout.start.left, layout.start.top, layout.start.width, layout.start.height)
                .translated(area.topLeft());
        return faceShare(rootImage(*x, start), QPoint(0, 0), startFace) > 0.97;
    }

    const QImage startFace = startButtonFace();
    std::unique_ptr<XServer> x;
    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<ManagerSession> session;
    std::unique_ptr<Installation> install;
    QProcess* process = nullptr;
    QString table;
    QRect area;
};

TEST_P(UnderEachManager, AMinimisedTableComesBackOnTheWholeWorkArea) {
    x->tool(QStringLiteral("xdotool"),
            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), table});
    // The table's own minimise button, clicked as a player does.
    const game::TableLayout layout = game::layOut(area.width(), area.height(), 1.5f);
    const QPoint min = area.topLeft() + QPoint(layout.min.left + layout.min.width / 2,
                                               layout.min.top + layout.min.height / 2);
    ASSERT_TRUE(pollUntil(
        [&] {
            x->click(min);
            return pollUntil([&] { return x->wmState(table) == QLatin1String("Iconic"); }, 3s);
        },
        20s, 0ms))
        << "the minimise button did not iconify the table";
    // A compositing manager may still show the last frame before the
    // minimise (mutter has not begun its effect yet): the table has to leave
    // the screen first, or that frame passes for the restored table while
    // the restore effect is still to come.
    ASSERT_TRUE(pollUntil([&] { return !laidOutForTheWorkArea(); }, 10s))
        << "the minimised table is still drawn";

    ASSERT_TRUE(secondStart()) << "the second start did not end well";
    EXPECT_TRUE(pollUntil([&] { return x->wmState(table) == QLatin1String("Normal"); }, 10s))
        << x->wmState(table).toStdString();
    // The manager may settle the size in steps: it must end on the work area,
    // the table drawn for it.
    pollUntil(
        [&] { return x->geometry(table) == area && x->viewable(table) && laidOutForTheWorkArea(); },
        10s);
    shoot(QStringLiteral("restored"));
    EXPECT_EQ(x->geometry(table), area);
    EXPECT_TRUE(x->viewable(table));
    EXPECT_TRUE(laidOutForTheWorkArea()) << "the table is not drawn for the work area";
    EXPECT_EQ(install->runningCopies(), 1);
}

TEST_P(UnderEachManager, ACoveredTableComesForwardForALaunchersStart) {
    QProcess cover;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x->display());
    cover.setProcessEnvironment(env);
    cover.start(QStringLiteral("xterm"),
                {QStringLiteral("-geometry"), QStringLiteral("120x40+200+150"),
                 QStringLiteral("-T"), QStringLiteral("cover")});
    const QString other = x->waitWindow(QStringLiteral("cover"));
    ASSERT_FALSE(other.isEmpty()) << "no covering window";
    ASSERT_TRUE(
        pollUntil([&] { return activeWindow() == other && stackedAbove(other, table); }, 10s))
        << "the covering window is not in front";

    Launcher launcher(x->display());
    ASSERT_TRUE(launcher.ok());
    const QByteArray id = launcher.launch();
    ASSERT_FALSE(id.isEmpty()) << "no server time for the launch";
    QProcessEnvironment launched;
    launched.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QString::fromLatin1(id));
    ASSERT_TRUE(secondStart(launched)) << "the second start did not end well";

    EXPECT_TRUE(
        pollUntil([&] { return activeWindow() == table && stackedAbove(table, other); }, 10s))
        << "the table did not come forward; active " << activeWindow().toStdString();
    shoot(QStringLiteral("forward"));
    EXPECT_TRUE(launcher.hears("remove: ID=" + id, 10s)) << "the launch's feedback goes on";
    EXPECT_EQ(x->property(table, QStringLiteral("_NET_STARTUP_ID")).toStdString(),
              '"' + id.toStdString() + '"');
    EXPECT_EQ(install->runningCopies(), 1);
    cover.kill();
    cover.waitForFinished(5000);
}

INSTANTIATE_TEST_SUITE_P(Managers, UnderEachManager,
                         testing::Values(Manager::openbox, Manager::mutter, Manager::kwin),
                         [](const testing::TestParamInfo<Manager>& info) {
                             return nameOf(info.param);
                         });

// --- Wayland ------------------------------------------------------------------

class OnMutterWayland : public testing::Test {
protected:
    static constexpr QRgb magenta = qRgb(0xFF, 0x00, 0xFF);

    void SetUp() override {
        x = std::make_unique<XServer>(1920, 1080);
        ASSERT_TRUE(x->running()) << "Xvfb did not start";
        session = std::make_unique<ManagerSession>(*x, Manager::mutterWayland);
        ASSERT_TRUE(session->running()) << "mutter did not come up as a Wayland compositor";
        install = std::make_unique<Installation>(Installation::Options{.settings = quietSettings});
        ASSERT_TRUE(install->ok());
        process = install->start(waylandEnvironment());
        ASSERT_EQ(process->state(), QProcess::Running);
        ASSERT_TRUE(pollUntil([&] { return tableInFront(); }, 30s)) << "the table does not show";
    }
    QProcessEnvironment waylandEnvironment() const {
        QProcessEnvironment env;
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), session->socket());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        return env;
    }
    // The table is in front and active: its blue background where no
    // element lies (mutter has no panel here, so it fills the output).
    bool tableInFront() const {
        const QImage shot = rootImage(*x, QRect(0, 400, 80, 80));
        const QImage tile = res::bitmap(u"hig").convertToFormat(QImage::Format_RGB32);
        int same = 0;
        for (int y = 0; y < tile.height(); ++y) {
            for (int col = 0; col < tile.width(); ++col) {
                same += !shot.isNull() &&
                        pixel(shot, QPoint(col, y)) == (tile.pixel(col, y) & 0xFFFFFF);
            }
        }
        return same > tile.width() * tile.height() * 99 / 100;
    }
    bool coveredByTheClient() const {
        return colourShare(rootImage(*x, QRect(760, 340, 400, 400)), magenta) > 0.99;
    }
    // A click on the token client's surface, again while none arrives.
    QByteArray tokenFromAClick(TokenClient& client) {
        QByteArray token;
        pollUntil(
            [&] {
                slowClick(*x, QPoint(960, 540));
                token = client.line(2s);
                return !token.isEmpty();
            },
            20s, 0ms);
        return token;
    }
    bool secondStart(const QByteArray& token) {
        QProcessEnvironment env = waylandEnvironment();
        if (!token.isEmpty()) {
            env.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QString::fromLatin1(token));
        }
        return install->secondStart(env);
    }

    std::unique_ptr<XServer> x;
    std::unique_ptr<ManagerSession> session;
    std::unique_ptr<Installation> install;
    QProcess* process = nullptr;
};

TEST_F(OnMutterWayland, ACoveredTableComesForwardWithTheLaunchersTokenAndOnlyWithIt) {
    TokenClient client(session->socket());
    ASSERT_EQ(client.line(20s), QByteArray("ready")) << "the token client did not show";
    ASSERT_TRUE(pollUntil([&] { return coveredByTheClient(); }, 10s)) << "the table is not covered";

    // Without a token, mutter keeps the table where it is.
    ASSERT_TRUE(secondStart({})) << "the second start did not end well";
    pollUntil([] { return false; }, 1500ms);
    EXPECT_TRUE(coveredByTheClient()) << "the table came forward without a token";

    const QByteArray token = tokenFromAClick(client);
    ASSERT_FALSE(token.isEmpty()) << "no token for the click";
    ASSERT_TRUE(secondStart(token)) << "the second start did not end well";
    EXPECT_TRUE(pollUntil([&] { return tableInFront(); }, 10s)) << "the table stays behind";
    save(rootImage(*x), QStringLiteral("activation-mutter-wayland-forward"));
    EXPECT_EQ(install->runningCopies(), 1);
}

TEST_F(OnMutterWayland, AMinimisedTableComesBackWithTheLaunchersToken) {
    // The table's own minimise button, clicked as a player does.
    const game::TableLayout layout = game::layOut(1920, 1080, 1.5f);
    const QPoint min(layout.min.left + layout.min.width / 2,
                     layout.min.top + layout.min.height / 2);
    ASSERT_TRUE(pollUntil(
        [&] {
            slowClick(*x, min);
            return pollUntil([&] { return !tableInFront(); }, 3s);
        },
        40s, 0ms))
        << "the minimise button did not take the table away";
    TokenClient client(session->socket());
    ASSERT_EQ(client.line(20s), QByteArray("ready")) << "the token client did not show";
    ASSERT_TRUE(pollUntil([&] { return coveredByTheClient(); }, 10s));

    const QByteArray token = tokenFromAClick(client);
    ASSERT_FALSE(token.isEmpty()) << "no token for the click";
    ASSERT_TRUE(secondStart(token)) << "the second start did not end well";
    EXPECT_TRUE(pollUntil([&] { return tableInFront(); }, 10s)) << "the table stays minimised";
    save(rootImage(*x), QStringLiteral("activation-mutter-wayland-restored"));
}

} // namespace
