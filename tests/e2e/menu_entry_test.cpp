// A second start from the installed menu entry, launched by each desktop's
// own launcher library as its shell does: GLib's GDesktopAppInfo with a GDK
// launch context under GNOME's mutter, KIO's launcher (kioclient5 exec)
// under KDE's kwin, on X11 and on Wayland. The build is installed into a
// temporary prefix and the launcher is pointed at that prefix's
// vorlo.desktop, so its Exec= line starts the game. Another window is in
// front of the table, the user's last action went to it; the table must
// come forward, and come back when minimised.
#include "game/layout.h"
#include "resources/resources.h"
#include "tests/e2e/desktops.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/install_build.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace e2e;

const QString caption = QStringLiteral("Vorlo (13)");
const QByteArray quietSettings("[Setup]\nPRZ=1.5\nTon=0\n");
constexpr QRgb magenta = qRgb(0xFF, 0x00, 0xFF);

bool glibLaunches(DesktopKind kind) {
    return kind == DesktopKind::mutterX11 || kind == DesktopKind::mutterWayland;
}

// What the launcher of this desktop needs besides the desktop itself.
QStringList missingLauncher(DesktopKind kind) {
    if (!glibLaunches(kind)) {
        return QStandardPaths::findExecutable(QStringLiteral("kioclient5")).isEmpty()
                   ? QStringList{QStringLiteral("kioclient5")}
                   : QStringList{};
    }
    // The launcher runs on the system's python with its GTK bindings.
    const auto found = runTool(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"), QStringLiteral("import gi; gi.require_version('Gtk', '3.0'); "
                                              "from gi.repository import Gtk")},
        QProcessEnvironment::systemEnvironment(), 20s);
    return found ? QStringList{} : QStringList{QStringLiteral("python3-gi gir1.2-gtk-3.0")};
}

// tests/e2e/menu_launcher.py: GLib's launcher of a menu entry, with or
// without a fullscreen window of its own that launches on a click.
class MenuLauncher {
public:
    MenuLauncher(const QString& entry, bool window, const QProcessEnvironment& env) {
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args;
        if (window) {
            args << QStringLiteral("--window");
        }
        process_.start(QStringLiteral(VORLO_MENU_LAUNCHER), args << entry);
    }
    ~MenuLauncher() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    MenuLauncher(const MenuLauncher&) = delete;
    MenuLauncher& operator=(const MenuLauncher&) = delete;

    // The next line it prints within the limit, or empty.
    QByteArray line(std::chrono::milliseconds limit) { return lineWithin(process_, limit); }

private:
    QProcess process_;
};

// The launch id or token GLib handed the start, from "launched ID"; "-"
// for none, empty when no launch was reported.
QByteArray launchedId(const QByteArray& line) {
    return line.startsWith("launched ") ? line.mid(9) : QByteArray();
}

class ASecondStartFromTheMenu : public testing::TestWithParam<DesktopCase> {
protected:
    // One installation for all the desktops, by the build's own install
    // rules, with quiet settings in its portable folder.
    static void SetUpTestSuite() {
        root = std::make_unique<QTemporaryDir>();
        prefix = root->filePath(QStringLiteral("prefix"));
        installed = installBuild(prefix, log);
        QFile settings(QFileInfo(prefix + QStringLiteral("/bin/vorlo")).canonicalPath() +
                       QStringLiteral("/BL13~.ini"));
        installed = installed && settings.open(QIODevice::WriteOnly) &&
                    settings.write(quietSettings) == quietSettings.size();
    }
    static void TearDownTestSuite() { root.reset(); }

    void SetUp() override {
        requireInstalled(missingPrograms(GetParam().kind) + missingLauncher(GetParam().kind));
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(installed) << log.constData();
        ASSERT_TRUE(QFileInfo::exists(entry())) << "no menu entry installed";
        desktop = std::make_unique<PlayersDesktop>(GetParam().kind, 1920, 1080);
        ASSERT_TRUE(desktop->ready()) << desktop->why().toStdString() << "\n"
                                      << desktop->logTail().toStdString();
        area = desktop->area();
        layout = game::layOut(area.width(), area.height(), 1.5f);
        install = std::make_unique<Installation>(
            Installation::Options{.installed = prefix + QStringLiteral("/bin/vorlo")});
        ASSERT_TRUE(install->ok());
        firstStart = install->start(desktop->clientEnvironment());
        ASSERT_EQ(firstStart->state(), QProcess::Running);
        ASSERT_TRUE(pollUntil([&] { return tableShows(desktop->screenshot()); }, 30s))
            << "the table does not show";
        if (!desktop->wayland()) {
            table = x().waitWindow(caption);
            ASSERT_FALSE(table.isEmpty()) << "no window named " << caption.toStdString();
        }
    }
    void TearDown() override {
        if (HasFailure() && desktop != nullptr) {
            save(desktop->screenshot(), shotName(QStringLiteral("failed")));
        }
    }

    static QString entry() { return prefix + QStringLiteral("/share/applications/vorlo.desktop"); }
    const XServer& x() const { return desktop->x(); }
    QString shotName(const QString& what) const {
        return QStringLiteral("menu-%1-%2").arg(QLatin1String(GetParam().name), what);
    }

    // What a launcher of this session has: the game's own environment for
    // this desktop (its home and runtime folder, where the single-instance
    // guard lies), the prefix's programs on the path and its menu entries
    // among the desktop's.
    QProcessEnvironment launcherEnvironment() const {
        QProcessEnvironment env = install->environment(desktop->clientEnvironment());
        env.insert(QStringLiteral("PATH"),
                   prefix + QStringLiteral("/bin:") + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("XDG_DATA_DIRS"),
                   prefix + QStringLiteral("/share:/usr/local/share:/usr/share"));
        env.insert(QStringLiteral("GDK_BACKEND"),
                   desktop->wayland() ? QStringLiteral("wayland") : QStringLiteral("x11"));
        return env;
    }

    // The table shows in front where the desktop gives it room: its
    // background, tiled from its corner, at its left edge 400 rows down,
    // where no element lies: blue, or on X11 also grey, as under mutter on
    // X11 the screen now and then keeps the table's grey frame from before
    // it came forward, though mutter has made it active (which
    // managerSeesTableInFront checks there) and the game has drawn itself
    // blue.
    bool tableShows(const QImage& shot) const {
        if (shot.isNull()) {
            return false;
        }
        const QRect block(area.left(), area.top() + 400, 80, 80);
        const std::vector<const char16_t*> textures =
            desktop->wayland() ? std::vector{u"hig"} : std::vector{u"hig", u"grau"};
        for (const char16_t* name : textures) {
            const QImage tile = res::bitmap(name).convertToFormat(QImage::Format_RGB32);
            int same = 0;
            for (int y = block.top(); y <= block.bottom(); ++y) {
                for (int col = block.left(); col <= block.right(); ++col) {
                    same += pixel(shot, {col, y}) == (tile.pixel((col - area.left()) % tile.width(),
                                                                 (y - area.top()) % tile.height()) &
                                                      0xFFFFFF);
                }
            }
            if (same > block.width() * block.height() * 99 / 100) {
                return true;
            }
        }
        return false;
    }
    // The launcher's (or the token client's) magenta over the middle.
    bool covered(const QImage& shot) const {
        const QRect middle(area.center() - QPoint(200, 200), QSize(400, 400));
        return !shot.isNull() &&
               countColour(shot, middle, magenta) > middle.width() * middle.height() * 99 / 100;
    }

    // The window in front, as the shell's launcher is when a player uses
    // it: the GTK launcher's fullscreen window, or under kwin on Wayland
    // the token client (KIO's launcher has no window of its own there).
    void coverTheTable() {
        if (GetParam().kind == DesktopKind::kwinWayland) {
            tokens = std::make_unique<TokenClient>(desktop->waylandSocket());
            ASSERT_EQ(tokens->line(20s), QByteArray("ready")) << "the token client did not show";
        } else {
            shell = std::make_unique<MenuLauncher>(entry(), true, launcherEnvironment());
            ASSERT_EQ(shell->line(30s), QByteArray("ready"))
                << "the launcher's window did not show";
        }
        if (!desktop->wayland()) {
            cover = x().waitWindow(QStringLiteral("menu-launcher"));
            ASSERT_FALSE(cover.isEmpty()) << "no launcher window";
        }
        ASSERT_NO_FATAL_FAILURE(bringTheCoverForward());
    }
    void bringTheCoverForward() {
        if (!desktop->wayland()) {
            // mutter maps a new window without a launch behind it below the
            // focused one; the player brings it forward from the taskbar.
            ASSERT_TRUE(pollUntil(
                [&] {
                    x().tool(QStringLiteral("xdotool"),
                             {QStringLiteral("windowactivate"), QStringLiteral("--sync"), cover});
                    return pollUntil([&] { return activeWindow() == cover; }, 2s);
                },
                10s, 0ms))
                << "the launcher's window is not active";
        }
        ASSERT_TRUE(covered(desktop->shotWhen([&](const QImage& s) { return covered(s); }, 10s)))
            << "the launcher's window does not cover the table";
    }

    // The player's action in the window in front, then a start from the
    // menu by this desktop's launcher: with GLib's, the launch is the click
    // on the shell's own surface (on Wayland only a client with the focus
    // and an input event gets a token). Returns the id or token GLib handed
    // out ("-" for none), or "kio" for KIO's.
    QByteArray startFromTheMenu() {
        const QProcessEnvironment env = launcherEnvironment();
        if (GetParam().kind == DesktopKind::kwinWayland) {
            const QByteArray token = tokens->tokenFor([&] { desktop->click(area.center()); });
            if (token.isEmpty()) {
                return {};
            }
            // KIO hands the program it starts the launch token it was given.
            QProcessEnvironment withToken = env;
            withToken.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QString::fromLatin1(token));
            return kioExec(withToken) ? QByteArray("kio") : QByteArray();
        }
        if (!glibLaunches(GetParam().kind)) {
            x().key(QStringLiteral("a"));
            return kioExec(env) ? QByteArray("kio") : QByteArray();
        }
        QByteArray line;
        for (int attempt = 0; attempt < 3 && line.isEmpty(); ++attempt) {
            desktop->click(area.center());
            line = shell->line(5s);
        }
        return launchedId(line);
    }
    bool kioExec(const QProcessEnvironment& env) const {
        return runTool(QStringLiteral("kioclient5"), {QStringLiteral("exec"), entry()}, env, 30s)
            .has_value();
    }

    QString activeWindow() const {
        const auto active = x().windowList({}, QStringLiteral("_NET_ACTIVE_WINDOW"));
        return active.empty() ? QString() : active.front();
    }
    // Whether the table lies above the launcher's window in the manager's
    // stacking.
    bool tableAboveTheCover() const {
        const auto s = x().windowList({}, QStringLiteral("_NET_CLIENT_LIST_STACKING"));
        const auto t = std::find(s.begin(), s.end(), table);
        const auto c = std::find(s.begin(), s.end(), cover);
        return t != s.end() && c != s.end() && t > c;
    }
    // The desktop's own view: on X11 the manager's active window, stacking
    // and the table's state; under kwin on Wayland kwin's answer.
    bool managerSeesTableInFront() const {
        if (!desktop->wayland()) {
            return activeWindow() == table && tableAboveTheCover() &&
                   x().wmState(table) == QLatin1String("Normal") && x().geometry(table) == area;
        }
        const auto v = desktop->windowView(caption);
        return GetParam().kind != DesktopKind::kwinWayland ||
               (v && v->active && !v->minimised && v->geometry == area);
    }
    void expectTableInFront(const QByteArray& launched, const QString& what) {
        ASSERT_FALSE(launched.isEmpty()) << "the launcher did not start the entry";
        const QImage shot = desktop->shotWhen([&](const QImage& s) { return tableShows(s); }, 15s);
        save(shot, shotName(what));
        EXPECT_TRUE(tableShows(shot)) << "the table stays behind (" << what.toStdString()
                                      << "); the launcher handed out " << launched.constData();
        EXPECT_TRUE(pollUntil([&] { return managerSeesTableInFront(); }, 10s))
            << "the desktop does not see the table in front (" << what.toStdString() << ")";
        if (glibLaunches(GetParam().kind)) {
            EXPECT_NE(launched, "-") << "GLib handed the start no launch id or token";
        }
        if (!desktop->wayland() && launched != "kio" && launched != "-") {
            // The window names the launch it answers.
            EXPECT_EQ(x().property(table, QStringLiteral("_NET_STARTUP_ID")).toStdString(),
                      '"' + launched.toStdString() + '"');
        }
    }

    // The table's own minimise button, clicked as a player does: the window
    // behind it shows again.
    void minimiseTheTable() {
        const QPoint min(area.left() + layout.min.left + layout.min.width / 2,
                         area.top() + layout.min.top + layout.min.height / 2);
        bool away = false;
        for (int attempt = 0; attempt < 3 && !away; ++attempt) {
            desktop->click(min);
            away = covered(desktop->shotWhen([&](const QImage& s) { return covered(s); }, 5s));
        }
        ASSERT_TRUE(away) << "the minimise button did not take the table away";
        if (!desktop->wayland()) {
            ASSERT_TRUE(
                pollUntil([&] { return x().wmState(table) == QLatin1String("Iconic"); }, 10s));
        }
    }

    static inline std::unique_ptr<QTemporaryDir> root;
    static inline QString prefix;
    static inline bool installed = false;
    static inline QByteArray log;

    std::unique_ptr<PlayersDesktop> desktop;
    std::unique_ptr<Installation> install;
    std::unique_ptr<MenuLauncher> shell;
    std::unique_ptr<TokenClient> tokens;
    QProcess* firstStart = nullptr;
    QRect area;
    game::TableLayout layout;
    QString table; // on X11
    QString cover; // the launcher's window, on X11
};

struct Step {
    bool minimised; // else covered by the launcher's window
    const char* name;
};

TEST_P(ASecondStartFromTheMenu, BringsTheCoveredAndTheMinimisedTableForward) {
    const std::vector<Step> steps = {{false, "forward"}, {true, "restored"}};
    ASSERT_NO_FATAL_FAILURE(coverTheTable());
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE(step.name);
        if (step.minimised) {
            ASSERT_NO_FATAL_FAILURE(minimiseTheTable());
        } else if (i > 0) {
            ASSERT_NO_FATAL_FAILURE(bringTheCoverForward());
        }
        expectTableInFront(startFromTheMenu(), QString::fromLatin1(step.name));
        EXPECT_TRUE(pollUntil([&] { return install->runningCopies() == 1; }, 10s))
            << "the second start did not end";
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, ASecondStartFromTheMenu,
                         testing::Values(DesktopCase{DesktopKind::mutterX11, "MutterX11"},
                                         DesktopCase{DesktopKind::mutterWayland, "MutterWayland"},
                                         DesktopCase{DesktopKind::kwinX11, "KwinX11"},
                                         DesktopCase{DesktopKind::kwinWayland, "KwinWayland"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
