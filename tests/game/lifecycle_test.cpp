/*
 * Plays whole games on a virtual clock and checks how they run out, are aborted and are replaced
 * by the next one. The waits inside an action let due events run, so a start press scheduled with
 * at or after lands in the middle of a click, turn or deal that is still on the call stack. Once
 * such an action resumes, it has to notice that its game is gone and leave the table as the press
 * made it. The simpler tests look at single values for this; the table of waits compares a full
 * text snapshot taken right after the new deal with one taken when the old action has returned.
 */
#include "tests/game/table_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace gametest {
namespace {

using game::Element;

TEST(Lifecycle, ClockAndPairValue) {
    Table tb;
    tb.start();
    const std::uint64_t t0 = tb.t.now(); // the clock starts with the end of the deal
    struct Case {
        int second;
        const char* wert;
        const char* zeit;
    };
    // The cases sit on both sides of the first step and on the later ones: 29 s still pays 100, 30
    // s pays 90, and from 120 s the value stays at 50 up to the last second. They must ascend,
    // because the one table's clock only runs forward to t0 plus the second.
    for (const Case c : {Case{29, "Wert = 100", "00:29"}, Case{30, "Wert = 90", "00:30"},
                         Case{60, "Wert = 80", "01:00"}, Case{90, "Wert = 70", "01:30"},
                         Case{120, "Wert = 50", "02:00"}, Case{299, "Wert = 50", "04:59"}}) {
        tb.t.runUntil(t0 + 1000u * static_cast<unsigned>(c.second));
        EXPECT_EQ(tb.t.text(Element::Label1), c.wert);
        EXPECT_EQ(tb.t.text(Element::Lwert), c.wert);
        EXPECT_EQ(tb.t.text(Element::Label2), c.zeit);
        EXPECT_EQ(tb.t.text(Element::LZeit), c.zeit);
        EXPECT_TRUE(tb.g.lauf());
    }
    tb.t.runUntil(t0 + 300'000);
    EXPECT_EQ(tb.t.text(Element::Label2), "05:00");
    EXPECT_TRUE(tb.g.ende());
    // Running out of time enters the score even though nothing was removed here, unlike an abort
    // without points, which enters none.
    EXPECT_EQ(tb.t.entries.size(), 1u);
    EXPECT_EQ(tb.t.timerInterval(game::Timer::Timer3), 0u);
}

TEST(Lifecycle, PairValueAtTheTimeOfTheRemoval) {
    Table tb(dealing({{0, card(6)}, {1, card(7)}, {2, card(13)}}));
    tb.start();
    const std::uint64_t t0 = tb.t.now();
    // 45 s lies in the step from 30 to 59 s, so the 6 and 7, which add up to 13, pay 90.
    tb.t.runUntil(t0 + 45'000);
    tb.click(0);
    tb.click(1);
    EXPECT_EQ(tb.g.pu(), 90);
    tb.t.runUntil(t0 + 130'000);
    // With one card left to count, removing the king is taken as clearing the pyramid and ends the
    // game. The king pays 50 at 130 s, and the 75 on top belong to clearing the table: 90 + 50 +
    // 75 = 215.
    tb.state().rest() = 1;
    tb.click(2);
    EXPECT_EQ(tb.g.pu(), 90 + 50 + 75);
    EXPECT_TRUE(tb.g.ende());
}

TEST(Lifecycle, ScoreColourAfterAGain) {
    Table tb(dealing({{0, card(13)}}));
    tb.start();
    tb.click(0);
    // Taken after the click has returned, so the 900 ms count from the end of the removal and not
    // from the press.
    const std::uint64_t gained = tb.t.now();
    EXPECT_EQ(tb.t.fontColour(Element::puly), game::grn);
    EXPECT_EQ(tb.t.fontColour(Element::puy), game::grn);
    tb.t.runUntil(gained + 899);
    EXPECT_EQ(tb.t.fontColour(Element::puly), game::grn);
    tb.t.runUntil(gained + 900);
    EXPECT_EQ(tb.t.fontColour(Element::puly), game::gelb);
    // An interval of 0 means the timer is off: the colour goes back once and the timer does not
    // keep firing.
    EXPECT_EQ(tb.t.timerInterval(game::Timer::Timer1), 0u);
}

TEST(Lifecycle, AbortWithoutPointsClearsTheTable) {
    Table tb;
    tb.start();
    // The score is still 0, so this single press skips the entry and clears the table at once; the
    // button then offers a new game.
    tb.g.startClick();
    EXPECT_EQ(tb.t.startWords, "Neu");
    EXPECT_EQ(tb.t.startColour, game::frb1);
    EXPECT_TRUE(tb.t.entries.empty());
    EXPECT_FALSE(tb.t.visible(tb.at(0)));
    EXPECT_FALSE(tb.t.visible(Element::brett));
    EXPECT_TRUE(tb.t.visible(Element::txt));
    EXPECT_FALSE(tb.t.visible(Element::Label1));
    EXPECT_FALSE(tb.g.lauf());
    EXPECT_FALSE(tb.g.ende());
}

TEST(Lifecycle, AbortWithPointsEntersThemAndTheNextPressClears) {
    Table tb;
    tb.start();
    // Sets the score directly, which spares the test a removal; any score above 0 sends the abort
    // through the entry step.
    tb.state().pu() = 150;
    tb.g.startClick();
    EXPECT_EQ(tb.t.startWords, "Spiel-Ende");
    EXPECT_EQ(tb.t.startColour, game::frb3);
    EXPECT_TRUE(tb.t.form3Shown);
    EXPECT_EQ(tb.t.entries, (std::vector<std::pair<std::string, int>>{{"spieler", 150}}));
    // The score is reset once it has been entered, so the press that clears the table cannot enter
    // the 150 a second time.
    EXPECT_EQ(tb.g.pu(), 0);
    EXPECT_TRUE(tb.t.visible(tb.at(0))) << "the cards stay until the next press";
    tb.g.startClick();
    EXPECT_FALSE(tb.t.form3Shown);
    EXPECT_EQ(tb.t.startWords, "Neu");
    EXPECT_FALSE(tb.t.visible(tb.at(0)));
    EXPECT_EQ(tb.t.entries.size(), 1u);
    tb.g.startClick(); // and the next one starts a game
    EXPECT_TRUE(tb.g.lauf());
    EXPECT_EQ(tb.t.startWords, "Abbruch");
    EXPECT_EQ(tb.check(), "");
}

TEST(Lifecycle, StartPressDuringARemovalSlide) {
    Table tb(dealing({{0, card(6)}, {1, card(7)}}));
    tb.start();
    tb.click(0);
    const std::uint64_t t = tb.t.now();
    // The click on the second card completes the pair and runs the whole removal before it
    // returns. The press scheduled here therefore runs inside that call, 300 ms in, after the
    // pause that precedes the slide.
    tb.t.at(t + 300, [&] { tb.g.startClick(); }); // inside the first slide
    tb.click(1);
    // At factor 1.0 a card is 71 wide, so -71 puts it just outside the left edge, where removed
    // cards lie.
    EXPECT_EQ(tb.t.left(tb.at(0)), -71) << "the slide under way finishes at once";
    EXPECT_EQ(tb.t.left(tb.at(1)), tb.g.geometrie().slot(1, 1000).x) << "the next never began";
    EXPECT_FALSE(tb.g.lauf());
    EXPECT_FALSE(tb.g.akt());
    EXPECT_EQ(tb.g.pu(), 0) << "no points after the game is gone";
    EXPECT_TRUE(tb.t.entries.empty());
    EXPECT_EQ(tb.t.startWords, "Neu");
    EXPECT_FALSE(tb.t.visible(Element::pfeil2));
}

TEST(Lifecycle, ANewGameStartedInsideAnOldRemovalIsLeftAlone) {
    Table tb(dealing({{0, card(6)}, {1, card(7)}}));
    tb.start();
    tb.click(0);
    const std::uint64_t t = tb.t.now();
    tb.t.at(t + 300, [&] { tb.g.startClick(); });
    // The first press only clears the table, so a second one is needed to deal. The complete deal
    // runs while the old removal is still waiting in its slide.
    tb.t.at(t + 310, [&] { tb.g.startClick(); }); // a new game, dealt inside the slide
    tb.click(1);
    EXPECT_TRUE(tb.g.lauf());
    EXPECT_FALSE(tb.g.akt());
    // If the old removal carried on, it would take its cards off the new game's 28 and add its
    // points. The stock must likewise hold the full 52 - 28 = 24 cards.
    EXPECT_EQ(tb.g.rest(), 28);
    EXPECT_EQ(tb.g.pu(), 0);
    EXPECT_EQ(tb.g.aoil().size(), 24u);
    EXPECT_EQ(tb.check(), "");
}

TEST(Lifecycle, ClockTickEndsTheGameDuringATurn) {
    Table tb;
    tb.start();
    const std::uint64_t t0 = tb.t.now();
    // Leaves 50 ms until 05:00, less than the 60 ms the arrow alone takes, so the clock ends the
    // game before the turn is through.
    tb.t.runUntil(t0 + 299'950);
    tb.turn(); // arrow (60 ms) then the slide, while 05:00 strikes
    EXPECT_TRUE(tb.g.ende());
    // The turn is still the running action when the game ends under it, so it must give back both
    // the action flag and the cursor.
    EXPECT_FALSE(tb.g.akt());
    EXPECT_EQ(tb.t.screenCursor, game::noCursor);
    EXPECT_EQ(tb.t.left(tb.at(51)), tb.g.stelle2().x) << "the slide finished at once";
    EXPECT_EQ(tb.t.entries.size(), 1u);
    EXPECT_EQ(tb.t.text(Element::Label2), "05:00");
}

TEST(Lifecycle, StartPressDuringTheClosingPauseStillEntersOnce) {
    Table tb(dealing({{0, card(13)}}));
    tb.start();
    const std::uint64_t t0 = tb.t.now(); // the clock starts here
    tb.click(0);
    // 05:00 strikes; 100 ms into the closing pause the player presses start.
    tb.t.at(t0 + 300'100, [&] { tb.g.startClick(); });
    // Lets the interrupted end resume after its pause. It must not put its own words on the button
    // or show the list again on a table the player has already cleared.
    tb.t.runIdle();
    EXPECT_EQ(tb.t.entries, (std::vector<std::pair<std::string, int>>{{"spieler", 100}}));
    EXPECT_EQ(tb.t.startWords, "Neu") << "the cleared table keeps its button";
    EXPECT_FALSE(tb.t.form3Shown);
    EXPECT_FALSE(tb.g.ende());
    EXPECT_FALSE(tb.g.lauf());
    EXPECT_FALSE(tb.t.visible(tb.at(1)));
}

TEST(Lifecycle, ANewGameStartedInTheClosingPauseKeepsItsArrow) {
    Table tb(dealing({{0, card(13)}}));
    tb.start();
    const std::uint64_t t0 = tb.t.now();
    tb.click(0);
    // 05:00 strikes; inside the closing pause the player clears the table
    // and at once starts the next game, which is dealt before the pause ends.
    tb.t.at(t0 + 300'100, [&] {
        // The first press clears the ended game and the second deals, both within the closing
        // pause. The old end then resumes on a table that belongs to another game, where hiding
        // the arrow would leave the player unable to turn.
        tb.g.startClick();
        tb.g.startClick();
    });
    tb.t.runUntil(t0 + 300'100);
    ASSERT_TRUE(tb.g.lauf());
    EXPECT_EQ(tb.t.entries, (std::vector<std::pair<std::string, int>>{{"spieler", 100}}));
    EXPECT_TRUE(tb.t.visible(Element::pfeil)) << "the new game can still be turned";
    EXPECT_EQ(tb.t.startWords, "Abbruch");
    EXPECT_FALSE(tb.t.form3Shown);
    EXPECT_NE(tb.t.sounds.back().name, "f3") << "the old end sounds over the new deal";
    EXPECT_EQ(tb.check(), "");
}

// Everything an action could still change on the table, labels aside (the
// new game's clock may tick meanwhile).
std::string traces(const Table& tb) {
    std::ostringstream o;
    // Position, visibility, cursor, tag and stacking order go in for each element, but no text,
    // which keeps the ticking labels out of the comparison.
    for (int i = 0; i < elementCount; ++i) {
        const auto e = static_cast<Element>(i);
        const ElementState& s = tb.t.el(e);
        o << i << ": " << s.r.left << ',' << s.r.top << ' ' << s.visible << ' ' << s.cursor << ' '
          << s.tag << ' ' << tb.t.zIndex(e) << '\n';
    }
    // The piles are written in order, so two cards that swapped places show up as well as a
    // missing one.
    for (const game::aoi* pile : {&tb.g.aoil(), &tb.g.aoir()}) {
        for (const Element card : *pile) {
            o << static_cast<int>(card) << ' ';
        }
        o << '\n';
    }
    // Sounds and entries go in as counts: a late sound or a second score changes the snapshot even
    // when the cards lie the same.
    o << "rest " << tb.g.rest() << " pu " << tb.g.pu() << " da " << int{tb.g.da()} << " Ja "
      << tb.g.Ja() << " akt " << tb.g.akt() << " lauf " << tb.g.lauf() << " cursor "
      << tb.t.screenCursor << " start " << tb.t.startWords << " sounds " << tb.t.sounds.size()
      << " entries " << tb.t.entries.size() << '\n';
    return o.str();
}

// Presses start until a new game runs: an abort (entering points first when
// there are any) clears the table, the next press deals.
void startANewGame(Table& tb) {
    const unsigned old = tb.g.spielNummer();
    // The game number changes with a new deal, which tells it from a press that only cleared. An
    // idle table needs one press, a running game without points two and one with points three; the
    // bound of 4 keeps a failure from looping forever.
    for (int press = 0; press < 4 && tb.g.spielNummer() == old; ++press) {
        tb.g.startClick();
    }
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_NE(tb.g.spielNummer(), old);
    ASSERT_TRUE(tb.g.lauf());
}

TEST(Lifecycle, AnActionWhoseGameIsReplacedDuringAWaitTouchesNothingMore) {
    const auto start = [](Table& tb) { tb.start(); };
    // A pair removed (so a redeal is allowed), then the whole stock turned.
    const auto stockTurned = [](Table& tb) {
        tb.start();
        tb.click(0);
        tb.click(1);
        while (!tb.g.aoil().empty()) {
            tb.turn();
        }
        ASSERT_TRUE(tb.t.visible(Element::pfeil2));
    };
    struct Case {
        const char* wait;
        std::function<void(Table&)> prepare;
        std::function<void(Table&)> act;
        // ms into the action when the new game starts; -1: inside the first
        // sound it plays to its end
        int when;
    } cases[] = {
        {"the pause before the deal", {}, [](Table& tb) { tb.start(); }, 50},
        {"a slide of the deal", {}, [](Table& tb) { tb.start(); }, 400},
        {"the pause of a turn by double click", start,
         [](Table& tb) { tb.t.doubleClickElement(tb.g.aoil().back()); }, 50},
        {"the pause before a pair leaves", [](Table& tb) { tb.start(), tb.click(0); },
         [](Table& tb) { tb.click(1); }, 100},
        {"the pause before a king leaves", start, [](Table& tb) { tb.click(2); }, 100},
        {"the slide of a king", start, [](Table& tb) { tb.click(2); }, 300},
        {"the slide of a turn", start, [](Table& tb) { tb.turn(); }, 80},
        {"a slide of a redeal", stockTurned, [](Table& tb) { tb.redeal(); }, 50},
        {"the sound before a turn", start, [](Table& tb) { tb.turn(); }, -1},
        {"the sound before a redeal", stockTurned, [](Table& tb) { tb.redeal(); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wait);
        // A pair and a king in front, no king on top of the stock.
        Table tb(dealing({{0, card(6)}, {1, card(7)}, {2, card(13)}, {51, card(5, 3)}}));
        // The cases that start with the deal itself have an empty function here, and calling an
        // empty std::function throws.
        if (c.prepare) {
            c.prepare(tb);
        }
        // Stays empty until the new game has been dealt, which is how the test later knows that
        // the replacement happened at all.
        std::string afterNewDeal;
        auto replace = [&] {
            startANewGame(tb);
            afterNewDeal = traces(tb);
        };
        if (c.when < 0) {
            tb.t.whileSoundPlays = [&](const std::string&) {
                tb.t.whileSoundPlays = nullptr;
                replace();
            };
        } else {
            // Scheduled before the action begins, so the delay counts from the action's start and
            // the event comes due in one of its waits.
            tb.t.after(static_cast<std::uint64_t>(c.when), replace);
        }
        c.act(tb);
        // Without this, a delay that misses the action would compare nothing of interest and the
        // case would prove nothing.
        ASSERT_FALSE(afterNewDeal.empty()) << "the new game started inside the action";
        // By now the old action has returned, so any move, point, sound or flag it still applied
        // after the new deal shows as a difference.
        EXPECT_EQ(traces(tb), afterNewDeal);
        EXPECT_EQ(tb.check(), "");
    }
}

// A failed write of the list ends the end of the game where it happens; the
// action that ended the game still gives the table back.
TEST(Lifecycle, AFailedEntryAtTheEndOfATurnStillEndsTheAction) {
    Table tb;
    tb.start();
    // Stops with one card in the stock, so that the failure can be switched on just before the
    // turn that ends the game.
    while (tb.g.aoil().size() > 1) {
        tb.turn();
    }
    tb.t.entryFails = true;
    EXPECT_THROW(tb.turn(), std::runtime_error); // the last card, no redeal: the game ends
    EXPECT_TRUE(tb.g.ende());
    // The attempt is counted although it threw, and there is no second one while the exception
    // leaves the turn.
    EXPECT_EQ(tb.t.entries.size(), 1u);
    EXPECT_FALSE(tb.g.akt());
    EXPECT_EQ(tb.t.screenCursor, game::noCursor);
    EXPECT_NE(tb.t.startWords, "Spiel-Ende") << "the rest of the end is skipped";
}

TEST(Lifecycle, StartPressesAreNeverBlocked) {
    Table tb;
    tb.start();
    // Stands in for an action in progress. The start press has to work regardless of the flag and
    // also clear it, or the next game would begin blocked.
    tb.state().akt() = true; // whatever runs
    tb.g.startClick();
    EXPECT_FALSE(tb.g.lauf());
    EXPECT_FALSE(tb.g.akt());
    EXPECT_EQ(tb.t.startWords, "Neu");
}

} // namespace
} // namespace gametest
