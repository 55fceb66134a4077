/*
 * Runs the card slide and the pause on a FakeTable and reads the result from the card's place and
 * from the table's own clock. RecordingTable adds a log of the positions set, so the path can be
 * checked as well as the end. Events queued at fixed times flip the flags that the slide's
 * callbacks return, which is how an abort, a quit or an abandoned slide is made to fall inside a
 * chosen step.
 */
#include "game/slide.h"
#include "tests/game/fake_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace gametest {
namespace {

using game::Element;
using game::Point;

// Records every position a slide sets.
class RecordingTable : public FakeTable {
public:
    RecordingTable()
        : FakeTable(1.0f) {}
    void setLeft(Element e, int x) override {
        xs.push_back(x);
        FakeTable::setLeft(e, x);
    }
    void setTop(Element e, int y) override {
        ys.push_back(y);
        FakeTable::setTop(e, y);
    }
    std::vector<int> xs, ys;
};

constexpr Element card = game::cardElement(0);

struct SlideCase {
    Point from, to;
    std::uint32_t ps;
    std::vector<int> xs; // empty: not checked
    std::size_t steps;
};

TEST(Rutsch, StepsRoundFromTheCurrentPosition) {
    // The longer axis sets the number of steps: 105 pixels take ten steps of 10 and a last one of
    // 5, while 7 pixels take seven steps of 1. A slide to the card's own place still costs one
    // step and its wait.
    for (const SlideCase& c : std::vector<SlideCase>{
             {{0, 0}, {100, 0}, 10, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, 10},
             {{0, 0}, {105, 0}, 10, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 105}, 11},
             {{0, 0}, {7, 0}, 15, {1, 2, 3, 4, 5, 6, 7}, 7},
             {{7, 0}, {0, 0}, 15, {6, 5, 4, 3, 2, 1, 0}, 7},
             {{0, 0}, {30, 300}, 15, {}, 15},
             {{5, 5}, {5, 5}, 15, {}, 1},
         }) {
        RecordingTable t;
        t.setLeft(card, c.from.x);
        t.setTop(card, c.from.y);
        // Placing the card went through the recording setters too, so the log must be emptied
        // before the slide.
        t.xs.clear();
        t.ys.clear();
        int pumps = 0;
        t.afterEvent = [&](bool) { ++pumps; };
        const auto start = t.now();
        game::rutsch(t, card, c.to, c.ps, [] { return true; });
        EXPECT_EQ(t.left(card), c.to.x);
        EXPECT_EQ(t.top(card), c.to.y);
        if (!c.xs.empty()) {
            EXPECT_EQ(t.xs, c.xs);
        }
        EXPECT_EQ(t.now() - start, c.steps * c.ps) << "one wait of ps per step";
        // 300 pixels down in 15 steps make 20 a step, and the 30 across are spread over the same
        // steps, 2 each.
        if (c.to.y == 300) {
            EXPECT_EQ(t.xs[0], 2);
            EXPECT_EQ(t.ys[0], 20);
        }
    }
}

TEST(Rutsch, EveryStepHandlesEventsEvenWithoutWaiting) {
    FakeTable t(1.0f);
    bool lauf = true;
    int delivered = 0;
    // Events queued before each step's wait ends are handled in that step.
    for (int i = 0; i < 3; ++i) {
        t.at(0, [&] { ++delivered; });
    }
    game::rutsch(t, card, {15, 0}, 15, [&] { return lauf; });
    EXPECT_EQ(delivered, 3);
}

TEST(Rutsch, AbortOrQuitFinishesAtOnceOnTheTarget) {
    for (const bool quit : {false, true}) {
        FakeTable t(1.0f);
        bool lauf = true;
        // With 15 a step the fourth wait runs from 45 to 60, so the clock must stop at 50.
        t.at(50, [&] { // during the fourth step's wait
            if (quit) {
                t.quitting = true;
            } else {
                lauf = false;
            }
        });
        game::rutsch(t, card, {300, 150}, 15, [&] { return lauf; });
        EXPECT_EQ(t.left(card), 300);
        EXPECT_EQ(t.top(card), 150);
        EXPECT_EQ(t.now(), 50u) << "no wait after the abort, quit " << quit;
    }
}

TEST(Rutsch, NotRunningMovesNothingAndAbandonedStopsWhereItIs) {
    FakeTable t(1.0f);
    game::rutsch(t, card, {300, 0}, 15, [] { return false; });
    EXPECT_EQ(t.left(card), 0);
    EXPECT_EQ(t.now(), 0u);
    bool gone = false;
    t.at(20, [&] { gone = true; });
    // The second callback ends the slide without the jump to the target. At 20 the second wait is
    // running, so two steps of 20 pixels are done and the card stays at 40.
    game::rutsch(
        t, card, {300, 0}, 15, [] { return true; }, [&] { return gone; });
    EXPECT_EQ(t.left(card), 40);
}

TEST(Pause, WaitsTheWholeTimeHandlingEvents) {
    FakeTable t(1.0f);
    std::vector<std::uint64_t> at;
    // An event due exactly at the end, at 250, still belongs to the pause; the one at 400 does
    // not.
    for (const std::uint64_t when : {10u, 249u, 250u, 400u}) {
        t.at(when, [&] { at.push_back(t.now()); });
    }
    game::pause(t, 250);
    EXPECT_EQ(t.now(), 250u);
    EXPECT_EQ(at, (std::vector<std::uint64_t>{10, 249, 250}));
}

} // namespace
} // namespace gametest
