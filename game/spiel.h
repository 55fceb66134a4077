#pragma once

#include "game/deck.h"
#include "game/layout.h"
#include "game/table_ops.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace game {

// One game table: the deck, the piles, the selection, the flags and counters,
// and the handlers the window calls for its events. Long actions pump events
// through TableOps, so handlers run inside one another; the flags are the
// only guard, as the window expects. The start button is never blocked.
class Spiel {
public:
    // A uniform integer in 0..n-1.
    using Zufall = std::function<int(int n)>;

    Spiel(TableOps& ops, float faktor, std::string user, Zufall random);

    // --- event handlers ----------------------------------------------------
    void startClick();
    void genClick(Element card);
    // A card element, or Element::pfeil for a turn by the arrow.
    void gendClick(Element sender);
    void xClick(Element frame);
    void yClick(Element frame);
    void zusClick();
    void pfeil2Click();
    // Board-relative coordinates.
    void brettMouseDown(int x, int y);
    void brettMouseMove(int x, int y);
    void Timer1Timer();
    void Timer3Timer();
    // A click on the empty table.
    void Image1Click();
    // The window went inactive or was minimised (true), or is back (false):
    // a running deal holds before its next card meanwhile.
    void anhalten(bool halt) { Stp = halt; }
    // The program ends: the pile lists are released before the window goes.
    void stapelFreigeben() {
        aoir.clear();
        aoil.clear();
    }

    // --- steps of the rules ------------------------------------------------
    void karten();
    void zufall();
    void beideweg();
    bool prf() const;
    // Deals the pyramid. False when a newer game took the table over
    // meanwhile: the caller must then leave the table alone.
    [[nodiscard]] bool anordnen();
    void doit(int w, Element card);
    void entsperren(Element img);
    void zurechts();
    void p2v();
    bool linksdrin(int x, int y) const;
    bool rechtsdrin(int x, int y) const;
    void alleblau();
    void punkte(bool t, Colour farbe);
    void zzeigen();
    void makevisible(bool b);

    // --- queries -----------------------------------------------------------
    // Deal position 0..51 of a card element.
    int lage(Element card) const { return lage_[static_cast<std::size_t>(cardNumber(card))]; }
    // Stock and waste cards are the deal positions 28..51; see the note on
    // low work areas in spiel.cpp.
    bool istStapelkarte(Element card) const { return lage(card) >= pyramidCards; }
    // Counts the games started; an action whose game has been replaced stops.
    unsigned spielNummer() const { return spiel_; }
    const TableGeometry& geometrie() const { return geo_; }
    TableOps& table() const { return ops_; }

    // --- state, under the names the window and the tests know --------------
    std::array<kt, cardCount> kart{};
    std::array<Element, cardCount> karte{}; // deal position -> card element
    aoi aoil;                               // stock, top card last
    aoi aoir;                               // waste, top card last

    std::uint8_t da = 0;
    std::optional<Element> d1;
    std::optional<Element> dx;
    int am = 255;
    int nm = 255;

    int rest = 0;
    int pu = 0;
    int puv = 0;
    int sekunden = 0;
    int mn = 0;
    int sk = 0;

    bool lauf = false;
    bool akt = false;
    bool ende = false;
    bool puakt = false;
    bool Fertig = true;
    bool Ja = false;
    bool Stp = false;

    Point stelle;
    Point stelle2;
    const std::string usr;

private:
    class Aktion;

    void neuesSpiel();
    void abbrechen();
    void legeStapel();
    void werte(int i);
    void koenig(Element img);
    [[nodiscard]] bool vn(Aktion& aktion);
    void nn(Aktion& aktion);
    void paarWeg();
    void nimmWeg(Element card);
    aoi& stapelVon(Element card);

    TableOps& ops_;
    TableGeometry geo_;
    Zufall random_;
    std::array<int, cardCount> lage_{};
    unsigned spiel_ = 0;
};

} // namespace game
