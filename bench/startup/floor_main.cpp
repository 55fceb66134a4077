// The floor of the start-up benchmark: the barest full-screen Qt Widgets
// window, borderless on the work area and painting one colour.
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>

namespace {

class Plain : public QWidget {
protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter(this).fillRect(event->rect(), QColor(90, 110, 200));
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Plain window;
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window.setWindowTitle(QStringLiteral("floor"));
    window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    window.show();
    return app.exec();
}
