/*
 * Provides the canvas, painter set-up, colour-key conversion, font, strip colour and noise that
 * the drawers build on. A typical picture starts on a transparent premultiplied canvas, is drawn
 * through a prepared painter and may then pass through keyOut, which relies on the canvas's alpha
 * to tell the shape from its surroundings. The noise functions keep no state, so equal arguments
 * give equal results.
 */
#include "resources/art/paint_tools.h"

#include <algorithm>
#include <cmath>

namespace res::art {

QImage shapeCanvas(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialised, so the canvas has to be cleared before anything is
    // blended onto it.
    image.fill(Qt::transparent);
    return image;
}

QImage shapeCanvas(QSize size) {
    return shapeCanvas(size.width(), size.height());
}

void prepare(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

void prepare(QPainter& painter, QSize natural) {
    prepare(painter);
    const QPaintDevice* device = painter.device();
    if (device->width() != natural.width() || device->height() != natural.height()) {
        // The scale adds to the painter's present transform, so this belongs before any drawing
        // and only once per painter. A natural width of 32 on a 64-pixel device gives a factor of
        // 2.
        painter.scale(static_cast<double>(device->width()) / natural.width(),
                      static_cast<double>(device->height()) / natural.height());
    }
}

namespace {

int blendChannel(int shape, int ground, int alpha) {
    // Premultiplied source over an opaque ground.
    return std::clamp(shape + (ground * (255 - alpha) + 127) / 255, 0, 255);
}

QRgb offKey(QRgb colour, QRgb key) {
    // Colours made with qRgb have alpha 255, so a key must be opaque too or this comparison never
    // matches.
    if (colour != key) {
        return colour;
    }
    const int blue = qBlue(colour);
    // The step goes towards the middle of the range so it cannot overflow: blue 255 becomes 254,
    // and 0 becomes 1.
    return qRgb(qRed(colour), qGreen(colour), blue > 127 ? blue - 1 : blue + 1);
}

} // namespace

QImage keyOut(const QImage& shape, const Ground& ground, QRgb key) {
    return keyOut(shape, ground, key, shape.size());
}

QImage keyOut(const QImage& shape, const Ground& ground, QRgb key, QSize natural) {
    const QImage source = shape.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage result(source.size(), QImage::Format_RGB888);
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        uchar* out = result.scanLine(y);
        for (int x = 0; x < source.width(); ++x) {
            const QRgb s = in[x];
            const int alpha = qAlpha(s);
            QRgb colour = key;
            if (alpha > 0) {
                // The ground is asked in natural coordinates. Column 31 of 64 with a natural width
                // of 32 asks for 15; rounding down keeps the last column below the natural width.
                const QColor g = ground(x * natural.width() / source.width(),
                                        y * natural.height() / source.height());
                colour = offKey(qRgb(blendChannel(qRed(s), g.red(), alpha),
                                     blendChannel(qGreen(s), g.green(), alpha),
                                     blendChannel(qBlue(s), g.blue(), alpha)),
                                key);
            }
            out[3 * x] = static_cast<uchar>(qRed(colour));
            out[3 * x + 1] = static_cast<uchar>(qGreen(colour));
            out[3 * x + 2] = static_cast<uchar>(qBlue(colour));
        }
    }
    return result;
}

QFont sansFont(int pixelSize, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QColor stripColour(double y) {
    // Light at the top edge, deep blue-violet at the bottom.
    const double t = std::clamp(y / 59.0, 0.0, 1.0);
    // This curve is flat at both ends, so the colour eases in and out. Halfway, at y 29.5, the
    // shade is 0.5 and red is 79; rows outside 0 to 59 take the end colours.
    const double shade = t * t * (3 - 2 * t);
    auto mix = [shade](double top, double bottom) {
        return static_cast<int>(std::lround(top + (bottom - top) * shade));
    };
    return QColor(mix(112, 46), mix(104, 36), mix(222, 138));
}

std::uint32_t hash32(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

namespace {

double lattice(int i, int j, int cells, std::uint32_t seed) {
    const auto wrap = [cells](int v) {
        // The remainder of a negative number is negative in C++, so cells is added: with 8 cells,
        // -1 becomes 7. Index 8 becomes 0, which makes the right edge of a tile meet its left one.
        return static_cast<std::uint32_t>(((v % cells) + cells) % cells);
    };
    const std::uint32_t h = hash32(wrap(i) * 73856093U ^ wrap(j) * 19349663U ^ seed * 83492791U);
    // The low 16 bits divided by 65535 give a value from 0 to 1, both ends included.
    return static_cast<double>(h & 0xffffU) / 65535.0;
}

double smooth(double t) {
    return t * t * (3 - 2 * t);
}

} // namespace

double tiledNoise(double x, double y, int period, int cells, std::uint32_t seed) {
    const double fx = x * cells / period;
    const double fy = y * cells / period;
    // floor, unlike a plain cast, also rounds down below zero, so the fraction stays within 0 to
    // 1. With 8 cells in a period of 64, x 10 lies at 1.25: cell 1, fraction 0.25, smoothed to
    // about 0.156.
    const int ix = static_cast<int>(std::floor(fx));
    const int iy = static_cast<int>(std::floor(fy));
    const double tx = smooth(fx - ix);
    const double ty = smooth(fy - iy);
    const double top =
        lattice(ix, iy, cells, seed) * (1 - tx) + lattice(ix + 1, iy, cells, seed) * tx;
    const double bottom =
        lattice(ix, iy + 1, cells, seed) * (1 - tx) + lattice(ix + 1, iy + 1, cells, seed) * tx;
    // Each step is a weighted mean of lattice values, so the result cannot leave their range of 0
    // to 1.
    return top * (1 - ty) + bottom * ty;
}

} // namespace res::art
