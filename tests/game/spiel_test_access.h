#pragma once
// Writes a game's state directly. Only for positions no short game reaches
// (a pyramid all but cleared, a score of 20, an action that never ends) and
// for the damage the whole-state check must name; everything else drives the
// game through its handlers.

#include "game/spiel.h"

namespace game {

class SpielTestAccess {
public:
    explicit SpielTestAccess(Spiel& g)
        : g_(g) {}

    std::array<kt, cardCount>& kart() { return g_.kart_; }
    std::array<Element, cardCount>& karte() { return g_.karte_; }
    aoi& aoil() { return g_.aoil_; }
    aoi& aoir() { return g_.aoir_; }
    std::uint8_t& da() { return g_.da_; }
    int& rest() { return g_.rest_; }
    int& pu() { return g_.pu_; }
    bool& akt() { return g_.akt_; }
    bool& Fertig() { return g_.Fertig_; }
    bool& Ja() { return g_.Ja_; }

private:
    Spiel& g_;
};

} // namespace game
