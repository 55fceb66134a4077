// A new layout in the middle of a game, as when a compositor gives the window
// another size: every card, the card back and a selection frame keep their
// places on the new table, whether the layout comes at rest, inside a
// removal's slide or inside the deal.
#include "tests/game/table_fixture.h"

#include <gtest/gtest.h>

#include <ostream>

namespace gametest {
namespace {

using game::Element;

constexpr int newWidth = 1300;
constexpr int newHeight = 900;

struct RelayoutCase {
    const char* name;
    // When the new layout comes: while the cards are dealt, while the king
    // slides off the table, or at rest once the moves are made.
    enum { inDeal, inRemoval, atRest } when;
    friend void PrintTo(const RelayoutCase& c, std::ostream* os) { *os << c.name; }
};

class ANewLayout : public testing::TestWithParam<RelayoutCase> {};

TEST_P(ANewLayout, KeepsEveryCardAtItsPlace) {
    // A king free in the bottom row, removed; two cards turned; a card
    // picked, its frame over it.
    Table tb(dealing({{0, card(13)}, {1, card(5)}, {51, card(2)}, {50, card(3)}}));
    const auto relayOut = [&] { tb.t.relayOut(newWidth, newHeight); };
    if (GetParam().when == RelayoutCase::inDeal) {
        tb.t.after(700, relayOut);
    }
    tb.start();
    if (GetParam().when == RelayoutCase::inRemoval) {
        tb.t.after(30, relayOut);
    }
    tb.click(0);
    tb.turn();
    tb.turn();
    tb.click(1);
    if (GetParam().when == RelayoutCase::atRest) {
        relayOut();
    }
    tb.t.runUntil(tb.t.tickCount() + 2000);

    ASSERT_EQ(tb.t.clientWidth(), newWidth) << "the new layout never came";
    EXPECT_EQ(tb.check(), "");
    const game::TableLayout& now = tb.t.layout();
    EXPECT_EQ(tb.g.stelle(), now.stelle);
    EXPECT_EQ(tb.g.stelle2(), now.stelle2);
    const game::Point five = tb.g.geometrie().slot(1, newWidth);
    EXPECT_EQ(tb.t.left(tb.at(1)), five.x);
    EXPECT_EQ(tb.t.top(tb.at(1)), five.y);
    EXPECT_EQ(tb.t.left(Element::rahmen0), five.x) << "the frame stays over its card";
    EXPECT_EQ(tb.t.top(Element::rahmen0), five.y);
    const int kingLeft = tb.t.left(tb.at(0));
    EXPECT_TRUE(kingLeft == -tb.g.geometrie().breitf || kingLeft == newWidth)
        << "the king removed lies at " << kingLeft << ", not off the new table";
    EXPECT_EQ(tb.t.left(tb.g.aoir().back()), now.stelle2.x);
    EXPECT_EQ(tb.t.left(tb.g.aoil().back()), now.stelle.x);
    EXPECT_EQ(tb.t.top(tb.g.aoil().back()), now.stelle.y);
    EXPECT_EQ(tb.t.left(Element::rck), now.stelle.x);

    // The game goes on on the new table.
    tb.turn();
    EXPECT_EQ(tb.t.left(tb.g.aoir().back()), now.stelle2.x);
    EXPECT_EQ(tb.check(), "");
}

INSTANTIATE_TEST_SUITE_P(Relayout, ANewLayout,
                         testing::Values(RelayoutCase{"AtRest", RelayoutCase::atRest},
                                         RelayoutCase{"InsideARemoval", RelayoutCase::inRemoval},
                                         RelayoutCase{"InsideTheDeal", RelayoutCase::inDeal}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace gametest
