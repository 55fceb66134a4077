/*
 * Paints the board, the two arrows that lie on it, the frame shown over a card, and a tileable
 * texture. All but the texture take one path: a canvas of the wanted size, prepare with the
 * natural size, shapes in natural units, then keyOut with the colour lying behind the picture and
 * a key colour. Board and arrows share boardFelt, because an arrow's edges must match the felt
 * around it. The texture is computed pixel by pixel from a base colour and a seed instead.
 */
#include "resources/art/drawing.h"
#include "resources/art/paint_tools.h"
#include "resources/catalogue.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace res::art {

namespace {

constexpr int boardWidth = game::picture::brett.width;
constexpr int boardHeight = game::picture::brett.height;
constexpr int arrowWidth = game::picture::pfeil.width;
constexpr int arrowHeight = game::picture::pfeil.height;
constexpr int cardWidth = game::breit;
constexpr int cardHeight = game::hoch;

// The felt of the board at row y.
QColor boardFelt(double y) {
    // Each channel falls linearly: y 0 gives 70, 60, 158, the middle 57, 48, 133 and boardHeight
    // 44, 36, 108. Rows outside the board keep the nearest end colour.
    const double t = std::clamp(y / boardHeight, 0.0, 1.0);
    return QColor::fromRgbF(static_cast<float>((70 - 26 * t) / 255),
                            static_cast<float>((60 - 24 * t) / 255),
                            static_cast<float>((158 - 50 * t) / 255));
}

// An arrow pointing right across a 29x27 box.
QPainterPath rightArrow() {
    QPainterPath path;
    path.moveTo(2.5, 10);
    path.lineTo(15, 10);
    path.lineTo(15, 3.5);
    path.lineTo(26.8, 13.5);
    path.lineTo(15, 23.5);
    path.lineTo(15, 17);
    path.lineTo(2.5, 17);
    path.closeSubpath();
    return path;
}

QImage paintArrow(bool pointsLeft, QColor top, QColor bottom, QSize size) {
    QImage shape = shapeCanvas(size);
    QPainter p(&shape);
    prepare(p, {arrowWidth, arrowHeight});
    // Mirrors the one outline: x becomes arrowWidth - x, so with a width of 29 the tip at 26.8
    // lands at 2.2. Without the translation the flipped arrow would lie left of the canvas.
    if (pointsLeft) {
        p.translate(arrowWidth, 0);
        p.scale(-1, 1);
    }
    const QPainterPath arrow = rightArrow();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 90));
    // Under the mirror an offset of -1 moves right on the canvas, so both arrows cast their shadow
    // to the lower right.
    p.drawPath(arrow.translated(pointsLeft ? -1 : 1, 1));
    QLinearGradient face(0, 3, 0, 24);
    face.setColorAt(0, top);
    face.setColorAt(1, bottom);
    p.setPen(QPen(QColor(24, 18, 70), 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(face);
    p.drawPath(arrow);
    p.end();
    // The arrows lie centred on the board.
    const int top0 = (boardHeight - arrowHeight) / 2;
    return keyOut(shape, [top0](int, int y) { return boardFelt(top0 + y); }, magentaKey,
                  {arrowWidth, arrowHeight});
}

} // namespace

QColor tableColour() {
    return QColor(126, 120, 212);
}

QImage drawBoard(QSize size) {
    QImage shape = shapeCanvas(size);
    QPainter p(&shape);
    prepare(p, {boardWidth, boardHeight});
    const QRectF outer(0.5, 0.5, boardWidth - 1, boardHeight - 1);
    p.setPen(QPen(QColor(26, 20, 74), 1));
    QLinearGradient felt(0, 0, 0, boardHeight);
    // Two stops are enough only because boardFelt is linear; if it became a curve, the arrows
    // would no longer match the board between the ends.
    felt.setColorAt(0, boardFelt(0));
    felt.setColorAt(1, boardFelt(boardHeight));
    p.setBrush(felt);
    p.drawRoundedRect(outer, 9, 9);
    p.setPen(QPen(QColor(190, 182, 255, 150), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(outer.adjusted(1.5, 1.5, -1.5, -1.5), 7.5, 7.5);

    // The two places the piles lie on: the stock left, the waste right.
    constexpr int inset = game::boardPileInset;
    for (const int left : {inset, boardWidth - inset - cardWidth}) {
        const QRectF place(left + 0.5, inset + 0.5, cardWidth - 1, cardHeight - 1);
        p.setPen(QPen(QColor(176, 168, 250, 200), 1.2, Qt::DashLine));
        p.setBrush(QColor(10, 6, 40, 60));
        p.drawRoundedRect(place, 5, 5);
    }
    p.end();
    const QColor table = tableColour();
    return keyOut(shape, [table](int, int) { return table; }, magentaKey,
                  {boardWidth, boardHeight});
}

QImage drawTurnArrow(QSize size) {
    return paintArrow(false, QColor(255, 255, 255), QColor(218, 220, 238), size);
}

QImage drawRedealArrow(QSize size) {
    return paintArrow(true, QColor(255, 246, 196), QColor(240, 214, 120), size);
}

QImage drawFrame(QSize size) {
    QImage shape = shapeCanvas(size);
    QPainter p(&shape);
    prepare(p, natural(game::picture::rahmen));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(22, 92, 246), 3));
    // A pen 3 wide centred at 1.5 covers 0 to 3, and the light line centred at 3.5 covers 3 to 4,
    // so the two bands touch and the middle stays unpainted.
    p.drawRoundedRect(QRectF(1.5, 1.5, cardWidth - 3, cardHeight - 3), 6, 6);
    p.setPen(QPen(QColor(126, 186, 255), 1));
    p.drawRoundedRect(QRectF(3.5, 3.5, cardWidth - 7, cardHeight - 7), 4.5, 4.5);
    p.end();
    // Shown over a card, which is white around its face.
    return keyOut(
        shape, [](int, int) { return QColor(Qt::white); }, whiteKey,
        natural(game::picture::rahmen));
}

QImage drawTexture(QColor base, double contrast, unsigned seed, QSize area) {
    // Everything here repeats with the tile's width, so tiles meet without a
    // seam: lattice noise wrapping at the tile edge, a weave of whole waves
    // per tile, and a per-pixel grain. Drawn larger, the cloud and the weave
    // are sampled at finer steps; the grain stays one per pixel.
    constexpr int size = textureSide;
    QImage image(area, QImage::Format_RGB888);
    // Rows use the width's step too, so the pattern keeps its proportions; an area twice as wide
    // as the tile gives a step of 0.5.
    const double step = static_cast<double>(size) / area.width();
    for (int py = 0; py < area.height(); ++py) {
        for (int px = 0; px < area.width(); ++px) {
            const double x = px * step;
            const double y = py * step;
            // The weights add up to 1, so the blend stays within the range of a single layer.
            const double cloud = 0.5 * tiledNoise(x, y, size, 4, seed) +
                                 0.3 * tiledNoise(x, y, size, 8, seed + 10) +
                                 0.2 * tiledNoise(x, y, size, 20, seed + 20);
            const double weave = 0.5 * std::sin(2 * std::numbers::pi * 20 * (x + y) / size) *
                                 std::sin(2 * std::numbers::pi * 20 * (x - y) / size);
            // The remainder 0 to 999 becomes -0.5 to 0.499. The pixel's running number feeds the
            // hash, so the same seed and area repeat the same grain.
            const double grain =
                static_cast<double>(
                    hash32(seed * 7919U + static_cast<unsigned>(py * area.width() + px)) % 1000) /
                    1000.0 -
                0.5;
            const double v = contrast * (26 * (cloud - 0.5) + 3 * weave + 5 * grain);
            const auto channel = [v](int c) {
                // One v shifts all three channels alike. The clamp matters near the ends, as
                // QColor is invalid outside 0 to 255: 250 with a v of 9.6 rounds to 260 and
                // becomes 255.
                return std::clamp(static_cast<int>(std::lround(c + v)), 0, 255);
            };
            image.setPixelColor(
                px, py, QColor(channel(base.red()), channel(base.green()), channel(base.blue())));
        }
    }
    return image;
}

} // namespace res::art
