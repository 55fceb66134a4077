#pragma once
// Random real input for the monkey: where the table's targets lie, and one
// action at a time chosen by weight.

#include "tests/soak/program_run.h"

#include <QRect>

#include <map>
#include <random>
#include <vector>

namespace soak {

// The places of the table the monkey aims at, as the layout puts them on the
// stage's screen.
struct Targets {
    std::vector<QRect> pyramid; // the 28 slots, the part of each a player sees
    QRect stock, waste;         // the two pile places
    QRect board, arrow, start;
    QRect close, minimise, sound;
    QRect table; // the whole client area
};
Targets targetsFor(QSize screen, float faktor);

enum class Action {
    card,
    doubleClick,
    rightClick,
    pile,
    arrow,
    start,
    anywhere,
    scoreList,
    soundSwitch,
    minimiseAndRestore,
    wait,
    endedProgram, // Escape or the close button: the run is over
};

class MonkeyInput {
public:
    MonkeyInput(const e2e::XServer& x, std::mt19937& random);

    // Chooses and performs one action on the running program. A failure to
    // come back from minimising is returned in why.
    Action act(ProgramRun& run, QString& why);
    // Escape on the table, as a player ends the game.
    void endProgram(ProgramRun& run);

    QString countsText() const;

private:
    int below(int n);
    QPoint inside(const QRect& r);
    void click(QPoint at, int button = 1) const;
    void doubleClick(QPoint at) const;
    QRect anyCard();
    void clickScoreList();
    QString minimiseAndRestore(ProgramRun& run);

    const e2e::XServer& x_;
    std::mt19937& random_;
    Targets targets_;
    std::map<Action, long> counts_;
};

} // namespace soak
