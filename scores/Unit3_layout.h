#pragma once
// The high-score window's layout in table pixels, without widgets: where the
// window's parts stand as created, the frame it takes once the list's panel
// is built, and the row of buttons and the score line for each showing.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace scores {

// Where the list's panel lies in the window.
inline constexpr QPoint panelPlace{50, 85};
// Both buttons' size.
inline constexpr QSize scoreButton{140, 50};

// The window, its background, the title "Bestenliste" and the buttons' top.
struct ScoreFrame {
    QSize window;
    QRect background;
    QPoint title;
    int buttonTop = 0;
};

// The buttons and the score line of one showing.
struct ScoreRow {
    QRect lsch;    // "Liste leeren", where it shows
    QRect abbruch; // "Schließen"
    QPoint score;  // the score of a game that missed the list
};

// The stored form, before the list has been shown.
ScoreFrame createdFrame();
ScoreRow createdRow();

// The frame around a panel of the given size: the panel with margins, the
// background over the whole window, the title centred 30 pixels from the
// top, the buttons 72 pixels above the bottom.
ScoreFrame frameFor(QSize panel, QSize title);

// The row for a window width: with "Liste leeren" both buttons stand 50
// pixels from the edges, alone "Schließen" is centred; the score line is
// centred, 10 pixels below the buttons' top.
ScoreRow rowFor(int windowWidth, int buttonTop, bool clearShown, QSize score);

} // namespace scores
