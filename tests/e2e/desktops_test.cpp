// The built program on the desktops players run: GNOME's mutter and KDE's
// kwin on X11 (under a panel along the top) and on Wayland, and sway. On
// each, one desktop carries a whole game: the table covers what the desktop
// gives it, a card click takes, the high-score list stands centred over the
// table with its content in sight and closes by its button, and logging out
// writes the settings; on Wayland, a second start without the card library
// shows the notice centred in the table. Under kwin on Wayland and under
// sway, a second start brings a covered (under sway: hidden) table forward
// with a launcher's activation token and only with it, under kwin also out
// of the minimised state at full size.
#include "game/layout.h"
#include "resources/resources.h"
#include "tests/e2e/button_faces.h"
#include "tests/e2e/desktops.h"
#include "tests/e2e/harness.h"

#include <csignal>
#include <optional>

#include <gtest/gtest.h>

namespace {

using namespace e2e;

const QString caption = QStringLiteral("Vorlo (13)");
const QByteArray quietSettings("[Setup]\nPRZ=1.5\nTon=0\n");

QRect q(const game::Rect& r) {
    return {r.left, r.top, r.width, r.height};
}

// Whether the row `y` of the shot shows the table's background, blue or
// grey (or only the blue of the active table), tiled from the table's corner
// `at`, over nine tenths of its width.
bool backgroundRow(const QImage& shot, QRect table, int y, bool activeOnly = false) {
    for (const char16_t* name : {u"hig", u"grau"}) {
        const QImage tile = res::bitmap(name).convertToFormat(QImage::Format_RGB32);
        int same = 0;
        for (int x = table.left(); x <= table.right(); ++x) {
            same += pixel(shot, {x, y}) == (tile.pixel((x - table.left()) % tile.width(),
                                                       (y - table.top()) % tile.height()) &
                                            0xFFFFFF);
        }
        if (same > table.width() * 9 / 10) {
            return true;
        }
        if (activeOnly) {
            break;
        }
    }
    return false;
}

// The high-score list in a screenshot, found by its texture: the block left
// of its black panel and above it, tiled from its corner, and the panel,
// 50 pixels in and 85 down, whose size gives the window's (120 and 180
// more). The first from the top left; none when no such block shows.
std::optional<QRect> findList(const QImage& shot) {
    const QImage tile = res::bitmap(u"higg").convertToFormat(QImage::Format_RGB32);
    constexpr int blockWidth = 48, blockHeight = 80, panelLeft = 50, panelTop = 85;
    const QRgb corner = tile.pixel(0, 0) & 0xFFFFFF;
    const auto texture = [&](int x, int y) {
        for (int dy = 0; dy < blockHeight; ++dy) {
            const auto* row = reinterpret_cast<const QRgb*>(shot.constScanLine(y + dy));
            const auto* want = reinterpret_cast<const QRgb*>(tile.constScanLine(dy));
            for (int dx = 0; dx < blockWidth; ++dx) {
                if ((row[x + dx] & 0xFFFFFF) != (want[dx] & 0xFFFFFF)) {
                    return false;
                }
            }
        }
        return true;
    };
    const auto black = [&](int x, int y) {
        return shot.rect().contains(x, y) && pixel(shot, {x, y}) == 0;
    };
    for (int y = 0; y + panelTop + 10 < shot.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x + panelLeft + 10 < shot.width(); ++x) {
            if ((row[x] & 0xFFFFFF) != corner || !texture(x, y)) {
                continue;
            }
            // Above the first row and left of the ranks the panel is bare.
            int width = 0, height = 0;
            while (black(x + panelLeft + width, y + panelTop + 2)) {
                ++width;
            }
            while (black(x + panelLeft + 2, y + panelTop + height)) {
                ++height;
            }
            if (width > 100 && height > 100) {
                return QRect(x, y, width + 120, height + 180);
            }
        }
    }
    return std::nullopt;
}

class OnPlayersDesktops : public testing::TestWithParam<DesktopCase> {
protected:
    void SetUp() override {
        requireInstalled(missingPrograms(GetParam().kind));
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        desktop = std::make_unique<PlayersDesktop>(GetParam().kind, 1920, 1080);
        ASSERT_TRUE(desktop->ready()) << desktop->why().toStdString() << "\n"
                                      << desktop->logTail().toStdString();
    }
    void TearDown() override {
        if (HasFailure() && desktop != nullptr) {
            save(desktop->screenshot(), shotName(QStringLiteral("failed")));
        }
    }
    QString shotName(const QString& what) const {
        return QStringLiteral("%1-%2-%3").arg(shotPrefix, QLatin1String(GetParam().name), what);
    }

    // Starts the game and waits until its table shows, blue or grey, with
    // its title strip at the top of what it was given and its background
    // down to the last row. Sets `table` to where it lies on the screen.
    void launch(const Installation::Options& options = {.settings = quietSettings}) {
        ASSERT_TRUE(launchGame(install, process, options, desktop->clientEnvironment()))
            << "the game did not start";
        const QRect area = desktop->area();
        QImage shot;
        pollUntil(
            [&] {
                shot = desktop->screenshot();
                if (shot.isNull() || process->state() != QProcess::Running) {
                    return false;
                }
                const int top = titleStripTop(shot, area.left() + 700);
                if (top < area.top()) {
                    return false;
                }
                table = QRect(area.left(), top, area.width(), area.bottom() + 1 - top);
                return backgroundRow(shot, table, table.bottom());
            },
            30s, 200ms);
        save(shot, shotName(QStringLiteral("table")));
        ASSERT_EQ(process->state(), QProcess::Running) << "the game ended";
        ASSERT_FALSE(table.isEmpty()) << "no table";
        ASSERT_TRUE(backgroundRow(shot, table, table.bottom()))
            << "the table does not reach the last row";
        layout = game::layOut(table.width(), table.height(), 1.5f);
    }
    QRect onScreen(const game::Rect& r) const { return q(r).translated(table.topLeft()); }
    QPoint onScreen(game::Point p) const { return table.topLeft() + QPoint(p.x, p.y); }
    double startShare(const QImage& shot, const QString& words, game::Colour colour) const {
        return faceShare(shot, onScreen(layout.start).topLeft(), startButtonFace(words, colour));
    }

    void expectNoticeCentredAndOkEnding() {
        const QImage notice = res::bitmap(u"hinweis").copy(0, 0, 335, 140);
        const QPoint at(table.x() + (table.width() - 335) / 2,
                        table.y() + (table.height() - 200) / 2);
        const QImage shot = desktop->shotWhen(
            [&](const QImage& s) { return faceShare(s, at, notice) > 0.97; }, 20s);
        save(shot, shotName(QStringLiteral("notice")));
        ASSERT_GT(faceShare(shot, at, notice), 0.97) << "the notice is not centred in the table";

        // While it shows, "Start" beside it deals nothing.
        desktop->click(onScreen(layout.start).center());
        EXPECT_FALSE(pollUntil(
            [&] {
                return startShare(desktop->screenshot(), QStringLiteral("Start"), 16751001) < 0.5;
            },
            2s))
            << "the table took a click beside the notice";

        desktop->clickUntil(at + QPoint(112 + 56, 144 + 20), [&](const QImage&) {
            return process->state() == QProcess::NotRunning || process->waitForFinished(100);
        });
        ASSERT_TRUE(process->state() == QProcess::NotRunning || process->waitForFinished(10000))
            << "OK did not end the program";
        EXPECT_EQ(process->exitCode(), 0);
        EXPECT_TRUE(install->settings().contains("PRZ=1.5")) << install->settings().constData();
    }

    QString shotPrefix = QStringLiteral("desktops");
    std::unique_ptr<PlayersDesktop> desktop;
    std::unique_ptr<Installation> install;
    QProcess* process = nullptr;
    QRect table;
    game::TableLayout layout;
};

TEST_P(OnPlayersDesktops, AGameFromTheTableToTheListAndTheEndOfTheSession) {
    ASSERT_NO_FATAL_FAILURE(launch());

    // The table covers the work area (on X11) or the output below the
    // compositor's bar, laid out to that size: "Start" where the layout
    // puts it.
    if (!desktop->wayland()) {
        const QString window = desktop->x().waitWindow(caption);
        ASSERT_FALSE(window.isEmpty()) << "no window named " << caption.toStdString();
        EXPECT_EQ(desktop->x().geometry(window), desktop->area());
    }
    if (desktop->barAtTheTop()) {
        EXPECT_GT(table.top(), desktop->area().top()) << "the table lies under the bar";
    } else {
        EXPECT_EQ(table.top(), desktop->area().top()) << "the table does not start at the top";
    }
    EXPECT_GT(startShare(desktop->shotWhen(
                             [&](const QImage& s) {
                                 return startShare(s, QStringLiteral("Start"), 16751001) > 0.97;
                             },
                             10s),
                         QStringLiteral("Start"), 16751001),
              0.97)
        << "\"Start\" is not whole where the table's size puts it";

    // The deal, then a click on the empty waste place turns the stock's
    // top card onto it.
    desktop->clickUntil(onScreen(layout.start).center(), [&](const QImage& s) {
        return startShare(s, QStringLiteral("Start"), 16751001) < 0.5;
    });
    const QRect score = QRect(40, 140, 400, 60).translated(table.topLeft());
    ASSERT_TRUE(pollUntil(
        [&] { return countColour(desktop->screenshot(), score, qRgb(0xFF, 0xFF, 0x00)) > 100; },
        30s, 200ms))
        << "the deal did not end";
    const QRect waste(onScreen(layout.stelle2), QSize(layout.geo.breitf, layout.geo.hochf));
    const QImage empty = desktop->screenshot().copy(waste);
    const auto changed = [&](const QImage& s) {
        const QImage now = s.copy(waste);
        int n = 0;
        for (int y = 0; y < now.height(); ++y) {
            for (int x = 0; x < now.width(); ++x) {
                n += now.pixel(x, y) != empty.pixel(x, y);
            }
        }
        return n;
    };
    const int cardArea = waste.width() * waste.height();
    const QImage turned = desktop->clickUntil(
        waste.center(), [&](const QImage& s) { return changed(s) > cardArea * 9 / 10; });
    save(turned, shotName(QStringLiteral("turned")));
    EXPECT_GT(changed(turned), cardArea * 9 / 10) << "the click on the waste place turned no card";

    // The rest of the stock by the arrow; a game without a removal ends
    // when it is used up.
    const QRect board = onScreen(layout.brett);
    const QImage over = startButtonFace(QStringLiteral("Spiel-Ende"), 15357000);
    const QPoint startAt = onScreen(layout.start).topLeft();
    const auto ended = [&](const QImage& s) { return faceShare(s, startAt, over) > 0.97; };
    const QImage last = desktop->turnUntil(onScreen(layout.pfeil).center(), board, ended, turned);
    ASSERT_TRUE(ended(last)) << "the game did not end";

    // The list stands centred over the table, whole and in front of it.
    std::optional<QRect> list;
    const QImage shown = desktop->shotWhen(
        [&](const QImage& s) {
            list = findList(s);
            return list.has_value();
        },
        10s);
    save(shown, shotName(QStringLiteral("list")));
    ASSERT_TRUE(list.has_value()) << "no high-score list in sight";
    EXPECT_EQ(list->topLeft(), QPoint(table.x() + (table.width() - list->width()) / 2,
                                      table.y() + (table.height() - list->height()) / 2))
        << "the list of " << list->width() << "x" << list->height() << " stands at " << list->x()
        << "," << list->y() << " over the table at " << table.x() << "," << table.y() << " "
        << table.width() << "x" << table.height();
    if (!desktop->wayland()) {
        const auto ids = desktop->x().windows(QStringLiteral("Form3"));
        ASSERT_EQ(ids.size(), 1u);
        EXPECT_EQ(desktop->x().geometry(ids.front()), *list);
    }
    const QRect title(list->x(), list->y(), list->width(), 85);
    const QRect panel = list->adjusted(50, 85, -70, -95);
    const QRect schliessen(list->x() + (list->width() - 140) / 2, list->bottom() + 1 - 72, 140, 50);
    EXPECT_GT(countColour(shown, title, qRgb(0xFF, 0xFF, 0x00)), 100) << "no title";
    EXPECT_GT(countColour(shown, panel, qRgb(0x90, 0x90, 0xFF)), 500) << "no rows";
    EXPECT_GT(countColour(shown, schliessen, qRgb(0xFE, 0xFF, 0xFF)), 30) << "no \"Schließen\"";

    // Its button closes it.
    EXPECT_FALSE(
        findList(desktop->clickUntil(schliessen.center(),
                                     [](const QImage& s) { return !findList(s).has_value(); }))
            .has_value())
        << "the list stays";

    // The sound switch, then the end of the session: the switch is in the
    // file, written as the program ended.
    const QRect lsp = onScreen(layout.lsp);
    const QImage silent = desktop->screenshot().copy(lsp);
    EXPECT_NE(
        desktop->clickUntil(lsp.center(), [&](const QImage& s) { return s.copy(lsp) != silent; })
            .copy(lsp),
        silent)
        << "the sound switch did not switch";
    ASSERT_EQ(::kill(pid_t(process->processId()), SIGTERM), 0);
    ASSERT_TRUE(process->waitForFinished(10000)) << "SIGTERM did not end the program";
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process->exitCode(), 0);
    const QByteArray ini = install->settings();
    EXPECT_TRUE(ini.contains("PRZ=1.5") && ini.contains("Ton=1")) << ini.constData();

    // On Wayland, where a window of its own may stand in a corner (mutter's
    // do), the notice stands centred in the table, and the table takes no
    // input beside it. On the same desktop, without the card library.
    if (desktop->wayland()) {
        ASSERT_NO_FATAL_FAILURE(launch({.cardLibrary = false, .settings = quietSettings}));
        expectNoticeCentredAndOkEnding();
    }
}

// More checks on these desktops (minimising, a second start) go here as
// further TEST_Ps of this suite: each gets a desktop of its own.

INSTANTIATE_TEST_SUITE_P(Desktops, OnPlayersDesktops,
                         testing::ValuesIn(allDesktops(), allDesktops() + desktopCount),
                         [](const auto& info) { return std::string(info.param.name); });

// A second start under the Wayland compositors whose activation is not
// tested with the window managers' (tests/e2e/activation_test.cpp): a token
// client minted from a click, as a launcher does, covers the table or
// stands where the table is hidden, one compositor for all the steps.
class ASecondStartOnWayland : public OnPlayersDesktops {
protected:
    static constexpr QRgb magenta = qRgb(0xFF, 0x00, 0xFF);

    ASecondStartOnWayland() { shotPrefix = QStringLiteral("second-start"); }

    // The token client's colour over the middle of the output.
    bool covered(const QImage& shot) const {
        const QRect middle(desktop->area().center() - QPoint(200, 200), QSize(400, 400));
        return countColour(shot, middle, magenta) > middle.width() * middle.height() * 99 / 100;
    }
    // The table shows active where launch() found it, drawn for that size:
    // its title strip at the top, "Start" where the layout puts it, its blue
    // background down to the last row.
    bool tableShows(const QImage& shot) const {
        return !shot.isNull() && titleStripTop(shot, table.left() + 700) == table.top() &&
               startShare(shot, QStringLiteral("Start"), 16751001) > 0.97 &&
               backgroundRow(shot, table, table.bottom(), true);
    }
    QByteArray tokenFromAClick(TokenClient& client) const {
        return client.tokenFor([&] { desktop->click(desktop->area().center()); });
    }
    // A second start with this token (none when empty); true when it ended
    // well, having handed its token over.
    bool secondStart(const QByteArray& token) {
        QProcessEnvironment env = desktop->clientEnvironment();
        if (!token.isEmpty()) {
            env.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), QString::fromLatin1(token));
        }
        return install->secondStart(env);
    }
    // Whether the compositor sees the table so.
    bool viewed(const std::function<bool(const WindowView&)>& cond) const {
        const auto v = desktop->windowView(caption);
        return v && cond(*v);
    }
};

TEST_P(ASecondStartOnWayland, BringsTheTableForwardWithTheLaunchersTokenAndOnlyWithIt) {
    ASSERT_NO_FATAL_FAILURE(launch());
    // sway focuses no window that a fullscreen one hides, whatever it is
    // told: there the table is hidden on another workspace, as a player's
    // game is while they work on the next one.
    const bool sway = GetParam().kind == DesktopKind::sway;
    if (sway) {
        ASSERT_TRUE(desktop->sway({QStringLiteral("workspace"), QStringLiteral("2")}));
    }
    TokenClient client(desktop->waylandSocket());
    ASSERT_EQ(client.line(20s), QByteArray("ready")) << "the token client did not show";
    ASSERT_TRUE(covered(desktop->shotWhen([&](const QImage& s) { return covered(s); }, 10s)))
        << "the token client does not cover the table";

    if (sway) {
        // sway's own choice (focus_on_window_activation urgent): a token
        // only marks the table urgent. Once sway is told to grant
        // activations, it switches to the table's workspace for one.
        const QByteArray token = tokenFromAClick(client);
        ASSERT_FALSE(token.isEmpty()) << "no token for the click";
        ASSERT_TRUE(secondStart(token)) << "the second start did not end well";
        EXPECT_TRUE(
            pollUntil([&] { return viewed([](const WindowView& v) { return v.attention; }); }, 10s))
            << "sway did not mark the table urgent";
        EXPECT_TRUE(covered(desktop->screenshot())) << "the table came forward";
        ASSERT_TRUE(
            desktop->sway({QStringLiteral("focus_on_window_activation"), QStringLiteral("focus")}));
    }

    // Without a token the table stays where it is.
    ASSERT_TRUE(secondStart({})) << "the second start did not end well";
    EXPECT_FALSE(pollUntil([&] { return !covered(desktop->screenshot()); }, 2s))
        << "the table came forward without a token";

    const QByteArray token = tokenFromAClick(client);
    ASSERT_FALSE(token.isEmpty()) << "no token for the click";
    ASSERT_TRUE(secondStart(token)) << "the second start did not end well";
    QImage shot = desktop->shotWhen([&](const QImage& s) { return tableShows(s); }, 10s);
    save(shot, shotName(QStringLiteral("forward")));
    ASSERT_TRUE(tableShows(shot)) << "the table did not come forward";
    EXPECT_TRUE(
        pollUntil([&] { return viewed([](const WindowView& v) { return v.active; }); }, 10s))
        << "the table is not active";
    if (!desktop->minimises()) { // sway's case
        EXPECT_EQ(install->runningCopies(), 1);
        return;
    }

    // The blue button minimises the table (kwin says so, and the token
    // client shows behind it); a second start with a token brings it back,
    // on the whole output and drawn for it.
    ASSERT_TRUE(covered(desktop->clickUntil(onScreen(layout.min).center(), [&](const QImage& s) {
        return covered(s);
    }))) << "the minimise button did not take the table away";
    EXPECT_TRUE(
        pollUntil([&] { return viewed([](const WindowView& v) { return v.minimised; }); }, 10s))
        << "kwin does not count the table as minimised";
    const QByteArray again = tokenFromAClick(client);
    ASSERT_FALSE(again.isEmpty()) << "no token for the click";
    ASSERT_TRUE(secondStart(again)) << "the second start did not end well";
    shot = desktop->shotWhen([&](const QImage& s) { return tableShows(s); }, 10s);
    save(shot, shotName(QStringLiteral("restored")));
    EXPECT_TRUE(tableShows(shot)) << "the table did not come back drawn for the whole output";
    EXPECT_TRUE(pollUntil(
        [&] {
            return viewed([&](const WindowView& v) {
                return !v.minimised && v.active && v.geometry == desktop->area();
            });
        },
        10s))
        << "kwin does not count the table as restored on the whole output";
    EXPECT_EQ(install->runningCopies(), 1);
}

INSTANTIATE_TEST_SUITE_P(Desktops, ASecondStartOnWayland,
                         testing::Values(DesktopCase{DesktopKind::kwinWayland, "KwinWayland"},
                                         DesktopCase{DesktopKind::sway, "Sway"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
