// How the colour button reacts to real mouse and key input and to its
// property writers: the order of its own repaint and the handlers, latching,
// accelerators and the writes a disabled button ignores.
#include "tests/controls/button_fixture.h"
#include "tests/support/eventually.h"

#include <QTest>
#include <climits>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace button_test;

namespace {

// A TColor holds red in its low byte, so $FF9999 is RGB (153, 153, 255). The dark shade lies 96
// below it in each channel: 153 - 96 = 57 and 255 - 96 = 159. Tests compare single pixels exactly
// with these two values, so a change to the button's shading has to be matched here.
constexpr QRgb raisedTop = qRgb(240, 249, 255); // light shade of $FF9999
constexpr QRgb pressedTop = qRgb(57, 57, 159);  // its dark shade

// A button that notes every paint with the look it painted.
class LoggingButton : public controls::TFarbButton {
public:
    LoggingButton(QWidget* parent, std::vector<std::string>& log)
        : controls::TFarbButton(parent)
        , log_(log) {}

protected:
    // The base class paints first, so the pixel read afterwards belongs to the look just painted.
    // Whatever is not exactly raisedTop is logged as "paint pressed", a raised button in another
    // colour included. Once a test has changed the colour, only the number of entries means
    // anything, not their text.
    void paintEvent(QPaintEvent* event) override {
        controls::TFarbButton::paintEvent(event);
        log_.push_back(faceBitmap().pixel(2, 2) == raisedTop ? "paint raised" : "paint pressed");
    }

private:
    // Shared with the fixture, whose handlers append to the same vector; that is what puts paints
    // and handler calls into one order.
    std::vector<std::string>& log_;
};

// A corner of the window that only counts its paints.
class PaintMarker : public QWidget {
public:
    explicit PaintMarker(QWidget* parent)
        : QWidget(parent) {
        // Covers x 285 to 294 and y 185 to 194, away from the points the tests click, hover or
        // read: (40, 20), (250, 150) and (12, 12).
        setGeometry(285, 185, 10, 10);
    }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

// Puts a logging button on a shown window and starts each test with an empty log. Input goes
// through the window's handle, results come back as log entries, the click count or a pixel of the
// window.
class ButtonInput : public ::testing::Test {
protected:
    void SetUp() override {
        button = new LoggingButton(&window, log);
        button->move(10, 10);
        button->onClick = [this](plat::Element*) {
            log.push_back("OnClick");
            ++clicks;
        };
        button->onMouseDown = [this](plat::Element*, Qt::MouseButton, Qt::KeyboardModifiers, int,
                                     int) { log.push_back("OnMouseDown"); };
        button->onMouseUp = [this](plat::Element*, Qt::MouseButton, Qt::KeyboardModifiers, int,
                                   int) { log.push_back("OnMouseUp"); };
        window.showAndWait();
        // Showing the window causes paints of its own. They must be over before the log is
        // cleared, or they would turn up in a test's expected sequence.
        ASSERT_TRUE(repaintsDone());
        log.clear();
    }
    // Events sent to the QWindow take Qt's normal route to the widget under the pointer, so
    // positions are window coordinates. The handle exists only once the window has been created,
    // hence after SetUp.
    QWindow* handle() { return window.windowHandle(); }
    // Returns once every repaint scheduled so far has been painted: the
    // window paints all that is due in one pass, so the marker's repaint,
    // scheduled after them, comes with them or after them.
    bool repaintsDone() {
        // Read before update() is called, so that only a later paint can satisfy the wait. The
        // result is false if none comes in time.
        const int before = marker.paints;
        marker.update();
        return testing_support::eventually([&] { return marker.paints > before; });
    }
    // The button sits at (10, 10), so window pixel (12, 12) is its pixel (2, 2), the same spot
    // LoggingButton samples.
    QRgb top() {
        const QImage img = window.shot();
        return img.pixel(12, 12);
    }

    TestWindow window;
    // Declared after window, so it is destroyed first and takes itself off its parent's child
    // list; the window then does not delete it a second time.
    PaintMarker marker{&window};
    std::vector<std::string> log;
    LoggingButton* button = nullptr;
    int clicks = 0;
    // In window coordinates: (30, 10) within the button.
    const QPoint at{40, 20};
};

using Log = std::vector<std::string>;

TEST_F(ButtonInput, LeftClickRaisesTwiceWithOnClickBetween) {
    QTest::mousePress(handle(), Qt::LeftButton, {}, at);
    EXPECT_EQ(log, (Log{"paint pressed", "OnMouseDown"})) << "own repaint before the handler";
    log.clear();
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, at);
    EXPECT_EQ(log, (Log{"paint raised", "OnClick", "paint raised", "OnMouseUp"}));
}

TEST_F(ButtonInput, EnterAndLeaveCallTheirEventsAfterTheOwnRepaint) {
    button->OnMouseEnter() = [this](plat::Element* sender) {
        log.push_back(sender == button ? "OnMouseEnter" : "OnMouseEnter from another");
    };
    button->OnMouseLeave() = [this](plat::Element*) { log.push_back("OnMouseLeave"); };
    const QPoint outside(250, 150);
    // The pointer starts outside, so that the next move really enters the button; what this first
    // move logs is thrown away.
    QTest::mouseMove(handle(), outside);
    log.clear();
    QTest::mouseMove(handle(), at);
    EXPECT_EQ(log, (Log{"paint raised", "OnMouseEnter"}));
    log.clear();
    QTest::mouseMove(handle(), outside);
    EXPECT_EQ(log, (Log{"paint raised", "OnMouseLeave"}));
}

TEST_F(ButtonInput, RightPressShowsPressedUntilReleaseWithoutClick) {
    QTest::mousePress(handle(), Qt::RightButton, {}, at);
    EXPECT_EQ(top(), pressedTop);
    QTest::mouseRelease(handle(), Qt::RightButton, {}, at);
    EXPECT_EQ(top(), raisedTop);
    EXPECT_EQ(clicks, 0);
}

// The second press of a double click adds no OnClick, yet it does flip the latch. With lock set,
// the count therefore goes from 1 to 2 while the latch goes down and up again.
TEST_F(ButtonInput, DoubleClickIsOneClickAndLatchFlipsTwice) {
    QTest::mouseDClick(handle(), Qt::LeftButton, {}, at);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(top(), raisedTop);

    button->setlock(true);
    // Waits out the double-click interval, so that Qt does not join the next press to the previous
    // ones.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseDClick(handle(), Qt::LeftButton, {}, at);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(top(), raisedTop) << "latched and unlatched again";
}

TEST_F(ButtonInput, LockLatchesOnFirstClickAndUnlatchesOnSecond) {
    button->setlock(true);
    QTest::mouseClick(handle(), Qt::LeftButton, {}, at);
    EXPECT_EQ(top(), pressedTop) << "latched: stays down";
    EXPECT_EQ(clicks, 1);

    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mousePress(handle(), Qt::LeftButton, {}, at);
    EXPECT_EQ(top(), pressedTop) << "held";
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, at);
    EXPECT_EQ(top(), raisedTop);
    EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonInput, LatchedButtonDisabledAndEnabledComesBackLatched) {
    button->setlock(true);
    QTest::mouseClick(handle(), Qt::LeftButton, {}, at);
    button->SetEnabled(false);
    // The disabled look has a top colour of its own, neither raisedTop nor pressedTop, so the
    // latch is hidden but not lost.
    EXPECT_EQ(top(), qRgb(240, 255, 255));
    button->SetEnabled(true);
    EXPECT_EQ(top(), pressedTop);
}

// Clearing lock during the press does not undo the latch: the button still shows pressed after the
// release, when nothing holds it down any more.
TEST_F(ButtonInput, UnlockWhileHeldKeepsTheLatchFlag) {
    button->setlock(true);
    QTest::mousePress(handle(), Qt::LeftButton, {}, at);
    button->setlock(false);
    EXPECT_EQ(top(), pressedTop) << "the latch flag stays, so it shows latched";
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, at);
    EXPECT_EQ(top(), pressedTop);
}

// One accelerator case. clicks is both whether OnClick must run and what CMDialogChar must return;
// key has to be a Latin-1 character, as it is sent through toLatin1().
struct AccelCase {
    const char* name;
    QStringList words;
    bool showAccel;
    bool enabled;
    QChar key;
    bool clicks;
};

// ButtonInput already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class Accelerator : public ButtonInput, public ::testing::WithParamInterface<AccelCase> {};

TEST_P(Accelerator, TypedCharacterClicksOnlyAMatchingEnabledButton) {
    const AccelCase c = GetParam();
    button->setschrift(c.words);
    button->setAccel(c.showAccel);
    button->SetEnabled(c.enabled);
    plat::installAccelerators(&window);
    QTest::keyClick(handle(), c.key.toLatin1());
    // Checked before the direct CMDialogChar call, which offers the same character again and could
    // raise the count.
    EXPECT_EQ(clicks, c.clicks ? 1 : 0);
    EXPECT_EQ(button->CMDialogChar(c.key), c.clicks) << "reported as used";
}

// The letter counts in either case, but only from the first line. In "a&&b" the character after
// the first ampersand is itself an ampersand, so that key clicks; in "Neu&" nothing follows, so no
// key does.
INSTANTIATE_TEST_SUITE_P(
    Cases, Accelerator,
    ::testing::Values(AccelCase{"lower", {"&Neu"}, true, true, u'n', true},
                      AccelCase{"upper", {"&Neu"}, true, true, u'N', true},
                      AccelCase{"otherKey", {"&Neu"}, true, true, u'e', false},
                      AccelCase{"accelOff", {"&Neu"}, false, true, u'n', false},
                      AccelCase{"noAmpersand", {"Neu"}, true, true, u'n', false},
                      AccelCase{"secondLineOnly", {"Neu", "&Spiel"}, true, true, u's', false},
                      AccelCase{"doubleAmpersand", {"a&&b"}, true, true, u'&', true},
                      AccelCase{"ampersandAtEnd", {"Neu&"}, true, true, u'u', false},
                      AccelCase{"disabled", {"&Neu"}, true, false, u'n', false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ButtonInput, ExceptionInAcceleratorClickIsDropped) {
    button->setschrift({QStringLiteral("&Neu")});
    button->onClick = [](plat::Element*) { throw std::runtime_error("handler failed"); };
    // Starts as false, so a true result can only come from the call: the character counts as used
    // even though its handler threw.
    bool used = false;
    EXPECT_NO_THROW(used = plat::offerDialogChar(&window, u'n'));
    EXPECT_TRUE(used);
}

// Writes to a disabled button are dropped, not kept for later: enabling it brings back the old
// colour and no change event. The same write then works once the button is enabled.
TEST_F(ButtonInput, ColourWritesWhileDisabledAreIgnored) {
    int changes = 0;
    button->OnColourChange() = [&](plat::Element*) { ++changes; };
    button->SetEnabled(false);
    button->setfarbe(0x9999FF);
    button->setschatten(0x123456);
    EXPECT_EQ(button->Colour(), 0xFF9999);
    EXPECT_EQ(button->TextShadow(), 0);
    button->SetEnabled(true);
    EXPECT_EQ(top(), raisedTop) << "the old colour shows";
    EXPECT_EQ(changes, 0);

    button->setfarbe(0x9999FF);
    EXPECT_EQ(changes, 1);
    // 0x9999FF is RGB (255, 153, 153); the light shade gives 153 + 96 = 249 for green and blue,
    // and red stops at 240.
    EXPECT_EQ(top(), qRgb(240, 249, 249)) << "repainted at once";
}

TEST_F(ButtonInput, WritingTheSameColourDoesNothingAlsoAsSystemColour) {
    int changes = 0;
    button->OnColourChange() = [&](plat::Element*) { ++changes; };
    const TColor face = plat::colorToRGB(plat::clBtnFace);
    button->setfarbe(face);
    // Also guards the rest of the test: were the system's face colour equal to the button's
    // default, the first write would change nothing.
    ASSERT_EQ(changes, 1);
    log.clear();
    // The system colour is resolved to RGB before the comparison, so this write and the next both
    // match the stored value.
    button->setfarbe(plat::clBtnFace);
    button->setfarbe(face);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(log.empty()) << "no repaint";
    EXPECT_EQ(button->Colour(), face) << "stored as RGB";
}

TEST_F(ButtonInput, ColourWritersRepaintAtOnceOthersOnlySchedule) {
    struct Write {
        const char* name;
        std::function<void(controls::TFarbButton&)> write;
        bool atOnce;
    };
    // Each value differs from what the button holds at that point, since a write that changes
    // nothing need not repaint.
    const Write writes[] = {
        {"Colour", [](controls::TFarbButton& b) { b.setfarbe(0x8080FF); }, true},
        {"Gradient", [](controls::TFarbButton& b) { b.setverlauf(false); }, true},
        {"TextShadow", [](controls::TFarbButton& b) { b.setschatten(0x404040); }, false},
        {"TextSpacingLeft", [](controls::TFarbButton& b) { b.setoffsl(4); }, false},
        {"TextSpacingTop", [](controls::TFarbButton& b) { b.setoffst(4); }, false},
        {"Words", [](controls::TFarbButton& b) { b.setschrift({QStringLiteral("Neu")}); }, false},
        {"ShowAccelChar", [](controls::TFarbButton& b) { b.setAccel(false); }, false},
        {"Text3D", [](controls::TFarbButton& b) { b.setdoppel(false); }, false},
        {"Font colour", [](controls::TFarbButton& b) { b.setFontColour(0x00FFFF); }, false},
    };
    for (const Write& w : writes) {
        // A repaint still due from the previous entry would otherwise be taken for this one's.
        ASSERT_TRUE(repaintsDone());
        log.clear();
        w.write(*button);
        // No events are processed between the write and this check, so an entry in the log can
        // only come from a paint made inside the writer.
        EXPECT_EQ(!log.empty(), w.atOnce) << w.name;
        EXPECT_TRUE(testing_support::eventually([this] { return !log.empty(); }))
            << w.name << ": the scheduled repaint comes";
    }
    log.clear();
    button->setmove(false);
    // Once the marker has been painted, a repaint scheduled by setmove would have been logged too,
    // so an empty log shows there was none.
    ASSERT_TRUE(repaintsDone());
    EXPECT_TRUE(log.empty()) << "TextMove repaints only while a button is held";
}

TEST(ButtonWriters, SpacingShadowWordsAndName) {
    TestWindow window;
    // On the stack and after its parent, so it is destroyed before the window and not deleted
    // twice.
    controls::TFarbButton button(&window);
    struct Spacing {
        int written, stored;
    };
    // The sign is dropped on writing: -7 is stored as 7, -20000 as 20000.
    for (const Spacing s : {Spacing{-7, 7}, Spacing{0, 0}, Spacing{9999, 9999},
                            Spacing{10000, 10000}, Spacing{-20000, 20000},
                            // The most negative spacing has no positive twin: it
                            // saturates, and so centres.
                            Spacing{INT_MIN, INT_MAX}}) {
        button.setoffsl(s.written);
        button.setoffst(s.written);
        EXPECT_EQ(button.TextSpacingLeft(), s.stored);
        EXPECT_EQ(button.TextSpacingTop(), s.stored);
    }
    button.setschatten(0xFFFFFF);
    // 16777200 is 0xFFFFF0: the red byte, 0xFF here and 0xF5 in the next write, is held at 0xF0,
    // while green and blue stay.
    EXPECT_EQ(button.TextShadow(), 16777200);
    button.setschatten(0xFFFFF5);
    EXPECT_EQ(button.TextShadow(), 16777200);
    button.setschatten(0x00FF00);
    EXPECT_EQ(button.TextShadow(), 0x00FF00);

    // Lines are trimmed and the empty ones left out, so three lines become one. Each write
    // replaces the whole list.
    button.setschrift({QStringLiteral("  "), QStringLiteral("\tStart"), QString()});
    EXPECT_EQ(button.Words(), QStringList{QStringLiteral("Start")});
    button.setschrift({QStringLiteral("Spiel-"), QStringLiteral("Ende ")});
    EXPECT_EQ(button.Words(), (QStringList{QStringLiteral("Spiel-"), QStringLiteral("Ende")}));

    button.SetName(QStringLiteral("start"));
    button.SetName(QStringLiteral("abbruch"));
    EXPECT_EQ(button.objectName(), QStringLiteral("abbruch"));
    EXPECT_EQ(button.Words(), (QStringList{QStringLiteral("Spiel-"), QStringLiteral("Ende")}));
}

TEST(ButtonWriters, DefaultsOfANewButton) {
    TestWindow window;
    controls::TFarbButton b(&window);
    // In hexadecimal the colours are 0xFF9999, 0x31B2FF for the frame and 0xFFFFF0 for the font,
    // with red in the low byte.
    EXPECT_EQ(b.Colour(), 16751001);
    EXPECT_EQ(b.FrameColour(), 3257087);
    EXPECT_EQ(b.fontColour(), 16777200);
    EXPECT_EQ(b.TextShadow(), 0);
    EXPECT_EQ(b.TextSpacingLeft(), 10000);
    EXPECT_EQ(b.TextSpacingTop(), 10000);
    EXPECT_TRUE(b.ShowAccelChar() && b.Gradient() && b.Text3D() && b.TextMove());
    EXPECT_FALSE(b.CaptureFrame() || b.Lock());
    EXPECT_TRUE(b.Words().isEmpty());
    EXPECT_TRUE(b.isEnabled());
}

} // namespace
