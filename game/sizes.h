#pragma once
// The table's sizes at scale 1 that other rooms draw to: the card, the pile
// places on the board, the pictures the layout places and where the title
// strip's pictures lie on it. The stored pictures are drawn at them
// (resources/catalogue.h), the layout takes them as its parts' sizes until
// the program has measured them (game/layout.h), and the card library draws
// at twice the card's. This header needs nothing, so any room may take them
// from here.

namespace game {

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

inline constexpr int breit = 71; // card width at scale 1
inline constexpr int hoch = 96;  // card height at scale 1

// Inset of the pile places from the board's corners at scale 1.
inline constexpr int boardPileInset = 6;

// Where the title strip's pictures lie on it: their keyed corners show the
// strip's colour at that height.
inline constexpr int titleButtonTop = 10; // the three round buttons
inline constexpr int emblemLeft = 10;
inline constexpr int emblemTop = 15;
inline constexpr int letteringTop = 12;

// The pictures' own sizes, each named after its picture.
namespace picture {
inline constexpr Size obenm{33, 60}; // the title strip's ends and its stretched middle
inline constexpr Size aus{40, 40};
inline constexpr Size min{40, 40};
inline constexpr Size lsp{40, 40}; // each of the sound button's four pictures
inline constexpr Size sym{32, 32};
inline constexpr Size brett{191, 109};
inline constexpr Size pfeil{29, 27}; // both arrows
inline constexpr Size schrift{166, 34};
inline constexpr Size txt{629, 630};
inline constexpr Size rahmen{breit, hoch}; // the selection frame lies over a card
} // namespace picture

} // namespace game
