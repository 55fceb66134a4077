#pragma once
// The drawers of the single pictures, grouped by where they appear.

#include "game/sizes.h"

#include <QColor>
#include <QImage>
#include <QSize>

namespace res::art {

// A picture's size from game/sizes.h as Qt's.
constexpr QSize natural(game::Size size) {
    return {size.width, size.height};
}

// Colour keys: magenta where the shape may hold white, white where the
// picture is meant to be shown with its white surroundings left out.
inline constexpr QRgb magentaKey = 0xffff00ff;
inline constexpr QRgb whiteKey = 0xffffffff;

// Each draws its picture at `size`; its natural size is the catalogue's.

// Title strip and its buttons.
QImage drawStrip(QSize size);
QImage drawCloseButton(QSize size);
QImage drawMinimiseButton(QSize size);
QImage drawEmblem(QSize size);
QImage drawLoudspeaker(bool soundOn, bool pressed, QSize size);

// The table.
QImage drawBoard(QSize size);
QImage drawTurnArrow(QSize size);
QImage drawRedealArrow(QSize size);
QImage drawFrame(QSize size);
QImage drawTexture(QColor base, double contrast, unsigned seed, QSize size);
// The average colour of the active table texture.
QColor tableColour();

// Lettering and text.
QImage drawTitleLettering(QSize size);
QImage drawRulesPanel(QSize size);
QImage drawNotice(const char* const (&lines)[4], QSize size);

} // namespace res::art
