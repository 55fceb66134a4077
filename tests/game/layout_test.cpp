#include "game/layout.h"

#include <gtest/gtest.h>

namespace {

using game::Point;
using game::Rect;
using game::TableLayout;
using game::TableParts;

// The elements at their sizes after creation: board and arrows at their
// picture size (the layout scales them), everything else at its picture or
// stored size. Label sizes are plausible text sizes; the layout only uses
// them as given.
TableParts created() {
    TableParts p;
    p.aus = p.min = p.lsp = {40, 40};
    p.ausTop = p.minTop = p.lspTop = 10;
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
    p.txtTop = 175;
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

TEST(FormResize, LeavesTopsItDoesNotSet) {
    TableParts in = created();
    in.ausTop = 3;
    in.txtTop = 99;
    const TableLayout b = FormResize(in, 1366, 1000, 1.5f);
    EXPECT_EQ(b.aus.top, 3);
    EXPECT_EQ(b.txt.top, 99);
    EXPECT_EQ(b.aus.left, 1366 - 50);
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

} // namespace
