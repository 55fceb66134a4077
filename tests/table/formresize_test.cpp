#include "table/formresize.h"

#include <gtest/gtest.h>

namespace {

using table::FormResize;
using table::TableBounds;

// The elements at their sizes after creation at the given factor: scaled
// board and arrows, everything else at its picture or stored size. Label
// sizes are plausible text sizes; the layout only uses them as given.
TableBounds created(float faktor) {
    TableBounds b;
    b.aus = QRect(0, 10, 40, 40);
    b.min = QRect(0, 10, 40, 40);
    b.lsp = QRect(0, 10, 40, 40);
    b.obenl = QRect(0, 0, 33, 60);
    b.obenm = QRect(33, 0, 33, 60);
    b.obenr = QRect(0, 0, 33, 60);
    b.brett = QRect(0, 0, table::scaled(191, faktor), table::scaled(109, faktor));
    b.pfeil = QRect(0, 0, table::scaled(29, faktor), table::scaled(27, faktor));
    b.pfeil2 = b.pfeil;
    b.start = QRect(0, 0, 140, 50);
    b.schrift = QRect(0, 0, 166, 34);
    b.pub = QRect(0, 0, 140, 42);
    b.puy = b.pub;
    b.pulb = QRect(0, 0, 21, 42);
    b.puly = b.pulb;
    b.Lwert = QRect(0, 0, 125, 31);
    b.Label1 = b.Lwert;
    b.LZeit = QRect(0, 0, 66, 31);
    b.Label2 = b.LZeit;
    b.txt = QRect(0, 175, 629, 630);
    return b;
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
        EXPECT_EQ(table::scaled(c.n, c.faktor), c.scaled) << c.n << " * " << c.faktor;
        EXPECT_EQ(table::cut(c.n, c.faktor), c.cut) << c.n << " * " << c.faktor;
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
        const auto g = table::tableGeometry(c.faktor);
        EXPECT_EQ(g.breitf, c.breitf) << c.faktor;
        EXPECT_EQ(g.hochf, c.hochf) << c.faktor;
        EXPECT_EQ(g.ab, c.ab) << c.faktor;
        EXPECT_EQ(g.oben, c.oben) << c.faktor;
    }
}

TEST(FormResize, FullHdWorkAreaAtOneAndAHalf) {
    const TableBounds b = FormResize(created(1.5f), 1920, 1040, 1.5f);
    EXPECT_EQ(b.brett, QRect(817, 756, 286, 164));
    EXPECT_EQ(b.pfeil, QRect(938, 818, 44, 40));
    EXPECT_EQ(b.pfeil2, b.pfeil);
    EXPECT_EQ(b.start.topLeft(), QPoint(890, 955));
    EXPECT_EQ(b.aus.topLeft(), QPoint(1870, 10));
    EXPECT_EQ(b.min.topLeft(), QPoint(1825, 10));
    EXPECT_EQ(b.lsp.topLeft(), QPoint(1780, 10));
    EXPECT_EQ(b.obenr.topLeft(), QPoint(1887, 0));
    EXPECT_EQ(b.obenm, QRect(33, 0, 1854, 60));
    EXPECT_EQ(b.schrift.topLeft(), QPoint(877, 12));
    EXPECT_EQ(b.txt.topLeft(), QPoint(645, 175));
}

TEST(FormResize, BoardSitsAboveTheStartButtonAtEveryFactor) {
    struct Case {
        float faktor;
        QRect brett;
        QPoint start;
    };
    // H - height - 150 + cut(20) for the board, H - 50 - 50 + cut(10) for
    // the button.
    const Case cases[] = {
        {1.0f, QRect(864, 1040 - 239, 191, 109), QPoint(890, 950)},
        {1.5f, QRect(817, 756, 286, 164), QPoint(890, 955)},
        {2.0f, QRect(769, 1040 - 218 - 150 + 40, 382, 218), QPoint(890, 960)},
    };
    for (const Case& c : cases) {
        const TableBounds b = FormResize(created(c.faktor), 1920, 1040, c.faktor);
        EXPECT_EQ(b.brett, c.brett) << c.faktor;
        EXPECT_EQ(b.start.topLeft(), c.start) << c.faktor;
    }
}

TEST(FormResize, ScoreValueAndClockMirrorEachOther) {
    const TableBounds b = FormResize(created(1.5f), 1920, 1040, 1.5f);
    EXPECT_EQ(b.pub.topLeft(), QPoint(50, 150));
    EXPECT_EQ(b.puy.topLeft(), QPoint(48, 148));
    EXPECT_EQ(b.pulb.topLeft(), QPoint(50 + 140 + 9, 150));
    EXPECT_EQ(b.puly.topLeft(), QPoint(197, 148));
    // The pair value stands as far from the right edge as the score value
    // from the left edge.
    EXPECT_EQ(1920 - b.Lwert.right() - 1, b.pulb.left());
    EXPECT_EQ(b.Lwert.top(), 150);
    // The clock is centred under the pair value, 10 pixels below it.
    EXPECT_EQ(b.LZeit.topLeft(), QPoint(b.Lwert.left() + (125 - 66) / 2, 150 + 31 + 10));
    EXPECT_EQ(b.Label1.topLeft(), b.Lwert.topLeft() - QPoint(2, 2));
    EXPECT_EQ(b.Label2.topLeft(), b.LZeit.topLeft() - QPoint(2, 2));
}

TEST(FormResize, OddDifferencesHalveTowardZero) {
    TableBounds in = created(1.0f);
    in.txt.setWidth(630); // W - 630 = -1 on a 629-wide client: half is 0
    const TableBounds b = FormResize(in, 629, 700, 1.0f);
    EXPECT_EQ(b.txt.left(), 0);
    EXPECT_EQ(b.start.left(), (629 - 140) / 2);
    EXPECT_EQ(b.pfeil.left(), b.brett.left() + (191 - 29) / 2);
}

TEST(FormResize, LeavesTopsItDoesNotSet) {
    TableBounds in = created(1.5f);
    in.aus.moveTop(3);
    in.txt.moveTop(99);
    const TableBounds b = FormResize(in, 1366, 1000, 1.5f);
    EXPECT_EQ(b.aus.top(), 3);
    EXPECT_EQ(b.txt.top(), 99);
    EXPECT_EQ(b.aus.left(), 1366 - 50);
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
        const TableBounds b = FormResize(created(1.5f), 1366, c.H, 1.5f);
        EXPECT_EQ(b.txt.top(), c.txtTop) << c.H;
    }
}

} // namespace
