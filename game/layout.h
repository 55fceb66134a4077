#pragma once
// The table's layout: from the client area in table pixels and the scale
// factor, the card size, the pyramid slots, the pile places and the place of
// every element the window lays out. The rules, the window and the tests all
// read it, so the formulas exist once. Table pixels are what the rules set
// and read back; how they map to the screen is the window's business.

#include "game/deck.h"
#include "game/sizes.h"
#include "game/table_ops.h"

#include <array>

namespace game {

// n * faktor, formed exactly from the single-precision factor; scaled rounds
// halves to even, cut truncates toward zero.
int scaled(int n, float faktor);
int cut(int n, float faktor);
Size scaled(Size s, float faktor);
Size cut(Size s, float faktor);

// The numbers that follow from the factor alone.
struct TableGeometry {
    explicit TableGeometry(float f);
    float faktor;
    int breitf; // card width
    int hochf;  // card height
    int ab;     // gap between the cards of a row
    int oben;   // top edge of the bottom row
    Size face;  // a card element sized to its face (both sides cut)
    Size rahmen;

    // Top-left corner of pyramid slot s (0 bottom left, 27 the apex) for a
    // given client width.
    Point slot(int s, int clientWidth) const;
    // Inset of the pile places from the board's corners.
    int pileInset() const;
    // The stock and waste places on a board with these bounds.
    Point stelle(Rect brett) const;
    Point stelle2(Rect brett) const;
    // A card's rectangle at a place.
    Rect card(Point at) const { return {at.x, at.y, breitf, hochf}; }
};

// What the layout takes as given: the elements' own sizes. The board and the
// arrows are given at their picture size and scaled here. Defaults are the
// pictures' sizes (game/sizes.h) and the labels' stored captions at their
// fonts; the program measures them once at start-up
// (table::TForm1::measuredParts), so that a font the system substitutes is
// laid out, and shrunk for, as it is.
struct TableParts {
    Size aus = picture::aus;
    Size min = picture::min;
    Size lsp = picture::lsp;
    Size obenl = picture::obenm;
    Size obenr = picture::obenm;
    int obenmHeight = picture::obenm.height;
    Size sym = picture::sym;
    Size brett = picture::brett;
    Size pfeil = picture::pfeil; // both arrows
    Size start{140, 50};
    Size schrift = picture::schrift;
    Size txt = picture::txt;
    // Labels as sized to their text; each size also stands for its twin
    // (pub for puy, pulb for puly, Lwert for Label1, LZeit for Label2).
    Size pub{136, 42};   // "Punkte:"
    Size pulb{21, 42};   // "0"
    Size Lwert{132, 30}; // "Wert = 100"
    Size LZeit{69, 30};  // "00:00"
};

// The whole table on a client of width x height.
struct TableLayout {
    int width = 0;
    int height = 0;
    TableGeometry geo{1.0f};
    std::array<Point, pyramidCards> pyramid{}; // the slots' top-left corners
    Point stelle;
    Point stelle2;
    // Title strip, its three buttons and the emblem.
    Rect obenl, obenm, obenr, aus, min, lsp, sym;
    // The version line's top-left corner, and the top of the hint line,
    // which ends hintGap pixels left of the sound button.
    Point Label7;
    int Label9Top = 0;
    Rect brett, pfeil, pfeil2, start, schrift, txt;
    // Score, pair value and clock: each shadow, then its coloured face.
    Rect pub, puy, pulb, puly, Lwert, Label1, LZeit, Label2;
};

// The gap between the hint line's right end and the sound button.
inline constexpr int hintGap = 20;

// The table laid out with the game's geometry; the window lays out with the
// rules' own, and the overload below makes one from the factor.
TableLayout layOut(int width, int height, const TableGeometry& geo, const TableParts& parts = {});
inline TableLayout layOut(int width, int height, float faktor, const TableParts& parts = {}) {
    return layOut(width, height, TableGeometry(faktor), parts);
}

// Whether the table can be played as laid out: the bottom pyramid row ends
// above the board and lies within the client's width; the title strip with
// its buttons, the board, the start button, the rules panel and the score,
// pair-value and clock labels lie inside the client, the title buttons and
// the emblem clear of each other and the rest clear of one another; the rules
// panel lies between the title strip and the start button.
bool fits(const TableLayout& layout);

// The steps of the table's shrink: k is always a whole number of 64ths.
inline constexpr int shrinkSteps = 64;
inline constexpr double smallestShrink = 0.5;

// The largest k (in 64ths, at least 0.5) for which the table laid out on
// the virtual work area of a work area of width x height fits; 1 whenever
// it fits as it is, 0.5 when nothing fits.
double shrinkFor(int width, int height, float faktor, const TableParts& parts = {});
// The work area seen in table pixels at shrink k (taken to the nearest 64th
// within 0.5..1): each side divided by k, rounded down, so that the table
// times k lies inside the work area.
Size virtualArea(int width, int height, double k);

} // namespace game
