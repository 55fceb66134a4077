#pragma once

#include "game/deck.h"
#include "game/layout.h"
#include "game/table_ops.h"

#include <array>
#include <cassert>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace game {

// One game table: the deck, the piles, the selection, the flags and counters,
// and the handlers the window calls for its events. Long actions pump events
// through TableOps, so handlers run inside one another: card, arrow and board
// input is kept out by the flag guards (eingabeGesperrt), and an action stops
// once a newer game has taken the table over (Aktion, in spiel.cpp). The
// start button is never blocked.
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
    void anhalten(bool halt) { Stp_ = halt; }
    // The table was laid out anew for another client size (the window was
    // given another): the piles take their places on the new board, and
    // every card, the card back and the selection frames move with the
    // place they lie at; a card off the table stays off it, at its new
    // edge. While an action holds the table its slides end where they were
    // aimed, and the cards move once it ends. alteBreite is the client
    // width the cards were laid out for.
    void neuAusgelegt(int alteBreite);
    // The program ends: the pile lists are released before the window goes.
    void stapelFreigeben() {
        aoir_.clear();
        aoil_.clear();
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

    // --- cards -------------------------------------------------------------
    // The record of card identity 0..51 (st, h, gsp); of pyramid slot 0..27
    // for the cover links lks and rts.
    const kt& kart(int id) const {
        assert(id >= 0 && id < cardCount);
        return kart_[static_cast<std::size_t>(id)];
    }
    // The card element at deal position 0..51.
    Element karte(int pos) const {
        assert(pos >= 0 && pos < cardCount);
        return karte_[static_cast<std::size_t>(pos)];
    }
    // Deal position 0..51 of a card element.
    int lage(Element card) const {
        assert(isCard(card));
        return lage_[static_cast<std::size_t>(cardNumber(card))];
    }
    // Stock and waste cards are the deal positions 28..51; see the note on
    // low work areas in spiel.cpp.
    bool istStapelkarte(Element card) const { return lage(card) >= pyramidCards; }
    // Stock and waste, top card last.
    const aoi& aoil() const { return aoil_; }
    const aoi& aoir() const { return aoir_; }

    // --- selection ---------------------------------------------------------
    std::uint8_t da() const { return da_; }
    std::optional<Element> d1() const { return d1_; }
    std::optional<Element> dx() const { return dx_; }
    int am() const { return am_; }
    int nm() const { return nm_; }

    // --- counters and flags ------------------------------------------------
    int rest() const { return rest_; }
    int pu() const { return pu_; }
    int puv() const { return puv_; }
    int sekunden() const { return sekunden_; }
    int mn() const { return mn_; }
    int sk() const { return sk_; }
    bool lauf() const { return lauf_; }
    bool akt() const { return akt_; }
    bool ende() const { return ende_; }
    bool Fertig() const { return Fertig_; }
    bool Ja() const { return Ja_; }
    bool Stp() const { return Stp_; }

    // --- places and the table ----------------------------------------------
    // The stock's and the waste's places, from the board at the game's start.
    Point stelle() const { return stelle_; }
    Point stelle2() const { return stelle2_; }
    // Counts the games started; an action whose game has been replaced stops.
    unsigned spielNummer() const { return spiel_; }
    const TableGeometry& geometrie() const { return geo_; }
    TableOps& table() const { return ops_; }

    const std::string usr;

private:
    class Aktion;
    // Tests set up positions no short game reaches through it.
    friend class SpielTestAccess;

    // Card, arrow and board input is ignored while an action holds the
    // table, outside a running game, and when `nichtsZuTun` holds: no move
    // is possible (prf), or for the redeal the waste is empty.
    bool eingabeGesperrt(bool nichtsZuTun) const { return akt_ || nichtsZuTun || !lauf_; }
    // The record of the card an element shows.
    kt& record(Element card);

    void neuesSpiel();
    void abbrechen();
    void umlegen(int alteBreite);
    std::optional<Point> neuerPlatz(int pos, Point at, int alteBreite) const;
    void legeStapel();
    void werte(int i);
    void koenig(Element img);
    void fehlgriff(Element card);
    [[nodiscard]] bool vn(Aktion& aktion);
    void nn(Aktion& aktion);
    void paarWeg();
    void nimmWeg(Element card);
    aoi& stapelVon(Element card);

    TableOps& ops_;
    TableGeometry geo_;
    Zufall random_;

    std::array<kt, cardCount> kart_{};
    std::array<Element, cardCount> karte_{}; // deal position -> card element
    std::array<int, cardCount> lage_{};      // card element -> deal position
    aoi aoil_;
    aoi aoir_;

    std::uint8_t da_ = 0;
    std::optional<Element> d1_;
    std::optional<Element> dx_;
    int am_ = 255;
    int nm_ = 255;

    int rest_ = 0;
    int pu_ = 0;
    int puv_ = 0;
    int sekunden_ = 0;
    int mn_ = 0;
    int sk_ = 0;

    bool lauf_ = false;
    bool akt_ = false; // written by Aktion only
    bool ende_ = false;
    bool Fertig_ = true;
    bool Ja_ = false;
    bool Stp_ = false;

    Point stelle_;
    Point stelle2_;
    // The client width the cards lie laid out for, while an action holds
    // the table after a new layout.
    std::optional<int> umlegenNach_;
    unsigned spiel_ = 0;
};

} // namespace game
