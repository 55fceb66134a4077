#pragma once
// The program's icon: a king of hearts fanned over a card back on the title
// strip's blue-violet. It is one set of filled outlines, painted into each
// size and written out as SVG, so the raster sizes and the scalable icon
// always show the same picture.

#include <QByteArray>
#include <QColor>
#include <QGradientStops>
#include <QImage>
#include <QPainterPath>
#include <vector>

namespace res::art {

struct IconShape {
    // A solid colour, or a linear gradient when `stops` is not empty.
    struct Fill {
        QColor colour{};
        QPointF from{};
        QPointF to{};
        QGradientStops stops{};
    };
    QPainterPath path{}; // on a 256-unit square
    Fill fill{};
};

// The outlines, back to front, with the detail that `size` pixels can show.
std::vector<IconShape> iconShapes(int size);

// The icon at size x size pixels with alpha (ARGB32 premultiplied).
QImage drawIcon(int size);

// The scalable icon: the full-detail outlines as an SVG document.
QByteArray iconSvg();

} // namespace res::art
