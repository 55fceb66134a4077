#pragma once

#include "game/layout.h"
#include "game/spiel.h"
#include "game/table_ops.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A table for the rules without a window: elements are plain records, the
// clock is virtual and the event queue is a script of timed callbacks.
// Pumping delivers what is due, then jumps the clock to the next event.
namespace gametest {

using game::Element;

inline constexpr int elementCount = static_cast<int>(game::Element::Label2) + 1;

struct ElementState {
    game::Rect r;
    bool visible = false;
    int cursor = game::idleCursor;
    int tag = 0;
    std::string text;
    game::Colour colour = 0;
    std::string code; // face put on a card
};

struct SoundCall {
    std::string name; // empty: stop
    game::SoundMode mode;
    std::uint64_t at;
};

class FakeTable : public game::TableOps {
public:
    // A client area of w x h laid out like the window does for faktor.
    FakeTable(float faktor, int w = 1000, int h = 1040);

    void attach(game::Spiel& g) { game_ = &g; }
    // Lays the table out anew for a client of w x h, as the window does when
    // it is given another size: the board and its arrows take their places,
    // then the rules are told.
    void relayOut(int w, int h);

    // --- script ----------------------------------------------------------
    void at(std::uint64_t time, std::function<void()> fn);
    void after(std::uint64_t delay, std::function<void()> fn) { at(now_ + delay, std::move(fn)); }
    // Runs the event loop until the clock reaches `until` (top level).
    void runUntil(std::uint64_t until);
    // Runs until nothing is scheduled but the repeating clock timer.
    void runIdle(std::uint64_t limit = 3'600'000);
    bool queueEmpty() const { return events_.empty(); }
    // Called after every delivered event; topLevel when no handler is
    // still running beneath it.
    std::function<void(bool topLevel)> afterEvent;

    // --- input as the window delivers it -----------------------------------
    std::optional<Element> hit(game::Point p) const;
    void click(game::Point p);
    void doubleClick(game::Point p);
    void clickElement(Element e);       // at the element's centre
    void doubleClickElement(Element e); // at the element's centre
    game::Point centre(Element e) const;
    bool inside(game::Point p) const { return p.x >= 0 && p.x < w_ && p.y >= 0 && p.y < h_; }

    // --- inspection --------------------------------------------------------
    const ElementState& el(Element e) const { return els_[idx(e)]; }
    int zIndex(Element e) const; // higher lies above
    std::uint64_t now() const { return now_; }
    int screenCursor = 0;
    std::string startWords = "Start";
    game::Colour startColour = game::frb1;
    int startRepaints = 0;
    bool form3Shown = false;
    std::vector<std::pair<std::string, int>> entries;
    std::vector<SoundCall> sounds;
    std::map<std::string, std::uint64_t> soundLength{{"click", 40}, {"arrow", 60}, {"ut", 300}};
    bool quitting = false;
    // Entering a score fails as a failed write of the list does: it throws.
    bool entryFails = false;
    // Runs inside a sound played to its end, as if events came in meanwhile.
    std::function<void(const std::string& name)> whileSoundPlays;
    int kursorCalls = 0;
    int height() const { return h_; }

    // --- TableOps ----------------------------------------------------------
    int left(Element e) const override { return el(e).r.left; }
    int top(Element e) const override { return el(e).r.top; }
    void setLeft(Element e, int x) override { els_[idx(e)].r.left = x; }
    void setTop(Element e, int y) override { els_[idx(e)].r.top = y; }
    game::Rect bounds(Element e) const override { return el(e).r; }
    // A board laid elsewhere is the table laid out with the board there: the
    // pile places go with it.
    void setBounds(Element e, game::Rect r) override;
    bool visible(Element e) const override { return el(e).visible; }
    void setVisible(Element e, bool shown) override { els_[idx(e)].visible = shown; }
    void bringToFront(Element e) override;
    int stackOrder(Element e) const override { return zIndex(e); }
    int cursor(Element e) const override { return el(e).cursor; }
    void setCursor(Element e, int id) override { els_[idx(e)].cursor = id; }
    int tag(Element e) const override { return el(e).tag; }
    void setTag(Element e, int value) override { els_[idx(e)].tag = value; }
    void setText(Element label, const std::string& text) override { els_[idx(label)].text = text; }
    std::string text(Element label) const override { return el(label).text; }
    void setFontColour(Element label, game::Colour c) override { els_[idx(label)].colour = c; }
    game::Colour fontColour(Element label) const override { return el(label).colour; }
    void setScreenCursor(int id) override { screenCursor = id; }
    int clientWidth() const override { return w_; }
    const game::TableLayout& layout() const override { return layout_; }
    void setTimerInterval(game::Timer t, unsigned ms) override;
    unsigned timerInterval(game::Timer t) const override { return timer(t).interval; }
    void setStartWords(const std::string& words) override { startWords = words; }
    void setStartColour(game::Colour c) override { startColour = c; }
    void repaintStart() override { ++startRepaints; }
    std::uint64_t tickCount() const override { return now_; }
    void pumpUntil(std::uint64_t deadline, const std::function<bool()>& stop) override;
    bool terminating() const override { return quitting; }
    void bilder(Element card, const std::string& code, int w, int h, int mode) override;
    void sound(const char* name, game::SoundMode mode, bool force) override;
    void kursor() override { ++kursorCalls; }
    void showForm3() override { form3Shown = true; }
    void closeForm3() override { form3Shown = false; }
    void BLEintragen(const std::string& usr, int pu) override {
        entries.emplace_back(usr, pu);
        if (entryFails) {
            throw std::runtime_error("the list cannot be written");
        }
    }

private:
    struct TimerState {
        unsigned interval = 0;
        std::uint64_t due = 0;
        bool running = false; // its handler is on the stack
    };
    static std::size_t idx(Element e) { return static_cast<std::size_t>(e); }
    TimerState& timer(game::Timer t) { return timers_[t == game::Timer::Timer1 ? 0 : 1]; }
    const TimerState& timer(game::Timer t) const {
        return timers_[t == game::Timer::Timer1 ? 0 : 1];
    }
    bool deliverOne();
    std::optional<std::uint64_t> nextDue() const;

    int w_;
    int h_;
    float faktor_;
    game::TableLayout layout_;
    std::array<ElementState, elementCount> els_{};
    std::vector<Element> z_; // bottom first
    std::array<TimerState, 2> timers_{};
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::function<void()>> events_; // (time, seq)
    std::uint64_t now_ = 0;
    std::uint64_t seq_ = 0;
    int depth_ = 0;
    game::Spiel* game_ = nullptr;
};

} // namespace gametest
