#pragma once
// The program's buttons as they paint themselves, and its title strip, to find
// them in screenshots.

#include "game/colour.h"

#include <QImage>
#include <QPoint>
#include <QString>

namespace e2e {

// The start button as it paints itself, on a background it never uses, at
// the shrink set in this process (on a screen of d = 1).
QImage startButtonFace(const QString& words = QStringLiteral("Start"),
                       game::Colour colour = 16751001);
// Share of a button face's pixels (all but the background it was painted
// on) that the screenshot has at the same place.
double faceShare(const QImage& shot, QPoint at, const QImage& face);
// The first row, from the top, where the title strip's gradient begins at
// column x over its whole 60 rows; -1 when there is none.
int titleStripTop(const QImage& shot, int x);

} // namespace e2e
