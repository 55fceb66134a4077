// The painted face of the colour button, read back pixel by pixel.
#include "platform/tablescale.h"
#include "tests/controls/button_fixture.h"

#include <QTest>

using namespace button_test;
using plat::rgb;

namespace {

// Checks how a colour button paints itself by taking its face as an image and comparing single
// pixels or the bounding box of text in one exact colour. A test sets properties or sends mouse
// events, takes a picture, and compares it with fixed numbers or with an earlier picture. Colours
// handed to the button hold blue in the high byte and red in the low one, while image pixels are
// in QRgb order, so 0xFF9999 is qRgb(153, 153, 255). Each mouse press is released again once its
// picture is taken, so later pictures show the button raised. Coordinates count from 0, so a 75 by
// 25 face ends at column 74 and row 24.
constexpr QRgb ring = qRgb(240, 255, 255); // $FFFFF0
constexpr QRgb black = qRgb(0, 0, 0);

TEST_F(ButtonTest, NewButtonOutlineRingAndGradientEnds) {
    // The table below is worked out for this size alone; at another size, pixels such as (74, 12)
    // or (37, 24) would no longer lie on the outline.
    ASSERT_EQ(button->size(), QSize(75, 25));
    const QImage img = face();

    struct Pixel {
        int x, y;
        QRgb colour;
        const char* what;
    };
    // From outside to inside: outline at columns 0 and 74 and rows 0 and 24, then the ring at
    // columns 1 and 73 and row 1. The ring has no bottom side, so the gradient fills rows 2 to 23
    // and its last row meets the outline. The pixel diagonally inside a corner is black, which
    // rounds the outline.
    const Pixel expected[] = {
        {0, 0, windowGreen, "corner shows the window"},
        {1, 0, windowGreen, "corner"},
        {0, 1, windowGreen, "corner"},
        {74, 0, windowGreen, "corner"},
        {74, 24, windowGreen, "corner"},
        {0, 24, windowGreen, "bottom-left corner"},
        {1, 1, black, "rounding"},
        {73, 23, black, "rounding"},
        {2, 0, black, "top outline"},
        {72, 0, black, "top outline"},
        {0, 2, black, "left outline"},
        {0, 22, black, "left outline"},
        {74, 12, black, "right outline"},
        {37, 24, black, "bottom outline"},
        {1, 12, ring, "ring left"},
        {37, 1, ring, "ring top"},
        {73, 12, ring, "ring right"},
        {2, 2, qRgb(240, 249, 255), "gradient top"},
        {72, 2, qRgb(240, 249, 255), "gradient top"},
        {2, 23, qRgb(57, 57, 159), "gradient bottom"},
        {72, 23, qRgb(57, 57, 159), "gradient bottom, touching the outline"},
    };
    for (const Pixel& p : expected) {
        EXPECT_EQ(img.pixel(p.x, p.y), p.colour) << p.what << " at " << p.x << "," << p.y;
    }
    // Starts at row 3 because each row is compared with the one above, and row 2 is the gradient's
    // first. Equal neighbours pass, as several rows may share a shade; green falls from 249 to 57
    // overall.
    for (int y = 3; y <= 23; ++y) {
        EXPECT_LE(qGreen(img.pixel(30, y)), qGreen(img.pixel(30, y - 1))) << "row " << y;
    }
}

// One face colour with the two ends of its gradient: light is the top of the raised face, dark its
// bottom, and a press swaps them.
struct Shades {
    TColor colour;
    QRgb light;
    QRgb dark;
};

// WithParamInterface adds GetParam() to the existing fixture, so each Shades row runs as a test of
// its own on a newly built fixture.
class ColourTable : public ButtonTest, public ::testing::WithParamInterface<Shades> {};

TEST_P(ColourTable, RaisedRunsLightToDarkPressedDarkToLight) {
    const Shades s = GetParam();
    button->setfarbe(s.colour);
    EXPECT_EQ(button->Colour(), s.colour);
    QImage img = face();
    EXPECT_EQ(img.pixel(2, 2), s.light);
    EXPECT_EQ(img.pixel(72, 23), s.dark);

    QTest::mousePress(handle(), Qt::LeftButton, {}, centre());
    img = face();
    // The same two pixels as in the raised face, with the expected shades exchanged.
    EXPECT_EQ(img.pixel(2, 2), s.dark);
    EXPECT_EQ(img.pixel(72, 23), s.light);
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, centre());
}

// The ends lie 96 above and below each channel of the colour, held at 0 below and at 255 above,
// except that red stops at 240. For 0xFF9999, green 153 gives 249 and 57, blue 255 gives 255 and
// 159, and red 153 gives 240 (not 249) and 57. White and black exercise the limits on both sides.
INSTANTIATE_TEST_SUITE_P(Colours, ColourTable,
                         ::testing::Values(Shades{0xFF9999, qRgb(240, 249, 255), qRgb(57, 57, 159)},
                                           Shades{0x9999FF, qRgb(240, 249, 249), qRgb(159, 57, 57)},
                                           Shades{0xEA5448, qRgb(168, 180, 255), qRgb(0, 0, 138)},
                                           Shades{0x8080FF, qRgb(240, 224, 224), qRgb(159, 32, 32)},
                                           Shades{0xFA4BFE, qRgb(240, 171, 255), qRgb(158, 0, 154)},
                                           Shades{0xFFFFFF, qRgb(240, 255, 255),
                                                  qRgb(159, 159, 159)},
                                           Shades{0x000000, qRgb(96, 96, 96), qRgb(0, 0, 0)}));

TEST_F(ButtonTest, PressedMovesBothTextsByOnePixelUnlessTextMoveIsOff) {
    giveText(QStringLiteral("Start"));
    const QImage raised = face();
    QTest::mousePress(handle(), Qt::LeftButton, {}, centre());
    const QImage pressed = face();
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, centre());

    // 0xFFFFFE is red 254, green 255, blue 255: nearly white, yet different from the ring with its
    // red of 240, so an exact match finds the text alone.
    const QRgb main = rgbOf(0xFFFFFE);
    const QRect raisedMain = inkOf(raised, main);
    // An empty box would make the comparisons below meaningless, so the test stops here if no text
    // was drawn.
    ASSERT_FALSE(raisedMain.isEmpty());
    EXPECT_EQ(inkOf(pressed, main), raisedMain.translated(1, 1));
    // The shadow lies one pixel right of and below the main text.
    EXPECT_EQ(inkOf(raised, black).bottomRight(), raisedMain.bottomRight() + QPoint(1, 1));
    // Two pixels from the raised main text: one for the shadow's own offset and one for the press.
    EXPECT_EQ(inkOf(pressed, black).bottomRight(), raisedMain.bottomRight() + QPoint(2, 2));

    // Only the shift of the text is switched off; the gradient must still turn, so the top pixel
    // takes the shade that the raised face has at its bottom.
    button->setmove(false);
    QTest::mousePress(handle(), Qt::LeftButton, {}, centre());
    const QImage still = face();
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, centre());
    EXPECT_EQ(inkOf(still, main), raisedMain);
    EXPECT_EQ(still.pixel(2, 2), qRgb(57, 57, 159)) << "the face still turns over";
}

TEST_F(ButtonTest, WithoutGradientTheFaceIsFlatAndThePressedRingBlack) {
    button->setverlauf(false);
    QImage img = face();
    EXPECT_EQ(img.pixel(1, 12), ring);
    // Top and bottom both show the plain face colour, 0xFF9999 in the button's own byte order.
    EXPECT_EQ(img.pixel(2, 2), qRgb(153, 153, 255));
    EXPECT_EQ(img.pixel(72, 23), qRgb(153, 153, 255));

    QTest::mousePress(handle(), Qt::LeftButton, {}, centre());
    img = face();
    // Without a gradient to turn over, the press shows in the ring instead: it goes black on its
    // three sides while the middle keeps the face colour.
    EXPECT_EQ(img.pixel(1, 12), black);
    EXPECT_EQ(img.pixel(37, 1), black);
    EXPECT_EQ(img.pixel(73, 12), black);
    EXPECT_EQ(img.pixel(40, 12), qRgb(153, 153, 255));
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, centre());
    EXPECT_EQ(face().pixel(1, 12), ring);
}

TEST_F(ButtonTest, DisabledLookTextAndNoHoverFrame) {
    giveText(QStringLiteral("Start"));
    // The frame is switched on and the pointer put over the button, so that being disabled is the
    // one thing left to keep the frame away.
    button->setCaptureFrame(true);
    button->SetEnabled(false);
    QTest::mouseMove(handle(), centre());
    const QImage img = face();

    EXPECT_EQ(img.pixel(2, 2), qRgb(240, 255, 255));
    EXPECT_EQ(img.pixel(72, 23), qRgb(16, 16, 16));
    // Disabled text is black with a light grey shadow, whereas enabled text has a black shadow.
    // Searching for black therefore finds the main text here.
    const QRect main = inkOf(img, black);
    const QRect shadow = inkOf(img, qRgb(221, 221, 221));
    ASSERT_FALSE(main.isEmpty());
    ASSERT_FALSE(shadow.isEmpty());
    EXPECT_EQ(shadow.bottomRight(), main.bottomRight() + QPoint(1, 1));
    EXPECT_TRUE(inkOf(img, rgbOf(0xFFFFFE)).isEmpty()) << "no text in the font colour";
    EXPECT_TRUE(inkOf(img, rgbOf(button->FrameColour())).isEmpty()) << "no hover frame";

    button->setverlauf(false);
    const QImage flat = face();
    // The flat disabled face is grey: blue drops from 255 to 153, level with red and green.
    EXPECT_EQ(flat.pixel(2, 2), qRgb(153, 153, 153));
    EXPECT_EQ(flat.pixel(72, 23), qRgb(153, 153, 153));
}

TEST_F(ButtonTest, LeftMarginPlacesTextAndShadowRaisedAndPressed) {
    const QFont font = crispFont(14, true);
    giveText(QStringLiteral("Neu"), font);
    button->setoffsl(8);
    const QRect ref = referenceInk(font, QStringLiteral("Neu"));
    // The button is 25 pixels high, so the line starts at half the height left over, rounded down.
    // With a line height of 17 that is (25 - 17) / 2 = 4, and the glyphs' own top offset comes on
    // top.
    const int top = ref.top() + (25 - QFontMetrics(font).height()) / 2;

    const QImage raised = face();
    const QRect main = inkOf(raised, rgbOf(0xFFFFFE));
    // The margin moves the start of the text, not its first inked pixel, so the glyph's own left
    // offset is added to the 8.
    EXPECT_EQ(main.left(), 8 + ref.left());
    EXPECT_EQ(main.top(), top) << "still centred vertically";
    EXPECT_EQ(inkOf(raised, black).right(), main.right() + 1);
    EXPECT_EQ(inkOf(raised, black).bottom(), main.bottom() + 1);

    QTest::mousePress(handle(), Qt::LeftButton, {}, centre());
    const QImage pressed = face();
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, centre());
    // 9 is the margin of 8 plus the one pixel of the press.
    EXPECT_EQ(inkOf(pressed, rgbOf(0xFFFFFE)).left(), 9 + ref.left());
    EXPECT_EQ(inkOf(pressed, rgbOf(0xFFFFFE)).top(), top + 1);
}

TEST_F(ButtonTest, TwoLinesAreCentredEachAndStartAtTheTop) {
    const QFont font = crispFont(10);
    button->resize(120, 40);
    button->setFont(font);
    button->setFontColour(0xFFFFFE);
    button->setschrift({QStringLiteral("Liste"), QStringLiteral("leeren")});
    const QFontMetrics fm(font);
    const QRect first = referenceInk(font, QStringLiteral("Liste"));
    const QRect second = referenceInk(font, QStringLiteral("leeren"));

    const QImage img = face();
    // Boxes the text ink in rows fromY up to but not including toY. It skips the two outermost
    // pixels on each side, where outline and ring lie, and returns a null rectangle if nothing
    // matches.
    const auto lineInk = [&](const QImage& im, int fromY, int toY) {
        QRect box;
        for (int y = std::max(fromY, 2); y < toY; ++y) {
            for (int x = 2; x < im.width() - 2; ++x) {
                if (im.pixel(x, y) == rgbOf(0xFFFFFE)) {
                    box |= QRect(x, y, 1, 1);
                }
            }
        }
        return box;
    };
    // The rows are split at the font's line height, so each line of text is measured on its own.
    const QRect line1 = lineInk(img, 0, fm.height());
    const QRect line2 = lineInk(img, fm.height(), 2 * fm.height());
    EXPECT_EQ(line1.left(),
              (120 - fm.horizontalAdvance(QStringLiteral("Liste"))) / 2 + first.left());
    // The scan begins at row 2, so ink that starts higher is first seen there; the expected value
    // is raised to match.
    EXPECT_EQ(line1.top(), std::max(2, first.top())) << "from y = 0, not centred";
    EXPECT_EQ(line2.left(),
              (120 - fm.horizontalAdvance(QStringLiteral("leeren"))) / 2 + second.left());
    EXPECT_EQ(line2.top(), fm.height() + second.top());

    QTest::mousePress(handle(), Qt::LeftButton, {}, origin + QPoint(60, 20));
    const QImage pressed = face();
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, origin + QPoint(60, 20));
    // The band moves down one row with the pressed text. Otherwise the last row of the first line,
    // now at fm.height(), could be taken for the second line.
    EXPECT_EQ(lineInk(pressed, fm.height() + 1, 2 * fm.height() + 1).top(),
              fm.height() + second.top() + 1);
}

TEST_F(ButtonTest, HoverFrameOnlyWithCaptureFrame) {
    button->resize(140, 50);
    const QImage before = face();
    QTest::mouseMove(handle(), centre());
    EXPECT_EQ(face(), before) << "without CaptureFrame hovering changes nothing";

    // The pointer leaves first, so that the next move enters the button afresh with CaptureFrame
    // on.
    QTest::mouseMove(handle(), QPoint(200, 150));
    button->setCaptureFrame(true);
    QTest::mouseMove(handle(), centre());
    const QImage img = face();
    // 3257087 is 0x31B2FF, which gives red 255, green 178 and blue 49.
    const QRgb frame = rgbOf(3257087);
    // The frame is not symmetrical: left and top lie at 2, but right and bottom at 138 and 48,
    // directly inside the outline at 139 and 49.
    EXPECT_EQ(img.pixel(2, 25), frame) << "left";
    EXPECT_EQ(img.pixel(70, 48), frame) << "bottom";
    EXPECT_EQ(img.pixel(138, 25), frame) << "right";
    EXPECT_EQ(img.pixel(70, 2), frame) << "top";
    EXPECT_EQ(img.pixel(70, 25), before.pixel(70, 25)) << "the middle stays";
    EXPECT_EQ(img.pixel(0, 25), black) << "the outline stays";

    QTest::mouseMove(handle(), QPoint(200, 150));
    EXPECT_EQ(face(), before);
}

TEST_F(ButtonTest, HoverFrameLinesRunUpToTheirSecondPoints) {
    button->resize(140, 50);
    button->setCaptureFrame(true);
    QTest::mouseMove(handle(), centre());
    const QImage img = face();
    const QRgb frame = rgbOf(3257087);
    struct Pixel {
        int x, y;
        bool drawn;
        const char* what;
    };
    // W = 140, H = 50: each line ends on the pixel before its second point.
    const Pixel ends[] = {
        {2, 46, true, "left line, last pixel"},        {136, 48, true, "bottom line, last pixel"},
        {137, 48, false, "bottom line, second point"}, {138, 46, true, "right line, last pixel"},
        {138, 47, false, "right line, second point"},  {136, 2, true, "top line, last pixel"},
    };
    for (const Pixel& p : ends) {
        // Comparing the match with the flag lets one loop check both drawn and undrawn pixels.
        // Bottom and right lines aim at (137, 48) and (138, 47), which stay free, leaving the
        // lower right corner open.
        EXPECT_EQ(img.pixel(p.x, p.y) == frame, p.drawn) << p.what << " at " << p.x << "," << p.y;
    }
}

TEST_F(ButtonTest, FontColourIsDrawnAsSetAndRestoredCapped) {
    giveText(QStringLiteral("Start"), crispFont(16, true));
    EXPECT_FALSE(inkOf(face(), qRgb(254, 255, 255)).isEmpty());
    button->SetEnabled(false);
    button->SetEnabled(true);
    // 16777200 is 0xFFFFF0: after the round trip through disabled, red has dropped from 254 to
    // 240, while green and blue stay at 255.
    EXPECT_EQ(button->fontColour(), 16777200);
    EXPECT_FALSE(inkOf(face(), qRgb(240, 255, 255)).isEmpty());
}

TEST_F(ButtonTest, DisabledBeforeItsFirstPaintGetsItsFontColourBack) {
    controls::TFarbButton fresh(&window);
    fresh.setFontColour(0x112233);
    fresh.SetEnabled(false);
    // Disabling replaces the font colour with black, so the earlier one has to be kept at that
    // moment and not at a paint, which has not happened yet. 0x112233 has a red of only 0x33 and
    // comes back unchanged.
    EXPECT_EQ(fresh.fontColour(), 0);
    fresh.SetEnabled(true);
    EXPECT_EQ(fresh.fontColour(), 0x112233);
}

TEST_F(ButtonTest, EmptyWordsDrawFaceOnly) {
    giveText(QString());
    button->setCaptureFrame(true);
    EXPECT_TRUE(button->Words().isEmpty());
    const QImage img = face();
    EXPECT_TRUE(inkOf(img, rgbOf(0xFFFFFE)).isEmpty());
    // The shadow is black too, so this shows that no shadow is left behind by the missing text.
    EXPECT_TRUE(inkOf(img, black).isEmpty());
}

TEST(ButtonSize, KeepsItsMinimum) {
    TestWindow window;
    controls::TFarbButton button(&window);
    struct Case {
        QSize asked, got;
    };
    // Width and height are raised separately: 19 by 40 becomes 20 by 40, and 100 by 14 becomes 100
    // by 15. A size exactly at the minimum stays as it is.
    for (const Case c : {Case{{10, 5}, {20, 15}}, Case{{19, 40}, {20, 40}},
                         Case{{100, 14}, {100, 15}}, Case{{20, 15}, {20, 15}}}) {
        button.resize(c.asked);
        EXPECT_EQ(button.size(), c.got) << c.asked.width() << "x" << c.asked.height();
    }
    // The minimum also holds when position and size are set together, and the position is not
    // shifted to make up for it.
    button.setBounds(3, 4, 1, 1);
    EXPECT_EQ(button.geometry(), QRect(3, 4, 20, 15));
}

TEST_F(ButtonTest, ShowAccelCharUnderlinesOrDrawsTheAmpersand) {
    const QFont font = crispFont(14, true);
    giveText(QStringLiteral("&Neu"), font);
    const QRect withPrefix = inkOf(face(), rgbOf(0xFFFFFE));
    button->setAccel(false);
    const QRect literal = inkOf(face(), rgbOf(0xFFFFFE));
    giveText(QStringLiteral("Neu"), font);
    const QRect plain = inkOf(face(), rgbOf(0xFFFFFE));

    EXPECT_GT(literal.width(), plain.width()) << "the & is drawn";
    // The underline may begin left of the first inked pixel of the N, so the left edge may differ,
    // but not to the right. Equal right edges show that the hidden ampersand takes no room in the
    // centred text.
    EXPECT_LE(withPrefix.left(), plain.left());
    EXPECT_EQ(withPrefix.right(), plain.right());
    EXPECT_GT(withPrefix.bottom(), plain.bottom()) << "the N is underlined";
}

// The bounding box of a face's text ink (font colour 0xFFFFFE), inside its frame.
QRect faceInk(const QImage& img) {
    QRect box;
    for (int y = 2; y < img.height() - 2; ++y) {
        for (int x = 2; x < img.width() - 2; ++x) {
            if (img.pixel(x, y) == rgbOf(0xFFFFFE)) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

// Under a shrink the face is composed at the pixels it covers: the outline
// runs along the shrunk edges and the text shrinks with it, as at scale 1.
TEST(ButtonShrunk, ComposesItsFaceAtTheShrunkSize) {
    TestWindow window;
    controls::TFarbButton at1(&window);
    at1.setBounds(0, 0, 140, 50);
    at1.setFont(crispFont(20, true));
    at1.setFontColour(0xFFFFFE);
    at1.setschrift({QStringLiteral("Abbruch")});
    window.showAndWait();
    const QRect ink1 = faceInk(window.shot().copy(0, 0, 140, 50));
    window.hide();

    // The shrink is global and is set before the second window is built and painted. It goes back
    // to 1.0 before any check runs, so a failing assertion cannot leave it set for later tests.
    plat::setTableShrink(0.5);
    TestWindow shrunkWindow;
    controls::TFarbButton half(&shrunkWindow);
    half.setBounds(0, 0, 140, 50);
    half.setFont(crispFont(20, true));
    half.setFontColour(0xFFFFFE);
    half.setschrift({QStringLiteral("Abbruch")});
    shrunkWindow.showAndWait();
    const QImage face = shrunkWindow.shot().copy(0, 0, 70, 25);
    plat::setTableShrink(1.0);

    // 140 by 50 at a shrink of 0.5 covers 70 by 25 pixels, so the last column is 69 and the last
    // row 24.
    EXPECT_EQ(half.faceBitmap().size(), QSize(70, 25));
    EXPECT_EQ(half.size(), QSize(140, 50)) << "the layout sees the stored size";
    // The outline: black on the shrunk face's last column and row.
    EXPECT_EQ(face.pixel(69, 12), qRgb(0, 0, 0));
    EXPECT_EQ(face.pixel(35, 24), qRgb(0, 0, 0));
    // The text: half as wide and high as at scale 1, within a few pixels.
    const QRect ink = faceInk(face);
    ASSERT_FALSE(ink1.isEmpty());
    // Glyphs are drawn on whole pixels at either size, so their extent does not halve exactly; 3
    // pixels are allowed. The centre is held to column 35, the middle of the 70.
    EXPECT_NEAR(ink.width(), ink1.width() / 2.0, 3);
    EXPECT_NEAR(ink.height(), ink1.height() / 2.0, 3);
    EXPECT_NEAR(ink.center().x(), 35, 3);
}

} // namespace
