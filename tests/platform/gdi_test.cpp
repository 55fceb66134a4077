// The gradient fill and the formatted text call, painted into off-screen
// pictures and read back.
#include "platform/gdi.h"
#include "tests/support/ink.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace plat;

namespace {

// Colour channels are 16 bits wide with the 8-bit value in the high byte: 240 becomes 240 * 256 =
// 61440. The largest, 255, gives 65280 and still fits.
TriVertex vertex(int x, int y, int r, int g, int b) {
    return TriVertex{x,
                     y,
                     static_cast<std::uint16_t>(r << 8),
                     static_cast<std::uint16_t>(g << 8),
                     static_cast<std::uint16_t>(b << 8),
                     0};
}

QImage blank(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    // A new QImage has undefined pixels; the white ground is what the edge checks and the ink
    // boxes compare against.
    img.fill(Qt::white);
    return img;
}

TEST(GradientFill, VerticalRunsFromTopColourToBottomColourEdgesExcluded) {
    QImage img = blank(10, 30);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter dc(&img);
        // The two corners span x 2 to 7 and y 2 to 23, as the right and bottom edges do not belong
        // to the rectangle. Its first and last rows must have exactly the two given colours.
        const TriVertex v[2] = {vertex(2, 2, 240, 249, 255), vertex(8, 24, 57, 57, 159)};
        const GradientRect r{0, 1};
        ASSERT_TRUE(gdiGradientFill(dc, v, 2, &r, 1, GRADIENT_FILL_RECT_V));
    }
    EXPECT_EQ(img.pixel(2, 2), qRgb(240, 249, 255));
    EXPECT_EQ(img.pixel(7, 23), qRgb(57, 57, 159));
    EXPECT_EQ(img.pixel(8, 10), qRgb(255, 255, 255)) << "right edge excluded";
    EXPECT_EQ(img.pixel(4, 24), qRgb(255, 255, 255)) << "bottom edge excluded";
    EXPECT_EQ(img.pixel(1, 10), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(2, 1), qRgb(255, 255, 255));
    // Starts at the second row, since each row is compared with the one above. Red falls from 240
    // to 57 and may never rise on the way.
    for (int y = 3; y < 24; ++y) {
        EXPECT_LE(qRed(img.pixel(4, y)), qRed(img.pixel(4, y - 1))) << "row " << y;
        EXPECT_EQ(img.pixel(2, y), img.pixel(7, y)) << "each row is one colour";
    }
    // Row 12 is 10 of 21 steps down, so an even run gives about 255 - 96 * 10 / 21 = 209. The
    // middle value is 207, and the tolerance of 6 leaves room for rounding.
    EXPECT_NEAR(qBlue(img.pixel(5, 12)), (255 + 159) / 2, 6);
}

TEST(GradientFill, HorizontalAndReject) {
    QImage img = blank(12, 4);
    QPainter dc(&img);
    // Eleven columns, 0 to 10: column 10 has the full end colour and column 11 stays white.
    const TriVertex v[2] = {vertex(0, 0, 0, 0, 0), vertex(11, 4, 220, 110, 0)};
    const GradientRect r{0, 1};
    ASSERT_TRUE(gdiGradientFill(dc, v, 2, &r, 1, GRADIENT_FILL_RECT_H));
    // Only vertices 0 and 1 exist, so index 2 must be refused rather than read past the array.
    const GradientRect outOfRange{0, 2};
    EXPECT_FALSE(gdiGradientFill(dc, v, 2, &outOfRange, 1, GRADIENT_FILL_RECT_V));
    EXPECT_FALSE(gdiGradientFill(dc, v, 2, &r, 1, 2)) << "triangle mode is not offered";
    // The pixels are read after the refused calls. Had the last one painted the rectangle top to
    // bottom, (0, 3) would no longer be black.
    dc.end();
    EXPECT_EQ(img.pixel(0, 3), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(10, 0), qRgb(220, 110, 0));
    EXPECT_EQ(img.pixel(11, 0), qRgb(255, 255, 255));
}

// Only red, green and blue are compared with the key: white at alpha 255 and at alpha 40 both
// become fully transparent. The third pixel keeps its alpha of 128.
TEST(WithoutColour, LeavesOutTheKeyWhateverItsAlphaAndKeepsOtherAlpha) {
    QImage img(3, 1, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgba(255, 255, 255, 255));
    img.setPixel(1, 0, qRgba(255, 255, 255, 40));
    img.setPixel(2, 0, qRgba(10, 20, 30, 128));
    const QImage out = withoutColour(img, qRgb(255, 255, 255));
    EXPECT_EQ(qAlpha(out.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(out.pixel(1, 0)), 0);
    EXPECT_EQ(out.pixel(2, 0), qRgba(10, 20, 30, 128));
}

// Text tests draw black on white without antialiasing, so ink is exact.
class Text : public ::testing::Test {
protected:
    Text() {
        font = QFont(QStringLiteral("Arial"));
        font.setPixelSize(20);
        font.setStyleStrategy(QFont::NoAntialias);
    }
    // The rectangle is taken by value because drawText() may write to it. The returned height goes
    // to lastHeight, so that member always belongs to the latest draw() and must be checked before
    // the next one.
    QImage draw(const QString& text, QRect rect, unsigned format, QSize size = {200, 80}) {
        QImage img = blank(size.width(), size.height());
        QPainter dc(&img);
        dc.setFont(font);
        dc.setPen(Qt::black);
        lastHeight = drawText(dc, text, rect, format);
        return img;
    }
    QFont font;
    int lastHeight = 0;
};

TEST_F(Text, PlacementFlags) {
    const QFontMetrics fm(font);
    const QRect box(10, 5, 180, 70);
    const QRect left = inkBox(draw(QStringLiteral("Start"), box, DT_SINGLELINE));
    const QRect centred = inkBox(draw(QStringLiteral("Start"), box, DT_SINGLELINE | DT_CENTER));
    const QRect middle = inkBox(draw(QStringLiteral("Start"), box, DT_SINGLELINE | DT_VCENTER));
    const QRect right = inkBox(draw(QStringLiteral("Start"), box, DT_SINGLELINE | DT_RIGHT));
    const int w = fm.horizontalAdvance(QStringLiteral("Start"));

    // Positions are compared with the left-aligned drawing, not with the box. The blank space
    // before the S is the same in both and cancels out, leaving just the shift: half the spare
    // width when centred, all of it when right-aligned.
    EXPECT_EQ(centred.left() - left.left(), (180 - w) / 2);
    EXPECT_EQ(right.left() - left.left(), 180 - w);
    EXPECT_EQ(centred.top(), left.top());
    EXPECT_EQ(middle.top() - left.top(), (70 - fm.height()) / 2);
    EXPECT_EQ(middle.left(), left.left());
    EXPECT_EQ(lastHeight, fm.height());
}

TEST_F(Text, VerticalCentringNeedsSingleLine) {
    const QRect box(0, 0, 200, 80);
    const QRect top = inkBox(draw(QStringLiteral("Neu"), box, 0));
    // Without DT_SINGLELINE the vertical flag has no effect, so the text stays at the top.
    const QRect vcentreOnly = inkBox(draw(QStringLiteral("Neu"), box, DT_VCENTER));
    EXPECT_EQ(vcentreOnly, top);
}

TEST_F(Text, PrefixUnderlinesNextCharacterAndDoubleAmpersandDrawsOne) {
    const QRect box(0, 0, 200, 80);
    const QImage prefixed = draw(QStringLiteral("&Neu"), box, DT_SINGLELINE);
    const QImage plain = draw(QStringLiteral("Neu"), box, DT_SINGLELINE);
    const QImage literal = draw(QStringLiteral("&Neu"), box, DT_SINGLELINE | DT_NOPREFIX);
    const QFontMetrics fm(font);

    // The same glyphs, plus a line under the N only.
    const int underlineRow = fm.ascent() + fm.underlinePos();
    EXPECT_EQ(prefixed.copy(0, 0, 200, underlineRow), plain.copy(0, 0, 200, underlineRow));
    EXPECT_GT(inkBox(prefixed).bottom(), inkBox(plain).bottom());
    EXPECT_EQ(prefixed.pixel(1, underlineRow), qRgb(0, 0, 0));
    // Two pixels past the N's advance: the line must not run on under the next letter.
    EXPECT_EQ(prefixed.pixel(fm.horizontalAdvance(u'N') + 2, underlineRow), qRgb(255, 255, 255));
    EXPECT_GT(inkBox(literal).width(), inkBox(plain).width()) << "the & is drawn";

    EXPECT_EQ(draw(QStringLiteral("a&&b"), box, DT_SINGLELINE),
              draw(QStringLiteral("a&b"), box, DT_SINGLELINE | DT_NOPREFIX));
    EXPECT_EQ(draw(QStringLiteral("ab&"), box, DT_SINGLELINE),
              draw(QStringLiteral("ab"), box, DT_SINGLELINE))
        << "a final & has nothing to mark";
}

TEST_F(Text, LinesBreakAtLineBreaksAndWithWordBreakBetweenWords) {
    const QFontMetrics fm(font);
    const QRect wide(0, 0, 200, 80);
    draw(QStringLiteral("Liste\nleeren\n"), wide, 0);
    EXPECT_EQ(lastHeight, 2 * fm.height()) << "a final line break adds no line";
    // A single line ignores both characters of the line break, so the height stays that of one
    // line.
    draw(QStringLiteral("Liste\r\nleeren"), wide, DT_SINGLELINE);
    EXPECT_EQ(lastHeight, fm.height());

    // Wide enough for "Liste" with 4 pixels to spare, but not for both words, so the text can only
    // break at the space.
    const QRect narrow(0, 0, fm.horizontalAdvance(QStringLiteral("Liste")) + 4, 80);
    draw(QStringLiteral("Liste leeren"), narrow, 0);
    EXPECT_EQ(lastHeight, fm.height()) << "no word break: one long line";
    const QImage wrapped = draw(QStringLiteral("Liste leeren"), narrow, DT_WORDBREAK);
    EXPECT_EQ(lastHeight, 2 * fm.height());
    EXPECT_GE(inkBox(wrapped).top(), 0);
    EXPECT_GT(inkBox(wrapped).bottom(), fm.height());
}

TEST_F(Text, ClipsToTheRectangleUnlessNoClip) {
    const QRect small(0, 0, 12, 10);
    // The rectangle is 12 wide, so column 11 is the last that may hold ink. Without clipping the
    // same word runs past column 40.
    EXPECT_LE(inkBox(draw(QStringLiteral("Schließen"), small, DT_SINGLELINE)).right(), 11);
    EXPECT_GT(inkBox(draw(QStringLiteral("Schließen"), small, DT_SINGLELINE | DT_NOCLIP)).right(),
              40);
}

TEST_F(Text, CalcRectMeasuresAndDrawsNothing) {
    const QFontMetrics fm(font);
    QImage img = blank(100, 60);
    QPainter dc(&img);
    dc.setFont(font);
    // Starts with no size, so the width and height found afterwards come from the measurement
    // alone. The call writes them into r and leaves the corner where it was; the width is that of
    // the longer second line.
    QRect r(5, 5, 0, 0);
    drawText(dc, QStringLiteral("&Neu\nSpiel-Ende"), r, DT_CALCRECT);
    dc.end();
    EXPECT_EQ(r.topLeft(), QPoint(5, 5));
    EXPECT_EQ(r.width(), fm.horizontalAdvance(QStringLiteral("Spiel-Ende")));
    EXPECT_EQ(r.height(), 2 * fm.height());
    EXPECT_TRUE(inkBox(img).isEmpty());
}

} // namespace
