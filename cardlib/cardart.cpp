/*
 * Paints single playing cards, faces and backs, with vector drawing and returns them as images. A
 * two-character code becomes a Face through faceOf. drawFace and drawBack then open a painter
 * scaled to card units, lay down the paper, paint the motif and close the painter, each layer
 * covering the one before. Court cards and corner indices are described for the upper half only
 * and repeated by a half turn. Suit and rank outlines are shared state: they are built on first
 * use and copied once for each drawing thread.
 */
#include "cardlib/cardart.h"

#include "cardlib/skalo.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <array>
#include <vector>

namespace cardlib {

namespace {

// Everything is laid out on a card of the library's own size in units and
// scaled to the size asked for. Lines are at least two units wide, so none of
// them vanishes when the program halves the picture.
constexpr qreal cardW = skaloWidth;
constexpr qreal cardH = skaloHeight;
constexpr qreal cornerRadius = 11;
// Inset by one unit so that the outline, two units wide and centred on this edge, covers 0 to 2
// and stays inside the picture.
const QRectF cardRect(1, 1, cardW - 2, cardH - 2);

const QColor background = QColor::fromRgb(backgroundRgb);
const QColor outline(70, 70, 76);
const QColor paper(255, 255, 252);
const QColor red = QColor::fromRgb(redSuitRgb);
const QColor black(24, 24, 28);
const QColor blue(36, 66, 150);
const QColor gold(232, 184, 40);
const QColor darkGold(150, 110, 20);
const QColor skin(248, 214, 178);
const QColor ink(30, 26, 24);

bool isRed(Suit s) {
    return s == Suit::Hearts || s == Suit::Diamonds;
}
QColor suitColour(Suit s) {
    return isRed(s) ? red : black;
}

// Suit symbols are drawn in a box one unit high, centred on the origin, and
// kept suitPathHeight units high: united() flattens curves into lines at the
// path's own scale, which must be fine enough for the largest cards.
constexpr qreal suitPathHeight = 100;

const QTransform& suitScale() {
    static const QTransform scale = QTransform::fromScale(suitPathHeight, suitPathHeight);
    return scale;
}

// y grows downwards, so the tip is the point at +0.48 and the two lobes reach -0.50. After
// scaling, the tip lies at (0, 48).
QPainterPath heartPath() {
    QPainterPath p;
    p.moveTo(0, 0.48);
    p.cubicTo(-0.16, 0.30, -0.50, 0.10, -0.50, -0.18);
    p.cubicTo(-0.50, -0.40, -0.36, -0.50, -0.25, -0.50);
    p.cubicTo(-0.11, -0.50, -0.03, -0.42, 0, -0.28);
    p.cubicTo(0.03, -0.42, 0.11, -0.50, 0.25, -0.50);
    p.cubicTo(0.36, -0.50, 0.50, -0.40, 0.50, -0.18);
    p.cubicTo(0.50, 0.10, 0.16, 0.30, 0, 0.48);
    p.closeSubpath();
    return suitScale().map(p);
}

// The control points lie inside the straight line between the corners, which makes the four edges
// curve inwards. The shape is 0.78 wide to 1 high.
QPainterPath diamondPath() {
    QPainterPath p;
    p.moveTo(0, -0.5);
    p.quadTo(0.17, -0.19, 0.39, 0);
    p.quadTo(0.17, 0.19, 0, 0.5);
    p.quadTo(-0.17, 0.19, -0.39, 0);
    p.quadTo(-0.17, -0.19, 0, -0.5);
    p.closeSubpath();
    return suitScale().map(p);
}

// The foot shared by spade and club. Its top at y 0.12 lies inside both bodies, so united() leaves
// no gap between body and stem.
QPainterPath stemPath() {
    QPainterPath p;
    p.moveTo(-0.04, 0.12);
    p.quadTo(-0.04, 0.40, -0.20, 0.50);
    p.lineTo(0.20, 0.50);
    p.quadTo(0.04, 0.40, 0.04, 0.12);
    p.closeSubpath();
    return suitScale().map(p);
}

QPainterPath circlePath(QPointF centre, qreal radius) {
    QPainterPath p;
    p.addEllipse(centre, radius, radius);
    return suitScale().map(p);
}

// Shapes are joined with united(), as overlapping subpaths of opposite
// direction would cancel each other out when filled.
QPainterPath spadePath() {
    QPainterPath p;
    p.moveTo(0, -0.50);
    p.cubicTo(0.10, -0.32, 0.48, -0.14, 0.48, 0.10);
    p.cubicTo(0.48, 0.28, 0.36, 0.36, 0.24, 0.36);
    p.cubicTo(0.12, 0.36, 0.04, 0.28, 0, 0.20);
    p.cubicTo(-0.04, 0.28, -0.12, 0.36, -0.24, 0.36);
    p.cubicTo(-0.36, 0.36, -0.48, 0.28, -0.48, 0.10);
    p.cubicTo(-0.48, -0.14, -0.10, -0.32, 0, -0.50);
    p.closeSubpath();
    return suitScale().map(p).united(stemPath());
}

// The left and right circles do not touch: their centres are 0.50 apart and their radii add up to
// 0.46. The small fourth circle closes that gap and the hollow in the middle, and reaches down to
// 0.16, over the top of the stem.
QPainterPath clubPath() {
    return circlePath(QPointF(0, -0.25), 0.23)
        .united(circlePath(QPointF(-0.25, 0.10), 0.23))
        .united(circlePath(QPointF(0.25, 0.10), 0.23))
        .united(circlePath(QPointF(0, 0.02), 0.14))
        .united(stemPath());
}

// An unshared copy of a path. Drawing a path fills caches inside it, so a
// path shared by several threads is drawn by each through a copy of its own.
QPainterPath ownCopy(const QPainterPath& path) {
    // Plain assignment would share the data, so the elements are added to a fresh path instead.
    // addPath() brings over elements only, hence the fill rule is set separately.
    QPainterPath copy;
    copy.setFillRule(path.fillRule());
    copy.addPath(path);
    return copy;
}

template <size_t N>
std::array<QPainterPath, N> ownCopies(const std::array<QPainterPath, N>& paths) {
    // Copying the array as a whole would copy each path by sharing, so every path goes through
    // ownCopy().
    std::array<QPainterPath, N> out;
    for (size_t i = 0; i < N; ++i) {
        out[i] = ownCopy(paths[i]);
    }
    return out;
}

// Built once: joining the shapes is the dearest step of drawing a card. Each
// thread that draws cards keeps its own copies.
const QPainterPath& suitPath(Suit s) {
    // The order must follow the values of Suit, since the lookup below uses the suit's number less
    // one: Clubs is 1 and gives index 0, Diamonds is 4 and gives index 3. The language lets one
    // thread run this initialisation while others wait.
    static const std::array<QPainterPath, 4> built{clubPath(), spadePath(), heartPath(),
                                                   diamondPath()};
    thread_local const std::array<QPainterPath, 4> paths = ownCopies(built);
    return paths[static_cast<size_t>(s) - 1];
}

// One suit symbol of the given height, upside down when turned.
void drawPip(QPainter& p, Suit s, QPointF centre, qreal height, bool turned = false) {
    p.save();
    // The origin moves to the pip's centre before turning and scaling, so both act about that
    // centre. With height 26 the factor is 0.26, which brings a path 100 units high down to 26.
    p.translate(centre);
    if (turned) {
        p.rotate(180);
    }
    p.scale(height / suitPathHeight, height / suitPathHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(suitColour(s));
    p.drawPath(suitPath(s));
    p.restore();
}

// Applies painting twice: as given, and turned half round about the card's
// centre, as double-ended cards are printed.
template <typename Paint>
void bothEnds(QPainter& p, Paint paint) {
    // The first run is not wrapped in save and restore, so paint must itself leave the transform
    // and the clip as it found them. The second run sees the point (x, y) at (cardW - x, cardH -
    // y).
    paint();
    p.save();
    p.translate(cardW, cardH);
    p.rotate(180);
    paint();
    p.restore();
}

// Ace, jack, queen and king get the letters A, B, D and K; 2 to 10 keep their digits, so only the
// ten has two characters.
QString rankText(int value) {
    switch (value) {
    case 1:
        return QStringLiteral("A");
    case 11:
        return QStringLiteral("B");
    case 12:
        return QStringLiteral("D");
    case 13:
        return QStringLiteral("K");
    default:
        return QString::number(value);
    }
}

// The value in the German way as an outline, built once per value; each
// thread keeps its own copies, as with the suit symbols.
const QPainterPath& rankPath(int value) {
    // The first call needs a running QGuiApplication, as it lays out text in a font. The pixel
    // size only sets how fine the outline is, because drawIndex() scales by the measured box.
    static const std::array<QPainterPath, 13> built = [] {
        QFont font(QStringLiteral("Liberation Serif"));
        font.setBold(true);
        font.setPixelSize(100);
        std::array<QPainterPath, 13> out;
        for (int v = 1; v <= 13; ++v) {
            out[static_cast<size_t>(v - 1)].addText(0, 0, font, rankText(v));
        }
        return out;
    }();
    thread_local const std::array<QPainterPath, 13> paths = ownCopies(built);
    // value must be 1 to 13; the king, 13, takes the last entry, index 12.
    return paths[static_cast<size_t>(value - 1)];
}

// The corner index: the value above a small suit symbol.
void drawIndex(QPainter& p, Face face) {
    const QPainterPath& text = rankPath(face.value);
    const QRectF box = text.boundingRect();
    constexpr qreal glyphHeight = 22;
    constexpr qreal maxWidth = 19;
    // Height decides the scale, and a glyph that would then be too wide is squeezed sideways only.
    // An outline 70 high and 90 wide gets 22 / 70 = 0.31 vertically but 19 / 90 = 0.21
    // horizontally. The pen width below is divided by scale to come out at 1.4 card units in
    // height.
    const qreal scale = glyphHeight / box.height();
    const qreal widthScale = std::min(scale, maxWidth / box.width());
    constexpr QPointF centre(13, 20);
    bothEnds(p, [&] {
        p.save();
        p.translate(centre);
        p.scale(widthScale, scale);
        // Called last, so it applies to the glyphs first: their middle goes to the origin, is
        // scaled there and then lands on centre, whatever the font's baseline and bearings are.
        p.translate(-box.center());
        // A thin stroke round the glyphs keeps their hairlines at small sizes.
        p.setPen(
            QPen(suitColour(face.suit), 1.4 / scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(suitColour(face.suit));
        p.drawPath(text);
        p.restore();
        // Needs no turned flag, as bothEnds() already turns the lower index as a whole.
        drawPip(p, face.suit, QPointF(13, 42), 14);
    });
}

// Pip places of the number cards: column -1, 0 or 1 and the height in the
// pip field from 0 (top) to 1 (bottom).
struct Place {
    int column;
    qreal row;
};

// Gives as many places as the value says for 2 to 10, and none for any other value. The ten has
// four rows of pairs, which make 8, plus two in the middle column.
std::vector<Place> pipPlaces(int value) {
    // Puts a pip in the left and the right column for each row given.
    const auto sides = [](std::initializer_list<qreal> rows) {
        std::vector<Place> out;
        for (qreal r : rows) {
            out.push_back({-1, r});
            out.push_back({1, r});
        }
        return out;
    };
    std::vector<Place> out;
    switch (value) {
    case 2:
        return {{0, 0}, {0, 1}};
    case 3:
        return {{0, 0}, {0, 0.5}, {0, 1}};
    case 4:
        return sides({0, 1});
    case 5:
        out = sides({0, 1});
        out.push_back({0, 0.5});
        return out;
    case 6:
        return sides({0, 0.5, 1});
    case 7:
        out = sides({0, 0.5, 1});
        out.push_back({0, 0.25});
        return out;
    case 8:
        out = sides({0, 0.5, 1});
        out.push_back({0, 0.25});
        out.push_back({0, 0.75});
        return out;
    case 9:
        out = sides({0, 1.0 / 3, 2.0 / 3, 1});
        out.push_back({0, 0.5});
        return out;
    case 10:
        out = sides({0, 1.0 / 3, 2.0 / 3, 1});
        out.push_back({0, 1.0 / 6});
        out.push_back({0, 5.0 / 6});
        return out;
    default:
        return out;
    }
}

void drawPips(QPainter& p, Face face) {
    constexpr qreal columnGap = 27;
    constexpr qreal top = 37;
    constexpr qreal bottom = cardH - 37;
    constexpr qreal pipHeight = 26;
    for (const Place& at : pipPlaces(face.value)) {
        // Row 0 lies 37 units below the top edge and row 1 the same distance above the bottom
        // edge, so row 0.5 falls exactly on the card's middle.
        const QPointF centre(cardW / 2 + at.column * columnGap, top + at.row * (bottom - top));
        // Pips below the middle stand on their heads. Those at exactly 0.5 stay upright, so only
        // the lower two rows of a nine's sides are turned.
        drawPip(p, face.suit, centre, pipHeight, at.row > 0.5);
    }
}

void drawAce(QPainter& p, Face face) {
    const QPointF centre(cardW / 2, cardH / 2);
    if (face.suit == Suit::Spades) {
        // The ace of spades carries the deck's ornament.
        p.save();
        p.setPen(QPen(gold, 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(centre, 44, 44);
        p.setPen(QPen(darkGold, 1.2, Qt::DotLine));
        p.drawEllipse(centre, 39, 39);
        p.restore();
    }
    // The spade is smaller so that it fits inside the rings: half its height is 32, and the inner
    // ring has radius 39.
    drawPip(p, face.suit, centre, face.suit == Suit::Spades ? 64 : 72);
}

// --- Court cards -----------------------------------------------------------

const QRectF courtFrame(29, 20, cardW - 58, cardH - 40);

struct CourtColours {
    QColor robe;
    QColor trim;
};

// The king wears the suit's colour and the queen has it as trim. The jack's robe contrasts with
// his suit instead: green for red suits, red for black ones.
CourtColours courtColours(Face face) {
    const QColor main = suitColour(face.suit);
    switch (face.value) {
    case 13:
        return {main, blue};
    case 12:
        return {blue, main};
    default:
        return {isRed(face.suit) ? QColor(46, 120, 70) : red, blue};
    }
}

QPen inkPen(qreal width = 1.6) {
    return QPen(ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The figure is drawn in fixed coordinates about the axis x = 71 and does not follow cardW,
// whereas courtFrame does. Robe, head and headgear must be moved together.
void drawRobe(QPainter& p, const CourtColours& c) {
    QPainterPath robe;
    robe.moveTo(40, 100);
    robe.lineTo(44, 78);
    robe.quadTo(50, 67, 71, 66);
    robe.quadTo(92, 67, 98, 78);
    robe.lineTo(102, 100);
    robe.closeSubpath();
    p.setPen(inkPen());
    p.setBrush(c.robe);
    p.drawPath(robe);
    // The embroidered band down the front.
    QPainterPath band;
    band.addRect(QRectF(64, 67, 14, 33));
    p.setBrush(gold);
    p.drawPath(band);
    p.setPen(Qt::NoPen);
    p.setBrush(c.trim);
    // Gives dots at 72, 80, 88 and 96; the last ends at 98.6, just inside the band's lower edge at
    // 100.
    for (qreal y = 72; y < 98; y += 8) {
        p.drawEllipse(QPointF(71, y), 2.6, 2.6);
    }
    // Shoulder folds.
    p.setPen(inkPen(1.2));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(52, 74), QPointF(50, 98));
    p.drawLine(QPointF(90, 74), QPointF(92, 98));
}

void drawFaceFeatures(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QPointF(66.5, 47), 1.6, 1.9);
    p.drawEllipse(QPointF(75.5, 47), 1.6, 1.9);
    p.setPen(inkPen(1.2));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(71, 48), QPointF(69.8, 53));
    p.drawLine(QPointF(69.8, 53), QPointF(71.5, 53.5));
    p.setPen(QPen(QColor(180, 40, 40), 1.6, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counterclockwise from three o'clock. From 200 to
    // 340 degrees the arc passes through the bottom of its box, which makes a smile.
    p.drawArc(QRectF(67, 54, 8, 4), 200 * 16, 140 * 16);
}

void drawHead(QPainter& p) {
    p.setPen(inkPen());
    p.setBrush(skin);
    p.drawEllipse(QRectF(60, 35, 22, 27));
    drawFaceFeatures(p);
}

// The base at y 39 overlaps the head, whose top is at 35, so the crown has to be drawn after
// drawHead(). The eyes at 47 stay clear.
void drawKingHat(QPainter& p) {
    QPainterPath crown;
    crown.moveTo(57, 39);
    crown.lineTo(55, 24);
    crown.lineTo(62, 31);
    crown.lineTo(66, 21);
    crown.lineTo(71, 30);
    crown.lineTo(76, 21);
    crown.lineTo(80, 31);
    crown.lineTo(87, 24);
    crown.lineTo(85, 39);
    crown.closeSubpath();
    p.setPen(inkPen());
    p.setBrush(gold);
    p.drawPath(crown);
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    p.drawEllipse(QPointF(71, 35), 2.4, 2.4);
    p.setBrush(blue);
    p.drawEllipse(QPointF(62.5, 35.5), 1.8, 1.8);
    p.drawEllipse(QPointF(79.5, 35.5), 1.8, 1.8);
}

// Spans the head's full width, 60 to 82, and hangs down to 72 over the ermine collar, so both must
// already be there.
void drawBeard(QPainter& p) {
    QPainterPath beard;
    beard.moveTo(60, 50);
    beard.quadTo(61, 68, 71, 72);
    beard.quadTo(81, 68, 82, 50);
    beard.quadTo(78, 58, 71, 57);
    beard.quadTo(64, 58, 60, 50);
    beard.closeSubpath();
    p.setPen(inkPen(1.2));
    p.setBrush(QColor(120, 80, 40));
    p.drawPath(beard);
}

void drawErmine(QPainter& p) {
    p.setPen(inkPen(1.2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(48, 66, 46, 9), 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // Six spots, from 53 to 88; the last ends at 89.6, within the collar that reaches 94.
    for (qreal x = 53; x < 92; x += 7) {
        p.drawRect(QRectF(x, 69, 1.6, 3.4));
    }
}

void drawSword(QPainter& p) {
    p.setPen(inkPen(1.2));
    p.setBrush(QColor(215, 220, 228));
    p.drawPolygon(QPolygonF({QPointF(104, 24), QPointF(107, 29), QPointF(107, 82), QPointF(101, 82),
                             QPointF(101, 29)}));
    p.setBrush(gold);
    p.drawRoundedRect(QRectF(96, 80, 16, 4), 1.5, 1.5);
    // The hand comes last in drawSword(), just under the guard, as it does over the stem and the
    // shaft in drawFlower() and drawHalberd().
    p.setBrush(skin);
    p.drawEllipse(QPointF(104, 89), 5, 4.5);
}

// The inner edge runs where the face will be, so drawHead() has to follow and cover it.
void drawQueenHair(QPainter& p) {
    QPainterPath hair;
    hair.moveTo(58, 50);
    hair.quadTo(56, 33, 71, 32);
    hair.quadTo(86, 33, 84, 50);
    hair.quadTo(88, 62, 86, 70);
    hair.lineTo(80, 66);
    hair.quadTo(82, 50, 76, 40);
    hair.quadTo(71, 38, 66, 40);
    hair.quadTo(60, 50, 62, 66);
    hair.lineTo(56, 70);
    hair.quadTo(54, 62, 58, 50);
    hair.closeSubpath();
    p.setPen(inkPen(1.2));
    p.setBrush(QColor(214, 160, 52));
    p.drawPath(hair);
}

void drawTiara(QPainter& p) {
    QPainterPath tiara;
    tiara.moveTo(60, 37);
    tiara.quadTo(62, 27, 66, 30);
    tiara.quadTo(71, 18, 76, 30);
    tiara.quadTo(80, 27, 82, 37);
    tiara.closeSubpath();
    p.setPen(inkPen(1.2));
    p.setBrush(gold);
    p.drawPath(tiara);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(71, 28), 2.2, 2.2);
}

void drawFlower(QPainter& p, const QColor& petals) {
    p.setPen(QPen(QColor(40, 120, 50), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(41, 88), QPointF(45, 58));
    p.setPen(inkPen(1.0));
    p.setBrush(petals);
    for (int i = 0; i < 5; ++i) {
        // Saved and restored for each petal, so that the angles 0, 72 to 288 are each measured
        // from upright and do not add up. The petals start one unit from the centre, and the gold
        // disc covers their inner ends.
        p.save();
        p.translate(45, 54);
        p.rotate(72 * i);
        p.drawEllipse(QRectF(-2.6, -8, 5.2, 7));
        p.restore();
    }
    p.setBrush(gold);
    p.drawEllipse(QPointF(45, 54), 2.4, 2.4);
    p.setBrush(skin);
    p.drawEllipse(QPointF(41, 89), 5, 4.5);
}

void drawJackHair(QPainter& p) {
    p.setPen(inkPen(1.2));
    p.setBrush(QColor(110, 70, 36));
    // Three units wider than the head on either side; only these margins show once the head is
    // painted over it.
    p.drawRoundedRect(QRectF(57, 36, 28, 24), 10, 10);
}

void drawJackCap(QPainter& p, const CourtColours& c) {
    // A flat cap with a feather.
    p.setPen(inkPen(1.2));
    p.setBrush(c.trim);
    QPainterPath cap;
    cap.moveTo(55, 40);
    cap.quadTo(58, 26, 73, 26);
    cap.quadTo(88, 27, 89, 40);
    cap.closeSubpath();
    p.drawPath(cap);
    // The band covers the middle of the cap's straight lower edge at y 40.
    p.setBrush(gold);
    p.drawRect(QRectF(57, 37, 30, 4));
    p.setBrush(Qt::white);
    QPainterPath feather;
    feather.moveTo(84, 36);
    feather.quadTo(100, 26, 98, 14);
    feather.quadTo(92, 26, 82, 33);
    feather.closeSubpath();
    p.drawPath(feather);
}

void drawHalberd(QPainter& p) {
    p.setPen(QPen(QColor(120, 80, 40), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(104, 18), QPointF(104, 92));
    p.setPen(inkPen(1.2));
    p.setBrush(QColor(215, 220, 228));
    QPainterPath head;
    head.moveTo(104, 14);
    head.lineTo(107, 30);
    head.quadTo(113, 32, 112, 42);
    head.quadTo(107, 38, 104, 38);
    head.closeSubpath();
    p.drawPath(head);
    p.setBrush(skin);
    p.drawEllipse(QPointF(104, 86), 5, 4.5);
}

void drawFigure(QPainter& p, Face face) {
    const CourtColours c = courtColours(face);
    // Hair goes behind everything else, so it comes before robe and head. Beard, headgear and what
    // the hands hold follow the head because they overlap parts already painted.
    if (face.value == 12) {
        drawQueenHair(p);
    } else if (face.value == 11) {
        drawJackHair(p);
    }
    drawRobe(p, c);
    if (face.value == 13) {
        drawErmine(p);
    }
    drawHead(p);
    switch (face.value) {
    case 13:
        drawBeard(p);
        drawKingHat(p);
        drawSword(p);
        break;
    case 12:
        drawTiara(p);
        drawFlower(p, suitColour(face.suit));
        break;
    default:
        drawJackCap(p, c);
        drawHalberd(p);
        break;
    }
    // Sits in the frame's upper left corner, ten units in and eleven down. bothEnds() repeats it
    // in the lower right.
    drawPip(p, face.suit, QPointF(courtFrame.left() + 10, courtFrame.top() + 11), 14);
}

void drawCourt(QPainter& p, Face face) {
    p.save();
    // The same colour at both ends keeps the background unchanged when the card is turned round.
    QLinearGradient wash(courtFrame.topLeft(), courtFrame.bottomLeft());
    wash.setColorAt(0, QColor(255, 246, 222));
    wash.setColorAt(0.5, QColor(252, 236, 200));
    wash.setColorAt(1, QColor(255, 246, 222));
    p.setPen(Qt::NoPen);
    p.setBrush(wash);
    p.drawRect(courtFrame);
    bothEnds(p, [&] {
        p.save();
        // Cuts the figure at the card's middle, so the robe cannot run into the other half. The
        // clip is set in the current transform, so the second run keeps to the lower half. Without
        // the inner save and restore it would also cut the lines drawn afterwards.
        p.setClipRect(QRectF(courtFrame.left(), courtFrame.top(), courtFrame.width(),
                             cardH / 2 - courtFrame.top()));
        drawFigure(p, face);
        p.restore();
    });
    // Drawn after both figures: the line hides the seam where they meet, and the frames cover
    // whatever reaches the edge.
    p.setPen(QPen(ink, 1.4));
    p.drawLine(QPointF(courtFrame.left(), cardH / 2), QPointF(courtFrame.right(), cardH / 2));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(suitColour(face.suit), 2));
    p.drawRect(courtFrame);
    p.setPen(QPen(gold, 1.2));
    p.drawRect(courtFrame.adjusted(3, 3, -3, -3));
    p.restore();
}

// --- The card itself -----------------------------------------------------

QImage blankCard(QSize size, QPainter& p) {
    QImage image(size, QImage::Format_RGB32);
    // A new QImage has undefined pixels, and the paper leaves the corners uncovered, so the whole
    // picture is filled first.
    image.fill(background);
    p.begin(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on p works in card units. Width and height scale separately, so a size of other
    // proportions stretches the card. p is still active on return, and the caller ends it.
    p.scale(size.width() / cardW, size.height() / cardH);
    return image;
}

void drawPaper(QPainter& p) {
    QLinearGradient sheen(0, 0, 0, cardH);
    sheen.setColorAt(0, paper);
    sheen.setColorAt(1, QColor(244, 244, 238));
    p.setPen(QPen(outline, 2));
    p.setBrush(sheen);
    p.drawRoundedRect(cardRect, cornerRadius, cornerRadius);
}

void drawBackPattern(QPainter& p) {
    const QRectF inner = cardRect.adjusted(7, 7, -7, -7);
    QPainterPath field;
    field.addRoundedRect(inner, 6, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(backFieldRgb));
    p.drawPath(field);
    p.save();
    // The lattice lines run across the full height of the card; the clip trims them to the rounded
    // field.
    p.setClipPath(field);
    p.setPen(QPen(QColor::fromRgb(backLatticeRgb), 1.6));
    constexpr qreal spacing = 12;
    // One loop serves both directions. Lines falling to the right need starts from -cardH to
    // cardW, those falling to the left from 0 to cardW + cardH; the surplus ones lie outside the
    // clip.
    for (qreal d = -cardH; d < cardW + cardH; d += spacing) {
        p.drawLine(QPointF(d, 0), QPointF(d + cardH, cardH));
        p.drawLine(QPointF(d, 0), QPointF(d - cardH, cardH));
    }
    p.restore();
    p.setPen(QPen(QColor::fromRgb(backFrameRgb), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(inner.adjusted(4, 4, -4, -4), 4, 4);
}

void drawBackMedallion(QPainter& p) {
    const QPointF centre(cardW / 2, cardH / 2);
    // The ellipse is 38 high from its centre but the gradient ends at 34; beyond that Qt goes on
    // with the last colour.
    QRadialGradient glow(centre, 34);
    glow.setColorAt(0, QColor(255, 255, 250));
    glow.setColorAt(1, QColor(236, 228, 205));
    p.setPen(QPen(gold, 3));
    p.setBrush(glow);
    p.drawEllipse(centre, 30, 38);
    p.setPen(QPen(darkGold, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 25, 33);
    // Suits and offsets are matched by index.
    constexpr std::array<Suit, 4> rosette{Suit::Spades, Suit::Hearts, Suit::Clubs, Suit::Diamonds};
    constexpr std::array<QPointF, 4> offsets{QPointF(0, -16), QPointF(13, 0), QPointF(0, 16),
                                             QPointF(-13, 0)};
    for (size_t i = 0; i < rosette.size(); ++i) {
        // Only the club, at the bottom with y = 16, is turned; heart and diamond at y = 0 stay
        // upright.
        drawPip(p, rosette[i], centre + offsets[i], 13, offsets[i].y() > 0);
    }
}

} // namespace

bool isBackCode(const char16_t* code) {
    // The comparisons stop at the first mismatch, so a shorter string is not read beyond its
    // terminator.
    return code != nullptr && code[0] == u'0' && code[1] == u'1' && code[2] == 0;
}

std::optional<Face> faceOf(const char16_t* code) {
    // The order matters: code[2] is read only once code[1] is known not to be the terminator. An
    // empty string already fails on code[0].
    if (code == nullptr || code[0] < u'1' || code[0] > u'4' || code[1] == 0 || code[2] != 0) {
        return std::nullopt;
    }
    const char16_t v = code[1];
    int value = 0;
    if (v >= u'1' && v <= u'9') {
        value = v - u'0';
    } else if (v >= u'A' && v <= u'D') {
        // Letters go on from the digits: A is 10 and D is 13, so "2C" is the queen of spades.
        // Lower-case letters are refused.
        value = v - u'A' + 10;
    } else {
        return std::nullopt;
    }
    return Face{static_cast<Suit>(code[0] - u'0'), value};
}

// face.value must be 1 to 13, since the index is looked up by it. The index is painted last, on
// top of the motif, and end() releases the picture before it is returned.
QImage drawFace(Face face, QSize size) {
    QPainter p;
    QImage image = blankCard(size, p);
    drawPaper(p);
    if (face.value == 1) {
        drawAce(p, face);
    } else if (face.value <= 10) {
        drawPips(p, face);
    } else {
        drawCourt(p, face);
    }
    drawIndex(p, face);
    p.end();
    return image;
}

// The medallion has to follow the pattern, as its opaque filling covers the lattice in the middle.
QImage drawBack(QSize size) {
    QPainter p;
    QImage image = blankCard(size, p);
    drawPaper(p);
    drawBackPattern(p);
    drawBackMedallion(p);
    p.end();
    return image;
}

} // namespace cardlib
