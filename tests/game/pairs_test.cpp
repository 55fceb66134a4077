/*
 * Clicks cards on rigged deals and checks what a selection leads to: a removal, a penalty or a
 * dropped pick. dealing() fixes the cards at chosen places and leaves the others to the fixture;
 * places 0 to 27 are the pyramid, and the stock is turned from 51 downwards. The counters tell
 * where a card came from: rest() falls for pyramid cards, the pile sizes for stock and waste. Most
 * tests call start() first, as clicks need a dealt table, and many finish with check() on the
 * whole table.
 */
#include "tests/game/table_fixture.h"

#include <gtest/gtest.h>

namespace gametest {
namespace {

using game::Element;

// A removed card is recognised by its place, not by visibility: it stands just outside the client,
// one card width beyond the left edge or exactly at the right edge.
bool removed(const Table& tb, int pos) {
    const int x = tb.t.left(tb.at(pos));
    return x == -tb.g.geometrie().breitf || x == tb.t.clientWidth();
}

TEST(Pairs, EverySumOf13RemovesBothCards) {
    // a runs from 1 to 6 with partners 12 down to 7, which covers each pair once; 13 has no
    // partner and goes alone.
    for (int a = 1; a <= 6; ++a) {
        Table tb(dealing({{0, card(a)}, {1, card(13 - a, 2)}}));
        tb.start();
        tb.click(0);
        tb.click(1);
        EXPECT_TRUE(removed(tb, 0) && removed(tb, 1)) << a;
        EXPECT_EQ(tb.g.rest(), 26);
        EXPECT_EQ(tb.g.pu(), 100);
        EXPECT_EQ(tb.g.da(), 0);
        EXPECT_TRUE(tb.g.Ja());
        EXPECT_FALSE(tb.g.akt());
        EXPECT_EQ(tb.t.screenCursor, game::noCursor);
        EXPECT_EQ(tb.check(), "");
    }
}

TEST(Pairs, TheCardFurtherLeftLeavesLeft) {
    Table tb(dealing({{3, card(6)}, {1, card(7)}}));
    tb.start();
    // The right-hand card is picked first on purpose: the exit side must follow from the places of
    // the cards, not from the order of the clicks.
    tb.click(3);
    tb.click(1);
    EXPECT_EQ(tb.t.left(tb.at(1)), -71);
    EXPECT_EQ(tb.t.left(tb.at(3)), 1000);
}

TEST(Pairs, EqualValuesAreNoPair) {
    Table tb(dealing({{0, card(6)}, {1, card(6, 2)}}));
    tb.start();
    tb.click(0);
    tb.click(1);
    EXPECT_EQ(tb.g.rest(), 28);
    // The count stays at 2 after a mismatch, but the newer card has become the first pick, and the
    // single visible frame has moved onto it.
    EXPECT_EQ(tb.g.da(), 2);
    EXPECT_EQ(*tb.g.d1(), tb.at(1));
    EXPECT_EQ(tb.t.fontColour(Element::puly), game::gelb) << "penalty at 0 shows yellow";
    EXPECT_EQ(tb.t.text(Element::puly), "0");
    EXPECT_TRUE(tb.t.visible(Element::rahmen0));
    EXPECT_FALSE(tb.t.visible(Element::rahmen1));
    EXPECT_EQ(tb.t.left(Element::rahmen0), tb.t.left(tb.at(1)));
}

TEST(Pairs, KingGoesAloneAndDropsAPendingPick) {
    Table tb(dealing({{0, card(5)}, {1, card(13)}}));
    tb.start();
    // The 5 is waiting for a partner when the king is clicked. The king leaves and scores, while
    // the 5 stays on the table and loses both pick and frame.
    tb.click(0);
    tb.click(1);
    EXPECT_TRUE(removed(tb, 1));
    EXPECT_FALSE(removed(tb, 0));
    EXPECT_EQ(tb.g.pu(), 100);
    EXPECT_EQ(tb.g.da(), 0);
    EXPECT_FALSE(tb.t.visible(Element::rahmen0));
    EXPECT_EQ(tb.check(), "");
}

TEST(Pairs, PenaltyRunCosts50Then0Then50) {
    Table tb(dealing(
        {{5, card(13)}, {6, card(13, 2)}, {0, card(2)}, {1, card(3)}, {2, card(4)}, {3, card(5)}}));
    tb.start();
    tb.click(5);
    tb.click(6);
    ASSERT_EQ(tb.g.pu(), 200);
    tb.click(0);
    std::vector<int> scores;
    // No two of the values 2 to 5 add up to 13, so each click after the first is a mismatch. The
    // penalty alternates: 200 - 50 = 150, then free, then 150 - 50 = 100.
    for (const int pos : {1, 2, 3}) {
        tb.click(pos);
        scores.push_back(tb.g.pu());
    }
    EXPECT_EQ(scores, (std::vector<int>{150, 150, 100}));
    EXPECT_EQ(tb.t.fontColour(Element::puly), game::colr);
}

TEST(Pairs, PenaltyBelow50LeavesZero) {
    Table tb(dealing({{0, card(2)}, {1, card(3)}}));
    tb.start();
    // 20 - 50 would be negative; the score stops at 0.
    tb.state().pu() = 20;
    tb.click(0);
    tb.click(1);
    EXPECT_EQ(tb.g.pu(), 0);
    EXPECT_EQ(tb.t.text(Element::pulb), "0");
    EXPECT_EQ(tb.t.fontColour(Element::puy), game::colr);
}

TEST(Pairs, ACardIsFreedWhenItsSecondCoverGoes) {
    // Slot 7 lies under slots 0 and 1, slot 8 under 1 and 2.
    Table tb(dealing({{0, card(6)}, {2, card(7)}, {1, card(13)}}));
    tb.start();
    // The tag of the element leads to the card's record, whose gsp counts the cards still lying on
    // it.
    auto gsp = [&](int pos) { return tb.g.kart(tb.t.tag(tb.at(pos))).gsp; };
    tb.click(0);
    tb.click(2);
    // Slots 0 and 2 are gone, but the king in slot 1 still covers both 7 and 8, so each count fell
    // from 2 to 1.
    EXPECT_EQ(gsp(7), 1);
    EXPECT_EQ(gsp(8), 1);
    EXPECT_EQ(tb.t.cursor(tb.at(7)), game::idleCursor);
    tb.click(7); // still covered: ignored, but remembered as the latest click
    EXPECT_EQ(tb.g.da(), 0);
    EXPECT_EQ(*tb.g.dx(), tb.at(7));
    tb.click(1);
    EXPECT_EQ(gsp(7), 0);
    EXPECT_EQ(gsp(8), 0);
    EXPECT_EQ(tb.t.cursor(tb.at(7)), game::clickCursor);
    EXPECT_EQ(tb.check(), "");
}

TEST(Pairs, StockTopAndWasteTopMakeAPair) {
    Table tb(dealing({{51, card(6)}, {50, card(7)}}));
    tb.start();
    tb.turn();
    ASSERT_EQ(tb.g.aoir().size(), 1u);
    // The turn moved 51 to the waste and uncovered 50. Each pile gives one card: the stock goes
    // 24, 23, 22, the waste 1, 0, and the pyramid count stays at 28.
    tb.click(50);
    tb.click(51);
    EXPECT_EQ(tb.g.aoil().size(), 22u);
    EXPECT_TRUE(tb.g.aoir().empty());
    EXPECT_EQ(tb.g.rest(), 28);
    EXPECT_EQ(tb.g.pu(), 100);
    EXPECT_EQ(tb.check(), "");
}

TEST(Pairs, KingOnAPileLeavesByItsSideOfTheMiddle) {
    struct Case {
        int offset; // stock Left minus the middle of the client width
        int exitLeft;
    };
    for (const Case c : {Case{0, -71}, Case{1, 1000}, Case{-1, -71}}) {
        Table tb(dealing({{51, card(13)}}));
        // Lay the board so that the stock place sits at the middle + offset.
        game::Rect b = tb.t.bounds(Element::brett);
        // The stock place lies 6 pixels inside the board at this factor, so it lands on 500 +
        // offset. On a client 1000 wide, exactly 500 still leaves to the left and 501 to the
        // right.
        b.left = 500 + c.offset - 6;
        tb.t.setBounds(Element::brett, b);
        tb.start();
        ASSERT_EQ(tb.g.stelle().x, 500 + c.offset);
        tb.click(51);
        EXPECT_EQ(tb.t.left(tb.at(51)), c.exitLeft) << c.offset;
        EXPECT_EQ(tb.g.aoil().size(), 23u);
    }
}

TEST(Pairs, LastPyramidCardAdds75AndEndsTheGame) {
    Table tb(dealing({{3, card(13)}}));
    tb.start();
    tb.state().rest() = 1; // as if the rest of the pyramid had gone
    tb.click(3);
    // 100 for the king at the opening value plus 75 for the last pyramid card.
    EXPECT_EQ(tb.g.pu(), 175);
    EXPECT_TRUE(tb.g.ende());
    EXPECT_FALSE(tb.g.lauf());
    EXPECT_FALSE(tb.t.visible(Element::pfeil));
    EXPECT_EQ(tb.t.entries, (std::vector<std::pair<std::string, int>>{{"spieler", 175}}));
    EXPECT_EQ(tb.t.startWords, "Spiel-Ende");
    EXPECT_TRUE(tb.t.form3Shown);
    EXPECT_EQ(tb.t.cursor(tb.at(0)), game::idleCursor);
}

TEST(Pairs, TwoEndConditionsAtOnceEnterOneScore) {
    Table tb(dealing({{0, card(6)}, {51, card(7)}}));
    tb.start();
    // One removal now empties pyramid and stock together. Both are reasons to end the game, but
    // the score of 100 + 75 may be entered just once.
    tb.state().rest() = 1;
    tb.state().aoil() = {tb.at(51)}; // the last stock card
    tb.click(0);
    tb.click(51);
    EXPECT_TRUE(tb.g.aoil().empty());
    EXPECT_EQ(tb.t.entries.size(), 1u);
    EXPECT_EQ(tb.t.entries[0].second, 175);
}

TEST(Frames, ClickingTheFrameUndoesAPick) {
    Table tb(dealing({{0, card(2)}, {1, card(3)}, {2, card(10)}}));
    tb.start();
    tb.click(0);
    tb.t.clickElement(Element::rahmen0); // the frame lies over the card
    EXPECT_EQ(tb.g.da(), 0);
    EXPECT_FALSE(tb.t.visible(Element::rahmen0));
    // After a penalised mismatch, the frame click leaves one pick unframed.
    tb.click(0);
    tb.click(1);
    ASSERT_EQ(tb.g.da(), 2);
    tb.t.clickElement(Element::rahmen0);
    // One pick is withdrawn and card 1 stays selected without a frame. That is why the 10
    // completes a pair with its 3.
    EXPECT_EQ(tb.g.da(), 1);
    tb.click(2); // 3 + 10
    EXPECT_EQ(tb.g.rest(), 26);
    EXPECT_TRUE(removed(tb, 1) && removed(tb, 2));
}

TEST(Frames, BackgroundClickEndsTheSelection) {
    Table tb(dealing({{0, card(2)}}));
    tb.start();
    tb.t.click({1, 1000});
    // back() needs at least one sound, which the deal has already supplied by now.
    EXPECT_TRUE(tb.t.sounds.back().name != "click") << "nothing selected: no sound";
    tb.click(0);
    tb.t.click({1, 1000});
    EXPECT_EQ(tb.g.da(), 0);
    EXPECT_EQ(tb.t.sounds.back().name, "click");
    EXPECT_FALSE(tb.t.visible(Element::rahmen0));
}

TEST(LowWorkArea, RemovalAndFreeingStayCorrect) {
    // 1366 x 768 less a 40-pixel panel: the board's pile row lies above the
    // bottom pyramid row.
    Table tb(dealing({{0, card(6)}, {1, card(7)}, {2, card(13)}, {51, card(13, 2)}}), 1.0f, 1366,
             728);
    tb.start();
    // Makes sure the case is really set up: the pile row is above the bottom pyramid row, so
    // height alone cannot tell a stock card from a pyramid card.
    ASSERT_LT(tb.g.stelle().y, tb.g.geometrie().oben);
    tb.click(0);
    tb.click(1);
    EXPECT_EQ(tb.g.rest(), 26);
    EXPECT_EQ(tb.g.aoil().size(), 24u);
    EXPECT_EQ(tb.g.kart(tb.t.tag(tb.at(7))).gsp, 0);
    tb.click(2);
    EXPECT_EQ(tb.g.kart(tb.t.tag(tb.at(8))).gsp, 0);
    // The pyramid hides most of the stock here; its top-left corner shows.
    tb.t.click({tb.g.stelle().x + 2, tb.g.stelle().y + 5});
    // The stock king lowers the stock and not the pyramid count, which stays at 25 after the pair
    // and the first king.
    EXPECT_EQ(tb.g.aoil().size(), 23u);
    EXPECT_EQ(tb.g.rest(), 25);
    EXPECT_EQ(tb.check(), "");
}

} // namespace
} // namespace gametest
