/*
 * Plays many seeded games to look for states that the hand-written cases do not reach. One test
 * lets an automatic player finish each deal and checks the table after its steps; the other fires
 * random input at random virtual times, so that presses also fall inside running actions. Deals
 * and input both come from the seed, so a seed named in a failure message plays the same game
 * again.
 */
#include "tests/game/table_fixture.h"

#include <gtest/gtest.h>

#include <random>

namespace gametest {
namespace {

using game::Element;

TEST(AutoPlayer, PlaysSeededDealsToTheirEnd) {
    int cleared = 0;
    for (std::uint32_t seed = 0; seed < 200; ++seed) {
        Table tb(seeded(seed), 1.5f, 1920, 1040);
        tb.start();
        ASSERT_EQ(tb.check(), "") << seed;
        // A failed ASSERT inside the callback only leaves the callback, so the player goes on and
        // later checks may report the same seed again.
        cleared += playToEnd(tb, [&] {
            if (tb.g.lauf()) {
                ASSERT_EQ(tb.check(), "") << seed;
            }
        });
        EXPECT_TRUE(tb.g.ende()) << seed;
        EXPECT_FALSE(tb.g.akt()) << seed;
        ASSERT_EQ(tb.t.entries.size(), 1u) << seed;
        // A game that ends by itself keeps its score on the table, so it can be compared with the
        // entry; an abort would have reset it to 0.
        EXPECT_EQ(tb.t.entries[0].second, tb.g.pu());
        EXPECT_EQ(tb.check(), "") << seed; // an ended game lies as it was played
    }
    // At least one of the 200 deals must be cleared, otherwise the winning end would go untested
    // without notice.
    EXPECT_GT(cleared, 0);
}

// Random clicks, double clicks, arrow, board and start presses and window
// (de)activation at random virtual times, checked after every event.
TEST(Randomised, EveryEventLeavesAConsistentTable) {
    for (std::uint32_t seed = 0; seed < 2000; ++seed) {
        Table tb(seeded(seed), 1.0f, 1000, 1040);
        std::mt19937 rng(seed * 7919u + 1);
        // Gives 0 to n - 1 and needs n to be at least 1, which is why empty lists and zero sizes
        // are caught before it is called.
        auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
        // Keeps the first failure only. An ASSERT in the callback could not leave the test, and
        // later events would bury the cause under its consequences.
        std::string failure;
        tb.t.afterEvent = [&](bool topLevel) {
            if (!failure.empty()) {
                return;
            }
            // Events that run inside an action see cards halfway through a move, so the strict
            // check waits for an outermost event that leaves the table at rest.
            const bool strict = topLevel && game::atRest(tb.g);
            failure = game::checkTable(tb.g, strict);
            // A game may enter its score once at most, so there can be fewer entries than games
            // but not more.
            if (tb.t.entries.size() > tb.g.spielNummer()) {
                failure += "more scores entered than games played; ";
            }
        };
        // A point on something the player can reach, or anywhere.
        auto target = [&]() -> game::Point {
            if (pick(5) == 0) {
                return {pick(1000), pick(1040)};
            }
            std::vector<Element> shown;
            for (int i = 0; i < game::cardCount; ++i) {
                if (tb.t.visible(game::cardElement(i))) {
                    shown.push_back(game::cardElement(i));
                }
            }
            // The frames count as targets because they lie over a selected card and take the press
            // meant for it.
            for (const Element e : {Element::pfeil, Element::pfeil2, Element::brett,
                                    Element::rahmen0, Element::rahmen1}) {
                if (tb.t.visible(e)) {
                    shown.push_back(e);
                }
            }
            if (shown.empty()) {
                return {pick(1000), pick(1040)};
            }
            const game::Rect r =
                tb.t.bounds(shown[static_cast<std::size_t>(pick(static_cast<int>(shown.size())))]);
            return {r.left + pick(std::max(1, r.width)), r.top + pick(std::max(1, r.height))};
        };
        tb.t.at(0, [&] { tb.g.startClick(); });
        std::uint64_t when = 0;
        for (int n = 0; n < 150; ++n) {
            // The gap is 0 to 3999 ms, about 2 s on average, so 150 events span some 300 s,
            // roughly the length of one full game. Short gaps put events inside slides and pauses.
            when += static_cast<std::uint64_t>(pick(4000));
            const int kind = pick(100);
            // The kind is copied because the loop variable is gone when the event runs. The target
            // is chosen only then, from what is visible at that moment.
            tb.t.at(when, [&, kind] {
                if (kind < 2) {
                    tb.g.startClick();
                } else if (kind < 4) {
                    tb.g.anhalten(!tb.g.Stp());
                } else if (kind < 60) {
                    tb.t.click(target());
                } else if (kind < 75) {
                    tb.t.doubleClick(target());
                } else if (kind < 85) {
                    // Either arrow may be hidden at this point, and such a press has to leave the
                    // table consistent too.
                    tb.t.clickElement(pick(2) ? Element::pfeil : Element::pfeil2);
                } else {
                    const game::Rect b = tb.t.bounds(Element::brett);
                    tb.g.brettMouseMove(pick(b.width), pick(b.height));
                    tb.t.click({b.left + pick(b.width), b.top + pick(b.height)});
                }
            });
        }
        // The random toggles may leave the game halted, so it is released after the last event,
        // before the queue is run down and the final state is checked.
        tb.t.at(when + 1, [&] { tb.g.anhalten(false); });
        tb.t.runIdle();
        ASSERT_EQ(failure, "") << "seed " << seed;
        ASSERT_TRUE(tb.t.queueEmpty()) << seed;
        ASSERT_FALSE(tb.g.akt()) << "an action left running, seed " << seed;
        ASSERT_GE(tb.g.pu(), 0);
    }
}

} // namespace
} // namespace gametest
