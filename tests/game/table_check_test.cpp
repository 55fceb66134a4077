// The whole-state check itself: a dealt table passes, and each kind of damage
// a faulty rule could do to it is named.
#include "game/table_check.h"
#include "tests/game/table_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace gametest {
namespace {

using game::Element;

// One fault and the text that must name it; apply gets a freshly dealt table.
struct Damage {
    const char* what;
    std::function<void(Table&)> apply;
    const char* reported; // part of the check's text
};

TEST(TableCheck, NamesEveryKindOfDamageToADealtTable) {
    // karte is indexed by deal position and kart by the card's tag, so the swap changes which
    // element a position names without moving either on the table. One unit is enough to put card
    // 5 out of its slot. A fresh deal has 28 pyramid cards, hence rest 27 after the decrement.
    const std::vector<Damage> cases{
        {"deal order broken",
         [](Table& tb) { std::swap(tb.state().karte()[3], tb.state().karte()[40]); },
         "deal position"},
        {"pyramid card off its slot",
         [](Table& tb) { tb.t.setLeft(tb.at(5), tb.t.left(tb.at(5)) + 1); },
         "pyramid card 5 neither in place nor removed"},
        {"lock count too low",
         [](Table& tb) { --tb.state().kart()[static_cast<std::size_t>(tb.t.tag(tb.at(9)))].gsp; },
         "gsp of slot 9"},
        {"card in both lists", [](Table& tb) { tb.state().aoir().push_back(tb.g.aoil().back()); },
         "card in both lists"},
        {"card twice in the stock",
         [](Table& tb) { tb.state().aoil().push_back(tb.g.aoil().front()); },
         "card twice in one list"},
        {"stock card lost from the list", [](Table& tb) { tb.state().aoil().pop_back(); },
         "neither on a pile nor removed"},
        {"removed count wrong", [](Table& tb) { --tb.state().rest(); }, "rest 27 but 28"},
        {"stock out of z-order", [](Table& tb) { tb.t.bringToFront(tb.g.aoil().front()); },
         "z-order"},
        {"turn arrow hidden", [](Table& tb) { tb.t.setVisible(Element::pfeil, false); },
         "turn arrow"},
        {"free card not clickable", [](Table& tb) { tb.t.setCursor(tb.at(2), game::idleCursor); },
         "cursor of slot 2"},
        {"negative score", [](Table& tb) { tb.state().pu() = -50; }, "score below 0"},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        // Dealt anew for each case so that faults do not add up; seed 7 makes the deals alike.
        Table tb(seeded(7));
        tb.start();
        ASSERT_TRUE(game::atRest(tb.g));
        // Passing first shows that the text found below comes from the damage.
        ASSERT_EQ(game::checkTable(tb.g, true), "");
        c.apply(tb);
        // A search, not a comparison, because one fault can break several rules.
        EXPECT_NE(game::checkTable(tb.g, true).find(c.reported), std::string::npos)
            << game::checkTable(tb.g, true);
    }
}

// In the middle of an action cards are on their way: only what holds at
// every moment is checked.
TEST(TableCheck, InAnActionOnlyWhatAlwaysHoldsIsChecked) {
    Table tb(seeded(7));
    tb.start();
    tb.t.setLeft(tb.at(5), tb.t.left(tb.at(5)) + 7); // sliding
    tb.state().aoir().push_back(tb.g.aoil().back()); // a redeal copying the waste
    EXPECT_EQ(game::checkTable(tb.g, false), "");
    // The same state fails the strict check, so the pass above is down to leniency and not to a
    // blind check.
    EXPECT_NE(game::checkTable(tb.g, true), "");
    // Out of range at any moment, so the lenient check reports it as well.
    tb.state().da() = 4;
    EXPECT_NE(game::checkTable(tb.g, false).find("da 4"), std::string::npos);
}

TEST(TableCheck, AtRestOnlyWhenADealtGameWaitsForInput) {
    Table tb(seeded(7));
    EXPECT_FALSE(game::atRest(tb.g)); // no game yet
    tb.start();
    EXPECT_TRUE(game::atRest(tb.g));
    tb.state().akt() = true;
    EXPECT_FALSE(game::atRest(tb.g));
    // Reset first, so that Fertig alone accounts for the next answer.
    tb.state().akt() = false;
    tb.state().Fertig() = false;
    EXPECT_FALSE(game::atRest(tb.g));
}

TEST(TableCheck, TheDescriptionListsPilesAndEveryCard) {
    Table tb(seeded(7));
    tb.start();
    const std::string text = game::describeTable(tb.g);
    EXPECT_NE(text.find("aoil (24):"), std::string::npos) << text;
    EXPECT_NE(text.find("aoir (0):"), std::string::npos);
    // The line break ties 51, the last of the 52 cards, to the start of a line, so a 51 inside
    // other text does not match.
    EXPECT_NE(text.find("\n51: "), std::string::npos);
    EXPECT_NE(text.find("rest 28"), std::string::npos);
}

} // namespace
} // namespace gametest
