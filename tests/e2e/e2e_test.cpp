// The built program under a real X server: started from a folder of its own,
// driven by real pointer and key input, checked on screenshots, in its
// settings file and in the process table.
#include "controls/button_style.h"
#include "game/layout.h"
#include "platform/elements.h"
#include "platform/tablescale.h"
#include "resources/resources.h"
#include "table/cardpictures.h"
#include "tests/e2e/button_faces.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/install_build.h"
#include "tests/support/files.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QPainter>
#include <QTemporaryDir>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <map>
#include <set>

#include <gtest/gtest.h>

namespace {

using namespace e2e;

const QString caption = QStringLiteral("Vorlo (13)");

QByteArray settingsWith(const char* prz, bool ton = false) {
    return QByteArray("[Setup]\nPRZ=") + prz + "\nTon=" + (ton ? "1" : "0") + "\n";
}

// Share of the picture's shown pixels (all but its bottom-left key colour
// when transparent) that the screenshot has exactly at the same place.
double matchShare(const QImage& shot, QPoint at, const QImage& picture, bool transparent) {
    const QImage pic = picture.format() == QImage::Format_RGB32
                           ? picture
                           : picture.convertToFormat(QImage::Format_RGB32);
    const QRgb key = pic.pixel(0, pic.height() - 1) & 0xFFFFFF;
    int shown = 0;
    int same = 0;
    for (int y = 0; y < pic.height(); ++y) {
        const int sy = at.y() + y;
        const auto* row = reinterpret_cast<const QRgb*>(pic.constScanLine(y));
        const auto* shotRow = sy >= 0 && sy < shot.height()
                                  ? reinterpret_cast<const QRgb*>(shot.constScanLine(sy))
                                  : nullptr;
        for (int x = 0; x < pic.width(); ++x) {
            const QRgb p = row[x] & 0xFFFFFF;
            if (transparent && p == key) {
                continue;
            }
            ++shown;
            const int sx = at.x() + x;
            same +=
                shotRow != nullptr && sx >= 0 && sx < shot.width() && (shotRow[sx] & 0xFFFFFF) == p;
        }
    }
    return shown == 0 ? 0.0 : double(same) / shown;
}

QRect q(const game::Rect& r) {
    return {r.left, r.top, r.width, r.height};
}

QPoint q(game::Point p) {
    return {p.x, p.y};
}

// Where the layout puts the elements on a client of the given size.
game::TableLayout expectedLayout(QSize client, float faktor) {
    return game::layOut(client.width(), client.height(), faktor);
}

// One program run on a fresh X server.
class Game : public testing::Test {
protected:
    void launch(QSize screen, Installation::Options options, int dpi = 96) {
        x = std::make_unique<XServer>(screen.width(), screen.height(), dpi);
        ASSERT_TRUE(x->running()) << "Xvfb did not start";
        ASSERT_TRUE(launchGame(install, process, options, *x)) << "the game did not start";
    }
    void launchTable(QSize screen, Installation::Options options, int dpi = 96) {
        launch(screen, options, dpi);
        window = x->waitWindow(caption);
        ASSERT_FALSE(window.isEmpty()) << "no window named " << caption.toStdString();
        x->focus(window);
        // Park the pointer where it touches no element.
        x->move(QPoint(screen.width() / 3, screen.height() - 5));
    }
    bool ended(std::chrono::milliseconds limit = 15s) {
        return process->state() == QProcess::NotRunning ||
               process->waitForFinished(int(limit.count()));
    }
    // A screenshot once cond holds on it, or the last one taken.
    QImage shotWhen(const std::function<bool(const QImage&)>& cond,
                    std::chrono::milliseconds limit = 20s) {
        QImage shot;
        pollUntil(
            [&] {
                shot = x->screenshot();
                return !shot.isNull() && cond(shot);
            },
            limit, 100ms);
        return shot;
    }

    std::unique_ptr<XServer> x;
    std::unique_ptr<Installation> install;
    QProcess* process = nullptr;
    QString window;
};

class LayoutAtFactor : public Game, public testing::WithParamInterface<const char*> {};

TEST_P(LayoutAtFactor, WindowCoversTheScreenAndElementsStandWhereTheLayoutPutsThem) {
    const float faktor = QByteArray(GetParam()).toFloat();
    launchTable({1920, 1080}, {.settings = settingsWith(GetParam())});
    EXPECT_EQ(x->geometry(window), QRect(0, 0, 1920, 1080));

    const game::TableLayout b = expectedLayout({1920, 1080}, faktor);
    const QImage txt = res::bitmap(u"txt");
    const QImage shot = shotWhen(
        [&](const QImage& s) { return matchShare(s, q(b.txt).topLeft(), txt, true) > 0.97; });
    save(shot, QStringLiteral("layout-%1").arg(GetParam()));
    EXPECT_GT(matchShare(shot, q(b.txt).topLeft(), txt, true), 0.97) << "rules panel";
    EXPECT_GT(matchShare(shot, q(b.aus).topLeft(), res::bitmap(u"aus"), true), 0.97) << "close";
    EXPECT_GT(matchShare(shot, q(b.min).topLeft(), res::bitmap(u"min"), true), 0.97) << "minimise";
    EXPECT_GT(matchShare(shot, q(b.lsp).topLeft(), res::bitmap(u"lspo"), true), 0.97) << "sound";
    EXPECT_GT(matchShare(shot, {10, 15}, res::bitmap(u"sym"), false), 0.97) << "emblem";

    // The title strip: the vertical gradient of its middle picture, from
    // the left end to the right end.
    const QImage obenm = res::bitmap(u"obenm").convertToFormat(QImage::Format_RGB32);
    for (int xAt : {5, 700, 1915}) {
        for (int y : {1, 30, 58}) {
            EXPECT_EQ(pixel(shot, {xAt, y}), obenm.pixel(0, y) & 0xFFFFFF) << xAt << "," << y;
        }
    }

    // The start button's face, pixel for pixel as it paints itself.
    EXPECT_GT(faceShare(shot, q(b.start).topLeft(), startButtonFace()), 0.97)
        << "start button at " << q(b.start).x() << "," << q(b.start).y();

    // The hint line names the button under the pointer and ends 20 pixels
    // before the loudspeaker.
    const QRgb hintColour = qRgb(0xBD, 0xD1, 0xE6);
    const QRect beforeLsp(q(b.lsp).x() - 200, 14, 180, 32);
    const QRect gap(q(b.lsp).x() - 19, 14, 19, 32);
    x->move(q(b.aus).center());
    const QImage hinted =
        shotWhen([&](const QImage& s) { return countColour(s, beforeLsp, hintColour) > 20; }, 10s);
    EXPECT_GT(countColour(hinted, beforeLsp, hintColour), 20) << "no hint shown";
    EXPECT_EQ(countColour(hinted, gap, hintColour), 0) << "the hint reaches into the gap";
    // Its right end: the last column with hint pixels lies just before the gap.
    int rightmost = -1;
    for (int xAt = beforeLsp.left(); xAt <= beforeLsp.right(); ++xAt) {
        if (countColour(hinted, QRect(xAt, 14, 1, 32), hintColour) > 0) {
            rightmost = xAt;
        }
    }
    EXPECT_GE(rightmost, q(b.lsp).x() - 24) << "the hint is not right-aligned";
    x->move(QPoint(960, 1075));
    const QImage cleared =
        shotWhen([&](const QImage& s) { return countColour(s, beforeLsp, hintColour) == 0; }, 10s);
    EXPECT_EQ(countColour(cleared, beforeLsp, hintColour), 0) << "the hint stays";
}

INSTANTIATE_TEST_SUITE_P(Factors, LayoutAtFactor, testing::Values("1", "1.5", "2"),
                         [](const auto& info) {
                             return QByteArray(info.param).replace('.', '_').toStdString();
                         });

// --- the table in play -------------------------------------------------------

// The scale the program shows a screen at: d from the screen's dpi, k the
// shrink that fits the layout into its work area (the whole screen here).
// Sets the shrink in this process too, so the element layer's mapping gives
// the places to look at.
struct ScreenScale {
    double d = 1.0;
    double k = 1.0;
    QSize table; // the work area in table pixels

    ScreenScale(QSize screen, float faktor, int dpi = 96)
        : d(dpi / 96.0) {
        const int w = int(std::lround(screen.width() / d));
        const int h = int(std::lround(screen.height() / d));
        k = game::shrinkFor(w, h, faktor);
        plat::setTableShrink(k);
        const game::Size v = game::virtualArea(w, h, k);
        table = QSize(v.width, v.height);
    }
    double s() const { return d * k; }
    // A table rectangle where it shows on the screen, in device pixels.
    QRect onScreen(const QRect& r) const {
        const QRect l = plat::toLogical(r);
        const auto dev = [this](int v) { return int(std::lround(v * d)); };
        return {dev(l.x()), dev(l.y()), dev(l.width()), dev(l.height())};
    }
    QRect onScreen(const game::Rect& r) const { return onScreen(q(r)); }
    int length(int table) const { return int(std::lround(plat::toLogical(table) * d)); }
    // Rows of a card that the card below leaves uncovered, when `table` are
    // at scale 1: one less where rounding may let the next row reach in.
    int openRows(int table) const { return s() == 1.0 ? table : int(std::floor(table * s())) - 1; }
};

// Where the pyramid slots and the pile places lie on the screen, as the
// layout has them.
struct TableView {
    ScreenScale scale;
    game::TableLayout layout;
    int hochf;
    int W;

    explicit TableView(QSize screen, float faktor, int dpi = 96)
        : scale(screen, faktor, dpi)
        , layout(expectedLayout(scale.table, faktor))
        , hochf(scale.length(layout.geo.hochf))
        , W(screen.width()) {}
    // Rows of 7, 6, ..., 1 cards; slot 0 at the bottom left, 27 the apex.
    QPoint slot(int s) const { return at(layout.pyramid[size_t(s)]); }
    QPoint stelle() const { return at(layout.stelle); }
    QPoint stelle2() const { return at(layout.stelle2); }
    QRect card(QPoint at) const { return QRect(at, QSize(scale.length(layout.geo.breitf), hochf)); }

private:
    QPoint at(game::Point p) const { return scale.onScreen(QRect(q(p), QSize(1, 1))).topLeft(); }
};

// The 52 faces as the table shows them, from the same card library.
class Faces {
public:
    explicit Faces(float faktor, double s = 1.0) {
        library_.laden(QDir(QStringLiteral(VORLO_BIN_DIR))
                           .filePath(QLatin1String(table::cardLibraryFileName)));
        for (const QString& code : table::allCardCodes()) {
            if (code != QLatin1String("01")) {
                faces_[code] = library_.bilder(code, 71, 96, 1, faktor, s)
                                   .convertToFormat(QImage::Format_RGB32);
            }
        }
    }
    bool ok() const { return faces_.size() == 52 && !faces_.begin()->second.isNull(); }
    const QImage& face(const QString& code) const { return faces_.at(code); }
    // The library's own drawing of a face at exactly that size, its corners
    // keyed: what a face of that size looks like at its sharpest.
    QImage drawn(const QString& code, QSize size) {
        QImage picture = library_.holen(code, size);
        table::keyCorners(picture);
        return picture.convertToFormat(QImage::Format_RGB32);
    }
    // The code of the face shown with its top rows at `at`: the one face
    // that matches nearly every pixel; empty when none does.
    QString at(const QImage& shot, QPoint at, int rows) const {
        QString best;
        double bestShare = 0.0;
        for (const auto& [code, face] : faces_) {
            const double share = matchShare(shot, at, face.copy(0, 0, face.width(), rows), true);
            if (share > bestShare) {
                bestShare = share;
                best = code;
            }
        }
        return bestShare > 0.995 ? best : QString();
    }
    static int value(const QString& code) { return code.mid(1).toInt(nullptr, 16); }

private:
    table::CardLibrary library_;
    std::map<QString, QImage> faces_;
};

// The points of the rectangle that none of the covering rectangles hides.
std::vector<QPoint> uncovered(QRect r, const std::vector<QRect>& covers) {
    std::vector<QPoint> points;
    for (int y = r.top() + 4; y <= r.bottom() - 4; y += 3) {
        for (int x = r.left() + 4; x <= r.right() - 4; x += 3) {
            bool hidden = false;
            for (const QRect& c : covers) {
                hidden = hidden || c.adjusted(-3, -3, 3, 3).contains(x, y);
            }
            if (!hidden) {
                points.emplace_back(x, y);
            }
        }
    }
    return points;
}

class Play : public Game {
protected:
    void begin(QSize screen, float faktor, std::optional<QByteArray> settings, int dpi = 96) {
        begin(screen, faktor, Installation::Options{.settings = settings}, dpi);
    }
    void begin(QSize screen, float faktor, const Installation::Options& options, int dpi = 96) {
        geo = std::make_unique<TableView>(screen, faktor, dpi);
        faces = std::make_unique<Faces>(faktor, geo->scale.s());
        ASSERT_TRUE(faces->ok());
        launchTable(screen, options, dpi);
        startRect = geo->scale.onScreen(geo->layout.start);
        startButton = startRect.center();
        arrow = geo->scale.onScreen(geo->layout.pfeil).center();
    }
    // Where the score shows: its coloured face, with room for three digits.
    QRect scoreArea() const { return geo->scale.onScreen(QRect(40, 140, 400, 60)); }
    // Presses Start and waits until the deal is over: all 28 slots show a
    // face and the score shows. The codes of the 28 faces.
    std::vector<QString> deal() {
        x->click(startButton);
        std::vector<QString> codes;
        dealt = shotWhen(
            [&](const QImage& s) {
                codes.clear();
                // The deal is over once the score shows.
                if (countColour(s, scoreArea(), qRgb(0xFF, 0xFF, 0x00)) < 100) {
                    return false;
                }
                for (int slot = 0; slot < 28; ++slot) {
                    const QString c = faces->at(s, geo->slot(slot),
                                                slot < 7 ? geo->hochf : geo->scale.openRows(70));
                    if (c.isEmpty()) {
                        return false;
                    }
                    codes.push_back(c);
                }
                return true;
            },
            30s);
        if (codes.size() != 28) {
            save(dealt, QStringLiteral("deal-failed"));
            codes.clear();
        }
        return codes;
    }
    std::vector<QRect> pyramidRects() const {
        std::vector<QRect> r;
        for (int s = 0; s < 28; ++s) {
            r.push_back(geo->card(geo->slot(s)));
        }
        return r;
    }

    // Turns the stock's top card `top` onto the waste by a click on the
    // waste place (or at `at`). A click that comes while the previous action
    // still holds the table is ignored; only then, when the card has not
    // even begun to move, is it clicked again.
    bool turnOne(const QString& top, QPoint at = {}) {
        if (at.isNull()) {
            at = geo->card(geo->stelle2()).center();
        }
        const auto onWaste = [&](const QImage& s) {
            return faces->at(s, geo->stelle2(), geo->hochf) == top;
        };
        for (int attempt = 0; attempt < 3; ++attempt) {
            // Alternate sides, so two clicks never make a double click.
            flip = !flip;
            x->click(at + QPoint(flip ? -8 : 8, 0));
            last = shotWhen(
                [&](const QImage& s) {
                    return onWaste(s) || faces->at(s, geo->stelle(), geo->hochf) != top;
                },
                10s);
            if (faces->at(last, geo->stelle(), geo->hochf) != top) {
                last = shotWhen(onWaste, 20s); // under way
                return onWaste(last);
            }
        }
        return false;
    }

    std::unique_ptr<TableView> geo;
    std::unique_ptr<Faces> faces;
    QImage last;
    bool flip = false;
    // Deals until the bottom row holds a king or a pair worth 13, at most
    // eight times: the slots to remove, or none.
    void dealUntilKingOrPair(std::vector<int>& pick, std::vector<QString>& codes) {
        pick.clear();
        for (int attempt = 0; attempt < 8 && pick.empty(); ++attempt) {
            if (attempt > 0) {
                // Abort with 0 points: back to the idle table with "Neu".
                // Clicked beside the next press's place, so the two never
                // make a double click.
                const QImage neu = startButtonFace(QStringLiteral("Neu"), 16751001);
                x->click(startButton + QPoint(40, 0));
                x->move(startButton + QPoint(0, 200));
                const QImage idle = shotWhen(
                    [&](const QImage& s) { return faceShare(s, startRect.topLeft(), neu) > 0.97; },
                    10s);
                ASSERT_GT(faceShare(idle, startRect.topLeft(), neu), 0.97) << "attempt " << attempt;
            }
            codes = deal();
            ASSERT_EQ(codes.size(), 28u) << "attempt " << attempt;
            for (int a = 0; a < 7 && pick.empty(); ++a) {
                for (int b = a; b < 7 && pick.empty(); ++b) {
                    const int va = Faces::value(codes[size_t(a)]);
                    if (a == b ? va == 13 : va + Faces::value(codes[size_t(b)]) == 13) {
                        pick = a == b ? std::vector<int>{a} : std::vector<int>{a, b};
                    }
                }
            }
        }
    }

    QRect startRect;
    QPoint startButton;
    QPoint arrow;
    QImage dealt;
};

TEST_F(Play, StartDealsThePyramidAndTheStockAndTheClockRuns) {
    begin({1920, 1080}, 1.5f, settingsWith("1.5"));
    const std::vector<QString> codes = deal();
    save(dealt, QStringLiteral("dealt"));
    ASSERT_EQ(codes.size(), 28u) << "the deal did not complete";
    std::set<QString> distinct(codes.begin(), codes.end());
    const QString stockTop = faces->at(dealt, geo->stelle(), geo->hochf);
    EXPECT_FALSE(stockTop.isEmpty()) << "no face at the stock place";
    distinct.insert(stockTop);
    EXPECT_EQ(distinct.size(), 29u) << "a card shows twice";
    // The waste place is empty: nothing of a card face there.
    EXPECT_TRUE(faces->at(dealt, geo->stelle2(), geo->hochf).isEmpty());

    // Score, pair value and clock: the coloured faces of their labels.
    EXPECT_GT(countColour(dealt, QRect(40, 140, 400, 60), qRgb(0xFF, 0xFF, 0x00)), 100) << "score";
    const int valueLeft = geo->W - 450;
    const QRect valueArea(valueLeft, 140, 450, 40);
    const QRect clockArea(valueLeft, 185, 450, 40);
    EXPECT_GT(countColour(dealt, valueArea, qRgb(0xFF, 0xFF, 0x80)), 50) << "pair value";
    EXPECT_GT(countColour(dealt, clockArea, qRgb(0xFF, 0xFF, 0x00)), 50) << "clock";
    const QImage clockBefore = dealt.copy(clockArea);
    const QImage later =
        shotWhen([&](const QImage& s) { return s.copy(clockArea) != clockBefore; }, 10s);
    EXPECT_NE(later.copy(clockArea), clockBefore) << "the clock does not run";
}

TEST_F(Play, WastePlaceClickTurnsACardAndEscapeEndsWithTheSettingsWritten) {
    begin({1920, 1080}, 1.5f, settingsWith("1.5"));
    ASSERT_EQ(deal().size(), 28u);
    const QString stockTop = faces->at(dealt, geo->stelle(), geo->hochf);
    ASSERT_FALSE(stockTop.isEmpty());
    x->click(geo->card(geo->stelle2()).center());
    const QImage turned = shotWhen(
        [&](const QImage& s) { return faces->at(s, geo->stelle2(), geo->hochf) == stockTop; }, 10s);
    save(turned, QStringLiteral("turned"));
    EXPECT_EQ(faces->at(turned, geo->stelle2(), geo->hochf), stockTop);
    const QString next = faces->at(turned, geo->stelle(), geo->hochf);
    EXPECT_FALSE(next.isEmpty());
    EXPECT_NE(next, stockTop);

    x->key(QStringLiteral("Escape"));
    ASSERT_TRUE(ended()) << "Escape did not end the program";
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    const QByteArray ini = install->settings();
    EXPECT_TRUE(ini.contains("PRZ=1.5")) << ini.constData();
    EXPECT_TRUE(ini.contains("Ton=0")) << ini.constData();
    EXPECT_EQ(install->runningCopies(), 0);
}

TEST_F(Play, TurningTheWholeStockWithoutARemovalEndsTheGame) {
    begin({1920, 1080}, 1.5f, settingsWith("1.5"));
    ASSERT_EQ(deal().size(), 28u);
    QString top = faces->at(dealt, geo->stelle(), geo->hochf);
    for (int turn = 0; turn < 24; ++turn) {
        ASSERT_FALSE(top.isEmpty()) << "turn " << turn;
        // The first turn by the free waste place, the others by the arrow.
        ASSERT_TRUE(turnOne(top, turn == 0 ? QPoint() : arrow)) << "turn " << turn;
        top = faces->at(last, geo->stelle(), geo->hochf);
    }
    EXPECT_TRUE(top.isEmpty()) << "the stock is not empty";
    // The game is over: the start button reads "Spiel-Ende".
    const QImage over = startButtonFace(QStringLiteral("Spiel-Ende"), 15357000);
    const QPoint button = startRect.topLeft();
    const QImage shot =
        shotWhen([&](const QImage& s) { return faceShare(s, button, over) > 0.97; }, 10s);
    save(shot, QStringLiteral("game-over"));
    EXPECT_GT(faceShare(shot, button, over), 0.97) << "the game did not end";

    // The high-score window: borderless, centred on the screen.
    QString scores;
    pollUntil(
        [&] {
            const auto ids = x->windows(QStringLiteral("Form3"));
            scores = ids.empty() ? QString() : ids.front();
            return !scores.isEmpty();
        },
        10s);
    ASSERT_FALSE(scores.isEmpty()) << "no high-score window";
    const QRect r = x->geometry(scores);
    EXPECT_EQ(r.x(), (1920 - r.width()) / 2);
    EXPECT_EQ(r.y(), (1080 - r.height()) / 2);
    save(x->screenshot(), QStringLiteral("high-scores"));
    // The game scored nothing, so nothing was entered: the list is still
    // empty in the file.
    EXPECT_FALSE(install->settings().contains("P0=")) << install->settings().constData();
    // "Schliessen" stands centred, 72 pixels above the bottom, while the
    // tenth place is empty.
    x->click(QPoint(r.x() + r.width() / 2, r.y() + r.height() - 72 + 25));
    EXPECT_TRUE(pollUntil([&] { return x->windows(QStringLiteral("Form3")).empty(); }, 10s))
        << "the high-score window stays";
    EXPECT_EQ(x->windows(caption).size(), 1u);
}

TEST_F(Play, SwitchingAwayDuringTheDealGreysTheTableAndHoldsTheDeal) {
    begin({1920, 1080}, 1.5f, settingsWith("1.5"));
    // Another application to switch to.
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x->display());
    other.setProcessEnvironment(env);
    other.start(QStringLiteral("xclock"),
                {QStringLiteral("-geometry"), QStringLiteral("80x80+0+1000")});
    QString clock;
    pollUntil(
        [&] {
            const auto out = x->tool(QStringLiteral("xdotool"),
                                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                      QStringLiteral("--class"), QStringLiteral("xclock")});
            clock = out ? QString::fromLatin1(out->split('\n').front().trimmed()) : QString();
            return !clock.isEmpty();
        },
        10s);
    ASSERT_FALSE(clock.isEmpty()) << "xclock did not start";
    x->focus(window);

    const QImage hig = res::bitmap(u"hig").convertToFormat(QImage::Format_RGB32);
    const QImage grau = res::bitmap(u"grau").convertToFormat(QImage::Format_RGB32);
    const QRect corner(0, 400, 80, 80); // a tile of the background no element covers
    x->click(startButton);
    // The deal has begun once the start button offers to abort it.
    const QImage abbruch = startButtonFace(QStringLiteral("Abbruch"), 10066431);
    const QImage dealing = shotWhen(
        [&](const QImage& s) { return faceShare(s, startRect.topLeft(), abbruch) > 0.97; }, 10s);
    ASSERT_GT(faceShare(dealing, startRect.topLeft(), abbruch), 0.97) << "the deal did not begin";
    x->focus(clock);
    const QImage away = shotWhen(
        [&](const QImage& s) { return matchShare(s, corner.topLeft(), grau, false) > 0.99; }, 10s);
    EXPECT_GT(matchShare(away, corner.topLeft(), grau, false), 0.99) << "the table is not grey";
    // A slide that has begun ends; then nothing moves for a while.
    const QRect pyramid(0, 60, 1920, geo->stelle().y() - 60);
    const QImage held = x->restingShot(pyramid);
    ASSERT_FALSE(held.isNull()) << "the cards never came to rest";
    pollUntil([] { return false; }, 1200ms);
    const QImage stillHeld = x->screenshot();
    save(stillHeld, QStringLiteral("deal-held"));
    EXPECT_EQ(held.copy(pyramid), stillHeld.copy(pyramid)) << "the deal went on";
    int dealtWhileAway = 0;
    for (int slot = 0; slot < 28; ++slot) {
        dealtWhileAway += !faces->at(stillHeld, geo->slot(slot), 70).isEmpty();
    }
    EXPECT_LT(dealtWhileAway, 28);

    // Back to the table: blue again, and the deal completes.
    x->focus(window);
    const QImage back = shotWhen(
        [&](const QImage& s) { return matchShare(s, corner.topLeft(), hig, false) > 0.99; }, 10s);
    EXPECT_GT(matchShare(back, corner.topLeft(), hig, false), 0.99) << "the table is not blue";
    std::vector<QString> codes;
    const QImage done = shotWhen(
        [&](const QImage& s) {
            for (int slot = 0; slot < 28; ++slot) {
                if (faces->at(s, geo->slot(slot), slot < 7 ? geo->hochf : 70).isEmpty()) {
                    return false;
                }
            }
            return true;
        },
        20s);
    for (int slot = 0; slot < 28; ++slot) {
        EXPECT_FALSE(faces->at(done, geo->slot(slot), slot < 7 ? geo->hochf : 70).isEmpty())
            << "slot " << slot;
    }
    other.kill();
    other.waitForFinished(5000);
}

TEST_F(Game, SecondStartLeavesOneWindowAndOneProcess) {
    launchTable({1280, 1024}, {.settings = settingsWith("1")});
    ASSERT_TRUE(install->secondStart(*x)) << "the second start did not end well";
    EXPECT_EQ(x->windows(caption).size(), 1u);
    EXPECT_EQ(install->runningCopies(), 1);
    EXPECT_EQ(process->state(), QProcess::Running);
}

// A write killed part-way leaves its temporary beside the settings file. The
// next start removes it, once it knows itself the only copy running, and
// leaves every other file alone; a second start, which is not, removes none.
TEST_F(Game, AStartRemovesWhatAKilledWriteLeftBesideTheSettingsAndNothingElse) {
    x = std::make_unique<XServer>(1280, 1024);
    ASSERT_TRUE(x->running()) << "Xvfb did not start";
    install = std::make_unique<Installation>(Installation::Options{.settings = settingsWith("1")});
    ASSERT_TRUE(install->ok());
    const QDir folder = QFileInfo(install->settingsPath()).dir();
    const auto put = [&](const QString& name) {
        QFile f(folder.filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write("[Setup]\n") > 0;
    };
    const QString stale = QStringLiteral("BL13~.ini.xKqZtB");
    const QStringList others = {QStringLiteral("BL13~.ini.bak"), QStringLiteral("BL13~.ini.x1qZtB"),
                                QStringLiteral("notes.ini.xKqZtB")};
    ASSERT_TRUE(put(stale));
    for (const QString& name : others) {
        ASSERT_TRUE(put(name)) << name.toStdString();
    }
    process = install->start(*x);
    window = x->waitWindow(caption);
    ASSERT_FALSE(window.isEmpty()) << "no window named " << caption.toStdString();
    EXPECT_FALSE(folder.exists(stale)) << "the stale temporary stays";
    for (const QString& name : others) {
        EXPECT_TRUE(folder.exists(name)) << name.toStdString() << " was removed";
    }
    EXPECT_EQ(install->settings(), settingsWith("1"));

    const QString another = QStringLiteral("BL13~.ini.pWmNoA");
    ASSERT_TRUE(put(another));
    QProcess* second = install->start(*x);
    ASSERT_TRUE(second->waitForFinished(15000)) << "the second start does not end";
    EXPECT_TRUE(folder.exists(another)) << "removed while the first copy runs";
}

TEST_F(Game, CloseButtonEndsAndWritesTheSettingsFileWhereThereWasNone) {
    launchTable({1280, 1024}, {});
    const game::TableLayout b = expectedLayout({1280, 1024}, 1.5f);
    x->click(q(b.aus).center());
    ASSERT_TRUE(ended()) << "the close button did not end the program";
    const QByteArray ini = install->settings();
    EXPECT_TRUE(ini.contains("[Setup]")) << ini.constData();
    EXPECT_TRUE(ini.contains("PRZ=1.5")) << ini.constData();
    EXPECT_TRUE(ini.contains("Ton=0")) << ini.constData();
}

TEST_F(Game, WithoutTheCardLibraryTheNoticeShowsAndItsOkEnds) {
    launch({1920, 1080}, {.cardLibrary = false, .settings = settingsWith("2")});
    QString notice;
    pollUntil(
        [&] {
            const auto ids = x->windows(QStringLiteral("Hinweis"));
            notice = ids.empty() ? QString() : ids.front();
            return !notice.isEmpty();
        },
        20s);
    ASSERT_FALSE(notice.isEmpty()) << "no notice";
    const QRect r = x->geometry(notice);
    EXPECT_EQ(r, QRect((1920 - 335) / 2, (1080 - 200) / 2, 335, 200));
    const QImage shot = shotWhen([&](const QImage& s) {
        return matchShare(s, r.topLeft(), res::bitmap(u"hinweis").copy(0, 0, 335, 140), false) >
               0.97;
    });
    save(shot, QStringLiteral("no-card-library"));
    EXPECT_GT(matchShare(shot, r.topLeft(), res::bitmap(u"hinweis").copy(0, 0, 335, 140), false),
              0.97);
    x->click(r.topLeft() + QPoint(112 + 56, 144 + 20));
    ASSERT_TRUE(ended()) << "OK did not end the program";
    EXPECT_TRUE(install->settings().contains("PRZ=2")) << install->settings().constData();
}

TEST_F(Play, OnALowScreenTheGameStillPlays) {
    // 1366 x 768: the board lies partly under the pyramid.
    begin({1366, 768}, 1.5f, std::nullopt);
    std::vector<int> pick;
    std::vector<QString> codes;
    ASSERT_NO_FATAL_FAILURE(dealUntilKingOrPair(pick, codes));
    ASSERT_FALSE(pick.empty()) << "no king and no pair in eight deals";
    save(dealt, QStringLiteral("low-dealt"));
    for (int s : pick) {
        x->click(geo->card(geo->slot(s)).center() + QPoint(0, 30));
        pollUntil([] { return false; }, 150ms);
    }
    // The removed cards leave the table and the score shows their points.
    const QImage after = shotWhen([&](const QImage& shot) {
        for (int s : pick) {
            if (faces->at(shot, geo->slot(s), geo->hochf) == codes[size_t(s)]) {
                return false;
            }
        }
        return true;
    });
    save(after, QStringLiteral("low-removed"));
    for (int s : pick) {
        EXPECT_NE(faces->at(after, geo->slot(s), geo->hochf), codes[size_t(s)]) << "slot " << s;
    }
    // A turn through the part of the waste place the pyramid leaves free.
    const std::vector<QPoint> free = uncovered(geo->card(geo->stelle2()), pyramidRects());
    ASSERT_FALSE(free.empty());
    const QRect waste = geo->card(geo->stelle2());
    // Once the removed cards have slid past it.
    const QImage before = x->restingShot(waste);
    ASSERT_FALSE(before.isNull()) << "the waste place never came to rest";
    QImage turned;
    // A click while the removal still runs is ignored: repeat it, at two
    // places far enough apart never to make a double click.
    for (int attempt = 0; attempt < 5; ++attempt) {
        x->click(attempt % 2 == 0 ? free.front() : free.back());
        turned =
            shotWhen([&](const QImage& s) { return s.copy(waste) != before.copy(waste); }, 10s);
        if (turned.copy(waste) != before.copy(waste)) {
            break;
        }
    }
    EXPECT_NE(turned.copy(waste), before.copy(waste)) << "no card turned";
    save(turned, QStringLiteral("low-turned"));

    // Aborting with points ends the game: the high-score window shows and
    // the score is entered under the user's name.
    x->click(startButton);
    EXPECT_TRUE(pollUntil([&] { return install->settings().contains("P0=100"); }, 10s))
        << install->settings().constData();
    const QByteArray user = QByteArray(::getpwuid(::geteuid())->pw_name);
    EXPECT_TRUE(install->settings().contains("N0=" + user.left(22)))
        << install->settings().constData();
    EXPECT_TRUE(pollUntil([&] { return !x->windows(QStringLiteral("Form3")).empty(); }, 10s));
}

// --- other screens -----------------------------------------------------------

// A card face on screen against the same card drawn directly at that size:
// the mean absolute difference per colour channel over the card (the keyed
// corners left out). Lower is sharper; a face enlarged from a smaller one
// scores far worse.
double meanDifference(const QImage& shot, QPoint at, const QImage& drawn) {
    const QRgb key = drawn.pixel(0, drawn.height() - 1);
    double sum = 0;
    int n = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb d = drawn.pixel(x, y);
            if (d == key) {
                continue;
            }
            const QRgb s = pixel(shot, at + QPoint(x, y));
            sum += std::abs(qRed(s) - qRed(d)) + std::abs(qGreen(s) - qGreen(d)) +
                   std::abs(qBlue(s) - qBlue(d));
            n += 3;
        }
    }
    return n == 0 ? 255.0 : sum / n;
}

// The place within a pixel of `at` where the picture matches the screenshot
// best (fractional scales round element places to device pixels), and that
// share.
std::pair<QPoint, double> bestMatch(const QImage& shot, QPoint at, const QImage& picture,
                                    bool transparent) {
    std::pair<QPoint, double> best{at, -1.0};
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const double share = matchShare(shot, at + QPoint(dx, dy), picture, transparent);
            if (share > best.second) {
                best = {at + QPoint(dx, dy), share};
            }
        }
    }
    return best;
}

// Low work areas at the default factor: the table shrinks until it fits, and
// everything a game needs shows whole and answers clicks.
class LowScreen : public Play, public testing::WithParamInterface<QSize> {};

TEST_P(LowScreen, StockAndWasteShowWholeAndBothWaysOfTurningWork) {
    const QSize screen = GetParam();
    const QString name = QStringLiteral("low-%1x%2").arg(screen.width()).arg(screen.height());
    begin(screen, 1.5f, std::nullopt);
    EXPECT_LT(geo->scale.k, 1.0) << "the table fits unshrunk";
    const QImage idle = shotWhen(
        [&](const QImage& s) {
            return faceShare(s, startRect.topLeft(), startButtonFace()) > 0.97;
        },
        10s);
    EXPECT_GT(faceShare(idle, startRect.topLeft(), startButtonFace()), 0.97) << "Start";
    save(idle, name + QStringLiteral("-idle"));

    const std::vector<QString> codes = deal();
    ASSERT_EQ(codes.size(), 28u);
    save(dealt, name + QStringLiteral("-dealt"));
    // The stock card shows whole; neither pile place lies under the pyramid.
    const QString stockTop = faces->at(dealt, geo->stelle(), geo->hochf);
    ASSERT_FALSE(stockTop.isEmpty()) << "the stock card is not whole";
    for (const QRect& card : pyramidRects()) {
        EXPECT_FALSE(card.intersects(geo->card(geo->stelle()))) << "over the stock";
        EXPECT_FALSE(card.intersects(geo->card(geo->stelle2()))) << "over the waste place";
    }
    const QImage abbruch = startButtonFace(QStringLiteral("Abbruch"), 10066431);
    EXPECT_GT(faceShare(dealt, startRect.topLeft(), abbruch), 0.97) << "Abbruch";

    // A click on the empty waste place turns; so does the arrow.
    ASSERT_TRUE(turnOne(stockTop)) << "the waste place did not turn";
    const QString next = faces->at(last, geo->stelle(), geo->hochf);
    ASSERT_FALSE(next.isEmpty());
    EXPECT_TRUE(turnOne(next, arrow)) << "the arrow did not turn";
    save(last, name + QStringLiteral("-turned"));
}

INSTANTIATE_TEST_SUITE_P(WorkAreas, LowScreen,
                         testing::Values(QSize(1366, 738), QSize(1280, 720), QSize(1024, 600)),
                         [](const auto& info) {
                             return std::to_string(info.param.width()) + "x" +
                                    std::to_string(info.param.height());
                         });

// Dense screens at the desktop's own scale: the table fills the screen as the
// 1920 x 1080 table fills its own, and faces and pictures are drawn at the
// screen's resolution, not enlarged.
struct DenseCase {
    QSize screen;
    int dpi;
};

class DenseScreen : public Play, public testing::WithParamInterface<DenseCase> {};

TEST_P(DenseScreen, TheTableFillsItAsAt1080AndIsDrawnAtItsResolution) {
    const auto [screen, dpi] = GetParam();
    const double d = dpi / 96.0;
    const QString name = QStringLiteral("dense-%1x%2").arg(screen.width()).arg(screen.height());
    begin(screen, 1.5f, settingsWith("1.5"), dpi);
    ASSERT_EQ(geo->scale.k, 1.0);
    const game::TableLayout at1080 = expectedLayout({1920, 1080}, 1.5f);
    const auto scaled = [d](QPoint p) {
        return QPoint(int(std::lround(p.x() * d)), int(std::lround(p.y() * d)));
    };

    // The rules panel and the close button, drawn at their device sizes, stand
    // at their 1080 places times d.
    const QImage txt = res::bitmap(u"txt", plat::deviceSize(QSize(629, 630), d));
    const QImage aus = res::bitmap(u"aus", plat::deviceSize(QSize(40, 40), d));
    QImage shot = shotWhen(
        [&](const QImage& s) {
            return bestMatch(s, scaled(q(at1080.txt).topLeft()), txt, true).second > 0.97;
        },
        15s);
    save(shot, name + QStringLiteral("-idle"));
    EXPECT_GT(bestMatch(shot, scaled(q(at1080.txt).topLeft()), txt, true).second, 0.97)
        << "rules panel";
    EXPECT_GT(bestMatch(shot, scaled(q(at1080.aus).topLeft()), aus, true).second, 0.97)
        << "close button";

    // The dealt faces are the library's drawings for their device size.
    const std::vector<QString> codes = deal();
    ASSERT_EQ(codes.size(), 28u);
    save(dealt, name + QStringLiteral("-dealt"));
    const QPoint stock = scaled(q(at1080.stelle));
    const QString top = faces->at(dealt, stock, geo->hochf);
    ASSERT_FALSE(top.isEmpty()) << "no face at the stock place";

    // Sharpness: the face on screen against the card drawn directly at its
    // size, no worse than the 1080 table's face against its own.
    const QImage face = faces->face(top);
    const double here = meanDifference(dealt, stock, faces->drawn(top, face.size()));
    Faces at1(1.5f);
    const QImage face1 = at1.face(top);
    const double reference = meanDifference(face1, {0, 0}, at1.drawn(top, face1.size()));
    const QImage enlarged =
        face1.scaled(face.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double blurred = meanDifference(enlarged, {0, 0}, faces->drawn(top, face.size()));
    std::printf("sharpness at %dx%d: %.2f on screen, %.2f at 1080, %.2f enlarged\n", screen.width(),
                screen.height(), here, reference, blurred);
    EXPECT_LE(here, reference + 0.05);
    EXPECT_GT(blurred, here) << "the measure cannot tell an enlarged face";
}

INSTANTIATE_TEST_SUITE_P(Scales, DenseScreen,
                         testing::Values(DenseCase{{3840, 2160}, 192},
                                         DenseCase{{2880, 1620}, 144}),
                         [](const auto& info) { return std::to_string(info.param.dpi) + "dpi"; });

// --- The installed game ------------------------------------------------------

// This build installed into a fresh prefix by its own install rules, the
// way a player installs it with `cmake --install`; each run starts the
// program through the link bin/vorlo, as the menu entry does.
class Installed : public Play {
protected:
    static void SetUpTestSuite() {
        root = std::make_unique<QTemporaryDir>();
        prefix = root->filePath(QStringLiteral("prefix"));
        QFile::setPermissions(root->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadOther | QFile::ExeOther);
        installed = installBuild(prefix, log);
    }
    // Write rights back, so that an ordinary user's run can remove it all.
    static void TearDownTestSuite() {
        QDirIterator it(prefix, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                        QDirIterator::Subdirectories);
        QFile::setPermissions(prefix, QFile::permissions(prefix) | QFile::WriteOwner);
        while (it.hasNext()) {
            const QString folder = it.next();
            QFile::setPermissions(folder, QFile::permissions(folder) | QFile::WriteOwner);
        }
        root.reset();
    }
    void SetUp() override { ASSERT_TRUE(installed) << log.constData(); }

    static QString link() { return prefix + QStringLiteral("/bin/vorlo"); }
    static QString programFolder() { return prefix + QStringLiteral("/lib/vorlo"); }

    // Every file and folder below the prefix with its size and time, so a
    // run that wrote anything there shows.
    static QStringList snapshot() {
        QStringList entries;
        QDirIterator it(prefix,
                        QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            entries << QStringLiteral("%1 %2 %3")
                           .arg(info.filePath())
                           .arg(info.size())
                           .arg(info.lastModified().toMSecsSinceEpoch());
        }
        entries.sort();
        return entries;
    }
    // Takes the right to write from everyone, as a read-only mount would.
    static void makeReadOnly(const QString& path) {
        QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                        QDirIterator::Subdirectories);
        QStringList all{path};
        while (it.hasNext()) {
            all << it.next();
        }
        for (const QString& entry : all) {
            QFile::setPermissions(entry, QFile::permissions(entry) &
                                             ~(QFile::WriteOwner | QFile::WriteUser |
                                               QFile::WriteGroup | QFile::WriteOther));
        }
    }

    // Deals until the bottom row holds a king or a pair worth 13, removes
    // it, and aborts the game with those points, which enters them.
    void scoreAKingOrAPair() {
        std::vector<int> pick;
        std::vector<QString> codes;
        ASSERT_NO_FATAL_FAILURE(dealUntilKingOrPair(pick, codes));
        ASSERT_FALSE(pick.empty()) << "no king and no pair in eight deals";
        for (int s : pick) {
            x->click(geo->card(geo->slot(s)).center() + QPoint(0, 30));
            pollUntil([] { return false; }, 150ms);
        }
        // The points show once the removal has counted them; only then does
        // an abort keep them.
        const QRect score = scoreArea();
        const QImage after =
            shotWhen([&](const QImage& shot) { return shot.copy(score) != dealt.copy(score); });
        save(after, QStringLiteral("installed-removed"));
        ASSERT_NE(after.copy(score), dealt.copy(score)) << "the removal scored nothing";
        x->click(startButton);
    }

    static inline std::unique_ptr<QTemporaryDir> root;
    static inline QString prefix;
    static inline bool installed = false;
    static inline QByteArray log;
};

using testing_support::fileBytes;

unsigned modeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST_F(Installed, FromAReadOnlyPrefixTheScoreGoesToTheUsersSettingsFolder) {
    makeReadOnly(prefix);
    const QStringList before = snapshot();
    begin({1920, 1080}, 1.5f, Installation::Options{.installed = link(), .ordinaryUser = true});
    scoreAKingOrAPair();
    const QByteArray user = QByteArray(::getpwuid(Installation::ordinaryUid())->pw_name);
    const QString file = install->home() + QStringLiteral("/.config/vorlo/BL13~.ini");
    EXPECT_TRUE(pollUntil([&] { return fileBytes(file).contains("P0="); }, 10s)) << "no score";
    const QByteArray list = fileBytes(file);
    EXPECT_TRUE(list.contains("N0=" + user.left(22))) << list.constData();
    EXPECT_FALSE(list.contains("P0=0\n")) << list.constData();
    save(x->screenshot(), QStringLiteral("installed-high-scores"));

    // Ended by Escape on the table, the settings follow the list.
    ASSERT_TRUE(pollUntil([&] { return !x->windows(QStringLiteral("Form3")).empty(); }, 10s));
    const QRect r = x->geometry(x->windows(QStringLiteral("Form3")).front());
    x->click(QPoint(r.x() + r.width() / 2, r.y() + r.height() - 72 + 25)); // "Schliessen"
    pollUntil([&] { return x->windows(QStringLiteral("Form3")).empty(); }, 10s);
    x->focus(window);
    x->key(QStringLiteral("Escape"));
    ASSERT_TRUE(ended()) << "Escape did not end the program";
    const QByteArray ini = fileBytes(file);
    EXPECT_TRUE(ini.contains("PRZ=1.5")) << ini.constData();
    EXPECT_TRUE(ini.contains("Ton=0")) << ini.constData();
    EXPECT_TRUE(ini.contains("N0=" + user.left(22))) << ini.constData();
    // The folders made on the way are the user's alone; nothing went into the prefix.
    EXPECT_EQ(modeOf(install->home() + QStringLiteral("/.config")), 0700u);
    EXPECT_EQ(modeOf(QFileInfo(file).path()), 0700u);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Installed, AWritablePortableFolderKeepsTheSettingsBesideTheProgram) {
    launchTable({1280, 1024}, {.ordinaryUser = true});
    x->key(QStringLiteral("Escape"));
    ASSERT_TRUE(ended()) << "Escape did not end the program";
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(install->settings().contains("PRZ=1.5")) << install->settings().constData();
    EXPECT_FALSE(QFileInfo::exists(install->home() + QStringLiteral("/.config")));
}

TEST_F(Installed, TheUsersOwnFileInAReadOnlyInstallIsUsedInPlace) {
    const QString beside = programFolder() + QStringLiteral("/BL13~.ini");
    {
        QFile f(beside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("; kept\n[Setup]\nPRZ=2.5\nTon=1\n");
    }
    ASSERT_EQ(::chown(QFile::encodeName(beside).constData(), Installation::ordinaryUid(), -1), 0);
    makeReadOnly(prefix);
    QFile::setPermissions(beside, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    launchTable({1920, 1080}, {.installed = link(), .ordinaryUser = true});
    x->key(QStringLiteral("Escape"));
    // A failed write would hold the end in its error box.
    ASSERT_TRUE(ended()) << "Escape did not end the program";
    // The factor out of range comes back as 1.5; the rest of the file stays.
    EXPECT_EQ(fileBytes(beside), "; kept\n[Setup]\nPRZ=1.5\nTon=1\n");
    EXPECT_FALSE(QFileInfo::exists(install->home() + QStringLiteral("/.config")));
}

} // namespace
