#pragma once

#include "game/spiel.h"
#include "game/table_check.h"
#include "tests/game/fake_table.h"
#include "tests/game/spiel_test_access.h"

#include <functional>
#include <map>
#include <random>

namespace gametest {

// Identity of a card by value 1..13 and suit 1..4.
constexpr int card(int value, int suit = 1) {
    return (suit - 1) * 13 + value - 1;
}

// A generator for zufall that deals the given identities to the given deal
// positions; the other cards follow in identity order.
game::Spiel::Zufall dealing(const std::map<int, int>& identityAt);

// A seeded uniform generator.
game::Spiel::Zufall seeded(std::uint32_t seed);

// A table and its game, wired as the window wires them.
struct Table {
    explicit Table(game::Spiel::Zufall r = dealing({}), float faktor = 1.0f, int w = 1000,
                   int h = 1040)
        : t(faktor, w, h)
        , g(t, faktor, "spieler", std::move(r)) {
        t.attach(g);
    }
    // Starts a game and lets the deal finish.
    void start() { g.startClick(); }
    Element at(int pos) const { return g.karte(pos); }
    int value(int pos) const { return g.kart(t.tag(at(pos))).h; }
    void click(int pos) { t.clickElement(at(pos)); }
    void turn() { t.clickElement(Element::pfeil); }
    void redeal() { t.clickElement(Element::pfeil2); }
    std::string check() const { return game::checkTable(g, true); }
    // For positions no short game reaches; see SpielTestAccess.
    game::SpielTestAccess state() { return game::SpielTestAccess(g); }

    FakeTable t;
    game::Spiel g;
};

// Plays the running game to its end through the handlers a mouse reaches;
// returns true when the pyramid was cleared. afterMove runs after each move.
bool playToEnd(Table& tb, const std::function<void()>& afterMove = {});

} // namespace gametest
