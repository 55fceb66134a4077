// The element layer's mapping between table pixels and the widgets' logical
// pixels under a shrink k: rectangles, mouse positions, pictures made for the
// device and text, on real widgets under the offscreen platform (d = 1).
#include "platform/elements.h"
#include "platform/tablescale.h"
#include "tests/support/test_window.h"

#include <QTest>
#include <gtest/gtest.h>

#include <vector>

using namespace plat;
using testing_support::TestWindow;

namespace {

// Every test leaves the program's shrink as it found it.
class Shrunk : public ::testing::Test {
protected:
    void TearDown() override { setTableShrink(1.0); }
};

TEST_F(Shrunk, RectanglesMapEdgeByEdgeAndKeepTheirRoundedSize) {
    struct Case {
        double k;
        QRect table, logical;
    };
    const Case cases[] = {
        {1.0, {17, -40, 106, 144}, {17, -40, 106, 144}}, // identity, also off the window
        {0.5, {10, 20, 30, 40}, {5, 10, 15, 20}},
        {0.5, {11, 21, 31, 41}, {6, 11, 16, 21}},     // edges 5.5 -> 6, 21 -> 21: width 15 < 16
        {0.75, {0, 0, 33, 60}, {0, 0, 25, 45}},       // 24.75 -> 25
        {0.75, {33, 0, 1854, 60}, {25, 0, 1391, 45}}, // meets the one before without a gap
        {47.0 / 64, {-106, 525, 106, 144}, {-78, 386, 78, 106}},
    };
    for (const Case& c : cases) {
        setTableShrink(c.k);
        EXPECT_EQ(toLogical(c.table), c.logical) << "k " << c.k << " at " << c.table.x();
    }
}

TEST_F(Shrunk, NeighboursMeetAndPicturesFitAtEveryShrink) {
    for (int n = 32; n <= 64; ++n) {
        setTableShrink(n / 64.0);
        for (int left = 0; left < 200; left += 7) {
            const QRect a = toLogical(QRect(left, 0, 33, 60));
            const QRect b = toLogical(QRect(left + 33, 0, 71, 96));
            EXPECT_GE(a.right() + 1, b.left()) << "gap at k " << n << "/64, left " << left;
            EXPECT_GE(a.width(), toLogical(33)) << n;
        }
    }
}

TEST_F(Shrunk, APointMapsToTheTablePixelUnderIt) {
    setTableShrink(0.5);
    const QSize table(60, 40), widget(30, 20);
    struct Case {
        QPointF logical;
        QPoint expected;
    };
    const Case cases[] = {
        {{0, 0}, {0, 0}},          {{10, 5}, {20, 10}},
        {{10.75, 5.25}, {21, 10}}, {{29.9, 19.9}, {59, 39}}, // the last logical pixel stays inside
        {{-1, 5}, {-2, 10}}, // outside (a captured drag) stays outside
        {{31, 21}, {62, 42}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toTable(c.logical, table, widget), c.expected)
            << c.logical.x() << "," << c.logical.y();
    }
    EXPECT_EQ(toTable(1365), 2730);
    setTableShrink(47.0 / 64);
    EXPECT_EQ(toTable(1366), 1860); // floor(1366 * 64 / 47) = floor(1860.09)
    EXPECT_EQ(toTable(47), 64);     // exact: no binary error may drop it to 63
}

TEST_F(Shrunk, AnElementKeepsItsTableRectangleAndPlacesItsWidgetScaled) {
    setTableShrink(0.5);
    TestWindow window;
    ImageElement e(&window);
    int resized = 0;
    e.onResize = [&resized](Element*) { ++resized; };
    e.setBounds(100, 80, 61, 40);
    EXPECT_EQ(e.geometry(), QRect(100, 80, 61, 40));
    EXPECT_EQ(e.QWidget::geometry(), QRect(50, 40, 31, 20));
    resized = 0;
    e.resize(62, 40); // the same widget size: still a change of the element's size
    EXPECT_EQ(resized, 1);
    EXPECT_EQ(e.width(), 62);
    e.move(101, 80); // a move is no resize
    EXPECT_EQ(resized, 1);
    EXPECT_EQ(e.left(), 101);
}

TEST_F(Shrunk, ClicksArriveInTablePixels) {
    setTableShrink(0.5);
    TestWindow window;
    ImageElement e(&window);
    e.setBounds(100, 80, 60, 40);
    QPoint down(-1, -1);
    int clicks = 0;
    e.onMouseDown = [&down](Element*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
        down = {x, y};
    };
    e.onClick = [&clicks](Element*) { ++clicks; };
    window.showAndWait();
    // Logical (60, 45) lies 10 and 5 logical pixels into the widget at (50, 40).
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(60, 45));
    EXPECT_EQ(down, QPoint(20, 10));
    EXPECT_EQ(clicks, 1);
    // The widget's last pixel lies over the element's last two table pixels.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(79, 59));
    EXPECT_EQ(down, QPoint(58, 38));
    EXPECT_EQ(clicks, 2);
}

TEST_F(Shrunk, ADevicePictureShowsPixelForPixel) {
    setTableShrink(0.5);
    TestWindow window;
    ImageElement e(&window);
    e.setAutoSize(true);
    e.move(20, 10);
    // A checkerboard: any resampling on the way would blur it.
    QImage device(30, 20, QImage::Format_RGB32);
    for (int y = 0; y < device.height(); ++y) {
        for (int x = 0; x < device.width(); ++x) {
            device.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 128));
        }
    }
    e.setPicture(device, QSize(60, 40));
    EXPECT_EQ(e.size(), QSize(60, 40));
    EXPECT_EQ(e.pictureSize(), QSize(60, 40));
    window.showAndWait();
    EXPECT_EQ(window.shot().copy(10, 5, 30, 20), device);
}

TEST_F(Shrunk, ATablePictureIsDrawnAtItsShrunkSize) {
    setTableShrink(0.5);
    TestWindow window;
    ImageElement e(&window);
    e.setAutoSize(true);
    QImage plain(40, 20, QImage::Format_RGB32);
    plain.fill(qRgb(200, 10, 10));
    e.setPicture(plain);
    window.showAndWait();
    const QImage shot = window.shot();
    EXPECT_EQ(shot.pixel(19, 9), qRgb(200, 10, 10));
    EXPECT_EQ(shot.pixel(21, 5), testing_support::windowGreen) << "drawn at table size";
}

// What the element asks its drawing for: at scale 1 the picture at its own
// size, shown as it is; on a shrunk table the device pixels the table size
// covers, shown one to one. A drawing that gives nothing leaves the picture.
TEST_F(Shrunk, AShownPictureIsDrawnForTheScaleItIsShownAt) {
    struct Case {
        double k;
        QSize own;   // the picture's own size, if it has one
        QSize asked; // what the drawing is asked for
        QSize given; // what the element then holds as its picture's table size
    };
    const Case cases[] = {
        {1.0, QSize(), QSize(60, 40), QSize(60, 40)},
        {1.0, QSize(30, 10), QSize(30, 10), QSize(30, 10)},
        {0.5, QSize(30, 10), QSize(30, 20), QSize(60, 40)},
        {0.75, QSize(), QSize(45, 30), QSize(60, 40)},
    };
    for (const Case& c : cases) {
        setTableShrink(c.k);
        TestWindow window;
        ImageElement e(&window);
        e.setStretch(true);
        e.resize(60, 40);
        QSize asked;
        double scale = 0;
        e.showPicture(
            QSize(60, 40),
            [&](QSize device, double s) {
                asked = device;
                scale = s;
                QImage picture(device, QImage::Format_RGB32);
                picture.fill(qRgb(0, 0, 200));
                return picture;
            },
            c.own);
        EXPECT_EQ(asked, c.asked) << c.k;
        EXPECT_DOUBLE_EQ(scale, c.k);
        EXPECT_EQ(e.pictureSize(), c.given) << c.k;
        EXPECT_EQ(e.picture().size(), c.asked) << c.k;
        EXPECT_EQ(e.size(), QSize(60, 40)) << "a stretched element keeps its size";
        // Nothing drawn: the picture stays.
        e.showPicture(QSize(60, 40), [](QSize, double) { return QImage(); });
        EXPECT_EQ(e.picture().size(), c.asked) << c.k;
        EXPECT_EQ(e.pictureSize(), c.given) << c.k;
    }
}

// A new shrink under living elements: each takes its widget's place at the
// new k and draws its picture anew for the device pixels it covers there;
// a copied picture follows its original, and a picture set by hand, which
// has no drawing, is kept as it is.
TEST_F(Shrunk, ElementsFollowANewShrink) {
    TestWindow window;
    ImageElement drawn(&window);
    drawn.setStretch(true);
    drawn.setGeometry(10, 20, 60, 40);
    std::vector<QSize> asked;
    drawn.showPicture(QSize(60, 40), [&asked](QSize device, double) {
        asked.push_back(device);
        QImage picture(device, QImage::Format_RGB32);
        picture.fill(qRgb(0, 0, 200));
        return picture;
    });
    ImageElement copy(&window);
    copy.setStretch(true);
    copy.setGeometry(100, 20, 60, 40);
    copy.copyPicture(drawn);
    ImageElement byHand(&window);
    byHand.setGeometry(200, 20, 30, 30);
    QImage own(30, 30, QImage::Format_RGB32);
    own.fill(qRgb(200, 0, 0));
    byHand.setPicture(own);
    LabelElement label(&window, pixelFont(QStringLiteral("Arial"), 20), QStringLiteral("Wert"));
    label.move(300, 40);
    const QSize labelSize = label.size();

    for (const double k : {0.5, 0.75, 1.0}) {
        setTableShrink(k);
        followScale(&window);
        const QSize device = deviceSize(QSize(60, 40), k);
        EXPECT_EQ(asked.back(), k == 1.0 ? QSize(60, 40) : device) << k;
        EXPECT_EQ(drawn.picture().size(), asked.back()) << k;
        EXPECT_EQ(drawn.QWidget::geometry(), toLogical(QRect(10, 20, 60, 40))) << k;
        EXPECT_EQ(copy.picture().size(), asked.back()) << "the copy follows at " << k;
        EXPECT_EQ(copy.QWidget::geometry(), toLogical(QRect(100, 20, 60, 40))) << k;
        EXPECT_EQ(byHand.picture(), own) << k;
        EXPECT_EQ(byHand.QWidget::geometry(), toLogical(QRect(200, 20, 30, 30))) << k;
        EXPECT_EQ(label.geometry(), QRect(QPoint(300, 40), labelSize)) << k;
        EXPECT_EQ(label.QWidget::geometry(), toLogical(QRect(QPoint(300, 40), labelSize))) << k;
    }
    EXPECT_EQ(asked.size(), 7u) << "drawn once, then once per shrink for it and its copy";

    // A picture set by hand drops the drawing: a new shrink keeps it, and
    // only the copy draws again.
    drawn.setPicture(own);
    setTableShrink(0.5);
    followScale(&window);
    EXPECT_EQ(asked.size(), 8u);
    EXPECT_EQ(drawn.picture(), own);
    EXPECT_EQ(copy.picture().size(), deviceSize(QSize(60, 40), 0.5));
}

// The label's size is what labelSize measures without a widget, also for an
// empty caption and with accelerators shown or not.
TEST_F(Shrunk, ALabelTakesTheSizeMeasuredWithoutIt) {
    TestWindow window;
    const QFont font = pixelFont(QStringLiteral("Arial"), 37, true);
    for (const bool accel : {true, false}) {
        for (const QString& caption :
             {QStringLiteral("Punkte:"), QString(), QStringLiteral("A&&B")}) {
            LabelElement l(&window);
            l.setShowAccelChar(accel);
            l.setLabelFont(font);
            l.setCaption(caption);
            EXPECT_EQ(l.size(), labelSize(font, caption, accel)) << caption.toStdString();
        }
    }
    EXPECT_GT(labelSize(font, QString()).height(), 0) << "one line high";
    EXPECT_LT(labelSize(font, QStringLiteral("A&&B"), true).width(),
              labelSize(font, QStringLiteral("A&&B"), false).width());
}

TEST_F(Shrunk, LabelsMeasureInTablePixelsAndDrawScaled) {
    TestWindow window;
    LabelElement at1(&window);
    at1.setLabelFont(pixelFont(QStringLiteral("Arial"), 40, true));
    at1.setCaption(QStringLiteral("Wert = 100"));
    const QSize measured = at1.size();
    setTableShrink(0.5);
    LabelElement half(&window);
    half.setLabelFont(pixelFont(QStringLiteral("Arial"), 40, true));
    half.setColour(clWhite);
    half.setCaption(QStringLiteral("Wert = 100"));
    half.move(0, 100);
    EXPECT_EQ(half.size(), measured) << "the layout sees the same label";
    EXPECT_EQ(half.QWidget::size(), toLogical(QRect(QPoint(), measured)).size());
    window.showAndWait();
    // The ink lies within the shrunk widget and reaches most of it.
    const QImage shot = window.shot();
    int left = shot.width(), right = -1;
    for (int y = 50; y < 50 + half.QWidget::height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (shot.pixel(x, y) == qRgb(255, 255, 255)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    EXPECT_LT(right, half.QWidget::width());
    EXPECT_GT(right - left, half.QWidget::width() * 3 / 4);
}

} // namespace
