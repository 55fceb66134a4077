#include "game/spiel.h"

#include "game/slide.h"

#include <cassert>
#include <cstdio>
#include <limits>
#include <utility>

// Telling pile cards from pyramid cards. The table lays the board below the
// pyramid; on a work area too low for the bottom row to lie above the pile
// row (768 pixels at scale 1.0 already), a pyramid card's Top would compare
// equal to or below the pile row and removing it would free nothing or even
// pop a pile list. The deal order says the same thing on every screen: deal
// positions 28..51 are the stock and the waste for the whole game. So the
// rules ask the deal position, and compare places only to tell the stock
// from the waste.

namespace game {
namespace {

constexpr std::uint64_t nie = std::numeric_limits<std::uint64_t>::max();

// Apex first, bottom row last.
constexpr std::array<int, 27> dealOrder = {25, 26, 22, 23, 24, 18, 19, 20, 21, 13, 14, 15, 16, 17,
                                           7,  8,  9,  10, 11, 12, 0,  1,  2,  3,  4,  5,  6};

constexpr std::array<Element, 8> scoreLabels = {Element::pub,    Element::pulb,  Element::puy,
                                                Element::puly,   Element::Lwert, Element::LZeit,
                                                Element::Label2, Element::Label1};

std::string zweistellig(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.2d", n);
    return buf;
}

} // namespace

// One run of a long action. Every wait of the action goes through it and
// tells whether the action may go on: not once a newer game has taken the
// table over, since the cards it would move belong to that game now. While
// it holds the table, akt keeps card, arrow and board input out and the busy
// pointer shows; both end with the action, unless a newer game owns them.
// akt is written here only.
class Spiel::Aktion {
public:
    explicit Aktion(Spiel& spiel)
        : spiel_(spiel)
        , nummer_(spiel.spiel_) {}
    Aktion(const Aktion&) = delete;
    Aktion& operator=(const Aktion&) = delete;
    ~Aktion() { freigeben(); }

    void halten() {
        haelt_ = true;
        spiel_.akt_ = true;
        spiel_.ops_.setScreenCursor(busyCursor);
    }
    // Ends the hold before the action returns.
    void freigeben() {
        if (!haelt_ || !gilt()) {
            return;
        }
        haelt_ = false;
        spiel_.ops_.setScreenCursor(noCursor);
        spiel_.akt_ = false;
        if (const std::optional<int> breite = std::exchange(spiel_.umlegenNach_, std::nullopt)) {
            spiel_.umlegen(*breite);
        }
    }
    // An abort opens the table to input at once, whichever action holds it;
    // that action still ends its busy pointer when it returns.
    static void entziehen(Spiel& spiel) { spiel.akt_ = false; }

    // The table still belongs to this action's game.
    [[nodiscard]] bool gilt() const { return spiel_.spiel_ == nummer_; }
    // ... and that game is still running.
    [[nodiscard]] bool laeuft() const { return spiel_.lauf_ && gilt(); }

    // --- waits; each handles events (a sound to its end holds them) ------
    [[nodiscard]] bool pause(std::uint32_t ms) {
        game::pause(spiel_.ops_, ms);
        return gilt();
    }
    // A slide finishes at once when the game stops, and stays where it is
    // when a newer game takes the table over.
    [[nodiscard]] bool rutsch(Element e, Point wohin, std::uint32_t ps) {
        game::rutsch(
            spiel_.ops_, e, wohin, ps, [this] { return spiel_.lauf_; }, [this] { return !gilt(); });
        return gilt();
    }
    [[nodiscard]] bool soundBisEnde(const char* name) {
        spiel_.ops_.sound(name, SoundMode::toEnd, false);
        return gilt();
    }
    // Until fertig() holds or the application quits.
    [[nodiscard]] bool warte(const std::function<bool()>& fertig) {
        spiel_.ops_.pumpUntil(nie, [&] { return fertig() || spiel_.ops_.terminating(); });
        return gilt();
    }

private:
    Spiel& spiel_;
    const unsigned nummer_;
    bool haelt_ = false;
};

Spiel::Spiel(TableOps& ops, float faktor, std::string user, Zufall random)
    : usr(std::move(user))
    , ops_(ops)
    , geo_(faktor)
    , random_(std::move(random)) {
    for (int i = 0; i < cardCount; ++i) {
        karte_[static_cast<std::size_t>(i)] = cardElement(i);
        lage_[static_cast<std::size_t>(i)] = i;
    }
}

// --- deck ------------------------------------------------------------------

void Spiel::karten() {
    int k = 0;
    auto holen = [&](int w) {
        for (int value = 1; value <= 13; ++value) {
            const std::string s = cardCode(w, value);
            const Element card = karte(k);
            ops_.bilder(card, s, breit, hoch, 1);
            kart_[static_cast<std::size_t>(k)].h = codeValue(s);
            ops_.setTag(card, k);
            ++k;
        }
    };
    for (int w = 1; w <= 4; ++w) {
        holen(w);
    }
}

// A plain uniform shuffle. The deal is not nudged towards neighbouring pairs:
// a fixed rearrangement after it would change nothing about the odds, and
// pairing by the cards lying there would make the deals easier than chance.
void Spiel::zufall() {
    for (int i = 0; i < cardCount; ++i) {
        const int j = i + random_(cardCount - i);
        assert(j >= i && j < cardCount);
        std::swap(karte_[static_cast<std::size_t>(i)], karte_[static_cast<std::size_t>(j)]);
    }
    for (int i = 0; i < cardCount; ++i) {
        lage_[static_cast<std::size_t>(cardNumber(karte(i)))] = i;
    }
}

void Spiel::beideweg() {
    ops_.setVisible(Element::rahmen0, false);
    ops_.setVisible(Element::rahmen1, false);
    am_ = 255;
    nm_ = 255;
    da_ = 0;
}

bool Spiel::prf() const {
    return rest_ == 0 || (aoil_.empty() && !Ja_);
}

// --- deal ------------------------------------------------------------------

kt& Spiel::record(Element card) {
    const int id = ops_.tag(card);
    assert(id >= 0 && id < cardCount);
    return kart_[static_cast<std::size_t>(id)];
}

void Spiel::werte(int i) {
    const Element card = karte(i);
    kt& rec = record(card);
    if (i > 6) {
        ops_.setCursor(card, idleCursor);
        rec.gsp = 2;
    }
    rec.st = i;
}

bool Spiel::anordnen() {
    Aktion zug(*this);
    const int w = ops_.clientWidth();
    auto setLinks = [&](int s) {
        const Links l = coverLinks(s);
        kart_[static_cast<std::size_t>(s)].lks = l.lks;
        kart_[static_cast<std::size_t>(s)].rts = l.rts;
    };

    werte(27);
    if (!zug.rutsch(karte(27), geo_.slot(27, w), 10)) {
        return false;
    }
    setLinks(27);
    for (const int s : dealOrder) {
        if (!zug.laeuft()) {
            return zug.gilt();
        }
        if (s <= 24) {
            setLinks(s);
        }
        werte(s);
        const Element card = karte(s);
        ops_.bringToFront(card);
        // While the window is inactive the deal holds before its next card.
        if (!zug.warte([&] { return !Stp_ || !zug.laeuft(); })) {
            return false;
        }
        if (!zug.rutsch(card, geo_.slot(s, w), 10)) {
            return false;
        }
        if (s == 26) {
            setLinks(25);
            setLinks(26);
        }
    }
    for (int i = pyramidCards; i < cardCount; ++i) {
        dazu(aoil_, karte(i));
    }
    return true;
}

// --- selection and removal -------------------------------------------------

void Spiel::genClick(Element card) {
    if (eingabeGesperrt(prf())) {
        return;
    }
    dx_ = card;
    const kt& rec = record(card);
    if (rec.gsp > 0) {
        return;
    }
    if (rec.h == 13) {
        koenig(card);
        return;
    }
    ++da_;
    if (da_ == 1) {
        d1_ = card;
        am_ = rec.h;
        doit(0, card);
        return;
    }
    if (da_ != 2 && da_ != 3) {
        return;
    }
    nm_ = rec.h;
    doit(1, card);
    if (am_ + nm_ == 13) {
        paarWeg();
    } else {
        fehlgriff(card);
    }
}

// A mismatch: the wrong card becomes the first pick; every other mismatch of
// a run costs 50.
void Spiel::fehlgriff(Element card) {
    ops_.setBounds(Element::rahmen0, ops_.bounds(Element::rahmen1));
    ops_.setVisible(Element::rahmen0, true);
    ops_.setVisible(Element::rahmen1, false);
    d1_ = card;
    am_ = nm_;
    if (da_ == 2) {
        ops_.sound("bite", SoundMode::background, false);
        const Colour farbe = pu_ == 0 ? gelb : colr;
        pu_ -= 50;
        punkte(true, farbe);
    } else {
        da_ = 1;
    }
}

void Spiel::doit(int w, Element card) {
    const Element frame = w == 0 ? Element::rahmen0 : Element::rahmen1;
    ops_.sound("arrow", SoundMode::background, false);
    ops_.setLeft(frame, ops_.left(card));
    ops_.setTop(frame, ops_.top(card));
    ops_.bringToFront(frame);
    ops_.setVisible(frame, true);
}

bool Spiel::vn(Aktion& aktion) {
    aktion.halten();
    const bool weiter = aktion.pause(250);
    beideweg();
    return weiter;
}

aoi& Spiel::stapelVon(Element card) {
    return ops_.left(card) == stelle2_.x ? aoir_ : aoil_;
}

void Spiel::nimmWeg(Element card) {
    if (istStapelkarte(card)) {
        weg(stapelVon(card));
    } else {
        --rest_;
    }
}

void Spiel::paarWeg() {
    Aktion aktion(*this);
    if (!vn(aktion) || !dx_ || !d1_) {
        return;
    }
    const Element a = *dx_; // this click
    const Element b = *d1_; // the first pick
    nimmWeg(a);
    nimmWeg(b);
    ops_.sound("los2", SoundMode::background, false);
    ops_.bringToFront(a);
    ops_.bringToFront(b);
    const int w = ops_.clientWidth();
    // The card further left leaves to the left; on equal Left the first pick.
    const bool aLinks = ops_.left(a) < ops_.left(b);
    const Element links = aLinks ? a : b;
    const Element rechts = aLinks ? b : a;
    if (!aktion.rutsch(links, {-geo_.breitf, ops_.top(links)}, geschw) ||
        !aktion.rutsch(rechts, {w, ops_.top(rechts)}, geschw)) {
        return;
    }
    Ja_ = true;
    entsperren(a);
    entsperren(b);
    nn(aktion);
}

void Spiel::koenig(Element img) {
    doit(0, img);
    Aktion aktion(*this);
    if (!vn(aktion)) {
        return;
    }
    nimmWeg(img);
    ops_.sound("los", SoundMode::background, false);
    ops_.bringToFront(img);
    const int w = ops_.clientWidth();
    const Point ziel =
        w / 2 < ops_.left(img) ? Point{w, ops_.top(img)} : Point{-geo_.breitf, ops_.top(img)};
    if (!aktion.rutsch(img, ziel, geschw)) {
        return;
    }
    entsperren(img);
    Ja_ = true;
    nn(aktion);
}

void Spiel::nn(Aktion& aktion) {
    // A removal that finishes after its game has ended (clock, abort) no
    // longer counts: the score has been entered already, or the table was
    // cleared, and must not change behind the player's back.
    if (lauf_) {
        pu_ += puv_;
        punkte(true, grn);
        if (rest_ == 0) {
            pu_ += 75;
            punkte(true, grn);
            ops_.setVisible(Element::pfeil, false);
            alleblau();
        }
    }
    aktion.freigeben();
    p2v();
}

void Spiel::entsperren(Element img) {
    if (istStapelkarte(img)) {
        return;
    }
    const kt& slot = kart(record(img).st);
    for (const int s : {slot.lks, slot.rts}) {
        if (s < 0) {
            continue;
        }
        const Element card = karte(s);
        kt& rec = record(card);
        // The removed card lay on it, so it was still covered.
        assert(rec.gsp > 0);
        --rec.gsp;
        if (rec.gsp == 0) {
            ops_.setCursor(card, clickCursor);
        }
    }
}

void Spiel::xClick(Element frame) {
    ops_.sound("arrow", SoundMode::background, false);
    ops_.setVisible(frame, false);
    if (da_ > 0) {
        --da_;
    }
}

void Spiel::yClick(Element) {
    if (dx_ && istStapelkarte(*dx_)) {
        gendClick(*dx_);
    }
}

void Spiel::Image1Click() {
    if (da_ == 0) {
        return;
    }
    ops_.sound("click", SoundMode::background, false);
    beideweg();
}

// --- stock and waste -------------------------------------------------------

void Spiel::gendClick(Element sender) {
    if (eingabeGesperrt(prf())) {
        return;
    }
    Aktion aktion(*this);
    aktion.halten();
    beideweg();
    std::optional<Element> c;
    if (sender == Element::pfeil) {
        if (!aoil_.empty()) {
            c = aoil_.back();
        }
    } else {
        c = sender;
        if (!aktion.pause(100)) {
            return;
        }
    }
    if (c && istStapelkarte(*c) && ops_.left(*c) == stelle_.x && ops_.top(*c) == stelle_.y) {
        ops_.bringToFront(*c);
        ops_.sound("zsch", SoundMode::background, false);
        if (!aktion.rutsch(*c, stelle2_, geschw)) {
            return;
        }
        zurechts();
        p2v();
    }
}

void Spiel::zusClick() {
    if (eingabeGesperrt(prf())) {
        return;
    }
    Aktion zug(*this);
    if (zug.soundBisEnde("arrow")) {
        gendClick(Element::pfeil);
    }
}

void Spiel::zurechts() {
    if (aoil_.empty()) {
        return;
    }
    dazu(aoir_, aoil_.back());
    weg(aoil_);
}

void Spiel::pfeil2Click() {
    if (eingabeGesperrt(aoir_.empty())) {
        return;
    }
    Aktion aktion(*this);
    // No event is handled while a sound plays to its end, so the hold can
    // begin after it.
    if (!aktion.soundBisEnde("arrow")) {
        return;
    }
    aktion.halten();
    ops_.sound("karten", SoundMode::looping, false);
    beideweg();
    // The waste's top card goes back first and ends lowest.
    for (auto x = aoir_.size(); x-- > 0;) {
        const Element card = aoir_[x];
        ops_.bringToFront(card);
        if (!aktion.rutsch(card, stelle_, 4)) {
            return;
        }
        dazu(aoil_, card);
    }
    aoir_.clear();
    ops_.setVisible(Element::pfeil, lauf_ && !aoil_.empty());
    ops_.setVisible(Element::pfeil2, false);
    Ja_ = false;
    ops_.sound(nullptr, SoundMode::background, false);
}

void Spiel::p2v() {
    if (!aoil_.empty()) {
        return;
    }
    ops_.setVisible(Element::pfeil, false);
    // After an abort the table is no longer a game: no arrow, no second end.
    const bool redeal = lauf_ && !aoir_.empty() && Ja_ && rest_ > 0;
    ops_.setVisible(Element::pfeil2, redeal);
    if (!redeal && lauf_) {
        beideweg();
        alleblau();
    }
}

bool Spiel::linksdrin(int x, int y) const {
    const Rect b = ops_.layout().brett;
    const int l = stelle_.x - b.left;
    const int t = stelle_.y - b.top;
    return x >= l && x < l + geo_.breitf && y >= t && y < t + geo_.hochf;
}

bool Spiel::rechtsdrin(int x, int y) const {
    const Rect b = ops_.layout().brett;
    const int l = stelle2_.x - b.left;
    const int t = stelle2_.y - b.top;
    return x >= l && x < l + geo_.breitf && y >= t && y < t + geo_.hochf;
}

void Spiel::brettMouseDown(int x, int y) {
    if (eingabeGesperrt(prf())) {
        return;
    }
    if (Ja_ && aoil_.empty() && linksdrin(x, y)) {
        pfeil2Click();
    } else if (ops_.visible(Element::pfeil) && rechtsdrin(x, y)) {
        gendClick(Element::pfeil);
    }
}

void Spiel::brettMouseMove(int x, int y) {
    const bool ueber = linksdrin(x, y) || rechtsdrin(x, y);
    ops_.setCursor(Element::brett, lauf_ && !ende_ && ueber ? clickCursor : idleCursor);
}

// --- game lifecycle --------------------------------------------------------

void Spiel::startClick() {
    ops_.sound("click", SoundMode::toEnd, false);
    beideweg();
    ops_.closeForm3();
    if (!lauf_ && !ende_) {
        neuesSpiel();
    } else {
        abbrechen();
    }
}

void Spiel::neuesSpiel() {
    ++spiel_;
    Aktion aktion(*this);
    lauf_ = true;
    Fertig_ = false;
    ops_.setVisible(Element::txt, false);
    ops_.setVisible(Element::schrift, true);
    ops_.sound("karten", SoundMode::looping, false);
    karten();
    Ja_ = false;
    rest_ = pyramidCards;
    ops_.setStartWords("Abbruch");
    ops_.setStartColour(frb2);
    ops_.repaintStart();
    aktion.halten();
    pu_ = 0;
    puv_ = 100;
    sekunden_ = 0;
    sk_ = 0;
    mn_ = 0;
    zzeigen();
    punkte(true, gelb);
    ops_.setFontColour(Element::Label2, gelb);
    zufall();
    legeStapel();
    if (!aktion.pause(100) || !anordnen()) {
        return; // a newer game has taken the table over
    }
    ops_.setVisible(Element::rck, false);
    if (lauf_) {
        ops_.setVisible(Element::pfeil, true);
        ops_.setTimerInterval(Timer::Timer3, 1000);
        makevisible(true);
    }
    ops_.sound(nullptr, SoundMode::background, false);
    Fertig_ = true;
}

// The pile places as the table is laid out, then every card face up on the
// stock under the card back.
void Spiel::legeStapel() {
    umlegenNach_.reset();
    stelle_ = ops_.layout().stelle;
    stelle2_ = ops_.layout().stelle2;
    ops_.setVisible(Element::brett, true);
    ops_.setVisible(Element::pfeil, false);
    ops_.setVisible(Element::pfeil2, false);
    ops_.setLeft(Element::rck, stelle_.x);
    ops_.setTop(Element::rck, stelle_.y);
    beideweg();
    for (int i = 0; i < cardCount; ++i) {
        kart_[static_cast<std::size_t>(i)].gsp = 0;
        const Element card = karte(i);
        ops_.setCursor(card, clickCursor);
        ops_.setLeft(card, stelle_.x);
        ops_.setTop(card, stelle_.y);
        ops_.setVisible(card, true);
        ops_.bringToFront(card);
    }
    ops_.setVisible(Element::rck, true);
    ops_.bringToFront(Element::rck);
    aoir_.clear();
    aoil_.clear();
}

void Spiel::abbrechen() {
    ops_.setTimerInterval(Timer::Timer3, 0);
    Aktion::entziehen(*this);
    lauf_ = false;
    if (pu_ > 0 && !ende_) {
        alleblau();
        pu_ = 0;
        return;
    }
    ops_.sound("ut", SoundMode::toEnd, false);
    ende_ = false;
    ops_.setVisible(Element::schrift, false);
    ops_.setVisible(Element::txt, true);
    makevisible(false);
    for (const Element card : karte_) {
        ops_.setVisible(card, false);
    }
    for (const Element e : {Element::brett, Element::pfeil, Element::pfeil2, Element::rck}) {
        ops_.setVisible(e, false);
    }
    ops_.setStartWords("Neu");
    ops_.setStartColour(frb1);
}

void Spiel::alleblau() {
    if (ende_) {
        return; // a game ends once
    }
    Aktion zug(*this);
    ende_ = true;
    ops_.setTimerInterval(Timer::Timer3, 0);
    lauf_ = false;
    const int endpunkte = pu_;
    for (const Element card : karte_) {
        ops_.setCursor(card, idleCursor);
    }
    ops_.kursor();
    if (!zug.pause(200)) {
        // The next game was started during the pause: it owns the arrows and
        // the sound now; only the score of this one is still to be entered.
        ops_.BLEintragen(usr, endpunkte);
        return;
    }
    ops_.sound("f3", SoundMode::background, false);
    ops_.setVisible(Element::pfeil, false);
    ops_.setVisible(Element::pfeil2, false);
    if (!ende_) {
        // The start button cleared the table during the closing pause: the
        // score still counts, but the cleared table stays as it is.
        ops_.BLEintragen(usr, endpunkte);
        return;
    }
    ops_.showForm3();
    ops_.BLEintragen(usr, endpunkte);
    ops_.setStartWords("Spiel-Ende");
    ops_.setStartColour(frb3);
}

void Spiel::punkte(bool t, Colour farbe) {
    if (pu_ < 0) {
        pu_ = 0;
    }
    if (pu_ == 0 && !t) {
        return;
    }
    const std::string text = std::to_string(pu_);
    ops_.setText(Element::pulb, text);
    ops_.setText(Element::puly, text);
    ops_.setFontColour(Element::puly, farbe);
    ops_.setFontColour(Element::puy, farbe);
    ops_.setTimerInterval(Timer::Timer1, 900);
}

void Spiel::Timer1Timer() {
    ops_.setFontColour(Element::puly, gelb);
    ops_.setFontColour(Element::puy, gelb);
    ops_.setTimerInterval(Timer::Timer1, 0);
}

void Spiel::Timer3Timer() {
    ++sekunden_;
    sk_ = sekunden_ % 60;
    if (!lauf_ || ende_) {
        ops_.setTimerInterval(Timer::Timer3, 0);
        return;
    }
    if (sk_ == 0) {
        ++mn_;
    }
    if (mn_ == 5) {
        zzeigen();
        alleblau();
        return;
    }
    if (sekunden_ == 30) {
        puv_ = 90;
    } else if (mn_ == 1 && sk_ == 0) {
        puv_ = 80;
    } else if (mn_ == 1 && sk_ == 30) {
        puv_ = 70;
    } else if (mn_ == 2 && sk_ == 0) {
        puv_ = 50;
    }
    zzeigen();
}

void Spiel::zzeigen() {
    if (!lauf_) {
        return;
    }
    const std::string wert = "Wert = " + std::to_string(puv_);
    const std::string zeit = zweistellig(mn_) + ":" + zweistellig(sk_);
    ops_.setText(Element::Lwert, wert);
    ops_.setText(Element::LZeit, zeit);
    ops_.setText(Element::Label2, zeit);
    ops_.setText(Element::Label1, wert);
}

void Spiel::makevisible(bool b) {
    for (const Element label : scoreLabels) {
        ops_.setVisible(label, b);
    }
}

// --- a new layout ---------------------------------------------------------

void Spiel::neuAusgelegt(int alteBreite) {
    if (akt_) {
        if (!umlegenNach_) {
            umlegenNach_ = alteBreite;
        }
        return;
    }
    umlegen(alteBreite);
}

// Where the card at deal position pos, lying at `at`, lies on the new
// layout; nullopt when it lies at no place of the old one (it never lay).
std::optional<Point> Spiel::neuerPlatz(int pos, Point at, int alteBreite) const {
    const int breite = ops_.clientWidth();
    const bool weg = at.x == -geo_.breitf || at.x == alteBreite || at.x == breite;
    const auto daneben = [&](int top) { return Point{at.x < 0 ? -geo_.breitf : breite, top}; };
    if (pos < pyramidCards) {
        const Point alt = geo_.slot(pos, alteBreite);
        if (at == alt) {
            return geo_.slot(pos, breite);
        }
        if (weg && at.y == alt.y) {
            return daneben(at.y);
        }
        return std::nullopt;
    }
    const TableLayout& neu = ops_.layout();
    if (at == stelle_) {
        return neu.stelle;
    }
    if (at == stelle2_) {
        return neu.stelle2;
    }
    if (weg && at.y == stelle_.y) {
        return daneben(neu.stelle.y);
    }
    return std::nullopt;
}

void Spiel::umlegen(int alteBreite) {
    const auto platz = [this](Element e) { return Point{ops_.left(e), ops_.top(e)}; };
    const auto legen = [this](Element e, Point p) {
        ops_.setLeft(e, p.x);
        ops_.setTop(e, p.y);
    };
    // A selection frame lies where its card lies, and goes with it.
    const std::array<std::pair<Element, Point>, 2> rahmen = {
        std::pair{Element::rahmen0, platz(Element::rahmen0)},
        std::pair{Element::rahmen1, platz(Element::rahmen1)}};
    for (int pos = 0; pos < cardCount; ++pos) {
        const Element card = karte(pos);
        const Point alt = platz(card);
        const std::optional<Point> neu = neuerPlatz(pos, alt, alteBreite);
        if (!neu) {
            continue;
        }
        for (const auto& [frame, vorher] : rahmen) {
            if (vorher == alt && platz(frame) == alt) {
                legen(frame, *neu);
            }
        }
        legen(card, *neu);
    }
    // The card back lies on the stock's place, whether or not cards do.
    if (platz(Element::rck) == stelle_) {
        legen(Element::rck, ops_.layout().stelle);
    }
    stelle_ = ops_.layout().stelle;
    stelle2_ = ops_.layout().stelle2;
}

} // namespace game
