/*
 * Draws the pointer shapes as vector paths in the catalogue's cursor coordinates. drawCursor finds
 * the catalogue entry, scales a painter from those coordinates to the wanted side and places the
 * arrow's tip on the entry's hot spot; the hourglass, where there is one, goes on top. The two
 * paint helpers save and restore the painter, so neither leaves a pen, brush or offset behind for
 * the next.
 */
#include "resources/art/art.h"
#include "resources/art/paint_tools.h"
#include "resources/catalogue.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <algorithm>

namespace res::art {

namespace {

// The classic slanted pointer with its tip at the origin.
QPainterPath arrowShape() {
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(0, 19.5);
    path.lineTo(4.6, 15.2);
    path.lineTo(8.0, 22.8);
    path.lineTo(11.2, 21.4);
    path.lineTo(7.9, 14.0);
    path.lineTo(14.2, 14.0);
    path.closeSubpath();
    return path;
}

void paintArrow(QPainter& p, QPointF tip, QColor top, QColor bottom, QColor rim) {
    p.save();
    // Pixel centres, so the tip pixel itself is fully covered.
    p.translate(tip + QPointF(0.5, 0.5));
    const QPainterPath arrow = arrowShape();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    // The shadow is painted first, so the face drawn afterwards hides it except for the sliver
    // that sticks out to the lower right.
    p.drawPath(arrow.translated(1.6, 1.8));
    // The painter's origin is at the tip here, so the gradient moves with the arrow wherever the
    // hot spot lies.
    QLinearGradient face(0, 0, 10, 22);
    face.setColorAt(0, top);
    face.setColorAt(1, bottom);
    p.setPen(QPen(rim, 1.2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(face);
    p.drawPath(arrow);
    p.restore();
}

void paintHourglass(QPainter& p) {
    p.save();
    // The box is fixed on the canvas, x 16 to 28 and y 13 to 31, and does not follow the hot spot.
    // Its centre is (22, 22), where the curves below narrow the glass to a neck 2.4 wide.
    const QRectF box(16, 13, 12, 18);
    QPainterPath glass;
    glass.moveTo(box.left() + 1.5, box.top() + 2.5);
    glass.lineTo(box.right() - 1.5, box.top() + 2.5);
    glass.cubicTo(box.right() - 1.5, box.top() + 7, box.center().x() + 1.2, box.center().y() - 1,
                  box.center().x() + 1.2, box.center().y());
    glass.cubicTo(box.center().x() + 1.2, box.center().y() + 1, box.right() - 1.5, box.bottom() - 7,
                  box.right() - 1.5, box.bottom() - 2.5);
    glass.lineTo(box.left() + 1.5, box.bottom() - 2.5);
    glass.cubicTo(box.left() + 1.5, box.bottom() - 7, box.center().x() - 1.2, box.center().y() + 1,
                  box.center().x() - 1.2, box.center().y());
    glass.cubicTo(box.center().x() - 1.2, box.center().y() - 1, box.left() + 1.5, box.top() + 7,
                  box.left() + 1.5, box.top() + 2.5);
    glass.closeSubpath();
    p.setPen(QPen(QColor(60, 40, 10), 1));
    p.setBrush(QColor(236, 244, 255, 235));
    p.drawPath(glass);

    // Sand: a little left above, a heap below, a thin stream between.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(232, 170, 30));
    QPainterPath top;
    top.moveTo(box.left() + 4.2, box.top() + 6.5);
    top.lineTo(box.right() - 4.2, box.top() + 6.5);
    top.lineTo(box.center().x(), box.center().y() - 0.5);
    top.closeSubpath();
    p.drawPath(top);
    QPainterPath heap;
    heap.moveTo(box.left() + 2.5, box.bottom() - 3);
    heap.quadTo(box.center().x(), box.bottom() - 9, box.right() - 2.5, box.bottom() - 3);
    heap.closeSubpath();
    p.drawPath(heap);
    // The stream runs from y 22 to 27. The heap's curve peaks at y 25, halfway between its base at
    // 28 and its control point at 22, so the stream ends inside the heap without a gap.
    p.fillRect(QRectF(box.center().x() - 0.5, box.center().y(), 1, 5), QColor(232, 170, 30));

    QLinearGradient wood(box.left(), 0, box.right(), 0);
    wood.setColorAt(0, QColor(150, 90, 30));
    wood.setColorAt(0.5, QColor(210, 150, 70));
    wood.setColorAt(1, QColor(120, 70, 20));
    p.setPen(QPen(QColor(60, 30, 5), 0.8));
    p.setBrush(wood);
    // The wooden ends come last to cover the glass's flat edges: the upper one reaches down to y
    // 15.6, just past the glass's top at 15.5.
    p.drawRoundedRect(QRectF(box.left(), box.top(), box.width(), 2.6), 1, 1);
    p.drawRoundedRect(QRectF(box.left(), box.bottom() - 2.6, box.width(), 2.6), 1, 1);
    p.restore();
}

const QColor yellowTop(255, 244, 120);
const QColor yellowBottom(236, 176, 0);
const QColor yellowRim(92, 56, 0);

} // namespace

QImage drawCursor(std::string_view name) {
    return drawCursor(name, res::cursorSize);
}

QImage drawCursor(std::string_view name, int side) {
    const auto entry = std::find_if(res::cursorTable.begin(), res::cursorTable.end(),
                                    [name](const res::CursorEntry& e) { return e.name == name; });
    if (entry == res::cursorTable.end()) {
        return {};
    }
    QImage image = shapeCanvas(side, side);
    QPainter p(&image);
    // From here on all coordinates are natural ones, the hot spot included: on a side twice the
    // natural size, everything lands at double its position.
    prepare(p, {res::cursorSize, res::cursorSize});
    const QPointF tip(entry->hotX, entry->hotY);
    // Any catalogue name other than this one gets the yellow arrow, so a new entry needs no branch
    // of its own to be drawn.
    if (name == "blau") {
        paintArrow(p, tip, QColor(120, 184, 255), QColor(16, 70, 214), QColor(0, 18, 72));
    } else {
        paintArrow(p, tip, yellowTop, yellowBottom, yellowRim);
        if (name == "glass") {
            paintHourglass(p);
        }
    }
    p.end();
    // The canvas holds premultiplied colours, which suit painting; callers get straight alpha.
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace res::art
