#pragma once

#include "game/colour.h"
#include "game/cursors.h"

#include <cstdint>
#include <functional>
#include <string>

namespace game {

struct TableLayout;

// The elements of the table that the rules touch. The 52 card elements are
// numbered 0..51 once, when the window creates them; the rules keep them in
// deal order in their own array `karte` (deal position -> element number), so
// the shuffle permutes that array, never the window's elements.
enum class Element : int {
    // 0..51: card elements, see cardElement()
    rahmen0 = 52, // selection frame of the first pick
    rahmen1,      // selection frame of the second pick
    rck,          // the card back lying over the stock while dealing
    brett,        // the board with the two pile places
    pfeil,        // turn arrow
    pfeil2,       // redeal arrow
    txt,          // rules picture
    schrift,      // title picture
    // the eight score and clock labels: shadow first, then its coloured face
    pulb,
    puly,
    pub,
    puy,
    Lwert,
    Label1,
    LZeit,
    Label2,
};

inline constexpr int cardCount = 52;
constexpr Element cardElement(int n) {
    return static_cast<Element>(n);
}
constexpr bool isCard(Element e) {
    return static_cast<int>(e) >= 0 && static_cast<int>(e) < cardCount;
}
constexpr int cardNumber(Element e) {
    return static_cast<int>(e);
}

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int right() const { return left + width; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

enum class Timer { Timer1, Timer3 };

enum class SoundMode {
    toEnd,      // returns when the sound has played
    background, // starts it and returns
    looping,    // starts it and returns; it repeats until stopped or replaced
};

// Everything through which the rules reach the window, the sound, the card
// pictures and the high-score list. All calls come from the GUI thread.
// pumpUntil runs other handlers of the game before it returns; the rules
// guard themselves with their flags. No other operation handles events.
class TableOps {
public:
    virtual ~TableOps() = default;

    // --- elements -----------------------------------------------------------
    // left()/top() return exactly the values last set; the rules compare them
    // for equality to tell which pile a card lies on. Setting one keeps the
    // other and the size.
    virtual int left(Element e) const = 0;
    virtual int top(Element e) const = 0;
    virtual void setLeft(Element e, int x) = 0;
    virtual void setTop(Element e, int y) = 0;
    // The element's rectangle as placed; setBounds moves and sizes it.
    virtual Rect bounds(Element e) const = 0;
    virtual void setBounds(Element e, Rect r) = 0;
    virtual bool visible(Element e) const = 0;
    virtual void setVisible(Element e, bool shown) = 0;
    // Afterwards e lies above all its siblings and receives the mouse there.
    virtual void bringToFront(Element e) = 0;
    // The element's place in the stacking order: of two elements the one with
    // the higher number lies above. Only the order of the numbers means
    // anything.
    virtual int stackOrder(Element e) const = 0;
    // The element's own pointer id (99 or 100; 98 is never given to one).
    virtual int cursor(Element e) const = 0;
    virtual void setCursor(Element e, int id) = 0;
    // A card element's Tag: the identity of the card it shows. Read back
    // exactly as set.
    virtual int tag(Element e) const = 0;
    virtual void setTag(Element e, int value) = 0;

    // --- labels -------------------------------------------------------------
    // Only the eight label elements. A label sizes itself to its text.
    virtual void setText(Element label, const std::string& text) = 0;
    virtual std::string text(Element label) const = 0;
    virtual void setFontColour(Element label, Colour c) = 0;
    virtual Colour fontColour(Element label) const = 0;

    // --- window -------------------------------------------------------------
    // The screen-wide pointer: busyCursor during actions, noCursor gives
    // every element its own back.
    virtual void setScreenCursor(int id) = 0;
    virtual int clientWidth() const = 0;
    // The table as laid out on the client now, the pile places included.
    virtual const TableLayout& layout() const = 0;

    // --- timers -------------------------------------------------------------
    // Interval in ms; 0 stops the timer, any other value (also the same one)
    // restarts it from now. Its event arrives as Timer1Timer/Timer3Timer.
    virtual void setTimerInterval(Timer t, unsigned ms) = 0;
    virtual unsigned timerInterval(Timer t) const = 0;

    // --- start button -------------------------------------------------------
    virtual void setStartWords(const std::string& words) = 0;
    virtual void setStartColour(Colour c) = 0;
    // Paints the button now, not at the next return to the event loop.
    virtual void repaintStart() = 0;

    // --- time and events ----------------------------------------------------
    // Monotonic milliseconds; never wraps.
    virtual std::uint64_t tickCount() const = 0;
    // Handles pending events at least once, then keeps handling them as they
    // arrive until tickCount() >= deadline or stop() holds, whichever comes
    // first. stop is tested after every round of events; a deadline already
    // passed gives exactly one round. The real table sleeps while no event is
    // pending; the test table advances a virtual clock to its next event.
    virtual void pumpUntil(std::uint64_t deadline, const std::function<bool()>& stop) = 0;
    // True once the application has begun to quit; long waits end at once.
    virtual bool terminating() const = 0;

    // --- pictures, sound, pointer ------------------------------------------
    // Puts the face of a card code ("11".."4D", "01" the back) on a card
    // element, from a picture of w x h at scale 1.
    virtual void bilder(Element card, const std::string& code, int w, int h, int mode) = 0;
    // name nullptr stops the sound that plays. force plays it even while the
    // sound switch is off. SoundMode::toEnd holds the caller until the sound
    // has played; events arriving meanwhile wait for the next pump.
    virtual void sound(const char* name, SoundMode mode, bool force) = 0;
    // Makes a cursor id just given to the element under the pointer show at
    // once, without a mouse move.
    virtual void kursor() = 0;

    // --- high-score list ----------------------------------------------------
    virtual void showForm3() = 0;
    virtual void closeForm3() = 0;
    // Enters a finished game's score under the user name (writes the file).
    virtual void BLEintragen(const std::string& usr, int pu) = 0;
};

} // namespace game
