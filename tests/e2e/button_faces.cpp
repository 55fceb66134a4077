/*
 * Paints one of the program's buttons off screen and counts how much of it a screenshot repeats,
 * pixel for pixel. The magenta laid under the button ties the two steps together: where it
 * survives, the button painted nothing and the comparison leaves that pixel out. The title strip
 * is found from its bitmap alone, by the colours of its first column.
 */
#include "tests/e2e/button_faces.h"

#include "controls/button_style.h"
#include "platform/elements.h"
#include "platform/tablescale.h"
#include "resources/resources.h"
#include "tests/e2e/harness.h"

namespace e2e {

QImage startButtonFace(const QString& words, game::Colour colour) {
    QWidget parent;
    parent.resize(140, 50);
    controls::TFarbButton b(&parent);
    controls::storeButton(&b, QRect(0, 0, 140, 50), words, colour,
                          plat::pixelFont(QStringLiteral("Arial"), 21, true), 16777214);
    QImage face(plat::toLogical(QRect(0, 0, 140, 50)).size(), QImage::Format_RGB32);
    face.fill(qRgb(255, 0, 255));
    b.render(&face);
    return face;
}

double faceShare(const QImage& shot, QPoint at, const QImage& face) {
    int shown = 0, same = 0;
    for (int y = 0; y < face.height(); ++y) {
        for (int x = 0; x < face.width(); ++x) {
            const QRgb p = face.pixel(x, y) & 0xFFFFFF;
            if (p == 0xFF00FF) {
                continue;
            }
            ++shown;
            const QPoint p2 = at + QPoint(x, y);
            // A pixel beyond the screenshot's edge still counts as shown, so a face half off the
            // screen reaches 0.5 at most.
            same += shot.rect().contains(p2) && pixel(shot, p2) == p;
        }
    }
    return shown == 0 ? 0.0 : double(same) / shown;
}

int titleStripTop(const QImage& shot, int x) {
    const QImage strip = res::bitmap(u"obenm").convertToFormat(QImage::Format_RGB32);
    for (int top = 0; top + strip.height() <= shot.height(); ++top) {
        bool all = true;
        for (int y = 0; y < strip.height() && all; ++y) {
            all = pixel(shot, {x, top + y}) == (strip.pixel(0, y) & 0xFFFFFF);
        }
        if (all) {
            return top;
        }
    }
    return -1;
}

} // namespace e2e
