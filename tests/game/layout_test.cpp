#include "game/layout.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace game {

// Failures show the rectangles and points, not their bytes.
void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.left << "," << r.top << " " << r.width << "x" << r.height << ")";
}
void PrintTo(const Point& p, std::ostream* os) {
    *os << "(" << p.x << "," << p.y << ")";
}

} // namespace game

namespace {

using game::Point;
using game::Rect;
using game::Size;
using game::TableLayout;
using game::TableParts;

// The elements at their sizes after creation: board and arrows at their
// picture size (the layout scales them), everything else at its picture or
// stored size. Label sizes are plausible text sizes; the layout only uses
// them as given.
TableParts created() {
    TableParts p;
    p.aus = p.min = p.lsp = {40, 40};
    p.obenl = p.obenr = {33, 60};
    p.obenmHeight = 60;
    p.brett = {191, 109};
    p.pfeil = {29, 27};
    p.start = {140, 50};
    p.schrift = {166, 34};
    p.pub = {140, 42};
    p.pulb = {21, 42};
    p.Lwert = {125, 31};
    p.LZeit = {66, 31};
    p.txt = {629, 630};
    return p;
}

TableLayout FormResize(const TableParts& parts, int W, int H, float faktor) {
    return game::layOut(W, H, faktor, parts);
}

Point topLeft(const Rect& r) {
    return {r.left, r.top};
}

TEST(Scaling, RoundsHalvesToEvenAndCutsTowardZero) {
    struct Case {
        int n;
        float faktor;
        int scaled, cut;
    };
    const Case cases[] = {
        {71, 1.5f, 106, 106},  // 106.5: ties to even
        {109, 1.5f, 164, 163}, // 163.5: ties to even, upwards
        {96, 1.5f, 144, 144},
        {20, 1.5f, 30, 30},
        {30, 1.5f, 45, 45},
        {71, 1.0f, 71, 71},
        {71, 2.0f, 142, 142},
        // 1.1f is a little above 1.1: the product is formed from the float,
        // not from the decimal.
        {10, 1.1f, 11, 11},
        {30, 1.13f, 34, 33},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game::scaled(c.n, c.faktor), c.scaled) << c.n << " * " << c.faktor;
        EXPECT_EQ(game::cut(c.n, c.faktor), c.cut) << c.n << " * " << c.faktor;
    }
}

TEST(Scaling, TableGeometryForTheThreeFactors) {
    struct Case {
        float faktor;
        int breitf, hochf, ab, oben;
    };
    const Case cases[] = {
        {1.0f, 71, 96, 20, 540}, {1.5f, 106, 144, 30, 525}, {2.0f, 142, 192, 40, 510}};
    for (const Case& c : cases) {
        const game::TableGeometry g(c.faktor);
        EXPECT_EQ(g.breitf, c.breitf) << c.faktor;
        EXPECT_EQ(g.hochf, c.hochf) << c.faktor;
        EXPECT_EQ(g.ab, c.ab) << c.faktor;
        EXPECT_EQ(g.oben, c.oben) << c.faktor;
    }
}

TEST(FormResize, FullHdWorkAreaAtOneAndAHalf) {
    const TableLayout b = FormResize(created(), 1920, 1040, 1.5f);
    EXPECT_EQ(b.brett, (Rect{817, 756, 286, 164}));
    EXPECT_EQ(b.pfeil, (Rect{938, 818, 44, 40}));
    EXPECT_EQ(b.pfeil2, b.pfeil);
    EXPECT_EQ(topLeft(b.start), (Point{890, 955}));
    EXPECT_EQ(topLeft(b.aus), (Point{1870, 10}));
    EXPECT_EQ(topLeft(b.min), (Point{1825, 10}));
    EXPECT_EQ(topLeft(b.lsp), (Point{1780, 10}));
    EXPECT_EQ(topLeft(b.obenr), (Point{1887, 0}));
    EXPECT_EQ(b.obenm, (Rect{33, 0, 1854, 60}));
    EXPECT_EQ(topLeft(b.schrift), (Point{877, 12}));
    EXPECT_EQ(topLeft(b.txt), (Point{645, 175}));
}

TEST(FormResize, BoardSitsAboveTheStartButtonAtEveryFactor) {
    struct Case {
        float faktor;
        Rect brett;
        Point start;
    };
    // H - height - 150 + cut(20) for the board, H - 50 - 50 + cut(10) for
    // the button.
    const Case cases[] = {
        {1.0f, Rect{864, 1040 - 239, 191, 109}, Point{890, 950}},
        {1.5f, Rect{817, 756, 286, 164}, Point{890, 955}},
        {2.0f, Rect{769, 1040 - 218 - 150 + 40, 382, 218}, Point{890, 960}},
    };
    for (const Case& c : cases) {
        const TableLayout b = FormResize(created(), 1920, 1040, c.faktor);
        EXPECT_EQ(b.brett, c.brett) << c.faktor;
        EXPECT_EQ(topLeft(b.start), c.start) << c.faktor;
    }
}

TEST(FormResize, ScoreValueAndClockMirrorEachOther) {
    const TableLayout b = FormResize(created(), 1920, 1040, 1.5f);
    EXPECT_EQ(topLeft(b.pub), (Point{50, 150}));
    EXPECT_EQ(topLeft(b.puy), (Point{48, 148}));
    EXPECT_EQ(topLeft(b.pulb), (Point{50 + 140 + 9, 150}));
    EXPECT_EQ(topLeft(b.puly), (Point{197, 148}));
    // The pair value stands as far from the right edge as the score value
    // from the left edge.
    EXPECT_EQ(1920 - b.Lwert.right(), b.pulb.left);
    EXPECT_EQ(b.Lwert.top, 150);
    // The clock is centred under the pair value, 10 pixels below it.
    EXPECT_EQ(topLeft(b.LZeit), (Point{b.Lwert.left + (125 - 66) / 2, 150 + 31 + 10}));
    EXPECT_EQ(topLeft(b.Label1), (Point{b.Lwert.left - 2, b.Lwert.top - 2}));
    EXPECT_EQ(topLeft(b.Label2), (Point{b.LZeit.left - 2, b.LZeit.top - 2}));
}

TEST(FormResize, OddDifferencesHalveTowardZero) {
    TableParts in = created();
    in.txt.width = 630; // W - 630 = -1 on a 629-wide client: half is 0
    const TableLayout b = FormResize(in, 629, 700, 1.0f);
    EXPECT_EQ(b.txt.left, 0);
    EXPECT_EQ(b.start.left, (629 - 140) / 2);
    EXPECT_EQ(b.pfeil.left, b.brett.left + (191 - 29) / 2);
}

// Every place is the layout's: the buttons' tops, the version and hint lines
// and the rules panel stand where it says, whatever the parts' sizes.
TEST(FormResize, PlacesTheTitleStripLinesAndRulesPanelItself) {
    struct Case {
        int W;
        Size obenl, aus;
    };
    for (const Case c : {Case{1366, {33, 60}, {40, 40}}, Case{1920, {50, 70}, {30, 20}}}) {
        TableParts in = created();
        in.obenl = c.obenl;
        in.aus = c.aus;
        const TableLayout b = FormResize(in, c.W, 1000, 1.5f);
        EXPECT_EQ(b.aus, (Rect{c.W - 10 - c.aus.width, 10, c.aus.width, c.aus.height})) << c.W;
        EXPECT_EQ(b.min.top, 10) << c.W;
        EXPECT_EQ(b.lsp.top, 10) << c.W;
        EXPECT_EQ(b.obenm.left, c.obenl.width) << c.W;
        EXPECT_EQ(b.obenm.right(), b.obenr.left) << c.W;
        EXPECT_EQ(b.Label7, (Point{320, 18})) << c.W;
        EXPECT_EQ(b.Label9Top, 18) << c.W;
        EXPECT_EQ(b.txt.top, 175) << c.W;
    }
}

TEST(FormResize, RulesPanelMovesUpWhereItWouldHideTheStartButton) {
    struct Case {
        int H;
        int txtTop;
    };
    // The button's top is H - 100 + cut(10) = H - 85 at 1.5; the panel is
    // 630 high and stops at the title strip's bottom edge (60).
    const Case cases[] = {
        {1080, 175}, // fits: 175 + 630 = 805 < 995
        {890, 175},  // the panel ends right above the button
        {889, 174},  // one pixel short
        {768, 60},   // 683 - 630 = 53 would cut into the title strip
        {728, 60},
    };
    for (const Case& c : cases) {
        const TableLayout b = FormResize(created(), 1366, c.H, 1.5f);
        EXPECT_EQ(b.txt.top, c.txtTop) << c.H;
    }
}

// --- the fit test and the shrink ---------------------------------------------

// k in 64ths at 1.0, 1.5 and 2.0. On landscape screens the bottom row above
// the board decides: the work area's height over k must reach 875, 953 and
// 1030; on a portrait screen at 2.0 the bottom row's width (1234) decides.
TEST(Shrink, LargestFittingKForEveryWorkArea) {
    struct Case {
        int w, h;
        std::array<int, 3> n;
    };
    const Case cases[] = {
        {1024, 600, {43, 40, 37}},  {1280, 720, {52, 48, 44}},  {1280, 800, {58, 53, 49}},
        {1366, 738, {53, 49, 45}},  {1366, 768, {56, 51, 47}},  {1440, 860, {62, 57, 53}},
        {1536, 824, {60, 55, 51}},  {1920, 1040, {64, 64, 64}}, {2560, 1400, {64, 64, 64}},
        {1920, 1080, {64, 64, 64}}, {2560, 1440, {64, 64, 64}}, {1080, 1920, {64, 64, 56}},
        {400, 300, {32, 32, 32}}, // nothing fits: k stays at its floor
    };
    const float factors[] = {1.0f, 1.5f, 2.0f};
    for (const Case& c : cases) {
        for (std::size_t i = 0; i < 3; ++i) {
            const float f = factors[i];
            const int n = c.n[i];
            const double k = game::shrinkFor(c.w, c.h, f);
            SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << f);
            EXPECT_EQ(k, n / 64.0);
            EXPECT_EQ(game::fits(game::layOut(c.w, c.h, f)), n == 64)
                << "k = 1 exactly when it fits";
            const game::Size v = game::virtualArea(c.w, c.h, k);
            // The virtual area times k lies inside the work area, one pixel
            // more would not.
            EXPECT_LE(v.width * n, c.w * 64);
            EXPECT_GT((v.width + 1) * n, c.w * 64);
            EXPECT_LE(v.height * n, c.h * 64);
            EXPECT_GT((v.height + 1) * n, c.h * 64);
            if (n > 32) {
                EXPECT_TRUE(game::fits(game::layOut(v.width, v.height, f)));
            }
            if (n < 64) {
                const game::Size more = game::virtualArea(c.w, c.h, (n + 1) / 64.0);
                EXPECT_FALSE(game::fits(game::layOut(more.width, more.height, f)));
            }
        }
    }
}

// A k outside 0.5..1 is taken as its nearest bound instead of dividing by
// zero or growing the table past the work area.
TEST(Shrink, VirtualAreaKeepsKInRange) {
    EXPECT_EQ(game::virtualArea(1000, 500, 0.0), (game::Size{2000, 1000}));
    EXPECT_EQ(game::virtualArea(1000, 500, 0.25), (game::Size{2000, 1000}));
    EXPECT_EQ(game::virtualArea(1000, 500, 1.5), (game::Size{1000, 500}));
}

TEST(Fit, BottomRowMustEndAboveTheBoard) {
    struct Case {
        float faktor;
        int lowest; // the lowest work area that fits
    };
    for (const Case c : {Case{1.0f, 875}, Case{1.5f, 953}, Case{2.0f, 1030}}) {
        const TableLayout l = game::layOut(1920, c.lowest, c.faktor);
        EXPECT_EQ(l.geo.oben + l.geo.hochf, l.brett.top) << c.faktor;
        EXPECT_TRUE(game::fits(l)) << c.faktor;
        EXPECT_FALSE(game::fits(game::layOut(1920, c.lowest - 1, c.faktor))) << c.faktor;
    }
}

// Each condition on its own, on a 1920 x 1080 table at 1.5 that fits with the
// stored sizes: the element at the largest size that still fits, then one
// pixel more.
TEST(Fit, EachElementMustStayInsideAndClearOfTheOthers) {
    struct Case {
        const char* what;
        std::function<void(TableParts&, int)> grow; // by 0 or by 1 pixel
    };
    const Case cases[] = {
        // The button's top is 1080 - 85 = 995, the strip ends at 60.
        {"rules panel between strip and button",
         [](TableParts& p, int d) { p.txt.height = 935 + d; }},
        {"rules panel inside the client", [](TableParts& p, int d) { p.txt.width = 1920 + d; }},
        // The board ends at 960, the button starts at 1045 - its height.
        {"start button below the board", [](TableParts& p, int d) { p.start.height = 85 + d; }},
        // 1280 * 1.5 = 1920; 1281 * 1.5 rounds to 1922.
        {"board inside the client", [](TableParts& p, int d) { p.brett.width = 1280 + d; }},
        // The pair value's face begins at 1920 - 132 - 195 - 2 = 1591.
        {"score clear of the pair value", [](TableParts& p, int d) { p.pulb.width = 1396 + d; }},
        // The clock starts at 190, right of the board and the button.
        {"clock inside the client", [](TableParts& p, int d) { p.LZeit.height = 890 + d; }},
        // The loudspeaker's left edge is 1920 - 100 - the close button's width.
        {"title buttons clear of the emblem", [](TableParts& p, int d) { p.aus.width = 1778 + d; }},
        {"title strip inside the client", [](TableParts& p, int d) { p.obenr.width = 1920 + d; }},
    };
    for (const Case& c : cases) {
        TableParts p;
        c.grow(p, 0);
        EXPECT_TRUE(game::fits(game::layOut(1920, 1080, 1.5f, p))) << c.what;
        c.grow(p, 1);
        EXPECT_FALSE(game::fits(game::layOut(1920, 1080, 1.5f, p))) << c.what;
    }
}

// The rules panel only shows on the empty table, so it may lie over the
// board, as it does on a 1920 x 1040 work area.
TEST(Fit, RulesPanelMayCoverTheHiddenBoard) {
    const TableLayout l = game::layOut(1920, 1040, 1.5f);
    EXPECT_GT(l.txt.top + l.txt.height, l.brett.top);
    EXPECT_TRUE(game::fits(l));
}

} // namespace
