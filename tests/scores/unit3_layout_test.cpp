// The high-score window's layout on its own: the frame around the list's
// panel and the row of buttons and the score line.
#include "scores/Unit3_layout.h"

#include <gtest/gtest.h>

namespace {

using scores::frameFor;
using scores::rowFor;

TEST(ScoreLayout, TheFrameGrowsWithThePanelAndCentresTheTitle) {
    struct Case {
        QSize panel, title;
        QSize window;
        int titleLeft, buttonTop;
    };
    const Case cases[] = {
        {QSize(401, 330), QSize(170, 34), QSize(521, 510), 175, 438},
        {QSize(250, 300), QSize(171, 34), QSize(370, 480), 99, 408}, // odd: halves toward zero
        {QSize(10, 10), QSize(171, 34), QSize(130, 190), -20, 118}, // a title wider than the window
    };
    for (const Case& c : cases) {
        const scores::ScoreFrame f = frameFor(c.panel, c.title);
        EXPECT_EQ(f.window, c.window);
        EXPECT_EQ(f.background, QRect(QPoint(0, 0), c.window)) << "the whole window";
        EXPECT_EQ(f.title, QPoint(c.titleLeft, 30));
        EXPECT_EQ(f.buttonTop, c.buttonTop);
        // The panel keeps its place with room on every side.
        EXPECT_LT(scores::panelPlace.x() + c.panel.width(), f.window.width());
        EXPECT_LT(scores::panelPlace.y() + c.panel.height(), f.buttonTop);
    }
}

TEST(ScoreLayout, ButtonsStandAtTheEdgesOrSchliessenAloneInTheMiddle) {
    struct Case {
        int width;
        bool clearShown;
        QSize score;
        int abbruchLeft, scoreLeft;
    };
    const Case cases[] = {
        {521, true, QSize(40, 28), 331, 240},
        {521, false, QSize(40, 28), 190, 240},
        {520, false, QSize(41, 28), 190, 239},
    };
    for (const Case& c : cases) {
        const scores::ScoreRow r = rowFor(c.width, 438, c.clearShown, c.score);
        EXPECT_EQ(r.lsch, QRect(50, 438, 140, 50));
        EXPECT_EQ(r.abbruch, QRect(c.abbruchLeft, 438, 140, 50)) << c.width << c.clearShown;
        EXPECT_EQ(r.score, QPoint(c.scoreLeft, 448));
        if (c.clearShown) {
            EXPECT_EQ(c.width - r.abbruch.right() - 1, r.lsch.left()) << "mirrored";
            EXPECT_FALSE(r.lsch.intersects(r.abbruch));
        }
    }
}

// As created, before the list has been shown: the stored form.
TEST(ScoreLayout, TheStoredFormBeforeTheFirstShow) {
    const scores::ScoreFrame f = scores::createdFrame();
    const scores::ScoreRow r = scores::createdRow();
    EXPECT_EQ(f.window, QSize(521, 270));
    EXPECT_EQ(f.title, QPoint(184, 30));
    EXPECT_EQ(r.lsch, QRect(40, 197, 140, 50));
    EXPECT_EQ(r.abbruch, QRect(211, 197, 140, 50));
    EXPECT_EQ(r.score, QPoint(211, 151));
}

} // namespace
