#pragma once
// A colour button on a shown green window, with helpers that read back the
// painted pixels of the button and the ink of its texts.

#include "controls/FarbButton.h"
#include "tests/support/ink.h"
#include "tests/support/test_window.h"

#include <QFontMetrics>
#include <QPainter>
#include <gtest/gtest.h>

namespace button_test {

using plat::TColor;
using testing_support::TestWindow;
using testing_support::windowGreen;

inline QRgb rgbOf(TColor c) {
    return qRgb(plat::redOf(c), plat::greenOf(c), plat::blueOf(c));
}

// Test text is drawn without antialiasing, so every ink pixel is exact.
inline QFont crispFont(int pixels = 14, bool bold = false) {
    QFont font = plat::pixelFont(QStringLiteral("Arial"), pixels, bold);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// Where a text's ink lies when it is drawn with its top-left corner at
// (0, 0), measured independently of the button.
inline QRect referenceInk(const QFont& font, const QString& text) {
    const QFontMetrics fm(font);
    QImage img(fm.horizontalAdvance(text) + 20, fm.height() + 10, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QPoint(0, fm.ascent()), text);
    p.end();
    return inkBox(img);
}

class ButtonTest : public ::testing::Test {
protected:
    static constexpr QPoint origin{10, 10};

    void SetUp() override {
        button = new controls::TFarbButton(&window);
        button->move(origin);
        window.showAndWait();
    }

    // The button as the window shows it, in button coordinates.
    QImage face() { return window.shot().copy(QRect(origin, button->size())); }

    // Bounding box of the pixels of one colour inside the face (the outline
    // and ring left out).
    static QRect inkOf(const QImage& img, QRgb colour) {
        QRect box;
        for (int y = 2; y < img.height() - 2; ++y) {
            for (int x = 2; x < img.width() - 2; ++x) {
                if (img.pixel(x, y) == colour) {
                    box |= QRect(x, y, 1, 1);
                }
            }
        }
        return box;
    }

    void giveText(const QString& words, QFont font = crispFont()) {
        button->setFont(font);
        button->setFontColour(0xFFFFFE);
        button->setschrift({words});
    }

    QWindow* handle() { return window.windowHandle(); }
    QPoint centre() const { return origin + QPoint(button->width() / 2, button->height() / 2); }

    TestWindow window;
    controls::TFarbButton* button = nullptr;
};

} // namespace button_test
