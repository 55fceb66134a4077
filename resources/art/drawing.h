#pragma once
// The drawers of the single pictures, grouped by where they appear.

#include <QColor>
#include <QImage>

namespace res::art {

// Colour keys: magenta where the shape may hold white, white where the
// picture is meant to be shown with its white surroundings left out.
inline constexpr QRgb magentaKey = 0xffff00ff;
inline constexpr QRgb whiteKey = 0xffffffff;

// Title strip and its buttons.
QImage drawStrip();
QImage drawCloseButton();
QImage drawMinimiseButton();
QImage drawEmblem();
QImage drawLoudspeaker(bool soundOn, bool pressed);

// The table.
QImage drawBoard();
QImage drawTurnArrow();
QImage drawRedealArrow();
QImage drawFrame();
QImage drawTexture(QColor base, double contrast, unsigned seed);
// The average colour of the active table texture.
QColor tableColour();

// Lettering and text.
QImage drawTitleLettering();
QImage drawRulesPanel();
QImage drawNotice(const char* const (&lines)[4]);

} // namespace res::art
