/*
 * Replaces the window with plain records, a virtual clock and two timers, so that rules with waits
 * run at once and repeatably. pumpUntil() delivers the scripted callbacks and timers, and moves
 * the clock on when nothing is due. The rules can call it through TableOps while they wait, so
 * pumps nest and handlers run inside other handlers. Clicks go through hit() to the topmost
 * element and on to the game's handler, which needs attach() first.
 */
#include "tests/game/fake_table.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace gametest {

using game::Point;
using game::Rect;

FakeTable::FakeTable(float faktor, int w, int h)
    : w_(w)
    , h_(h)
    , faktor_(faktor)
    , layout_(game::layOut(w, h, faktor)) {
    const game::TableLayout& layout = layout_;
    els_[idx(Element::brett)].r = layout.brett;
    els_[idx(Element::pfeil)].r = layout.pfeil;
    els_[idx(Element::pfeil2)].r = layout.pfeil2;
    const Rect card{0, 0, layout.geo.face.width, layout.geo.face.height};
    for (int i = 0; i < game::cardCount; ++i) {
        els_[static_cast<std::size_t>(i)].r = card;
    }
    els_[idx(Element::rck)].r = card;
    for (const Element f : {Element::rahmen0, Element::rahmen1}) {
        els_[idx(f)].r = {0, 0, layout.geo.rahmen.width, layout.geo.rahmen.height};
    }
    els_[idx(Element::txt)].visible = true;
    // z_ runs from bottom to top: board and labels, then the cards, then the two frames. An
    // element must be listed here before bringToFront() is used on it, as that erases whatever
    // std::find returns.
    for (const Element e :
         {Element::brett, Element::pfeil, Element::pfeil2, Element::txt, Element::schrift,
          Element::pulb, Element::puly, Element::pub, Element::puy, Element::Lwert, Element::Label1,
          Element::LZeit, Element::Label2, Element::rck}) {
        z_.push_back(e);
    }
    for (int i = 0; i < game::cardCount; ++i) {
        z_.push_back(game::cardElement(i));
    }
    z_.push_back(Element::rahmen0);
    z_.push_back(Element::rahmen1);
}

void FakeTable::relayOut(int w, int h) {
    // Kept because neuAusgelegt() is given the old width after w_ has changed.
    const int before = w_;
    w_ = w;
    h_ = h;
    layout_ = game::layOut(w, h, faktor_);
    els_[idx(Element::brett)].r = layout_.brett;
    els_[idx(Element::pfeil)].r = layout_.pfeil;
    els_[idx(Element::pfeil2)].r = layout_.pfeil2;
    if (game_ != nullptr) {
        game_->neuAusgelegt(before);
    }
}

void FakeTable::setBounds(Element e, game::Rect r) {
    els_[idx(e)].r = r;
    if (e == Element::brett) {
        layout_.brett = r;
        layout_.stelle = layout_.geo.stelle(r);
        layout_.stelle2 = layout_.geo.stelle2(r);
    }
}

void FakeTable::at(std::uint64_t time, std::function<void()> fn) {
    // The sequence number keeps callbacks of the same time apart and in the order they were
    // queued. A time already past is delivered by the next pump, without turning the clock back.
    events_.emplace(std::pair{time, seq_++}, std::move(fn));
}

void FakeTable::bringToFront(Element e) {
    z_.erase(std::find(z_.begin(), z_.end(), e));
    z_.push_back(e);
}

int FakeTable::zIndex(Element e) const {
    return static_cast<int>(std::find(z_.begin(), z_.end(), e) - z_.begin());
}

void FakeTable::setTimerInterval(game::Timer t, unsigned ms) {
    TimerState& s = timer(t);
    s.interval = ms;
    // The period starts anew from now, even if the interval is unchanged: 1000 set at 250 is due
    // at 1250. An interval of 0 switches the timer off.
    s.due = now_ + ms;
}

void FakeTable::bilder(Element card, const std::string& code, int w, int h, int) {
    ElementState& s = els_[idx(card)];
    s.code = code;
    // The size is cut, not rounded: a width of 71 at factor 1.7 becomes 120.
    s.r.width = game::cut(w, faktor_);
    s.r.height = game::cut(h, faktor_);
}

void FakeTable::sound(const char* name, game::SoundMode mode, bool) {
    sounds.push_back({name ? name : "", mode, now_});
    if (name && mode == game::SoundMode::toEnd) {
        // The caller is held; events arriving meanwhile wait for a pump.
        const auto it = soundLength.find(name);
        now_ += it == soundLength.end() ? 100 : it->second;
        if (whileSoundPlays) {
            whileSoundPlays(name);
        }
    }
}

std::optional<std::uint64_t> FakeTable::nextDue() const {
    std::optional<std::uint64_t> next;
    auto consider = [&](std::uint64_t t) {
        if (!next || t < *next) {
            next = t;
        }
    };
    if (!events_.empty()) {
        consider(events_.begin()->first.first);
    }
    for (const TimerState& t : timers_) {
        // A timer whose handler is running cannot be delivered, so it must not count here: once
        // its due time had passed, pumpUntil() would find it again and again without the clock
        // moving.
        if (t.interval > 0 && !t.running) {
            consider(t.due);
        }
    }
    return next;
}

bool FakeTable::deliverOne() {
    // The earliest due event; timers before script entries of the same time.
    int timerIndex = -1;
    for (int i = 0; i < 2; ++i) {
        const TimerState& t = timers_[static_cast<std::size_t>(i)];
        if (t.interval > 0 && !t.running && t.due <= now_ &&
            (timerIndex < 0 || t.due < timers_[static_cast<std::size_t>(timerIndex)].due)) {
            timerIndex = i;
        }
    }
    const auto ev = events_.begin();
    const bool scriptDue = ev != events_.end() && ev->first.first <= now_;
    if (timerIndex >= 0 &&
        (!scriptDue || timers_[static_cast<std::size_t>(timerIndex)].due <= ev->first.first)) {
        TimerState& t = timers_[static_cast<std::size_t>(timerIndex)];
        // The next period counts from delivery, so missed ticks are not made up: an interval of
        // 1000 due at 1000 but delivered at 3500 comes next at 4500. Setting running keeps a pump
        // inside the handler from entering it again.
        t.due = now_ + t.interval;
        t.running = true;
        if (game_) {
            if (timerIndex == 0) {
                game_->Timer1Timer();
            } else {
                game_->Timer3Timer();
            }
        }
        timers_[static_cast<std::size_t>(timerIndex)].running = false;
    } else if (scriptDue) {
        // Taken out of the queue before the call, because fn may pump in turn and would otherwise
        // be delivered a second time.
        std::function<void()> fn = std::move(ev->second);
        events_.erase(ev);
        fn();
    } else {
        return false;
    }
    if (afterEvent) {
        afterEvent(depth_ == 1);
    }
    return true;
}

void FakeTable::pumpUntil(std::uint64_t deadline, const std::function<bool()>& stop) {
    ++depth_;
    struct Leave {
        int& d;
        ~Leave() { --d; }
    } leave{depth_};
    for (;;) {
        while (deliverOne()) {
        }
        // Checked only once everything due has been delivered, so even a deadline already reached
        // lets due events through.
        if (stop() || now_ >= deadline) {
            return;
        }
        const auto next = nextDue();
        if (!next) {
            // The largest deadline means waiting for stop alone. With nothing scheduled, no event
            // is left to make it true, so this throws instead of jumping to the end of time.
            if (deadline == std::numeric_limits<std::uint64_t>::max()) {
                throw std::logic_error("a wait that nothing can end");
            }
            now_ = deadline;
        } else {
            // Goes to the next event or the deadline, whichever is earlier, and never back: from
            // 1000, with an event at 1300 and a deadline of 1200, the clock goes to 1200.
            now_ = std::max(now_, std::min(*next, deadline));
        }
    }
}

void FakeTable::runUntil(std::uint64_t until) {
    pumpUntil(until, [] { return false; });
}

// The limit counts from now. A timer interval other than 0 keeps this going, so with a timer left
// ticking it ends only at the limit.
void FakeTable::runIdle(std::uint64_t limit) {
    pumpUntil(now_ + limit, [this] {
        return events_.empty() && timers_[0].interval == 0 && timers_[1].interval == 0;
    });
}

// Searches from the top of z_ down, passing over labels and hidden elements. Right and bottom
// edges are exclusive: a card at 191 of width 71 is hit up to 261.
std::optional<Element> FakeTable::hit(Point p) const {
    if (!inside(p)) {
        return std::nullopt;
    }
    for (auto it = z_.rbegin(); it != z_.rend(); ++it) {
        const Element e = *it;
        const bool clickable = game::isCard(e) || e == Element::rahmen0 || e == Element::rahmen1 ||
                               e == Element::pfeil || e == Element::pfeil2 || e == Element::brett ||
                               e == Element::rck;
        const ElementState& s = el(e);
        if (clickable && s.visible && p.x >= s.r.left && p.x < s.r.right() && p.y >= s.r.top &&
            p.y < s.r.top + s.r.height) {
            return e;
        }
    }
    return std::nullopt;
}

void FakeTable::click(Point p) {
    if (!inside(p)) {
        return; // outside the window: removed cards lie there
    }
    const auto e = hit(p);
    // A hit on rck reaches none of the branches: it shields what lies below and the click is
    // dropped.
    if (!e) {
        game_->Image1Click();
    } else if (game::isCard(*e)) {
        game_->genClick(*e);
    } else if (*e == Element::rahmen0 || *e == Element::rahmen1) {
        game_->xClick(*e);
    } else if (*e == Element::pfeil) {
        game_->zusClick();
    } else if (*e == Element::pfeil2) {
        game_->pfeil2Click();
    } else if (*e == Element::brett) {
        const Rect b = el(Element::brett).r;
        game_->brettMouseDown(p.x - b.left, p.y - b.top);
    }
}

void FakeTable::doubleClick(Point p) {
    // The first click is handled in full and may move or hide cards, so the point is looked up
    // again for the second. The arrows get only the first click, the board gets both.
    click(p);
    const auto e = hit(p);
    if (!e) {
        return;
    }
    if (game::isCard(*e)) {
        game_->gendClick(*e);
    } else if (*e == Element::rahmen0 || *e == Element::rahmen1) {
        game_->yClick(*e);
    } else if (*e == Element::brett) {
        const Rect b = el(Element::brett).r;
        game_->brettMouseDown(p.x - b.left, p.y - b.top);
    }
}

Point FakeTable::centre(Element e) const {
    const Rect r = el(e).r;
    return {r.left + r.width / 2, r.top + r.height / 2};
}

void FakeTable::clickElement(Element e) {
    click(centre(e));
}
void FakeTable::doubleClickElement(Element e) {
    doubleClick(centre(e));
}

} // namespace gametest
