/*
 * Builds the icon as a back-to-front list of filled outlines on a 256-unit square and turns that
 * list into pixels or into SVG text. iconShapes chooses the detail for the pixel size, then
 * appends the tile, the card back and the card front, so later shapes cover earlier ones. Strokes
 * and letters become filled areas on the way, which leaves drawIcon and iconSvg nothing to handle
 * but a path and a fill. Both treat a fill with stops as a gradient and one without as its plain
 * colour, so a change to the shapes reaches both outputs.
 */
#include "resources/art/icon.h"

#include "cardlib/cardart.h"
#include "game/sizes.h"
#include "resources/art/paint_tools.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QTransform>
#include <cmath>

namespace res::art {

namespace {

// The icon is laid out on a 256-unit square; each size scales it.
constexpr double canvas = 256;

// The card library's colours, so the icon shows the game's own cards; paper
// and outline are its own, as the icon is seen small.
const QColor paper(252, 252, 246);
const QColor cardOutline(120, 120, 130);
const QColor backField = QColor::fromRgb(cardlib::backFieldRgb);
const QColor backLattice = QColor::fromRgb(cardlib::backLatticeRgb);
const QColor backFrame = QColor::fromRgb(cardlib::backFrameRgb);
const QColor heartRed = QColor::fromRgb(cardlib::redSuitRgb);

// How much detail a size can carry: the smallest sizes lose the fine lines,
// which would only blur into grey there.
struct Detail {
    bool lattice = true;
    bool index = true;
    bool gloss = true;
};

// The steps add up: 16 pixels get none of the three, 24 the gloss, 32 the lattice as well, and 48
// and above all of them.
Detail detailFor(int size) {
    return {.lattice = size >= 32, .index = size >= 48, .gloss = size >= 24};
}

QPainterPath roundedRect(const QRectF& rect, double radius) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// A stroke as the area it covers, so every shape is a plain filled outline.
QPainterPath strokeArea(const QPainterPath& path, double width) {
    // The raw stroke outline overlaps itself at joins and crossings. Under the winding rule such
    // overlaps count as inside, where odd-even would punch holes, so the rule is set before
    // simplified() merges them.
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    QPainterPath area = stroker.createStroke(path);
    area.setFillRule(Qt::WindingFill);
    return area.simplified();
}

QPainterPath heart(QPointF centre, double size) {
    // Drawn in a box one unit wide around the origin, point down.
    QPainterPath unit;
    unit.moveTo(0, 0.42);
    unit.cubicTo(-0.18, 0.24, -0.5, 0.02, -0.5, -0.2);
    unit.cubicTo(-0.5, -0.42, -0.22, -0.52, 0, -0.3);
    unit.cubicTo(0.22, -0.52, 0.5, -0.42, 0.5, -0.2);
    unit.cubicTo(0.5, 0.02, 0.18, 0.24, 0, 0.42);
    unit.closeSubpath();
    unit.setFillRule(Qt::WindingFill);
    QTransform place;
    // A point is scaled first and moved second, the reverse of the calls. `centre` is the unit
    // shape's origin: at size 70 the tip lies 0.42 * 70 = 29.4 units below it.
    place.translate(centre.x(), centre.y());
    place.scale(size, size);
    return place.map(unit);
}

IconShape::Fill solid(QColor colour) {
    return IconShape::Fill{.colour = colour};
}

// `top` and `bottom` are positions on the 256-unit square, not relative to the shape; the equal x
// makes the colour change only downwards.
IconShape::Fill vertical(double top, double bottom, QGradientStops stops) {
    return IconShape::Fill{.from = QPointF(0, top), .to = QPointF(0, bottom), .stops = stops};
}

// The tile the cards lie on: the title strip's blue-violet with its gloss.
void addTile(std::vector<IconShape>& shapes, const Detail& detail) {
    const QRectF tile(8, 8, 240, 240);
    // Rows 0, 30 and 59 of the strip are stretched over the tile's 240 units.
    shapes.push_back({roundedRect(tile, 46), vertical(8, 248,
                                                      {{0, stripColour(0)},
                                                       {0.45, stripColour(30)},
                                                       {1, stripColour(59).darker(125)}})});
    if (detail.gloss) {
        QPainterPath gloss;
        gloss.setFillRule(Qt::WindingFill);
        // An ellipse wider than the tile, ending at y = 130 like its gradient. Only the part
        // inside the inset tile is kept, so its lower edge runs as a shallow curve across the
        // middle.
        gloss.addEllipse(QRectF(-30, -150, 316, 280));
        shapes.push_back(
            {gloss.intersected(roundedRect(tile.adjusted(6, 6, -6, -6), 40)),
             vertical(8, 130, {{0, QColor(255, 255, 255, 110)}, {1, QColor(255, 255, 255, 10)}})});
    }
    // The line is 5 wide on a rectangle inset by 2, so on the left it covers x from 7.5 to 12.5
    // and hides the tile's own edge at 8.
    shapes.push_back(
        {strokeArea(roundedRect(tile.adjusted(2, 2, -2, -2), 44), 5), solid(QColor(30, 22, 96))});
}

// The height of a card of the table's proportions (game/sizes.h) and this width.
constexpr double cardHeightFor(double width) {
    // The product comes first and is a double; dividing the two sizes first would cut the ratio if
    // both are whole numbers.
    return width * game::hoch / game::breit;
}

// A card of the table's proportions turned by `degrees` around its centre.
struct CardPlace {
    QPointF centre;
    double degrees = 0;
    double width = 118;
    // Not tied to `width`: whoever sets another width must set the height with it, as iconShapes
    // does.
    double height = cardHeightFor(118);

    QRectF rect() const { return QRectF(-width / 2, -height / 2, width, height); }
    // The translation is called first but acts last: the card turns around the origin, which is
    // the middle of rect(), and then moves to `centre`. The other order would swing it around the
    // icon's corner.
    QTransform transform() const {
        QTransform t;
        t.translate(centre.x(), centre.y());
        t.rotate(degrees);
        return t;
    }
};

void addCardBody(std::vector<IconShape>& shapes, const CardPlace& card) {
    const QTransform t = card.transform();
    const QPainterPath outline = roundedRect(card.rect(), 11);
    // The shift acts after the card's own turn, so the shadows of both cards fall the same way, 4
    // right and 7 down, whatever their angles.
    const QTransform shadow = t * QTransform::fromTranslate(4, 7);
    shapes.push_back({shadow.map(outline), solid(QColor(10, 6, 50, 90))});
    shapes.push_back({t.map(outline), solid(cardOutline)});
    // The paper is inset by 3 over the full outline, which leaves a rim 3 units wide without any
    // stroke.
    shapes.push_back({t.map(roundedRect(card.rect().adjusted(3, 3, -3, -3), 9)), solid(paper)});
}

void addCardBack(std::vector<IconShape>& shapes, const CardPlace& card, const Detail& detail) {
    addCardBody(shapes, card);
    const QTransform t = card.transform();
    const QRectF inner = card.rect().adjusted(11, 11, -11, -11);
    const QPainterPath field = roundedRect(inner, 7);
    shapes.push_back({t.map(field), solid(backField)});
    if (detail.lattice) {
        QPainterPath lines;
        constexpr double spacing = 22;
        const double h = card.height;
        // Each d starts two 45-degree lines on the top edge, one running right and one left. A
        // line that starts a card's height outside still crosses the lower part, hence the range
        // beyond the card; intersected(field) cuts off the rest.
        for (double d = -card.width - h; d < card.width + h; d += spacing) {
            lines.moveTo(d, -h / 2);
            lines.lineTo(d + h, h / 2);
            lines.moveTo(d, -h / 2);
            lines.lineTo(d - h, h / 2);
        }
        shapes.push_back({t.map(strokeArea(lines, 3.2).intersected(field)), solid(backLattice)});
    }
    // Without the lattice the frame is thicker to stay visible: at 24 pixels, 6 units make 0.56 of
    // a pixel, 3.5 only 0.33.
    shapes.push_back(
        {t.map(strokeArea(roundedRect(inner.adjusted(6, 6, -6, -6), 5), detail.lattice ? 3.5 : 6)),
         solid(backFrame)});
}

QPainterPath letter(const QString& text, QPointF baselineCentre, int pixelSize) {
    QPainterPath glyphs;
    const QFont font = sansFont(pixelSize, true);
    glyphs.addText(0, 0, font, text);
    const QRectF box = glyphs.boundingRect();
    // Centred by the box of the glyph's ink, not by its advance width. addText put the baseline at
    // 0, so y needs no correction.
    glyphs.translate(baselineCentre.x() - box.center().x(), baselineCentre.y());
    glyphs.setFillRule(Qt::WindingFill);
    return glyphs.simplified();
}

// The king of hearts: worth 13 on its own, the one card that leaves alone.
void addCardFront(std::vector<IconShape>& shapes, const CardPlace& card, const Detail& detail) {
    addCardBody(shapes, card);
    const QTransform t = card.transform();
    const QRectF r = card.rect();
    if (detail.index) {
        const QPointF corner = r.topLeft() + QPointF(20, 0);
        shapes.push_back(
            {t.map(letter(QStringLiteral("K"), corner + QPointF(0, 38), 34)), solid(heartRed)});
        shapes.push_back({t.map(heart(corner + QPointF(0, 52), 22)), solid(heartRed)});
        // Moved right and down to leave room for the index; without an index the heart grows from
        // 70 to 92 units and moves back to the middle.
        shapes.push_back({t.map(heart(r.center() + QPointF(6, 10), 70)), solid(heartRed)});
    } else {
        shapes.push_back({t.map(heart(r.center() + QPointF(0, 4), 92)), solid(heartRed)});
    }
}

} // namespace

std::vector<IconShape> iconShapes(int size) {
    const Detail detail = detailFor(size);
    std::vector<IconShape> shapes;
    addTile(shapes, detail);
    // Small sizes show the cards larger, the tile's rim being most of the icon there.
    const double grow = size <= 24 ? 1.12 : 1.0;
    // The centres are 60 units apart for cards 118 wide, so about half of the back stays in view,
    // and the opposite turns open the fan at the top.
    const CardPlace back{.centre = {98, 132},
                         .degrees = -13,
                         .width = 118 * grow,
                         .height = cardHeightFor(118 * grow)};
    const CardPlace front{.centre = {158, 126},
                          .degrees = 11,
                          .width = 118 * grow,
                          .height = cardHeightFor(118 * grow)};
    addCardBack(shapes, back, detail);
    addCardFront(shapes, front, detail);
    return shapes;
}

QImage drawIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    prepare(p);
    p.scale(size / canvas, size / canvas);
    p.setPen(Qt::NoPen);
    for (const IconShape& shape : iconShapes(size)) {
        if (shape.fill.stops.isEmpty()) {
            p.setBrush(shape.fill.colour);
        } else {
            QLinearGradient gradient(shape.fill.from, shape.fill.to);
            gradient.setStops(shape.fill.stops);
            p.setBrush(gradient);
        }
        p.drawPath(shape.path);
    }
    // Ended by hand, as the return value is formed before the local painter is destroyed.
    p.end();
    return image;
}

namespace {

QByteArray number(double v) {
    // Two decimals are far below a pixel at any size; -0 would only look odd.
    const double rounded = std::round(v * 100) / 100;
    // -0.004 rounds to -0, which compares equal to 0 and is replaced. The 'g' format drops
    // trailing zeros, so 12.50 is written as 12.5.
    return QByteArray::number(rounded == 0 ? 0.0 : rounded, 'g', 10);
}

QByteArray pathData(const QPainterPath& path) {
    QByteArray d;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QByteArray point = number(e.x) + ' ' + number(e.y);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            d += (d.isEmpty() ? "M" : " M") + point;
            break;
        case QPainterPath::LineToElement:
            d += " L" + point;
            break;
        // Qt stores a cubic as three elements: this one holds the first control point, the two
        // data elements after it the second control point and the end. Together they make the
        // three pairs that C takes.
        case QPainterPath::CurveToElement:
            d += " C" + point;
            break;
        case QPainterPath::CurveToDataElement:
            d += ' ' + point;
            break;
        }
    }
    // No Z is needed: SVG closes open subpaths for filling, and nothing here is stroked.
    return d;
}

QByteArray colourAttributes(const char* name, QColor c) {
    QByteArray out = QByteArray(" ") + name + "=\"" + c.name(QColor::HexRgb).toLatin1() + '"';
    // HexRgb leaves the alpha out, so it goes into an attribute of its own; the card shadow's 90
    // becomes 0.35.
    if (c.alpha() != 255) {
        out += QByteArray(" ") + name + "-opacity=\"" + number(c.alphaF()) + '"';
    }
    return out;
}

QByteArray gradientDefinition(const IconShape::Fill& fill, int id) {
    QByteArray out = "    <linearGradient id=\"g" + QByteArray::number(id) +
                     "\" gradientUnits=\"userSpaceOnUse\" x1=\"" + number(fill.from.x()) +
                     "\" y1=\"" + number(fill.from.y()) + "\" x2=\"" + number(fill.to.x()) +
                     "\" y2=\"" + number(fill.to.y()) + "\">\n";
    for (const QGradientStop& stop : fill.stops) {
        // SVG calls this attribute stop-opacity, unlike the name that colourAttributes builds. The
        // search text is too long to match the stop-color attribute itself.
        out += "      <stop offset=\"" + number(stop.first) + '"' +
               colourAttributes("stop-color", stop.second)
                   .replace("stop-color-opacity", "stop-opacity") +
               "/>\n";
    }
    return out + "    </linearGradient>\n";
}

} // namespace

QByteArray iconSvg() {
    QByteArray defs;
    QByteArray body;
    int gradients = 0;
    for (const IconShape& shape : iconShapes(static_cast<int>(canvas))) {
        QByteArray fill;
        if (shape.fill.stops.isEmpty()) {
            fill = colourAttributes("fill", shape.fill.colour);
        } else {
            // The definition and the reference must use the same number, so the counter moves on
            // only in the next statement; the tile gets g0 and the gloss g1.
            defs += gradientDefinition(shape.fill, gradients);
            fill = " fill=\"url(#g" + QByteArray::number(gradients++) + ")\"";
        }
        const char* rule = shape.path.fillRule() == Qt::WindingFill ? "nonzero" : "evenodd";
        body +=
            "  <path" + fill + " fill-rule=\"" + rule + "\" d=\"" + pathData(shape.path) + "\"/>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"256\" "
           "height=\"256\" viewBox=\"0 0 256 256\">\n"
           "  <title>Vorlo (13)</title>\n  <defs>\n" +
           defs + "  </defs>\n" + body + "</svg>\n";
}

} // namespace res::art
