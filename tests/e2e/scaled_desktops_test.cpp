// The table on Wayland compositors at their output scales, laid out for the
// window each gives it rather than for what the screen reports: mutter at 2
// on 2560 x 1440, where the idle table is what X11 draws at 192 dpi on the
// same screen, pixel for pixel, and sway at 1.5 on 1920 x 1080 under its own
// title bar. On each the whole table lies inside its window, the pyramid
// clear of the board, a card click lands, and a game runs to the list.
#include "game/layout.h"
#include "tests/e2e/desktops.h"
#include "tests/e2e/harness.h"

#include <QtGlobal>

#include <cmath>
#include <csignal>
#include <functional>
#include <optional>
#include <ostream>

#include <gtest/gtest.h>

namespace {

using namespace e2e;

const QString caption = QStringLiteral("Vorlo (13)");
const QByteArray quietSettings("[Setup]\nPRZ=1.5\nTon=0\n");
constexpr float faktor = 1.5f;

struct ScaledCase {
    DesktopKind kind;
    const char* name;
    QSize output;
    Output look;
    int referenceDpi; // of the X11 screen that shows the same; 0 for none
    friend void PrintTo(const ScaledCase& c, std::ostream* os) { *os << c.name; }
};

// The table's blue-violet, of its background and the middle of its title
// strip; neither a compositor's bar or title bar nor a card face has it.
bool tableColour(QRgb c) {
    return qBlue(c) >= 100 && qBlue(c) - qRed(c) >= 40 && qBlue(c) - qGreen(c) >= 40;
}

// The share of the rectangle's pixels for which `is` holds.
double share(const QImage& shot, QRect area, const std::function<bool(QRgb)>& is) {
    area &= shot.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            n += is(pixel(shot, {x, y}));
        }
    }
    return area.isEmpty() ? 0.0 : double(n) / (area.width() * area.height());
}

// A card face is mostly white.
bool faceWhite(QRgb c) {
    return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200;
}

class AtOutputScales : public testing::TestWithParam<ScaledCase> {
protected:
    void SetUp() override { requireInstalled(missingPrograms(GetParam().kind)); }
    void TearDown() override {
        if (HasFailure() && desktop != nullptr) {
            save(desktop->screenshot(), shotName(QStringLiteral("failed")));
        }
    }
    QString shotName(const QString& what) const {
        return QStringLiteral("scaled-%1-%2").arg(QLatin1String(GetParam().name), what);
    }

    // The idle table on an X11 screen of the same size at the reference
    // dpi, at rest; null where the case has none.
    QImage referenceShot() {
        const ScaledCase& c = GetParam();
        XServer x(c.output.width(), c.output.height(), c.referenceDpi);
        EXPECT_TRUE(x.running());
        Installation copy({.settings = quietSettings});
        EXPECT_TRUE(copy.ok());
        copy.start(x);
        EXPECT_FALSE(x.waitWindow(caption).isEmpty()) << "no table on X11";
        const QImage shot = x.restingShot(QRect(QPoint(0, 0), c.output), 1s, 30s);
        save(shot, shotName(QStringLiteral("x11-reference")));
        return shot;
    }

    // Starts the game and finds its window: the whole output under mutter,
    // the surface sway shows below its bar and title bar.
    void launch() {
        const ScaledCase& c = GetParam();
        desktop =
            std::make_unique<PlayersDesktop>(c.kind, c.output.width(), c.output.height(), c.look);
        ASSERT_TRUE(desktop->ready()) << desktop->why().toStdString() << "\n"
                                      << desktop->logTail().toStdString();
        install = std::make_unique<Installation>(Installation::Options{.settings = quietSettings});
        ASSERT_TRUE(install->ok());
        process = install->start(desktop->clientEnvironment());
        const double S = desktop->scale();
        // sway arranges the window more than once as its bar and the
        // window come up: its view and the table must agree.
        QImage shot;
        const auto lookUp = [&] {
            if (c.kind == DesktopKind::sway) {
                const std::optional<WindowView> view = desktop->windowView(caption);
                if (!view || view->content.isEmpty()) {
                    return false;
                }
                window = view->content;
            } else {
                window = QRect(0, 0, int(std::lround(c.output.width() / S)),
                               int(std::lround(c.output.height() / S)));
            }
            k = game::shrinkFor(window.width(), window.height(), faktor);
            const game::Size area = game::virtualArea(window.width(), window.height(), k);
            layout = game::layOut(area.width, area.height, faktor);
            shot = desktop->screenshot();
            return !shot.isNull() && tableCovers(shot);
        };
        pollUntil(lookUp, 30s, 100ms);
        save(shot, shotName(QStringLiteral("table")));
        ASSERT_TRUE(!shot.isNull() && tableCovers(shot))
            << "the table does not fill its window of " << window.width() << "x" << window.height()
            << " at " << window.x() << "," << window.y();
        ASSERT_TRUE(game::fits(layout)) << "no shrink fits the window";
        if (c.kind == DesktopKind::sway) {
            EXPECT_LT(window.height(), int(std::lround(c.output.height() / S)))
                << "sway's bar and title bar take nothing off the window";
        }
    }

    // Table pixels to the screen's device pixels: k in the window, then the
    // output's scale.
    QPoint onScreen(double x, double y) const {
        const double S = desktop->scale();
        return {int(std::lround((window.x() + x * k) * S)),
                int(std::lround((window.y() + y * k) * S))};
    }
    QRect onScreen(const game::Rect& r) const {
        return {onScreen(r.left, r.top),
                onScreen(r.left + r.width, r.top + r.height) - QPoint(1, 1)};
    }
    QRect cardAt(game::Point p) const {
        return onScreen(game::Rect{p.x, p.y, layout.geo.breitf, layout.geo.hochf});
    }
    QRect windowOnScreen() const {
        const double S = desktop->scale();
        return {QPoint(int(std::lround(window.x() * S)), int(std::lround(window.y() * S))),
                QSize(int(std::lround(window.width() * S)), int(std::lround(window.height() * S)))};
    }
    // The table's colour at both ends of its title strip, in the bottom
    // corners of its window and in the middle of its edges: nothing of it
    // lies outside the window, nothing else inside.
    bool tableCovers(const QImage& shot) const {
        const QRect w = windowOnScreen().adjusted(3, 0, -4, -4);
        const int strip = onScreen(0, 30).y();
        for (const QPoint p :
             {QPoint(w.left(), strip), QPoint(w.right(), strip), w.bottomLeft(), w.bottomRight(),
              QPoint(w.center().x(), w.bottom()), QPoint(w.left(), w.center().y()),
              QPoint(w.right(), w.center().y())}) {
            if (!tableColour(pixel(shot, p))) {
                return false;
            }
        }
        return true;
    }
    // The high-score list over the middle of the table: its black panel,
    // and its rows in their blue.
    bool listShows(const QImage& shot) const {
        const QPoint middle = windowOnScreen().center();
        const QRect box(middle - QPoint(100, 100), QSize(200, 200));
        return share(shot, box, [](QRgb c) { return (c & 0xFFFFFF) == 0; }) > 0.4 &&
               countColour(shot, windowOnScreen(), qRgb(0x90, 0x90, 0xFF)) > 50;
    }

    std::unique_ptr<PlayersDesktop> desktop;
    std::unique_ptr<Installation> install;
    QProcess* process = nullptr;
    QRect window; // the table's window, in the output's logical pixels
    double k = 1.0;
    game::TableLayout layout;
};

TEST_P(AtOutputScales, TheTableFitsItsWindowAndAGameRunsToTheList) {
    const QImage reference = GetParam().referenceDpi > 0 ? referenceShot() : QImage();
    ASSERT_NO_FATAL_FAILURE(launch());

    if (!reference.isNull()) {
        // Idle, the table is what X11 draws at the same dpi; the pointer,
        // which the compositor draws, rests in a corner left out.
        const QSize out = GetParam().output;
        desktop->x().move(QPoint(out.width() - 20, out.height() - 20));
        const QRect pointer(out.width() - 60, out.height() - 60, 60, 60);
        const auto differing = [&](const QImage& s) {
            int n = 0;
            for (int y = 0; y < out.height(); ++y) {
                for (int x = 0; x < out.width(); ++x) {
                    n += !pointer.contains(x, y) && pixel(s, {x, y}) != pixel(reference, {x, y});
                }
            }
            return n;
        };
        const QImage idle =
            desktop->shotWhen([&](const QImage& s) { return differing(s) == 0; }, 20s);
        save(idle, shotName(QStringLiteral("idle")));
        EXPECT_EQ(differing(idle), 0) << "pixels differ from the X11 table";
    }

    // "Start" lies where the layout puts it: it deals, and the rules panel
    // makes way for the cards.
    const QRect rules = onScreen(layout.txt);
    desktop->clickUntil(onScreen(layout.start).center(),
                        [&](const QImage& s) { return share(s, rules, tableColour) > 0.5; });
    const QRect stock = cardAt(layout.stelle);
    const QImage dealt = desktop->shotWhen(
        [&](const QImage& s) {
            for (int slot = 0; slot < game::pyramidCards; ++slot) {
                if (share(s, cardAt(layout.pyramid[size_t(slot)]), faceWhite) < 0.2) {
                    return false;
                }
            }
            return share(s, stock, faceWhite) > 0.3;
        },
        30s);
    save(dealt, shotName(QStringLiteral("dealt")));
    ASSERT_GT(share(dealt, stock, faceWhite), 0.3) << "no card on the stock";

    // The pyramid's bottom row ends above the board, with the table's
    // background between them.
    const QRect board = onScreen(layout.brett);
    const QRect bottomRow = cardAt(layout.pyramid[0]);
    ASSERT_LT(bottomRow.bottom() + 2, board.top() - 2) << "the pyramid reaches the board";
    const QRect between(board.left(), bottomRow.bottom() + 2, board.width(),
                        board.top() - bottomRow.bottom() - 4);
    EXPECT_LT(share(dealt, between, faceWhite), 0.02) << "a card lies between pyramid and board";
    EXPECT_GT(share(dealt, between, tableColour), 0.9) << "no background between them";

    // A click on a free card of the bottom row takes: its frame, or the
    // card goes (a king).
    const QRect card = cardAt(layout.pyramid[0]);
    const QImage unpicked = dealt.copy(card);
    const auto picked = [&](const QImage& s) {
        const QImage now = s.copy(card);
        int n = 0;
        for (int y = 0; y < now.height(); ++y) {
            for (int x = 0; x < now.width(); ++x) {
                n += now.pixel(x, y) != unpicked.pixel(x, y);
            }
        }
        return n > now.width() * now.height() / 20;
    };
    const QImage after = desktop->clickUntil(card.center(), picked);
    save(after, shotName(QStringLiteral("picked")));
    ASSERT_TRUE(picked(after)) << "the click on the card did not take";

    // The stock by the arrow to its end; the game ends and the list shows.
    desktop->turnUntil(
        onScreen(layout.pfeil).center(), board, [&](const QImage& s) { return listShows(s); },
        after);
    const QImage list = desktop->shotWhen([&](const QImage& s) { return listShows(s); }, 10s);
    save(list, shotName(QStringLiteral("list")));
    ASSERT_TRUE(listShows(list)) << "the game did not end with the list";

    ASSERT_EQ(::kill(pid_t(process->processId()), SIGTERM), 0);
    ASSERT_TRUE(process->waitForFinished(10000)) << "SIGTERM did not end the program";
    EXPECT_EQ(process->exitCode(), 0);
    const QByteArray ini = install->settings();
    EXPECT_TRUE(ini.contains("PRZ=1.5") && ini.contains("Ton=0")) << ini.constData();
}

INSTANTIATE_TEST_SUITE_P(Desktops, AtOutputScales,
                         testing::Values(ScaledCase{DesktopKind::mutterWayland,
                                                    "MutterWaylandAt2",
                                                    {2560, 1440},
                                                    Output{.scale = 2.0},
                                                    192},
                                         ScaledCase{DesktopKind::sway,
                                                    "SwayAt1_5",
                                                    {1920, 1080},
                                                    Output{.scale = 1.5, .titleBars = true},
                                                    0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
