/*
 * Checks the dealing of the pyramid: where its 28 slots lie, which slots link to which, and what a
 * finished, aborted, paused or restarted deal leaves on the table. Time is virtual, and the whole
 * deal runs inside start(). To act in the middle of it, a test queues callbacks beforehand: Poll
 * watches the card positions and fires during the k-th slide, others fire at fixed times. The
 * final state is read once start() returns.
 */
#include "tests/game/table_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace gametest {
namespace {

using game::Element;
using game::Point;

// The bottom row is 7 * 71 + 6 * 20 = 617 wide, so X0 = (1000 - 617) div 2 = 191. Columns are 91
// apart; each row up lies 70 higher and starts another half column further right, rounded down.
// Slot 12 is thus at 191 + 45 + 5 * 91 = 691.
TEST(Deal, SlotPositionsForA1000PixelTable) {
    const game::TableGeometry geo(1.0f);
    struct Case {
        int slot, x, y;
    };
    for (const Case c :
         {Case{0, 191, 540}, Case{6, 737, 540}, Case{7, 236, 470}, Case{12, 691, 470},
          Case{13, 282, 400}, Case{18, 327, 330}, Case{22, 373, 260}, Case{25, 418, 190},
          Case{26, 509, 190}, Case{27, 464, 120}}) {
        EXPECT_EQ(geo.slot(c.slot, 1000), (Point{c.x, c.y})) << c.slot;
    }
    // Narrower than the bottom row: X0 = -3 div 2 = -1.
    EXPECT_EQ(geo.slot(0, 7 * 71 + 6 * 20 - 3).x, -1);
}

TEST(Deal, CompleteDealLeavesLinksLocksAndStock) {
    Table tb(seeded(99));
    tb.start();
    ASSERT_EQ(tb.check(), "");
    for (int s = 0; s < game::pyramidCards; ++s) {
        // kart() is read in two ways here: by slot for the links, and by the card's tag for its
        // place st and its gsp.
        const auto& slotRec = tb.g.kart(s);
        const game::Links want = game::coverLinks(s);
        EXPECT_EQ(slotRec.lks, want.lks) << s;
        EXPECT_EQ(slotRec.rts, want.rts) << s;
        const auto& cardRec = tb.g.kart(tb.t.tag(tb.at(s)));
        EXPECT_EQ(cardRec.st, s);
        EXPECT_EQ(cardRec.gsp, s < 7 ? 0 : 2) << s;
        EXPECT_EQ(tb.t.cursor(tb.at(s)), s < 7 ? game::clickCursor : game::idleCursor);
        EXPECT_EQ(tb.t.left(tb.at(s)), tb.g.geometrie().slot(s, 1000).x);
    }
    ASSERT_EQ(tb.g.aoil().size(), 24u);
    EXPECT_EQ(tb.g.aoil().front(), tb.at(28));
    EXPECT_EQ(tb.g.aoil().back(), tb.at(51));
    // Rows lie in front of the rows above them.
    EXPECT_GT(tb.t.zIndex(tb.at(0)), tb.t.zIndex(tb.at(7)));
    EXPECT_GT(tb.t.zIndex(tb.at(7)), tb.t.zIndex(tb.at(27)));
    EXPECT_TRUE(tb.g.Fertig());
    EXPECT_FALSE(tb.g.akt());
    EXPECT_TRUE(tb.t.visible(Element::pfeil));
    EXPECT_FALSE(tb.t.visible(Element::rck));
    EXPECT_EQ(tb.t.timerInterval(game::Timer::Timer3), 1000u);
}

// In a row of n slots, slot s links to s + n - 1 and s + n in the row above; -1 stands for a
// neighbour beyond the row's end. Slot 3 in the row of 7 gives 9 and 10, slot 12 at the end of the
// row of 6 gives 17 and -1.
TEST(Deal, CoverLinksMatchTheTableFormula) {
    struct Case {
        int slot, lks, rts;
    };
    for (const Case c : {Case{0, -1, 7}, Case{3, 9, 10}, Case{6, 12, -1}, Case{7, -1, 13},
                         Case{12, 17, -1}, Case{19, 22, 23}, Case{24, 26, -1}, Case{25, -1, 27},
                         Case{26, 27, -1}, Case{27, -1, -1}}) {
        EXPECT_EQ(game::coverLinks(c.slot).lks, c.lks) << c.slot;
        EXPECT_EQ(game::coverLinks(c.slot).rts, c.rts) << c.slot;
    }
}

// The deal's order of slots; an abort after k of them leaves exactly those.
constexpr int order[] = {27, 25, 26, 22, 23, 24, 18, 19, 20, 21, 13, 14, 15, 16,
                         17, 7,  8,  9,  10, 11, 12, 0,  1,  2,  3,  4,  5,  6};

// Runs fn once, in the first event after the k-th card has begun to slide.
// The poll schedules a copy of itself, so nothing outlives the queue.
struct Poll {
    Table* tb;
    int k;
    std::function<void()> fn;
    void operator()() const {
        // A card counts once it is off stelle() in either coordinate, so those already laid count
        // along with the one sliding.
        int moved = 0;
        for (int s = 0; s < game::pyramidCards; ++s) {
            moved += tb->t.left(tb->at(s)) != tb->g.stelle().x ||
                     tb->t.top(tb->at(s)) != tb->g.stelle().y;
        }
        if (moved >= k) {
            fn();
        } else {
            tb->t.after(3, *this);
        }
    }
};

void whenSliding(Table& tb, int k, std::function<void()> fn) {
    tb.t.at(0, Poll{&tb, k, std::move(fn)});
}

// The slide under way at the abort still finishes, so k includes it: for k = 2 slots 27 and 25 are
// filled and 26 is not.
TEST(Deal, AbortAfterKCardsKeepsThoseAndNoStock) {
    for (const int k : {1, 2, 5, 27}) {
        Table tb(seeded(5));
        whenSliding(tb, k, [&] { tb.g.startClick(); });
        tb.start();
        int dealt = 0;
        for (int i = 0; i < game::pyramidCards; ++i) {
            const int s = order[i];
            const Point p = tb.g.geometrie().slot(s, 1000);
            const bool there = tb.t.left(tb.at(s)) == p.x && tb.t.top(tb.at(s)) == p.y;
            EXPECT_EQ(there, i < k) << "k " << k << " slot " << s;
            dealt += there;
        }
        EXPECT_EQ(dealt, k);
        EXPECT_TRUE(tb.g.aoil().empty());
        EXPECT_EQ(tb.t.startWords, "Neu");
        EXPECT_FALSE(tb.g.lauf());
        EXPECT_FALSE(tb.g.akt());
        EXPECT_TRUE(tb.g.Fertig());
        EXPECT_EQ(tb.t.timerInterval(game::Timer::Timer3), 0u);
        EXPECT_FALSE(tb.t.visible(Element::Label2)) << "no score labels";
        // With k = 27 slot 0 has been filled, yet its card is hidden. Hidden cards keep their
        // coordinates, which is why the loop above can still count them.
        EXPECT_FALSE(tb.t.visible(tb.at(0)));
        EXPECT_TRUE(tb.t.entries.empty());
    }
}

// The second startClick() runs while the first deal is still waiting in its slide. When control
// returns there, the old deal must stop without adding a stock of its own, hence exactly 24 cards.
TEST(Deal, ANewGameStartedInsideAnAbortedDealIsDealtOnce) {
    Table tb(seeded(5));
    whenSliding(tb, 3, [&] {
        tb.g.startClick(); // abort
        tb.g.startClick(); // and a new game, dealt inside the old slide
    });
    tb.start();
    EXPECT_TRUE(tb.g.lauf());
    EXPECT_FALSE(tb.g.akt());
    EXPECT_EQ(tb.g.aoil().size(), 24u);
    EXPECT_EQ(tb.t.timerInterval(game::Timer::Timer3), 1000u);
    EXPECT_EQ(tb.check(), "");
}

TEST(Deal, InactiveWindowHoldsTheDealBeforeItsNextCard) {
    Table tb(seeded(5));
    // Deactivate inside the third slide, reactivate ten seconds later.
    whenSliding(tb, 3, [&] { tb.g.anhalten(true); });
    std::uint64_t heldUntil = 0;
    // Stays -1 if the callback below never runs, as opposed to 0 for no card in place.
    int dealtWhileHeld = -1;
    tb.t.at(10'000, [&] {
        dealtWhileHeld = 0;
        for (const int s : order) {
            const Point p = tb.g.geometrie().slot(s, 1000);
            dealtWhileHeld += tb.t.left(tb.at(s)) == p.x && tb.t.top(tb.at(s)) == p.y;
        }
        tb.g.anhalten(false);
        heldUntil = tb.t.now();
    });
    tb.start();
    EXPECT_EQ(dealtWhileHeld, 3) << "the slide under way finishes, the next waits";
    EXPECT_EQ(heldUntil, 10'000u);
    EXPECT_EQ(tb.g.aoil().size(), 24u);
    EXPECT_EQ(tb.check(), "");
}

TEST(Deal, ANewGameStartedWhileTheDealHoldsIsNotMovedByTheOldDeal) {
    Table tb(seeded(5));
    whenSliding(tb, 3, [&] { tb.g.anhalten(true); });
    // While the old deal holds before its fourth card: abort and start anew;
    // the new deal holds too until the window is active again.
    tb.t.at(5'000, [&] {
        tb.g.startClick();
        tb.g.startClick();
    });
    tb.t.at(6'000, [&] { tb.g.anhalten(false); });
    tb.start();
    EXPECT_TRUE(tb.g.lauf());
    EXPECT_EQ(tb.g.aoil().size(), 24u);
    EXPECT_EQ(tb.check(), "");
}

} // namespace
} // namespace gametest
