#pragma once

#include "game/colour.h"
#include "game/sizes.h"
#include "game/table_ops.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The deck, the per-card records and the fixed numbers of the table.
namespace game {

// --- named constants (the card's size: game/sizes.h) -------------------------
inline constexpr int waag = 7;    // cards in the bottom pyramid row
inline constexpr int hd2 = 70;    // vertical distance between rows, never scaled
inline constexpr int geschw = 15; // slide steps of removed and turned cards

inline constexpr int pyramidCards = 28;
inline constexpr int kein = -1; // no cover link

// --- cards -----------------------------------------------------------------
// Identity n = (suit - 1) * 13 + (value - 1).
constexpr int valueOf(int identity) {
    return identity % 13 + 1;
}
// "11".."4D": suit digit and the value as one upper-case hex digit.
std::string cardCode(int suit, int value);
// The value read back from a code's second character; 0 if it is no digit.
int codeValue(const std::string& code);

// --- per-card record ---------------------------------------------------------
struct kt {
    std::int32_t st = 0;     // pyramid slot the card was dealt to
    std::int32_t h = 0;      // value 1..13
    std::int32_t lks = kein; // by slot: the upper-left card lying on it
    std::int32_t rts = kein; // by slot: the upper-right card lying on it
    std::uint8_t gsp = 0;    // pyramid cards still lying on the card
};

// The fixed cover links of slot s, as the deal leaves them.
struct Links {
    int lks;
    int rts;
};
Links coverLinks(int slot);

// Row (by its number of cards, 7 at the bottom) and place within it.
struct SlotPlace {
    int row;
    int place;
};
SlotPlace slotPlace(int slot);

// --- pile lists ------------------------------------------------------------
// A list element designates its card element; the last one is the top card.
using aoi = std::vector<Element>;
void dazu(aoi& arr, Element v);
// Taking from an empty list does nothing.
void weg(aoi& arr);

} // namespace game
