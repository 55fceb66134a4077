/*
 * Paints the title strip, its buttons and the emblem, and finds the drawing function for a
 * picture's name. A button is built on a transparent canvas, first the round body and then the
 * symbol, before keyOut blends its edge with the strip and fills the outside with the key colour.
 * drawPicture with a name alone takes the size from the catalogue and passes on to the sized
 * version, which searches the recipe table. An unknown name or an empty size gives a null image.
 */
#include "resources/art/art.h"
#include "resources/art/drawing.h"
#include "resources/art/paint_tools.h"
#include "resources/catalogue.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace res::art {

namespace {

// The strip's colour changes only by row, so x is ignored. Row 0 of a button is row titleButtonTop
// of the strip; a button shown at another height would carry the wrong tint in its edge.
QColor stripUnderButton(int, int y) {
    return stripColour(game::titleButtonTop + y);
}

// A round glass button 40x40, lit from the top when raised, from the bottom
// when pressed.
void paintRoundButton(QPainter& p, QColor base, bool pressed) {
    p.save();
    const QPointF centre(20, 20);
    p.setPen(Qt::NoPen);
    p.setBrush(base.darker(230));
    // This dark disc shows as a ring 1.8 wide around the body of radius 17.6. The corners of the
    // square stay unpainted, and so keyOut gives them the key colour.
    p.drawEllipse(centre, 19.4, 19.4);

    QLinearGradient body(0, 2, 0, 38);
    const QColor light = base.lighter(150);
    const QColor dark = base.darker(150);
    body.setColorAt(0, pressed ? dark : light);
    body.setColorAt(0.55, base);
    body.setColorAt(1, pressed ? light : dark);
    p.setBrush(body);
    p.drawEllipse(centre, 17.6, 17.6);

    // The gradient starts at its strongest white: from y = 3 downwards when raised, from y = 36
    // upwards when pressed. Each roughly spans the ellipse that is filled with it below.
    QLinearGradient gloss(0, pressed ? 36 : 3, 0, pressed ? 24 : 19);
    gloss.setColorAt(0, QColor(255, 255, 255, pressed ? 90 : 170));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(gloss);
    if (pressed) {
        p.drawEllipse(QRectF(10, 25, 20, 11));
    } else {
        p.drawEllipse(QRectF(8, 3.5, 24, 15));
    }
    p.restore();
}

QPen roundPen(QColor colour, double width) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A white symbol with a dark shadow one pixel below it, both at `alpha`:
// stroked with `strokeWidth` when that is above 0, else filled.
void paintSymbol(QPainter& p, const QPainterPath& path, double strokeWidth, int alpha) {
    const auto draw = [&](QColor colour, double dy) {
        p.save();
        // The shift is in the painter's scaled coordinates, so the shadow's distance grows with
        // the picture.
        p.translate(0, dy);
        if (strokeWidth > 0) {
            p.setPen(roundPen(colour, strokeWidth));
            p.setBrush(Qt::NoBrush);
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
        }
        p.drawPath(path);
        p.restore();
    };
    // The shadow comes first, so the white symbol covers all but its lower edge. Its strength
    // follows the symbol's: alpha 255 gives 90, alpha 80 gives 28.
    draw(QColor(0, 0, 0, alpha * 90 / 255), 1);
    draw(QColor(255, 255, 255, alpha), 0);
}

} // namespace

QImage drawStrip(QSize size) {
    QImage image(size, QImage::Format_RGB888);
    const double rowScale = static_cast<double>(game::picture::obenm.height) / image.height();
    for (int y = 0; y < image.height(); ++y) {
        // Samples the middle of each output row. At the natural height this is y itself; at twice
        // that height rows 0 and 1 ask for -0.25 and 0.25, so stripColour has to accept values
        // just outside its rows.
        QColor c = stripColour((y + 0.5) * rowScale - 0.5);
        if (y == 0) {
            c = c.lighter(125);
        } else if (y == image.height() - 1) {
            c = c.darker(150);
        }
        for (int x = 0; x < image.width(); ++x) {
            image.setPixelColor(x, y, c);
        }
    }
    return image;
}

QImage drawCloseButton(QSize size) {
    QImage shape = shapeCanvas(size);
    QPainter p(&shape);
    prepare(p, natural(game::picture::aus));
    paintRoundButton(p, QColor(214, 36, 36), false);
    QPainterPath cross;
    cross.moveTo(13.5, 13.5);
    cross.lineTo(26.5, 26.5);
    cross.moveTo(26.5, 13.5);
    cross.lineTo(13.5, 26.5);
    paintSymbol(p, cross, 4.2, 255);
    // The painter must be finished before keyOut reads the canvas.
    p.end();
    return keyOut(shape, stripUnderButton, magentaKey, natural(game::picture::aus));
}

QImage drawMinimiseButton(QSize size) {
    QImage shape = shapeCanvas(size);
    QPainter p(&shape);
    prepare(p, natural(game::picture::min));
    paintRoundButton(p, QColor(40, 96, 226), false);
    QPainterPath bar;
    // The corner radius is half the height, which makes the ends round. The stroke width of 0
    // below has the bar filled.
    bar.addRoundedRect(QRectF(11.5, 22.5, 17, 4.6), 2.3, 2.3);
    paintSymbol(p, bar, 0, 255);
    p.end();
    return keyOut(shape, stripUnderButton, magentaKey, natural(game::picture::min));
}

QImage drawEmblem(QSize size) {
    // The emblem stands on the strip (game::emblemLeft, game::emblemTop); its
    // corners show the strip so the rounded card reads as lying on it.
    QImage shape = shapeCanvas(size);
    QPainter p(&shape);
    prepare(p, natural(game::picture::sym));
    QLinearGradient ground(0, 0, 0, 32);
    ground.setColorAt(0, QColor(252, 249, 238));
    ground.setColorAt(1, QColor(226, 219, 196));
    p.setPen(QPen(QColor(92, 80, 60), 1));
    p.setBrush(ground);
    // The half-unit inset puts the 1-unit border exactly on the outermost row and column at
    // natural size.
    p.drawRoundedRect(QRectF(0.5, 0.5, 31, 31), 5, 5);

    QPainterPath spade;
    // One closed outline, down the right side, along the foot and up the left. The sides mirror
    // each other about x = 16, so a point moved on one side needs its partner at 32 - x, as 26.5
    // has 5.5.
    spade.moveTo(16, 4.5);
    spade.cubicTo(18.5, 9, 26.5, 12.5, 26.5, 18);
    spade.cubicTo(26.5, 22.2, 21, 23.8, 17.6, 20.6);
    spade.quadTo(18.2, 24.8, 21, 27.2);
    spade.lineTo(11, 27.2);
    spade.quadTo(13.8, 24.8, 14.4, 20.6);
    spade.cubicTo(11, 23.8, 5.5, 22.2, 5.5, 18);
    spade.cubicTo(5.5, 12.5, 13.5, 9, 16, 4.5);
    spade.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(18, 18, 24));
    p.drawPath(spade);
    p.end();
    QImage picture = keyOut(
        shape, [](int, int y) { return stripColour(game::emblemTop + y); }, magentaKey,
        natural(game::picture::sym));
    // Opaque picture: the corners keep the strip's colour instead of a key.
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // keyOut leaves the exact key only outside the shape, so this test cannot hit the
            // card. pixel() reports full alpha for a 24-bit image, as the key has.
            if (picture.pixel(x, y) == magentaKey) {
                // y counts output rows and is brought back to natural rows in whole numbers: at
                // double height, rows 0 and 1 both give row 0.
                picture.setPixelColor(x, y,
                                      stripColour(game::emblemTop + y * game::picture::sym.height /
                                                                        picture.height()));
            }
        }
    }
    return picture;
}

QImage drawLoudspeaker(bool soundOn, bool pressed, QSize size) {
    QImage shape = shapeCanvas(size);
    QPainter p(&shape);
    prepare(p, natural(game::picture::lsp));
    paintRoundButton(p, QColor(34, 160, 62), pressed);
    QPainterPath speaker;
    speaker.addRoundedRect(QRectF(9, 16, 5.5, 8), 1, 1);
    speaker.moveTo(14, 16);
    speaker.lineTo(20.5, 10);
    speaker.lineTo(20.5, 30);
    speaker.lineTo(14, 24);
    speaker.closeSubpath();
    // Sound off shows the same symbol, only fainter.
    const int alpha = soundOn ? 255 : 80;
    paintSymbol(p, speaker, 0, alpha);
    QPainterPath waves;
    for (const double radius : {5.0, 9.0}) {
        const QRectF box(20.5 - radius, 20 - radius, 2 * radius, 2 * radius);
        // Starts a new subpath at the arc's upper end; without it arcTo would join the two waves
        // with a line. Each arc runs from 45 to -45 degrees around the cone's mouth at (20.5, 20).
        waves.arcMoveTo(box, 45);
        waves.arcTo(box, 45, -90);
    }
    paintSymbol(p, waves, 2.2, alpha);
    p.end();
    // The symbol is white like the key when the sound is on. It is still shown, because keyOut
    // moves such pixels one step off the key.
    return keyOut(shape, stripUnderButton, whiteKey, natural(game::picture::lsp));
}

namespace {

// drawNotice takes exactly four lines; a shorter list here would leave null pointers at the end.
const char* const libraryNotice[4] = {
    "Die Datei \"Skalo\" konnte",
    "nicht geladen werden.",
    "Das Programm muss",
    "abgebrochen werden.",
};
const char* const displayNotice[4] = {
    "Die Bildschirmauflösung",
    "wurde geändert.",
    "Das Programm muss",
    "abgebrochen werden.",
};

struct Recipe {
    std::string_view name;
    // A plain function pointer, so a lambda fits only if it captures nothing; the ones below name
    // their fixed arguments inside.
    QImage (*draw)(QSize size);
};

// A picture needs an entry here and one in the catalogue to be drawn by name alone; with this one
// only, the caller must give a size. The loudspeaker's two flags are sound on and pressed, in that
// order.
constexpr Recipe recipes[] = {
    {"obenm", drawStrip},
    {"aus", drawCloseButton},
    {"min", drawMinimiseButton},
    {"sym", drawEmblem},
    {"brett", drawBoard},
    {"pfeil", drawTurnArrow},
    {"pfeil2", drawRedealArrow},
    {"schrift", drawTitleLettering},
    {"txt", drawRulesPanel},
    {"hinweis", [](QSize s) { return drawNotice(libraryNotice, s); }},
    {"abbruch", [](QSize s) { return drawNotice(displayNotice, s); }},
    {"rahmen", drawFrame},
    {"hig", [](QSize s) { return drawTexture(tableColour(), 1.0, 1, s); }},
    {"grau", [](QSize s) { return drawTexture(QColor(134, 134, 138), 0.8, 2, s); }},
    {"higg", [](QSize s) { return drawTexture(QColor(24, 32, 96), 0.75, 3, s); }},
    {"lsph", [](QSize s) { return drawLoudspeaker(true, false, s); }},
    {"lspo", [](QSize s) { return drawLoudspeaker(false, false, s); }},
    {"lspu", [](QSize s) { return drawLoudspeaker(true, true, s); }},
    {"lspd", [](QSize s) { return drawLoudspeaker(false, true, s); }},
};

} // namespace

QImage drawPicture(std::string_view name) {
    const auto entry = std::find_if(res::pictureTable.begin(), res::pictureTable.end(),
                                    [name](const res::PictureEntry& e) { return e.name == name; });
    if (entry == res::pictureTable.end()) {
        return {};
    }
    return drawPicture(name, QSize(entry->width, entry->height));
}

QImage drawPicture(std::string_view name, QSize size) {
    // True as soon as either side is below 1, so no drawer gets a size without pixels.
    if (size.isEmpty()) {
        return {};
    }
    for (const Recipe& recipe : recipes) {
        if (recipe.name == name) {
            return recipe.draw(size);
        }
    }
    return {};
}

} // namespace res::art
