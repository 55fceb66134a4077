#pragma once
// A shown top-level window with a plain background, for widget tests that
// read back what was painted or send real input through the window system.

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

namespace testing_support {

inline constexpr QRgb windowGreen = 0xFF00A000u;

class TestWindow : public QWidget {
public:
    explicit TestWindow(QSize size = QSize(300, 200)) {
        setAttribute(Qt::WA_DontShowOnScreen, false);
        setWindowFlags(Qt::FramelessWindowHint);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor::fromRgb(windowGreen));
        setPalette(p);
        setAutoFillBackground(true);
        resize(size);
    }
    void showAndWait() {
        show();
        (void)QTest::qWaitForWindowExposed(this);
    }
    // What the window shows now, element by element as painted.
    QImage shot() { return grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

} // namespace testing_support
