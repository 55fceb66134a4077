#include "game/layout.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace game {

int scaled(int n, float faktor) {
    // The product of an int and a float is exact in double; nearbyint rounds
    // halves to even in the default rounding mode.
    return static_cast<int>(std::nearbyint(static_cast<double>(n) * static_cast<double>(faktor)));
}

int cut(int n, float faktor) {
    return static_cast<int>(std::trunc(static_cast<double>(n) * static_cast<double>(faktor)));
}

Size scaled(Size s, float faktor) {
    return {scaled(s.width, faktor), scaled(s.height, faktor)};
}

Size cut(Size s, float faktor) {
    return {cut(s.width, faktor), cut(s.height, faktor)};
}

// --- from the factor ---------------------------------------------------------

TableGeometry::TableGeometry(float f)
    : faktor(f)
    , breitf(scaled(breit, f))
    , hochf(scaled(hoch, f))
    , ab(cut(20, f))
    , oben(570 - cut(30, f))
    , face(cut(Size{breit, hoch}, f))
    , rahmen{breitf, hochf} {}

Point TableGeometry::slot(int s, int clientWidth) const {
    const auto [row, place] = slotPlace(s);
    const int u = breitf + ab;
    const int x0 = (clientWidth - waag * breitf - (waag - 1) * ab) / 2;
    return {x0 + ((waag - row) * u) / 2 + place * u, oben - hd2 * (waag - row)};
}

int TableGeometry::pileInset() const {
    return boardPileInset + static_cast<int>(std::nearbyint((static_cast<double>(faktor) - 1.0) *
                                                            static_cast<double>(boardPileInset)));
}

Point TableGeometry::stelle(Rect brett) const {
    const int e = pileInset();
    return {brett.left + e, brett.top + e};
}

Point TableGeometry::stelle2(Rect brett) const {
    const int e = pileInset();
    return {brett.right() - e - breitf, brett.top + e};
}

// --- the window's elements ---------------------------------------------------

namespace {

int half(int n) {
    return n / 2; // truncates toward zero
}

int bottom(const Rect& r) {
    return r.top + r.height;
}

Rect at(int left, int top, Size s) {
    return {left, top, s.width, s.height};
}

// The title strip: its middle stretched between its two ends, the three
// buttons from the right, the emblem, the version and the hint line.
void placeTitleStrip(TableLayout& l, const TableParts& p) {
    constexpr int lineTop = 18;
    const int w = l.width;
    l.aus = at(w - 10 - p.aus.width, titleButtonTop, p.aus);
    l.obenr = at(w - p.obenr.width, 0, p.obenr);
    l.obenm = {p.obenl.width, 0, w - p.obenl.width - p.obenr.width, p.obenmHeight};
    l.obenl = at(0, 0, p.obenl);
    l.min = at(l.aus.left - 5 - p.min.width, titleButtonTop, p.min);
    l.lsp = at(l.min.left - p.lsp.width - 5, titleButtonTop, p.lsp);
    l.sym = at(emblemLeft, emblemTop, p.sym);
    l.Label7 = {320, lineTop};
    l.Label9Top = lineTop;
}

void placeBoardAndButton(TableLayout& l, const TableParts& p, float faktor) {
    const int w = l.width;
    const int h = l.height;
    const Size b = scaled(p.brett, faktor);
    l.brett = at(half(w - b.width), h - b.height - 150 + cut(20, faktor), b);
    const Size a = scaled(p.pfeil, faktor);
    l.pfeil =
        at(l.brett.left + half(b.width - a.width), l.brett.top + half(b.height - a.height), a);
    l.pfeil2 = l.pfeil;
    l.start = at(half(w - p.start.width), h - p.start.height - 50 + cut(10, faktor), p.start);
    l.schrift = at(half(w - p.schrift.width), letteringTop, p.schrift);
}

// The score at the left, the pair value mirrored at the right, the clock
// centred under it; each coloured face 2 pixels up and left of its shadow.
void placeLabels(TableLayout& l, const TableParts& p) {
    l.pub = at(50, 150, p.pub);
    l.puy = at(l.pub.left - 2, l.pub.top - 2, p.pub);
    l.pulb = at(l.pub.right() + 9, l.pub.top, p.pulb);
    l.puly = at(l.pulb.left - 2, l.pulb.top - 2, p.pulb);
    l.Lwert = at(l.width - p.Lwert.width - l.pulb.left, l.pulb.top, p.Lwert);
    l.LZeit = at(l.Lwert.left + half(p.Lwert.width - p.LZeit.width), bottom(l.Lwert) + 10, p.LZeit);
    l.Label1 = at(l.Lwert.left - 2, l.Lwert.top - 2, p.Lwert);
    l.Label2 = at(l.LZeit.left - 2, l.LZeit.top - 2, p.LZeit);
}

// A work area too low for the rules panel above the start button: the panel
// moves up, at most to the title strip, so that the button stays in reach.
void placeRulesPanel(TableLayout& l, const TableParts& p) {
    l.txt = at(half(l.width - p.txt.width), 175, p.txt);
    if (bottom(l.txt) > l.start.top) {
        l.txt.top = std::max(bottom(l.obenm), l.start.top - l.txt.height);
    }
}

} // namespace

TableLayout layOut(int width, int height, const TableGeometry& geo, const TableParts& parts) {
    TableLayout l;
    l.width = width;
    l.height = height;
    l.geo = geo;
    for (int s = 0; s < pyramidCards; ++s) {
        l.pyramid[static_cast<std::size_t>(s)] = l.geo.slot(s, width);
    }
    placeTitleStrip(l, parts);
    placeBoardAndButton(l, parts, geo.faktor);
    placeLabels(l, parts);
    placeRulesPanel(l, parts);
    l.stelle = l.geo.stelle(l.brett);
    l.stelle2 = l.geo.stelle2(l.brett);
    return l;
}

// --- the fit test ------------------------------------------------------------

namespace {

bool overlap(const Rect& a, const Rect& b) {
    return a.left < b.right() && b.left < a.right() && a.top < bottom(b) && b.top < bottom(a);
}

Rect around(std::initializer_list<Rect> rs) {
    int l = rs.begin()->left, t = rs.begin()->top, r = rs.begin()->right(), b = bottom(*rs.begin());
    for (const Rect& x : rs) {
        l = std::min(l, x.left);
        t = std::min(t, x.top);
        r = std::max(r, x.right());
        b = std::max(b, bottom(x));
    }
    return {l, t, r - l, b - t};
}

bool inside(const Rect& r, int width, int height) {
    return r.left >= 0 && r.top >= 0 && r.right() <= width && bottom(r) <= height;
}

template <std::size_t N>
bool apart(const std::array<Rect, N>& rs) {
    for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t j = i + 1; j < N; ++j) {
            if (overlap(rs[i], rs[j])) {
                return false;
            }
        }
    }
    return true;
}

// The pyramid: its bottom row, the widest, within the client and above the
// board, so that every pile card and place can be seen and reached.
bool pyramidFits(const TableLayout& l) {
    const Point first = l.pyramid[0];
    const Point last = l.pyramid[waag - 1];
    return first.x >= 0 && last.x + l.geo.breitf <= l.width &&
           l.geo.oben + l.geo.hochf <= l.brett.top;
}

} // namespace

bool fits(const TableLayout& l) {
    const Rect strip = around({l.obenl, l.obenm, l.obenr, l.aus, l.min, l.lsp});
    const Rect score = around({l.pub, l.puy, l.pulb, l.puly});
    const Rect value = around({l.Lwert, l.Label1});
    const Rect clock = around({l.LZeit, l.Label2});
    // The rules panel only shows while the board and the labels are hidden,
    // so it only has to keep clear of the strip and the start button.
    const std::array<Rect, 7> shown = {strip, l.brett, l.start, l.txt, score, value, clock};
    for (const Rect& r : shown) {
        if (!inside(r, l.width, l.height)) {
            return false;
        }
    }
    return pyramidFits(l) && apart(std::array<Rect, 4>{l.sym, l.lsp, l.min, l.aus}) &&
           apart(std::array<Rect, 6>{strip, l.brett, l.start, score, value, clock}) &&
           l.txt.top >= bottom(l.obenm) && bottom(l.txt) <= l.start.top;
}

// --- the shrink --------------------------------------------------------------

namespace {

// k as a whole number of 64ths within the shrink's range.
int stepsOf(double k) {
    const int fewest = static_cast<int>(smallestShrink * shrinkSteps);
    return std::clamp(static_cast<int>(std::lround(k * shrinkSteps)), fewest, shrinkSteps);
}

} // namespace

Size virtualArea(int width, int height, double k) {
    const long long n = stepsOf(k);
    return {static_cast<int>(width * static_cast<long long>(shrinkSteps) / n),
            static_cast<int>(height * static_cast<long long>(shrinkSteps) / n)};
}

double shrinkFor(int width, int height, float faktor, const TableParts& parts) {
    const TableGeometry geo(faktor);
    const int fewest = stepsOf(smallestShrink);
    for (int n = shrinkSteps; n > fewest; --n) {
        const double k = static_cast<double>(n) / shrinkSteps;
        const Size v = virtualArea(width, height, k);
        if (fits(layOut(v.width, v.height, geo, parts))) {
            return k;
        }
    }
    return smallestShrink;
}

} // namespace game
