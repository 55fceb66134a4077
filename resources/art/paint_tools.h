#pragma once
// Small drawing helpers shared by the pictures and cursors.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <functional>

namespace res::art {

// Every drawer works in the coordinates of its picture's natural size and
// can draw it at any size: the painter scales from the one to the other, so
// a picture for a screen of twice the density is drawn, not enlarged.

// A transparent 32-bit canvas to draw a shape on with antialiasing.
QImage shapeCanvas(int width, int height);
QImage shapeCanvas(QSize size);

// A painter on an image with antialiasing for shapes and text switched on,
// scaled from natural coordinates to the image's size.
void prepare(QPainter& painter);
void prepare(QPainter& painter, QSize natural);

// The colour seen under a picture at (x, y) of its own area, in natural
// coordinates.
using Ground = std::function<QColor(int x, int y)>;

// Turns a shape drawn on a transparent canvas into a 24-bit colour-keyed
// picture: untouched pixels take the key colour, all others are blended over
// the ground the picture will be shown on, so its antialiased edge matches
// the table. A blended pixel that would equal the key is moved off it by one
// step, so the key marks only what lies outside the shape.
QImage keyOut(const QImage& shape, const Ground& ground, QRgb key);
// The same for a shape drawn at another size than its natural one.
QImage keyOut(const QImage& shape, const Ground& ground, QRgb key, QSize natural);

// Fonts of the pictures, by pixel size, so the result does not depend on the
// screen's resolution. The sans face is metric-compatible with Arial.
QFont sansFont(int pixelSize, bool bold);

// The blue-violet of the title strip at row y of its 60 rows.
QColor stripColour(double y);

// A stable integer hash; the generator's only source of "randomness".
std::uint32_t hash32(std::uint32_t x);

// Value noise in [0, 1] that repeats every `period` pixels in x and y;
// `cells` lattice cells span one period.
double tiledNoise(double x, double y, int period, int cells, std::uint32_t seed);

} // namespace res::art
