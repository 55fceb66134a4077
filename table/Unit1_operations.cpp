// The main window as the rules see it: game::TableOps on the real elements.
#include "controls/FarbButton.h"
#include "game/table_check.h"
#include "platform/cursors.h"
#include "platform/pump.h"
#include "platform/tablescale.h"
#include "table/Unit1.h"
#include "table/sound.h"

#include <QCoreApplication>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace table {

using game::Element;

// Cards are looked up by number in karte, the named pictures by the switch, and whatever is left
// goes to labelOf. Callers here use the result without a null check, so the elements must have
// been created first, and a new game::Element value needs a case here or in labelOf.
plat::Element* TForm1::element(Element e) const {
    if (game::isCard(e)) {
        return karte[static_cast<std::size_t>(game::cardNumber(e))];
    }
    switch (e) {
    case Element::rahmen0:
        return rahmen[0];
    case Element::rahmen1:
        return rahmen[1];
    case Element::rck:
        return rck;
    case Element::brett:
        return brett;
    case Element::pfeil:
        return pfeil;
    case Element::pfeil2:
        return pfeil2;
    case Element::txt:
        return txt;
    case Element::schrift:
        return schrift;
    default:
        return labelOf(e);
    }
}

// The text and font colour calls come straight here, so they accept only these eight labels.
// Another element stops a build with assertions and yields null in a build without them.
plat::LabelElement* TForm1::labelOf(Element e) const {
    switch (e) {
    case Element::pulb:
        return pulb;
    case Element::puly:
        return puly;
    case Element::pub:
        return pub;
    case Element::puy:
        return puy;
    case Element::Lwert:
        return Lwert;
    case Element::Label1:
        return Label1;
    case Element::LZeit:
        return LZeit;
    case Element::Label2:
        return Label2;
    default:
        assert(!"not a label");
        return nullptr;
    }
}

int TForm1::left(Element e) const {
    return element(e)->left();
}
int TForm1::top(Element e) const {
    return element(e)->top();
}
void TForm1::setLeft(Element e, int x) {
    element(e)->setLeft(x);
}
void TForm1::setTop(Element e, int y) {
    element(e)->setTop(y);
}
game::Rect TForm1::bounds(Element e) const {
    const QRect r = element(e)->geometry();
    return {r.x(), r.y(), r.width(), r.height()};
}
void TForm1::setBounds(Element e, game::Rect r) {
    element(e)->setBounds(r.left, r.top, r.width, r.height);
}
bool TForm1::visible(Element e) const {
    return element(e)->isShown();
}
void TForm1::setVisible(Element e, bool shown) {
    element(e)->setVisible(shown);
}
void TForm1::bringToFront(Element e) {
    element(e)->raise();
}
// The index counts all children of the window, not just the rules' elements, so only the
// comparison of two results means something: the higher one was raised later or created later.
int TForm1::stackOrder(Element e) const {
    // Raising a child moves it to the end of its parent's list of children.
    return static_cast<int>(children().indexOf(element(e)));
}
int TForm1::cursor(Element e) const {
    return element(e)->cursorId();
}
void TForm1::setCursor(Element e, int id) {
    element(e)->setCursorId(id);
}
int TForm1::tag(Element e) const {
    return element(e)->tag();
}
void TForm1::setTag(Element e, int value) {
    element(e)->setTag(value);
}

void TForm1::setText(Element label, const std::string& text) {
    labelOf(label)->setCaption(QString::fromStdString(text));
}
std::string TForm1::text(Element label) const {
    return labelOf(label)->caption().toStdString();
}
void TForm1::setFontColour(Element label, game::Colour c) {
    labelOf(label)->setColour(c);
}
game::Colour TForm1::fontColour(Element label) const {
    return labelOf(label)->colour();
}

void TForm1::setScreenCursor(int id) {
    cursors->setScreenCursor(id);
}
int TForm1::clientWidth() const {
    return tableClientSize().width();
}

void TForm1::setTimerInterval(game::Timer t, unsigned ms) {
    plat::Timer* timer = timerOf(t);
    // Setting an interval, also the same one again, counts from now.
    timer->setInterval(0);
    timer->setInterval(static_cast<int>(ms));
}
unsigned TForm1::timerInterval(game::Timer t) const {
    return static_cast<unsigned>(timerOf(t)->interval());
}

void TForm1::setStartWords(const std::string& words) {
    start->setschrift(QStringList{QString::fromStdString(words)});
}
void TForm1::setStartColour(game::Colour c) {
    start->setfarbe(c);
}
void TForm1::repaintStart() {
    start->repaint();
}

// Milliseconds since clock was started. Deadlines given to pumpUntil are absolute values on this
// same count.
std::uint64_t TForm1::tickCount() const {
    return static_cast<std::uint64_t>(clock.elapsed());
}

// Handles events until the deadline passes, stop returns true or the program is ending. The loop
// body runs at least once, even for a deadline already past. Handlers run inside the wait and may
// start another one.
void TForm1::pumpUntil(std::uint64_t deadline, const std::function<bool()>& stop) {
    // A wait "for ever" (the deal's hold) comes as a huge deadline: it is
    // waited in slices the event dispatcher's timers can hold.
    constexpr std::uint64_t slice = 3'600'000;
    bool stopped = false;
    // The result is kept in stopped because the loop condition needs it after pumpFor has
    // returned. ending is tested first, so stop is not called once the program is ending; an empty
    // stop is allowed.
    const auto stopNow = [&] { return stopped = ending || (stop && stop()); };
    ++pumpDepth;
    do {
        const std::uint64_t now = tickCount();
        // The comparison keeps the unsigned subtraction from wrapping when the deadline is past. A
        // wait of 9,000,000 ms runs as slices of 3,600,000, 3,600,000 and 1,800,000.
        const std::uint64_t left = deadline > now ? std::min(deadline - now, slice) : 0;
        plat::pumpFor(std::chrono::milliseconds(static_cast<std::int64_t>(left)), stopNow);
    } while (!stopped && tickCount() < deadline && !QCoreApplication::closingDown());
    // Lowered before the check below, so that the end of the outermost wait counts as depth 0 and
    // can be checked strictly.
    --pumpDepth;
#ifdef VORLO_CHECK_STATE
    checkRules();
#endif
}

void TForm1::checkRules() const {
    if (ending || !rules) {
        return;
    }
    const game::Spiel& g = *rules;
    // When a nested wait ends, the outer one still holds pumpDepth at 1, so an action may be half
    // done and only the looser check applies.
    const bool strict = pumpDepth == 0 && game::atRest(g);
    const std::string failure = game::checkTable(g, strict);
    if (failure.empty()) {
        return;
    }
    std::fprintf(stderr, "Vorlo: broken table state (%s): %s\n%s",
                 strict ? "at rest" : "in an action", failure.c_str(),
                 game::describeTable(g).c_str());
    std::abort();
}

// Tests the same two conditions that cut pumpUntil short, so a caller can tell an ended program
// from a wait that ran its time.
bool TForm1::terminating() const {
    return ending || QCoreApplication::closingDown();
}

void TForm1::bilder(Element card, const std::string& code, int w, int h, int mode) {
    // The cast is unchecked: card must name an image element, never a label.
    auto* img = static_cast<plat::ImageElement*>(element(card));
    const QString S = QString::fromStdString(code);
    img->setAutoSize(true);
    // The lambda captures its values by copy, so it does not depend on this call's arguments if it
    // is run again later for another scale s.
    img->showPicture(cardPictureSize(w, h, faktor_), [this, S, w, h, mode](QSize, double s) {
        return cards.bilder(S, w, h, static_cast<quint8>(mode), faktor_, s);
    });
    img->setTransparent(true);
}

void TForm1::sound(const char* name, game::SoundMode mode, bool force) {
    sounds.sound(name, mode, force);
}

// The callables are empty until setHighScores is called, and calling an empty std::function
// throws. Until then this does nothing, and BLEintragen likewise drops the score it is given.
void TForm1::showForm3() {
    if (highScores.show) {
        highScores.show();
    }
}
void TForm1::closeForm3() {
    if (highScores.close) {
        highScores.close();
    }
}
void TForm1::BLEintragen(const std::string& usr, int pu) {
    if (highScores.enter) {
        highScores.enter(QString::fromStdString(usr), pu);
    }
}

} // namespace table
