#pragma once
// Where the main window's elements stand for a given client size: pure
// arithmetic on their current bounds, so it is tested without a window.

#include <QRect>

namespace table {

// n * faktor from the exact single-precision value, rounded to the nearest
// integer with halves to the even one (106.5 -> 106, 163.5 -> 164).
int scaled(int n, float faktor);
// n * faktor truncated toward zero (33.9 -> 33).
int cut(int n, float faktor);

// The current bounds of the elements the layout moves. Labels are as sized
// to their text.
struct TableBounds {
    QRect aus, obenl, obenm, obenr, min, brett, pfeil, pfeil2, start, schrift, lsp;
    QRect pub, puy, pulb, puly, Lwert, LZeit, Label1, Label2, txt;
};

// Places every element for client width W and height H. Sizes stay as they
// are except obenm's width; tops the layout does not set stay as they are,
// except that the rules panel moves up (not above the title strip) where it
// would reach down to the start button.
TableBounds FormResize(TableBounds b, int W, int H, float faktor);

// Table geometry from the scale factor: card size, row gap and the top of the
// bottom pyramid row.
struct TableGeometry {
    int breitf = 71;
    int hochf = 96;
    int ab = 20;
    int oben = 540;
};
TableGeometry tableGeometry(float faktor);

} // namespace table
