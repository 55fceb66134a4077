// The text floor of the start-up benchmark: the bare floor's window drawing
// one word in the default font, so that it pays for the machine's fonts (Qt
// registers every font fontconfig lists before the first text is measured)
// as every program that shows text does.
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>

namespace {

class Word : public QWidget {
protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), QColor(90, 110, 200));
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Pyramid"));
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Word window;
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window.setWindowTitle(QStringLiteral("text floor"));
    window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    window.show();
    return app.exec();
}
