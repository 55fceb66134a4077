// Images, labels, timers, the mouse order of elements and the hint under the
// pointer, on real widgets under the offscreen platform.
#include "platform/elements.h"
#include "platform/pump.h"
#include "tests/support/eventually.h"
#include "tests/support/test_window.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace plat;
using testing_support::TestWindow;
using testing_support::windowGreen;

namespace {

// Records the element events in the order they arrive.
struct EventLog {
    // Left and other buttons get different names, so one list shows both the order of the events
    // and whether a left button caused them.
    std::vector<std::string> seen;
    void attach(Element& e) {
        // The callbacks hold this log's address, so the log must neither move nor end while the
        // element can still receive mouse events.
        e.onClick = [this](Element*) { seen.push_back("click"); };
        e.onDblClick = [this](Element*) { seen.push_back("dblclick"); };
        e.onMouseDown = [this](Element*, Qt::MouseButton b, Qt::KeyboardModifiers, int, int) {
            seen.push_back(b == Qt::LeftButton ? "down" : "down-other");
        };
        e.onMouseUp = [this](Element*, Qt::MouseButton b, Qt::KeyboardModifiers, int, int) {
            seen.push_back(b == Qt::LeftButton ? "up" : "up-other");
        };
    }
};

using Events = std::vector<std::string>;

class MouseOrder : public ::testing::Test {
protected:
    void SetUp() override {
        // The window is the Qt parent and deletes the element, so the fixture keeps a plain
        // pointer.
        element = new ImageElement(&window);
        element->setBounds(50, 40, 60, 30);
        log.attach(*element);
        window.showAndWait();
    }
    // Events go to the native window, not to the element, so Qt itself picks the widget under the
    // point; the stacking test depends on that. The handle exists only once the window has been
    // created, hence after showAndWait().
    QWindow* handle() { return window.windowHandle(); }
    // In window coordinates. The element covers x 50 to 109 and y 40 to 69, so this point is (20,
    // 10) within it.
    QPoint inside() const { return QPoint(70, 50); }

    TestWindow window;
    ImageElement* element = nullptr;
    EventLog log;
};

// The click is reported during the release but before onMouseUp, so a click handler runs while
// "up" is still to come.
TEST_F(MouseOrder, LeftClickIsPressThenClickThenRelease) {
    QTest::mouseClick(handle(), Qt::LeftButton, {}, inside());
    EXPECT_EQ(log.seen, (Events{"down", "click", "up"}));
}

TEST_F(MouseOrder, RightClickGivesNoClick) {
    QTest::mouseClick(handle(), Qt::RightButton, {}, inside());
    EXPECT_EQ(log.seen, (Events{"down-other", "up-other"}));
}

// The second press reports the double click first and then an ordinary press. Its release gives
// "up" alone, so a double click counts as one click, not two.
TEST_F(MouseOrder, SecondPressOfDoubleClickGivesDoubleClickAndNoClick) {
    QTest::mouseDClick(handle(), Qt::LeftButton, {}, inside());
    EXPECT_EQ(log.seen, (Events{"down", "click", "up", "dblclick", "down", "up"}));
}

TEST_F(MouseOrder, ReleaseOutsideAfterPressInsideGivesNoClick) {
    QTest::mousePress(handle(), Qt::LeftButton, {}, inside());
    QTest::mouseMove(handle(), QPoint(5, 5));
    // Qt keeps sending mouse events to the widget that took the press, so the element still gets
    // its "up" at (5, 5). Only the click depends on where the button is let go.
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(log.seen, (Events{"down", "up"}));
}

TEST_F(MouseOrder, MovesAreReportedWithoutAButtonHeld) {
    std::vector<QPoint> moves;
    element->onMouseMove = [&](Element*, Qt::KeyboardModifiers, int x, int y) {
        moves.emplace_back(x, y);
    };
    QTest::mouseMove(handle(), QPoint(60, 45));
    QTest::mouseMove(handle(), QPoint(75, 55));
    // Only the last move is compared, as the number of reported moves is not what matters here.
    // Window point (75, 55) less the element's corner (50, 40) gives (25, 15).
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back(), QPoint(25, 15)) << "in the element's own coordinates";
}

TEST_F(MouseOrder, StackingFollowsCreationOrder) {
    auto* later = new ImageElement(&window);
    // Covers x 60 to 79 and y 45 to 64, wholly within the first element. The click at (65, 50)
    // therefore lies in both, and only the one created later may see it.
    later->setBounds(60, 45, 20, 20);
    EventLog laterLog;
    laterLog.attach(*later);
    QTest::mouseClick(handle(), Qt::LeftButton, {}, QPoint(65, 50));
    EXPECT_TRUE(log.seen.empty());
    EXPECT_EQ(laterLog.seen, (Events{"down", "click", "up"}));
}

// A 4x3 picture whose bottom-left pixel is blue: blue is its key colour.
QImage keyedPicture() {
    QImage img(4, 3, QImage::Format_RGB32);
    // The fill sets the bottom-left pixel (0, 2) and with it the key. The red and yellow pixels
    // set afterwards are the two that must stay visible.
    img.fill(QColor(Qt::blue));
    img.setPixel(1, 0, qRgb(255, 0, 0));
    img.setPixel(2, 1, qRgb(255, 255, 0));
    return img;
}

TEST(Image, AutoSizeFollowsEveryNewPicture) {
    TestWindow window;
    ImageElement image(&window);
    image.setBounds(10, 10, 100, 100);
    image.setAutoSize(true);
    EXPECT_EQ(image.size(), QSize(100, 100)) << "no picture yet: the size stays";
    image.setPicture(keyedPicture());
    EXPECT_EQ(image.size(), QSize(4, 3));
    // Turning auto size off keeps the size reached so far: the 9x9 picture that follows leaves the
    // element at 4x3.
    image.setAutoSize(false);
    image.setPicture(QImage(9, 9, QImage::Format_RGB32));
    EXPECT_EQ(image.size(), QSize(4, 3));
    EXPECT_EQ(image.pos(), QPoint(10, 10));
}

TEST(Image, TransparentLeavesOutTheBottomLeftColour) {
    TestWindow window;
    auto* image = new ImageElement(&window);
    image->setAutoSize(true);
    image->setPicture(keyedPicture());
    image->move(20, 30);
    window.showAndWait();

    // The picture lies at (20, 30), so window pixel (21, 30) is its red pixel (1, 0) and (22, 31)
    // its yellow pixel (2, 1).
    QImage shot = window.shot();
    EXPECT_EQ(shot.pixel(20, 30), qRgb(0, 0, 255)) << "opaque: the key shows";

    image->setTransparent(true);
    shot = window.shot();
    // This is the picture's top-left pixel: the key colour is left out wherever it occurs, not
    // just in the corner it is read from.
    EXPECT_EQ(shot.pixel(20, 30), windowGreen);
    EXPECT_EQ(shot.pixel(20, 32), windowGreen) << "the bottom-left pixel itself";
    EXPECT_EQ(shot.pixel(21, 30), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(22, 31), qRgb(255, 255, 0));
}

// A transparent picture is kept only as drawn; what picture() gives back
// must still be the picture as set, key colour and near-key colours alike,
// and turning transparency off again must show the key colour.
TEST(Image, ATransparentPictureIsGivenBackExactlyAsSet) {
    const QRgb key = qRgb(0, 0, 160);
    QImage rgb888(6, 4, QImage::Format_RGB888);
    rgb888.fill(key);
    // The neighbours differ from the key by one step in blue or in red. A comparison with any
    // tolerance, or a conversion that loses low bits, would make them vanish or change.
    rgb888.setPixel(1, 1, qRgb(0, 0, 161)); // one step from the key: opaque
    rgb888.setPixel(2, 1, qRgb(1, 0, 160));
    rgb888.setPixel(3, 2, qRgb(250, 240, 230));
    rgb888.setPixel(5, 0, qRgb(0, 0, 0));
    QImage rgb32 = rgb888.convertToFormat(QImage::Format_RGB32);
    // Neither format has an alpha channel, so the transparent form needs another one. Running both
    // shows that picture() returns to the format that was given and not to one fixed format.
    for (const QImage& given : {rgb888, rgb32}) {
        SCOPED_TRACE(given.format());
        TestWindow window;
        auto* image = new ImageElement(&window);
        image->setAutoSize(true);
        // Transparency is set before the picture here, while the test above sets it afterwards;
        // both orders must work.
        image->setTransparent(true);
        image->setPicture(given);
        image->move(20, 30);
        window.showAndWait();
        EXPECT_EQ(image->picture(), given);
        EXPECT_EQ(image->picture().format(), given.format());
        QImage shot = window.shot();
        EXPECT_EQ(shot.pixel(20, 30), windowGreen);
        EXPECT_EQ(shot.pixel(21, 31), qRgb(0, 0, 161));
        EXPECT_EQ(shot.pixel(22, 31), qRgb(1, 0, 160));
        EXPECT_EQ(shot.pixel(23, 32), qRgb(250, 240, 230));
        image->setTransparent(false);
        shot = window.shot();
        EXPECT_EQ(shot.pixel(20, 30), key);
        EXPECT_EQ(image->picture(), given);
        // Another element takes the picture over as it was set.
        auto* copy = new ImageElement(&window);
        // Transparency goes back on before the copy, so the source again holds only its drawn
        // form. The copy must still receive the key-coloured pixels.
        image->setTransparent(true);
        copy->copyPicture(*image);
        EXPECT_EQ(copy->picture(), given);
    }
}

TEST(Image, StretchCoversTheElementUnstretchedKeepsPictureSize) {
    TestWindow window;
    auto* image = new ImageElement(&window);
    QImage red(2, 2, QImage::Format_RGB32);
    red.fill(Qt::red);
    image->setPicture(red);
    image->setBounds(0, 0, 20, 10);
    window.showAndWait();
    // Unstretched, the 2x2 picture stays in the top-left corner: (1, 1) is its last pixel and (10,
    // 5) already shows the window.
    EXPECT_EQ(window.shot().pixel(10, 5), windowGreen);
    EXPECT_EQ(window.shot().pixel(1, 1), qRgb(255, 0, 0));

    image->setStretch(true);
    const QImage shot = window.shot();
    EXPECT_EQ(shot.pixel(10, 5), qRgb(255, 0, 0));
    // The element is 20x10, so (19, 9) is the last pixel that stretching must reach and (20, 10)
    // the first one outside.
    EXPECT_EQ(shot.pixel(19, 9), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(20, 10), windowGreen);
}

TEST(Element, NewElementIsShownWithItsWindowAndKeepsTagAndHint) {
    TestWindow window;
    ImageElement image(&window);
    // The window is not on screen yet, so isVisible() would be false here. isShown() tells the
    // element's own setting, whatever the state of its window.
    EXPECT_TRUE(image.isShown());
    image.hide();
    EXPECT_FALSE(image.isShown());
    image.setTag(51);
    image.setHint(QStringLiteral("Beenden"));
    EXPECT_EQ(image.tag(), 51);
    EXPECT_EQ(image.hint(), QStringLiteral("Beenden"));
    // Showing a window also shows its children, except those hidden explicitly. The earlier hide()
    // must therefore outlast this call.
    window.showAndWait();
    EXPECT_FALSE(image.isVisible());
}

TEST(Label, SizesItselfToItsTextAndDrawsNoBackground) {
    TestWindow window;
    auto* label = new LabelElement(&window);
    QFont font = pixelFont(QStringLiteral("Arial"), 27, true);
    label->setLabelFont(font);
    label->setColour(rgb(255, 255, 0));
    label->move(10, 10);
    label->setCaption(QStringLiteral("Wert = 100"));
    window.showAndWait();

    const QFontMetrics fm(font);
    EXPECT_EQ(label->width(), fm.horizontalAdvance(QStringLiteral("Wert = 100")));
    EXPECT_EQ(label->height(), fm.height());
    EXPECT_EQ(label->font().pixelSize(), 27);
    EXPECT_EQ(label->pos(), QPoint(10, 10));

    const QImage shot = window.shot();
    // Only pixels of exactly the text colour or exactly the window's green are counted. Blended
    // pixels at the letter edges fall into neither sum, so the two need not add up to the label's
    // area.
    int text = 0;
    int ground = 0;
    for (int y = 10; y < 10 + label->height(); ++y) {
        for (int x = 10; x < 10 + label->width(); ++x) {
            const QRgb p = shot.pixel(x, y);
            text += p == qRgb(255, 255, 0);
            ground += p == windowGreen;
        }
    }
    EXPECT_GT(text, 50);
    EXPECT_GT(ground, text) << "the window shows between the letters";

    label->setCaption(QStringLiteral("Wert = 1000"));
    EXPECT_EQ(label->width(), fm.horizontalAdvance(QStringLiteral("Wert = 1000")));
    // With no text the width has nothing to measure, but the height must not collapse to 0.
    label->setCaption(QString());
    EXPECT_EQ(label->height(), fm.height()) << "an empty label keeps one line";
}

TEST(Label, FollowsFontLinesAndAccelerators) {
    TestWindow window;
    LabelElement label(&window);
    const QFont font = pixelFont(QStringLiteral("Arial"), 20);
    label.setFont(font);
    const QFontMetrics fm(font);
    // Height adds up over the lines, while width is that of the widest line, here "Ton".
    label.setCaption(QStringLiteral("Ton\nein"));
    EXPECT_EQ(label.height(), 2 * fm.height()) << "a line break starts a new line";
    EXPECT_EQ(label.width(), fm.horizontalAdvance(QStringLiteral("Ton")));
    // The & only marks the accelerator and takes no width. With accelerators off, below, it is an
    // ordinary character and is measured.
    label.setCaption(QStringLiteral("&Ton"));
    EXPECT_EQ(label.width(), fm.horizontalAdvance(QStringLiteral("Ton")));
    label.setShowAccelChar(false);
    EXPECT_EQ(label.width(), fm.horizontalAdvance(QStringLiteral("&Ton")));
    // From here the label keeps its last measured width, that of "&Ton", although the new caption
    // is longer.
    label.setAutoSize(false);
    label.setCaption(QStringLiteral("Minimieren"));
    EXPECT_EQ(label.width(), fm.horizontalAdvance(QStringLiteral("&Ton")));
}

// Pixels are points * 96 / 72, rounded to the nearest: 8 points give 10.67 and so 11, 10 give
// 13.33 and so 13, 14 give 18.67 and so 19.
TEST(Label, PointsConvertAtNinetySixDotsPerInch) {
    struct Case {
        int points;
        int pixels;
    };
    for (const Case c : {Case{8, 11}, Case{9, 12}, Case{10, 13}, Case{12, 16}, Case{14, 19},
                         Case{15, 20}, Case{0, 0}}) {
        EXPECT_EQ(pointsToPixels(c.points), c.pixels) << c.points << " pt";
    }
}

TEST(Timer, IntervalZeroStopsAndANewIntervalRestarts) {
    Timer timer;
    int fired = 0;
    timer.onTimer = [&](Timer*) { ++fired; };
    EXPECT_FALSE(timer.isRunning()) << "a new timer waits for its interval";

    timer.setInterval(20);
    EXPECT_TRUE(timer.isRunning());
    // The 20 seconds are only a limit for a slow machine; the wait ends as soon as the second tick
    // has come.
    pumpFor(std::chrono::seconds(20), [&] { return fired >= 2; });
    EXPECT_GE(fired, 2);

    timer.setInterval(0);
    EXPECT_FALSE(timer.isRunning());
    const int stopped = fired;
    // More than two intervals of 20 ms, so a timer that was still running would have ticked again.
    pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(fired, stopped);
}

TEST(Timer, SettingAnIntervalCountsFromThatMomentAlsoTheSameOne) {
    Timer timer;
    QElapsedTimer clock;
    qint64 firstTick = -1;
    timer.onTimer = [&](Timer*) {
        if (firstTick < 0) {
            firstTick = clock.elapsed();
        }
    };
    // Uses up about 30 of the 40 ms. If the old count went on, the next tick would come some 10 ms
    // after the clock starts, far below the limit of 58.
    timer.setInterval(40);
    pumpFor(std::chrono::milliseconds(30));
    // A tick of the old count that came while the machine was slow is not
    // the one measured.
    clock.start();
    firstTick = -1;
    // The clock starts before the interval is set, so the measured time cannot come out shorter
    // than the timer's own wait. The limit of 58 allows 2 ms for the timer's rounding.
    timer.setInterval(60);
    pumpFor(std::chrono::seconds(20), [&] { return firstTick >= 0; });
    ASSERT_GE(firstTick, 0);
    EXPECT_GE(firstTick, 58) << "the old count of 40 ms must not carry over";

    // Lets about 40 of the 60 ms pass again. An implementation that skipped an unchanged interval
    // would tick after some 20 ms.
    pumpFor(std::chrono::milliseconds(40));
    clock.restart();
    firstTick = -1;
    timer.setInterval(60);
    pumpFor(std::chrono::seconds(20), [&] { return firstTick >= 0; });
    ASSERT_GE(firstTick, 0);
    EXPECT_GE(firstTick, 58) << "the same interval set again restarts the count";

    timer.setEnabled(false);
    EXPECT_FALSE(timer.isRunning());
    // The interval outlives the pause: enabling is enough to run again, without another
    // setInterval().
    timer.setEnabled(true);
    EXPECT_TRUE(timer.isRunning());
}

TEST(Hint, FollowsTheElementUnderThePointerAndItsChanges) {
    TestWindow window;
    auto* background = new ImageElement(&window);
    // Created first, so it lies beneath the two buttons. It has no hint, and pointing at (200,
    // 150), where only the background lies, must clear the hint shown before.
    background->setBounds(0, 0, 300, 200);
    auto* close = new ImageElement(&window);
    close->setBounds(10, 10, 40, 40);
    close->setHint(QStringLiteral("Beenden"));
    auto* minimise = new ImageElement(&window);
    minimise->setBounds(60, 10, 40, 40);
    minimise->setHint(QStringLiteral("Minimieren"));
    window.showAndWait();

    HintTracker tracker(&window);
    // Collects each change signalled, so the last check also catches repeats and a short-lived
    // empty hint between two buttons, which the separate waits could miss.
    std::vector<QString> shown;
    QObject::connect(&tracker, &HintTracker::hintChanged,
                     [&](const QString& h) { shown.push_back(h); });
    // Until the tracker shows the hint that should follow.
    const auto showsSoon = [&](const QString& hint) {
        // Hands back the tracker's hint even if the wait ran out, so a failed check prints what
        // was really shown.
        testing_support::eventually([&] { return tracker.hint() == hint; });
        return tracker.hint();
    };
    const auto pointAt = [&](QPoint p) { QCursor::setPos(window.mapToGlobal(p)); };

    pointAt(QPoint(20, 20));
    EXPECT_EQ(showsSoon(QStringLiteral("Beenden")), QStringLiteral("Beenden"));
    pointAt(QPoint(70, 20));
    EXPECT_EQ(showsSoon(QStringLiteral("Minimieren")), QStringLiteral("Minimieren"));
    // The pointer stays where it is. The tracker must notice that the text changed under it
    // without any mouse move.
    minimise->setHint(QStringLiteral("Klein"));
    EXPECT_EQ(showsSoon(QStringLiteral("Klein")), QStringLiteral("Klein"));
    pointAt(QPoint(200, 150));
    EXPECT_EQ(showsSoon(QString()), QString());
    EXPECT_EQ(shown, (std::vector<QString>{QStringLiteral("Beenden"), QStringLiteral("Minimieren"),
                                           QStringLiteral("Klein"), QString()}));
}

// An element that takes one accelerator key.
class KeyTaker : public Element {
public:
    KeyTaker(QWidget* parent, QChar key)
        : Element(parent)
        , key_(key) {}
    bool DialogChar(QChar key) override {
        // Set before the comparison, so it records that the key was offered even when the element
        // refuses it.
        offered = true;
        return key == key_;
    }
    bool offered = false;

private:
    QChar key_;
};

TEST(DialogChar, OfferedToVisibleElementsInCreationOrderUntilTaken) {
    TestWindow window;
    // This one would take the key, so its untouched flag shows that hidden elements are passed
    // over and not merely that they refuse.
    KeyTaker hidden(&window, u'b');
    hidden.hide();
    KeyTaker a(&window, u'a');
    KeyTaker b(&window, u'b');
    // Takes the same key as b but was created later. The offer stops at b, so this one never hears
    // of it.
    KeyTaker c(&window, u'b');
    EXPECT_TRUE(offerDialogChar(&window, u'b'));
    EXPECT_FALSE(hidden.offered);
    EXPECT_TRUE(a.offered);
    EXPECT_TRUE(b.offered);
    EXPECT_FALSE(c.offered);
    // No element takes x, so the offer runs through the visible ones and reports that nobody
    // wanted it.
    EXPECT_FALSE(offerDialogChar(&window, u'x'));
}

} // namespace
