// The built program on a real desktop: openbox as the window manager and a
// tint2 panel at the bottom, so the work area is smaller than the screen and
// the window manager decides about focus, stacking, taskbar entries and
// iconified windows.
#include "game/layout.h"
#include "resources/resources.h"
#include "tests/e2e/button_faces.h"
#include "tests/e2e/harness.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using namespace e2e;

const QString caption = QStringLiteral("Vorlo (13)");
const QByteArray quietSettings("[Setup]\nPRZ=1.5\nTon=0\n");

// Share of the pixels of an 80x80 tile at `at` that equal the texture's.
double tileShare(const QImage& shot, QPoint at, const QImage& texture) {
    if (shot.isNull()) {
        return 0.0;
    }
    const QImage tile = texture.convertToFormat(QImage::Format_RGB32);
    int same = 0;
    for (int y = 0; y < tile.height(); ++y) {
        for (int x = 0; x < tile.width(); ++x) {
            same += pixel(shot, at + QPoint(x, y)) == (tile.pixel(x, y) & 0xFFFFFF);
        }
    }
    return double(same) / (tile.width() * tile.height());
}

QRect q(const game::Rect& r) {
    return {r.left, r.top, r.width, r.height};
}

// Where the table's elements lie, in screen coordinates, on a work area.
struct TableOnScreen {
    explicit TableOnScreen(QRect area)
        : at(area.topLeft())
        , layout(game::layOut(area.width(), area.height(), 1.5f)) {}
    QRect operator()(const game::Rect& r) const { return q(r).translated(at); }
    QPoint at;
    game::TableLayout layout;
};

bool contains(const std::vector<QString>& list, const QString& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

class OnADesktop : public testing::Test {
protected:
    void SetUp() override {
        x = std::make_unique<XServer>(1920, 1080);
        ASSERT_TRUE(x->running()) << "Xvfb did not start";
        desktop = std::make_unique<Desktop>(*x);
        ASSERT_TRUE(desktop->ready()) << "openbox and tint2 did not come up";
        area = desktop->workArea();
        on = std::make_unique<TableOnScreen>(area);
    }
    void launch(std::optional<QByteArray> settings = quietSettings) {
        ASSERT_TRUE(launchGame(install, process, {.settings = settings}, *x))
            << "the game did not start";
        table = x->waitWindow(caption);
        ASSERT_FALSE(table.isEmpty()) << "no window named " << caption.toStdString();
    }
    // Waits until the table shows and takes input.
    void launchTable() {
        launch();
        const QImage hig = res::bitmap(u"hig");
        ASSERT_TRUE(pollUntil(
            [&] { return tileShare(x->screenshot(), area.topLeft() + QPoint(0, 400), hig) > 0.99; },
            10s));
        x->tool(QStringLiteral("xdotool"),
                {QStringLiteral("windowactivate"), QStringLiteral("--sync"), table});
    }
    // Clicks an element of the table, or a point of it in its client
    // coordinates.
    void click(const game::Rect& e) { x->click((*on)(e).center()); }
    void click(QPoint client) { x->click(area.topLeft() + client); }
    bool ended(std::chrono::milliseconds limit = 15s) {
        return process->state() == QProcess::NotRunning ||
               process->waitForFinished(int(limit.count()));
    }
    // Deals and turns the whole stock by the arrow: a game without a
    // removal ends when the stock is used up, and the list shows. Its id.
    QString playToTheEnd() {
        click(on->layout.start);
        // The deal is over once the score shows.
        const QRect score = QRect(40, 140, 400, 60).translated(area.topLeft());
        pollUntil([&] { return countColour(x->screenshot(), score, qRgb(0xFF, 0xFF, 0x00)) > 100; },
                  30s);
        const QRect board = (*on)(on->layout.brett);
        QString list;
        for (int click = 0; click < 60 && list.isEmpty(); ++click) {
            const QImage before = x->screenshot().copy(board);
            x->click((*on)(on->layout.pfeil).center() + QPoint(click % 2 == 0 ? -6 : 6, 0));
            // A click while the last turn still slides is ignored: wait for
            // this one to show before the next.
            pollUntil([&] { return x->screenshot().copy(board) != before; }, 10s);
            const auto ids = x->windows(QStringLiteral("Form3"));
            list = ids.empty() ? QString() : ids.front();
        }
        if (list.isEmpty()) {
            list = x->waitWindow(QStringLiteral("Form3"), 20s);
        }
        if (list.isEmpty()) {
            save(x->screenshot(), QStringLiteral("desktop-no-game-end"));
        }
        return list;
    }
    // The program's windows in the client list that a taskbar shows.
    std::vector<QString> taskbarEntries() const {
        std::vector<QString> entries;
        for (const QString& w : x->windowList({}, QStringLiteral("_NET_CLIENT_LIST"))) {
            const bool ours = x->property(w, QStringLiteral("_NET_WM_PID")) ==
                              QString::number(process->processId());
            const bool skipped = x->property(w, QStringLiteral("_NET_WM_STATE"))
                                     .contains(QLatin1String("_NET_WM_STATE_SKIP_TASKBAR"));
            if (ours && !skipped) {
                entries.push_back(w);
            }
        }
        return entries;
    }

    std::unique_ptr<XServer> x;
    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<Installation> install;
    QProcess* process = nullptr;
    QString table;
    QRect area;
    std::unique_ptr<TableOnScreen> on;
};

TEST_F(OnADesktop, TheTableCoversTheWorkAreaBlueFromItsFirstFrameAndCarriesItsIdentity) {
    const QImage hig = res::bitmap(u"hig");
    const QImage grau = res::bitmap(u"grau");
    launch();
    ASSERT_TRUE(pollUntil([&] { return x->viewable(table); }, 10s, 20ms));
    // The first frame that shows either texture must show the blue one.
    const QPoint tile = area.topLeft() + QPoint(0, 400); // no element covers it
    QImage first;
    pollUntil(
        [&] {
            first = x->screenshot();
            return tileShare(first, tile, hig) > 0.99 || tileShare(first, tile, grau) > 0.99;
        },
        10s, 0ms);
    save(first, QStringLiteral("desktop-first-frame"));
    EXPECT_GT(tileShare(first, tile, hig), 0.99) << "the first frame is not blue";

    EXPECT_EQ(x->geometry(table), area);
    EXPECT_EQ(x->property(table, QStringLiteral("WM_CLASS")),
              QStringLiteral("\"vorlo\", \"Vorlo\""));
    EXPECT_FALSE(x->property(table, QStringLiteral("_NET_WM_ICON")).isEmpty()) << "no icon";
    EXPECT_EQ(taskbarEntries(), std::vector<QString>{table});

    // A close asked by the window manager ends as the close button does.
    // The window manager closes the window it has made active.
    x->tool(QStringLiteral("xdotool"),
            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), table});
    ASSERT_TRUE(pollUntil(
        [&] {
            return x->windowList({}, QStringLiteral("_NET_ACTIVE_WINDOW")) ==
                   std::vector<QString>{table};
        },
        10s));
    // openbox sets the property before its own focus has moved over; a key
    // that comes in between goes to no window it would close.
    // Under load it may still be on its way: a key that closed nothing
    // leaves the table standing, and the key is pressed again.
    bool closed = false;
    for (int press = 0; press < 3 && !closed; ++press) {
        pollUntil([] { return false; }, 300ms);
        x->key(QStringLiteral("alt+F4"));
        closed = ended(5s);
    }
    ASSERT_TRUE(closed) << "Alt+F4 did not end the program";
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process->exitCode(), 0);
}

TEST_F(OnADesktop, TheListBelongsToTheTableAndGoesAndComesBackWithIt) {
    launchTable();
    const QString list = playToTheEnd();
    ASSERT_FALSE(list.isEmpty()) << "the game did not end";
    save(x->screenshot(), QStringLiteral("desktop-game-over"));

    // One taskbar entry, the table's; the list is the table's own window.
    EXPECT_EQ(taskbarEntries(), std::vector<QString>{table});
    EXPECT_EQ(x->property(table, QStringLiteral("_NET_WM_NAME")),
              QStringLiteral("\"%1\"").arg(caption));
    EXPECT_EQ(x->windowList(list, QStringLiteral("WM_TRANSIENT_FOR")), std::vector<QString>{table});
    const QString state = x->property(list, QStringLiteral("_NET_WM_STATE"));
    EXPECT_TRUE(state.contains(QLatin1String("_NET_WM_STATE_SKIP_TASKBAR"))) << state.toStdString();
    EXPECT_TRUE(state.contains(QLatin1String("_NET_WM_STATE_SKIP_PAGER"))) << state.toStdString();

    // A click on the table leaves the list above it.
    click(QPoint(40, 600));
    pollUntil([] { return false; }, 300ms);
    const auto stacking = x->windowList({}, QStringLiteral("_NET_CLIENT_LIST_STACKING"));
    const auto at = [&](const QString& w) {
        return std::find(stacking.begin(), stacking.end(), w);
    };
    ASSERT_TRUE(contains(stacking, table) && contains(stacking, list));
    EXPECT_GT(at(list), at(table)) << "the list fell behind the table";

    // The own minimise button iconifies the table, and the list goes too.
    click(on->layout.min);
    EXPECT_TRUE(pollUntil([&] { return x->wmState(table) == QLatin1String("Iconic"); }, 10s))
        << x->wmState(table).toStdString();
    EXPECT_TRUE(pollUntil([&] { return !x->viewable(list); }, 10s)) << "the list stays";

    // A second start restores it, list and all, and leaves one process.
    QProcess* second = install->start(*x);
    ASSERT_TRUE(second->waitForFinished(15000)) << "the second start does not end";
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(pollUntil([&] { return x->wmState(table) == QLatin1String("Normal"); }, 10s))
        << x->wmState(table).toStdString();
    EXPECT_TRUE(pollUntil([&] { return x->viewable(list); }, 10s)) << "the list stays away";
    EXPECT_EQ(install->runningCopies(), 1);

    // The sound switch, then a close through the window manager: the
    // switch is in the file, written as the program ended.
    click(on->layout.lsp);
    x->tool(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), table});
    ASSERT_TRUE(ended()) << "the window manager's close did not end the program";
    EXPECT_EQ(process->exitCode(), 0);
    EXPECT_TRUE(install->settings().contains("Ton=1")) << install->settings().constData();
}

TEST_F(OnADesktop, AnotherWindowOverTheTableGreysItAndHoldsTheDeal) {
    launchTable();
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x->display());
    other.setProcessEnvironment(env);
    // A window that takes the focus (xclock does not).
    other.start(
        QStringLiteral("xmessage"),
        {QStringLiteral("-geometry"), QStringLiteral("200x100+1700+700"), QStringLiteral("Hallo")});
    ASSERT_TRUE(pollUntil([&] { return x->windows(QStringLiteral("xmessage")).size() == 1; }, 10s));
    const QString clock = x->windows(QStringLiteral("xmessage")).front();
    x->tool(QStringLiteral("xdotool"),
            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), table});

    const QPoint tile = area.topLeft() + QPoint(0, 400);
    const QImage hig = res::bitmap(u"hig");
    const QImage grau = res::bitmap(u"grau");
    click(on->layout.start);
    // The deal has begun once the start button offers to abort it.
    const QImage abbruch = startButtonFace(QStringLiteral("Abbruch"), 10066431);
    const QPoint start = (*on)(on->layout.start).topLeft();
    ASSERT_TRUE(pollUntil([&] { return faceShare(x->screenshot(), start, abbruch) > 0.97; }, 10s))
        << "the deal did not begin";
    x->tool(QStringLiteral("xdotool"),
            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), clock});
    QImage away;
    pollUntil(
        [&] {
            away = x->screenshot();
            return tileShare(away, tile, grau) > 0.99;
        },
        10s);
    EXPECT_GT(tileShare(away, tile, grau), 0.99) << "the table is not grey";
    // A slide that has begun ends; then nothing moves on the pyramid.
    const QRect pyramid(area.x(), area.y() + 60, area.width(), 600);
    const QImage held = x->restingShot(pyramid);
    ASSERT_FALSE(held.isNull()) << "the cards never came to rest";
    pollUntil([] { return false; }, 1200ms);
    const QImage stillHeld = x->screenshot();
    save(stillHeld, QStringLiteral("desktop-deal-held"));
    EXPECT_EQ(held.copy(pyramid), stillHeld.copy(pyramid)) << "the deal went on";

    x->tool(QStringLiteral("xdotool"),
            {QStringLiteral("windowactivate"), QStringLiteral("--sync"), table});
    QImage back;
    pollUntil(
        [&] {
            back = x->screenshot();
            return tileShare(back, tile, hig) > 0.99 &&
                   back.copy(pyramid) != stillHeld.copy(pyramid);
        },
        10s);
    EXPECT_GT(tileShare(back, tile, hig), 0.99) << "the table is not blue again";
    EXPECT_NE(back.copy(pyramid), stillHeld.copy(pyramid)) << "the deal does not go on";
    other.kill();
    other.waitForFinished(5000);
}

} // namespace
