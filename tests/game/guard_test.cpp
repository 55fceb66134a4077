// The flag guards of card, arrow and board input: each handler is ignored
// exactly when its own flags say so, and acts otherwise.
#include "tests/game/table_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace gametest {
namespace {

using game::Element;

// What an ignored handler must leave as it was.
struct Trace {
    std::size_t sounds;
    game::aoi aoil, aoir;
    int da;
    bool operator==(const Trace&) const = default;
};

Trace traceOf(const Table& tb) {
    return {tb.t.sounds.size(), tb.g.aoil(), tb.g.aoir(), tb.g.da()};
}

struct Situation {
    const char* what;
    std::function<void(Table&)> lay;
};

struct Handler {
    const char* what;
    std::function<void(Table&)> call;
};

TEST(Guards, EachHandlerIsIgnoredByItsOwnFlagsOnly) {
    const std::vector<Situation> situations{
        {"a card on the waste", [](Table& tb) { tb.turn(); }},
        {"the waste empty", [](Table&) {}},
        {"an action holds the table",
         [](Table& tb) {
             tb.turn();
             tb.state().akt() = true;
         }},
        {"the game has ended",
         [](Table& tb) {
             tb.turn();
             tb.state().pu() = 150;
             tb.g.startClick();
         }},
        {"no move is possible",
         [](Table& tb) {
             tb.turn();
             tb.state().rest() = 0;
         }},
    };
    const auto wastePlace = [](Table& tb) {
        const game::Rect b = tb.t.bounds(Element::brett);
        tb.g.brettMouseDown(tb.g.stelle2().x - b.left + 3, tb.g.stelle2().y - b.top + 3);
    };
    const std::vector<Handler> handlers{
        {"genClick", [](Table& tb) { tb.g.genClick(tb.at(0)); }},
        {"gendClick", [](Table& tb) { tb.g.gendClick(tb.g.aoil().back()); }},
        {"zusClick", [](Table& tb) { tb.g.zusClick(); }},
        {"brettMouseDown", wastePlace},
        {"pfeil2Click", [](Table& tb) { tb.g.pfeil2Click(); }},
    };
    // Rows: the situations; columns: the handlers; true where it acts.
    const bool acts[][5] = {
        {true, true, true, true, true},      // a card on the waste
        {true, true, true, true, false},     // the waste empty: no redeal
        {false, false, false, false, false}, // an action holds the table
        {false, false, false, false, false}, // the game has ended
        {false, false, false, false, true},  // no move, but the waste goes back
    };
    for (std::size_t s = 0; s < situations.size(); ++s) {
        for (std::size_t h = 0; h < handlers.size(); ++h) {
            SCOPED_TRACE(std::string(situations[s].what) + ", " + handlers[h].what);
            Table tb(dealing({{0, card(2)}}));
            tb.start();
            situations[s].lay(tb);
            const Trace before = traceOf(tb);
            handlers[h].call(tb);
            EXPECT_EQ(traceOf(tb) != before, acts[s][h]);
        }
    }
}

} // namespace
} // namespace gametest
