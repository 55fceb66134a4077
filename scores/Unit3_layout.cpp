/*
 * Turns sizes into positions by plain arithmetic: the created pair holds fixed starting values,
 * and rowFor builds on the button top that frameFor derives.
 */
#include "scores/Unit3_layout.h"

namespace scores {

namespace {

int centred(int outer, int inner) {
    // Negative when inner is wider, so it overhangs both sides.
    return (outer - inner) / 2;
}

} // namespace

ScoreFrame createdFrame() {
    return {QSize(521, 270), QRect(40, 56, 105, 105), QPoint(184, 30), 197};
}

ScoreRow createdRow() {
    const int top = createdFrame().buttonTop;
    return {QRect(QPoint(40, top), scoreButton), QRect(QPoint(211, top), scoreButton),
            QPoint(211, 151)};
}

ScoreFrame frameFor(QSize panel, QSize title) {
    // With the panel at panelPlace (50, 85), 70 pixels remain right of it and 95 below, so the
    // buttons start 23 under it.
    const QSize window = panel + QSize(120, 180);
    return {window, QRect(QPoint(0, 0), window), QPoint(centred(window.width(), title.width()), 30),
            window.height() - 72};
}

ScoreRow rowFor(int windowWidth, int buttonTop, bool clearShown, QSize score) {
    constexpr int edge = 50;
    // A width of 521 gives 331 beside the other button, 190 alone.
    const int abbruch = clearShown ? windowWidth - scoreButton.width() - edge
                                   : centred(windowWidth, scoreButton.width());
    return {QRect(QPoint(edge, buttonTop), scoreButton),
            QRect(QPoint(abbruch, buttonTop), scoreButton),
            QPoint(centred(windowWidth, score.width()), buttonTop + 10)};
}

} // namespace scores
