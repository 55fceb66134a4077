/*
 * Turns random numbers into mouse and key input on the stage's X server. The constructor computes
 * the target rectangles once from the screen size; after that each call of act draws an action by
 * weight, picks a point inside a matching rectangle and clicks there. Most actions do not look at
 * what the table shows, so a click may well land on an empty place. The server and the generator
 * are held by reference and must outlive the object, and every draw advances the caller's
 * generator.
 */
#include "tests/soak/monkey_input.h"

#include "game/deck.h"
#include "game/layout.h"

#include <QThread>

#include <array>

namespace soak {
namespace {

using namespace std::chrono_literals;

// The weights add up to 1000, the range of the roll in act. With a smaller sum the leftover rolls
// would become waits; with a larger one the last entries would lose their share.
struct Weighted {
    Action action;
    int weight; // per thousand
};

// Mostly the cards and the piles, as a player plays; the rare actions end or
// hide the table.
constexpr std::array<Weighted, 12> weights{{
    {Action::card, 300},
    {Action::doubleClick, 90},
    {Action::rightClick, 30},
    {Action::pile, 150},
    {Action::arrow, 100},
    {Action::start, 50},
    {Action::anywhere, 60},
    {Action::scoreList, 90},
    {Action::soundSwitch, 15},
    {Action::minimiseAndRestore, 8},
    {Action::wait, 105},
    {Action::endedProgram, 2},
}};

// Indexed by the enum's value, so the names must stand in the order of Action.
const char* nameOf(Action a) {
    static constexpr std::array<const char*, 12> names{
        "card",       "double click", "right click",          "pile", "arrow", "start", "anywhere",
        "score list", "sound",        "minimise and restore", "wait", "end"};
    return names[static_cast<std::size_t>(a)];
}

QRect rectOf(const game::Rect& r) {
    return {r.left, r.top, r.width, r.height};
}

} // namespace

// Takes the places from the game's own layout code, so they follow a change there. They are used
// as screen positions without an offset, which needs a table that fills the screen from its top
// left corner.
Targets targetsFor(QSize screen, float faktor) {
    const game::TableLayout l = game::layOut(screen.width(), screen.height(), faktor);
    Targets t;
    for (int s = 0; s < game::pyramidCards; ++s) {
        const game::Point p = l.pyramid[static_cast<std::size_t>(s)];
        // Above the bottom row only the top strip of a card shows.
        t.pyramid.emplace_back(p.x, p.y, l.geo.breitf, s < game::waag ? l.geo.hochf : game::hd2);
    }
    t.stock = rectOf(l.geo.card(l.stelle));
    t.waste = rectOf(l.geo.card(l.stelle2));
    t.board = rectOf(l.brett);
    t.arrow = rectOf(l.pfeil);
    t.start = rectOf(l.start);
    t.close = rectOf(l.aus);
    t.minimise = rectOf(l.min);
    t.sound = rectOf(l.lsp);
    t.table = QRect(QPoint(0, 0), screen);
    return t;
}

// The constant faktor is 1.5, the same as the PRZ that Stage::prepare writes. The two must agree,
// or the rectangles no longer match the table.
MonkeyInput::MonkeyInput(const e2e::XServer& x, std::mt19937& random)
    : x_(x)
    , random_(random)
    , targets_(targetsFor(x.size(), faktor)) {}

// Gives 0 to n - 1; n must be at least 1.
int MonkeyInput::below(int n) {
    return std::uniform_int_distribution<int>(0, n - 1)(random_);
}

// A rectangle with left 10 and width 5 gives x from 10 to 14. An empty one gives its top left
// corner instead of an invalid range for below.
QPoint MonkeyInput::inside(const QRect& r) {
    return {r.left() + below(std::max(1, r.width())), r.top() + below(std::max(1, r.height()))};
}

void MonkeyInput::click(QPoint at, int button) const {
    x_.click(at, button);
}

// Both clicks come from one xdotool call, so the 60 ms between them do not depend on how long a
// process takes to start.
void MonkeyInput::doubleClick(QPoint at) const {
    x_.move(at);
    x_.tool(QStringLiteral("xdotool"),
            {QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
             QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("1")});
}

// Three times in four a pyramid slot, otherwise stock or waste with one chance in eight each.
QRect MonkeyInput::anyCard() {
    if (below(4) == 0) {
        return below(2) ? targets_.stock : targets_.waste;
    }
    return targets_.pyramid[static_cast<std::size_t>(below(game::pyramidCards))];
}

// The high-score window's two buttons lie in its bottom strip: "Liste
// leeren" on the left, "Schließen" centred or on the right.
void MonkeyInput::clickScoreList() {
    const std::vector<QString> shown = x_.windows(QStringLiteral("Form3"));
    if (shown.empty()) {
        click(inside(anyCard()));
        return;
    }
    const QRect w = x_.geometry(shown.front());
    // In a window of 521 by 510 the strip covers x 40 to 480 and y 434 to 488, just around buttons
    // that stand at x 50 to 470 and y 438 to 487. One click in three goes anywhere in the window
    // instead.
    const QRect buttons(w.left() + 40, w.bottom() - 75, w.width() - 80, 55);
    click(below(3) == 0 ? inside(w) : inside(buttons));
}

QString MonkeyInput::minimiseAndRestore(ProgramRun& run) {
    click(inside(targets_.minimise));
    // Minimised, the window is no longer shown; a second start brings it back.
    e2e::pollUntil([&] { return x_.windows(QStringLiteral("Vorlo (13)")).empty(); }, 20s);
    // The wait before this keeps waitShown from taking the window not yet minimised for the
    // restored one.
    return run.secondStart();
}

Action MonkeyInput::act(ProgramRun& run, QString& why) {
    int roll = below(1000);
    Action chosen = Action::wait;
    // Each weight passed is taken off the roll: 350 is not below 300, becomes 50, and 50 is below
    // 90, so a double click is chosen.
    for (const Weighted& w : weights) {
        if (roll < w.weight) {
            chosen = w.action;
            break;
        }
        roll -= w.weight;
    }
    ++counts_[chosen];
    switch (chosen) {
    case Action::card:
        click(inside(anyCard()));
        break;
    case Action::doubleClick:
        doubleClick(inside(anyCard()));
        break;
    case Action::rightClick:
        click(inside(below(2) ? anyCard() : targets_.table), 3);
        break;
    case Action::pile:
        click(inside(below(2) ? targets_.stock : targets_.waste));
        break;
    case Action::arrow:
        click(inside(targets_.arrow));
        break;
    case Action::start:
        click(inside(targets_.start));
        if (below(4) == 0) {
            click(inside(targets_.start)); // once more, in the middle of the deal
        }
        break;
    case Action::anywhere: {
        // Anywhere but the close button, which has an action of its own.
        QPoint at = inside(targets_.table);
        // Drawing again, rather than shifting the point, keeps the rest of the table equally
        // likely.
        while (targets_.close.contains(at)) {
            at = inside(targets_.table);
        }
        click(at);
        break;
    }
    case Action::scoreList:
        clickScoreList();
        break;
    case Action::soundSwitch:
        click(inside(targets_.sound));
        break;
    case Action::minimiseAndRestore:
        why = minimiseAndRestore(run);
        break;
    case Action::wait:
        QThread::msleep(static_cast<unsigned long>(300 + below(2700)));
        break;
    case Action::endedProgram:
        if (below(2) == 0) {
            endProgram(run);
        } else {
            click(inside(targets_.close));
        }
        // No pause here, so the caller can go straight on to wait for the program's end.
        return chosen;
    }
    QThread::msleep(static_cast<unsigned long>(below(250)));
    return chosen;
}

void MonkeyInput::endProgram(ProgramRun& run) {
    // Keys go to the window under the pointer.
    x_.move(inside(targets_.board));
    x_.focus(run.window());
    x_.key(QStringLiteral("Escape"));
}

QString MonkeyInput::countsText() const {
    QString text;
    for (const auto& [action, n] : counts_) {
        text += QStringLiteral(" %1 %2,").arg(QString::fromLatin1(nameOf(action))).arg(n);
    }
    // Takes off the last comma; with no action counted the text is empty and stays so.
    text.chop(1);
    return text;
}

} // namespace soak
