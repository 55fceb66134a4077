#include "table/formresize.h"

#include <algorithm>
#include <cmath>

namespace table {

int scaled(int n, float faktor) {
    // The product of a float and a small int is exact in double; nearbyint
    // under the default rounding mode rounds halves to even.
    return static_cast<int>(std::nearbyint(static_cast<double>(faktor) * n));
}

int cut(int n, float faktor) {
    return static_cast<int>(std::trunc(static_cast<double>(faktor) * n));
}

namespace {

int half(int n) {
    return n / 2; // C++ integer division truncates toward zero
}

} // namespace

TableBounds FormResize(TableBounds b, int W, int H, float faktor) {
    b.aus.moveLeft(W - 10 - b.aus.width());
    b.obenr.moveLeft(W - b.obenr.width());
    b.obenm.moveLeft(33);
    b.obenm.setWidth(W - b.obenl.width() - b.obenr.width());
    b.min.moveLeft(b.aus.left() - 5 - b.min.width());
    b.brett.moveTo(half(W - b.brett.width()), H - b.brett.height() - 150 + cut(20, faktor));
    b.pfeil.moveTo(b.brett.left() + half(b.brett.width() - b.pfeil.width()),
                   b.brett.top() + half(b.brett.height() - b.pfeil.height()));
    b.pfeil2.moveTo(b.pfeil.topLeft());
    b.start.moveTo(half(W - b.start.width()), H - b.start.height() - 50 + cut(10, faktor));
    b.schrift.moveTo(half(W - b.schrift.width()), 12);
    b.lsp.moveLeft(b.min.left() - b.lsp.width() - 5);
    b.pub.moveTo(50, 150);
    b.puy.moveTo(b.pub.left() - 2, b.pub.top() - 2);
    b.pulb.moveTo(b.pub.left() + b.pub.width() + 9, b.pub.top());
    b.puly.moveTo(b.pulb.left() - 2, b.pulb.top() - 2);
    b.Lwert.moveTo(W - b.Lwert.width() - b.pulb.left(), b.pulb.top());
    b.LZeit.moveTo(b.Lwert.left() + half(b.Lwert.width() - b.LZeit.width()),
                   b.Lwert.top() + b.Lwert.height() + 10);
    b.Label1.moveTo(b.Lwert.left() - 2, b.Lwert.top() - 2);
    b.Label2.moveTo(b.LZeit.left() - 2, b.LZeit.top() - 2);
    b.txt.moveLeft(half(W - b.txt.width()));
    // A work area too low for the rules panel above the start button (768
    // pixels high): the panel moves up, at most to the title strip, so that
    // the button stays in reach.
    if (b.txt.bottom() >= b.start.top()) {
        b.txt.moveTop(std::max(b.obenm.bottom() + 1, b.start.top() - b.txt.height()));
    }
    return b;
}

TableGeometry tableGeometry(float faktor) {
    return {scaled(71, faktor), scaled(96, faktor), cut(20, faktor), 570 - cut(30, faktor)};
}

} // namespace table
