/*
 * Checks the stock and the waste: turning, turning the waste back over, and the ends that follow
 * from an exhausted stock. The last entry of each pile is its top card, and a fresh deal leaves
 * cards 28 to 51 in the stock with 51 on top. A removal sets the flag Ja and a redeal clears it,
 * so each pass through the stock has to earn the next one. Presses arrive through the arrows, the
 * cards or the bare board, and the tests expect the same rules on each way.
 */
#include "tests/game/table_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace gametest {
namespace {

using game::Element;

void turnAll(Table& tb) {
    // The last turn may end the game, and the running check stops the loop there as well as at the
    // empty stock.
    while (!tb.g.aoil().empty() && tb.g.lauf()) {
        tb.turn();
    }
}

TEST(Piles, TurnMovesTheStockTopToTheWaste) {
    Table tb;
    tb.start();
    tb.turn();
    ASSERT_EQ(tb.g.aoir(), (game::aoi{tb.at(51)}));
    EXPECT_EQ(tb.g.aoil().back(), tb.at(50));
    EXPECT_EQ(tb.t.left(tb.at(51)), tb.g.stelle2().x);
    EXPECT_FALSE(tb.g.akt());
    EXPECT_EQ(tb.check(), "");
}

TEST(Piles, LastTurnWithoutARemovalEndsTheGame) {
    Table tb;
    tb.start();
    turnAll(tb);
    EXPECT_TRUE(tb.g.ende());
    EXPECT_FALSE(tb.t.visible(Element::pfeil2));
    EXPECT_EQ(tb.t.entries.size(), 1u);
    // No card was removed, so all 52 - 28 = 24 stock cards now lie in the waste.
    EXPECT_EQ(tb.g.aoir().size(), 24u);
}

TEST(Piles, RedealReversesTheWasteAndNeedsARemovalPerPass) {
    Table tb(dealing({{0, card(13)}}));
    tb.start();
    tb.click(0); // a removal: the stock may be gone through again
    turnAll(tb);
    ASSERT_FALSE(tb.g.ende());
    // The two arrows change places when the stock runs out with a redeal allowed: the turning
    // arrow goes and the redeal arrow appears.
    EXPECT_TRUE(tb.t.visible(Element::pfeil2));
    EXPECT_FALSE(tb.t.visible(Element::pfeil));
    // A copy, because the redeal empties the waste that it is compared with.
    game::aoi waste = tb.g.aoir();
    tb.redeal();
    std::reverse(waste.begin(), waste.end());
    EXPECT_EQ(tb.g.aoil(), waste) << "[a, b, c] becomes [c, b, a]";
    EXPECT_EQ(tb.g.aoil().back(), tb.at(51)) << "the first card turned is on top again";
    EXPECT_TRUE(tb.g.aoir().empty());
    // The redeal uses up the removal, so the second pass below ends the game unless something is
    // removed during it.
    EXPECT_FALSE(tb.g.Ja());
    EXPECT_TRUE(tb.t.visible(Element::pfeil));
    EXPECT_EQ(tb.check(), "");
    tb.turn();
    EXPECT_EQ(tb.g.aoir().back(), tb.at(51));
    turnAll(tb);
    EXPECT_TRUE(tb.g.ende()) << "a pass without a removal ends the game";
}

TEST(Piles, RemovingTheLastWasteCardWithAnEmptyStockEnds) {
    Table tb(dealing({{51, card(13)}, {0, card(6)}, {1, card(7)}}));
    tb.start();
    tb.turn();
    // The rest of the stock as if it had gone in pairs.
    for (const Element e : tb.g.aoil()) {
        // Places the cards just outside the left edge, like removed ones. This has to come before
        // the pile is cleared, since the loop reads the cards from it.
        tb.t.setLeft(e, -tb.g.geometrie().breitf);
    }
    tb.state().aoil().clear();
    // With a removal on record, the end cannot come from a pass without one; it has to come from
    // both piles being empty.
    tb.state().Ja() = true;
    tb.t.setVisible(Element::pfeil, false);
    tb.click(51);
    EXPECT_TRUE(tb.g.ende()) << "even with a pair left in the pyramid";
    EXPECT_EQ(tb.t.entries.size(), 1u);
}

TEST(Piles, DoubleClickOnTheStockTopTurnsItEvenWhenSelected) {
    Table tb(dealing({{51, card(5)}}));
    tb.start();
    // The first press of the double click selects the 5 and lays the frame over it, the second
    // turns the card. The turn must also drop the selection, or the frame would stay behind on the
    // stock.
    tb.t.doubleClickElement(tb.at(51));
    EXPECT_EQ(tb.g.aoir(), (game::aoi{tb.at(51)}));
    EXPECT_EQ(tb.g.da(), 0);
    EXPECT_FALSE(tb.t.visible(Element::rahmen0));
    EXPECT_EQ(tb.check(), "");
}

TEST(Piles, DoubleClickOnAPyramidCardTurnsNothing) {
    Table tb(dealing({{0, card(5)}}));
    tb.start();
    // The second half lands on the frame the first half laid over the card.
    tb.t.doubleClickElement(tb.at(0));
    EXPECT_TRUE(tb.g.aoir().empty());
    // The card remains selected after both halves: the second press neither deselects it nor
    // counts it as a partner for itself.
    EXPECT_EQ(tb.g.da(), 1);
    // On a covered card the double click only ends the selection.
    tb.t.doubleClickElement(tb.at(7));
    EXPECT_EQ(tb.g.da(), 0);
    EXPECT_FALSE(tb.t.visible(Element::rahmen0));
    EXPECT_TRUE(tb.g.aoir().empty());
    EXPECT_FALSE(tb.g.akt());
}

TEST(Piles, BoardPresses) {
    Table tb(dealing({{0, card(13)}}));
    tb.start();
    const game::Rect b = tb.t.bounds(Element::brett);
    // The board handlers take coordinates relative to the board, while click takes them relative
    // to the client, hence the subtraction here and not in the clicks. The 3 pixels put the point
    // inside the place.
    const int wx = tb.g.stelle2().x - b.left + 3, wy = tb.g.stelle2().y - b.top + 3;
    const int sx = tb.g.stelle().x - b.left + 3, sy = tb.g.stelle().y - b.top + 3;
    tb.g.brettMouseDown(sx, sy); // the stock is not empty: nothing
    EXPECT_TRUE(tb.g.aoir().empty());
    tb.t.click({tb.g.stelle2().x + 3, tb.g.stelle2().y + 3}); // the free waste place
    EXPECT_EQ(tb.g.aoir().size(), 1u);
    turnAll(tb);
    ASSERT_TRUE(tb.g.ende()) << "nothing removed yet";

    // The first game ended with its stock because nothing had been removed. The redeal by a board
    // press needs a game that survives the pass, so the king goes first here.
    Table tb2(dealing({{0, card(13)}}));
    tb2.start();
    tb2.click(0);
    turnAll(tb2);
    ASSERT_TRUE(tb2.t.visible(Element::pfeil2));
    // The offsets from the first table hold for this one, as both are built with the same size.
    tb2.g.brettMouseDown(wx, wy); // no turn arrow: nothing
    EXPECT_EQ(tb2.g.aoir().size(), 24u);
    tb2.t.click({tb2.g.stelle().x + 3, tb2.g.stelle().y + 3}); // the free stock place
    EXPECT_EQ(tb2.g.aoil().size(), 24u);
}

TEST(Piles, BoardCursorOverThePilePlaces) {
    Table tb;
    tb.start();
    const game::Rect b = tb.t.bounds(Element::brett);
    struct Case {
        int x, y, cursor;
    };
    const int sx = tb.g.stelle().x - b.left, sy = tb.g.stelle().y - b.top;
    const int wx = tb.g.stelle2().x - b.left;
    // At factor 1.0 a place is 71 x 96 pixels with its far edges excluded: sx + 70 and sy + 95 are
    // the last points inside, sx + 71 and sy + 96 the first outside. Both places share the same
    // top, so sy serves for the waste too.
    for (const Case c : {Case{sx, sy, 99}, Case{sx + 70, sy + 95, 99}, Case{sx + 71, sy, 100},
                         Case{sx - 1, sy, 100}, Case{wx, sy, 99}, Case{wx, sy + 96, 100}}) {
        tb.g.brettMouseMove(c.x, c.y);
        EXPECT_EQ(tb.t.cursor(Element::brett), c.cursor) << c.x << "," << c.y;
    }
    turnAll(tb);
    ASSERT_TRUE(tb.g.ende());
    // The same point gave 99 during the game; once it has ended, the places no longer react.
    tb.g.brettMouseMove(sx, sy);
    EXPECT_EQ(tb.t.cursor(Element::brett), 100);
}

} // namespace
} // namespace gametest
