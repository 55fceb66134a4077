// The built program on Qt's Wayland platform, under weston with its desktop
// shell (a panel along the top): the compositor places the window, the table
// asks for the whole usable area and lays itself out to what it is granted.
#include "controls/button_style.h"
#include "game/layout.h"
#include "platform/elements.h"
#include "platform/tablescale.h"
#include "resources/resources.h"
#include "tests/e2e/button_faces.h"
#include "tests/e2e/harness.h"

#include <csignal>

#include <gtest/gtest.h>

namespace {

using namespace e2e;

TEST(OnWayland, TheTableFillsTheUsableAreaAndEndsWithTheSessionWithTheSettingsWritten) {
    const QSize screen(1920, 1080);
    Compositor weston(screen.width(), screen.height());
    ASSERT_TRUE(weston.running()) << "weston did not come up";
    Installation install({});
    ASSERT_TRUE(install.ok());
    QProcessEnvironment env;
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), weston.socket());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    QProcess* game = install.start(env);

    // The table shows below the panel, its title strip at its top and the
    // blue background down to the output's last row.
    const QImage face = startButtonFace();
    const QImage hig = res::bitmap(u"hig").convertToFormat(QImage::Format_RGB32);
    QImage shot;
    int top = -1;
    game::TableLayout layout;
    pollUntil(
        [&] {
            shot = weston.screenshot();
            top = shot.isNull() ? -1 : titleStripTop(shot, 700);
            if (top < 0) {
                return false;
            }
            layout = game::layOut(screen.width(), screen.height() - top, 1.5f);
            return faceShare(shot, QPoint(layout.start.left, layout.start.top + top), face) > 0.97;
        },
        20s, 200ms);
    save(shot, QStringLiteral("wayland-table"));
    ASSERT_GE(top, 0) << "no title strip";
    EXPECT_GT(top, 0) << "the table lies under the panel";
    EXPECT_GT(faceShare(shot, QPoint(layout.start.left, layout.start.top + top), face), 0.97)
        << "\"Start\" is not whole where the granted size puts it";
    int blue = 0;
    const int last = screen.height() - 1;
    for (int x = 0; x < screen.width(); ++x) {
        blue += pixel(shot, {x, last}) == (hig.pixel(x % 80, (last - top) % 80) & 0xFFFFFF);
    }
    EXPECT_GT(blue, screen.width() * 9 / 10) << "the table does not reach the output's last row";

    ASSERT_EQ(::kill(pid_t(game->processId()), SIGTERM), 0);
    ASSERT_TRUE(game->waitForFinished(20000)) << "SIGTERM did not end the program";
    EXPECT_EQ(game->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(game->exitCode(), 0);
    const QByteArray ini = install.settings();
    EXPECT_TRUE(ini.contains("PRZ=1.5") && ini.contains("Ton=0")) << ini.constData();
}

// On an output too low for the table, the shrink follows the window weston
// grants below its panel, not the whole output Qt reports: the table is
// drawn whole inside it, "Start" where the granted size puts it.
TEST(OnWayland, OnALowOutputTheTableShrinksToTheWindowBelowThePanel) {
    const QSize screen(1366, 768);
    Compositor weston(screen.width(), screen.height());
    ASSERT_TRUE(weston.running()) << "weston did not come up";
    Installation install({.settings = QByteArray("[Setup]\nPRZ=1.5\nTon=0\n")});
    ASSERT_TRUE(install.ok());
    QProcessEnvironment env;
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), weston.socket());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    QProcess* game = install.start(env);

    // The panel's grey at the top, then the table from the first row of its
    // title strip's blue, laid out for what is left at the shrink that fits.
    const auto tableTop = [](const QImage& shot) {
        for (int y = 0; y < shot.height(); ++y) {
            const QRgb c = pixel(shot, {700, y});
            if (qBlue(c) >= 100 && qBlue(c) - qRed(c) >= 40) {
                return y;
            }
        }
        return -1;
    };
    QImage shot;
    int top = -1;
    double k = 0;
    game::TableLayout layout;
    QImage face;
    const auto startShown = [&] {
        top = shot.isNull() ? -1 : tableTop(shot);
        if (top <= 0) {
            return false;
        }
        k = game::shrinkFor(screen.width(), screen.height() - top, 1.5f);
        plat::setTableShrink(k);
        face = startButtonFace();
        const game::Size area = game::virtualArea(screen.width(), screen.height() - top, k);
        layout = game::layOut(area.width, area.height, 1.5f);
        const QRect start = plat::toLogical(
            QRect(layout.start.left, layout.start.top, layout.start.width, layout.start.height));
        return faceShare(shot, start.topLeft() + QPoint(0, top), face) > 0.97;
    };
    pollUntil(
        [&] {
            shot = weston.screenshot();
            return startShown();
        },
        20s, 200ms);
    save(shot, QStringLiteral("wayland-low-table"));
    plat::setTableShrink(1.0);
    ASSERT_GT(top, 0) << "no panel above the table";
    EXPECT_LT(k, game::shrinkFor(screen.width(), screen.height(), 1.5f))
        << "the panel takes nothing off the table";
    EXPECT_TRUE(game::fits(layout));
    shot = weston.screenshot();
    plat::setTableShrink(k);
    EXPECT_TRUE(startShown()) << "\"Start\" is not whole where the granted size puts it";
    plat::setTableShrink(1.0);

    ASSERT_EQ(::kill(pid_t(game->processId()), SIGTERM), 0);
    ASSERT_TRUE(game->waitForFinished(20000)) << "SIGTERM did not end the program";
    EXPECT_EQ(game->exitCode(), 0);
}

} // namespace
