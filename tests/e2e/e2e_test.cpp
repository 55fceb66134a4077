// The built program under a real X server: started from a folder of its own,
// driven by real pointer and key input, checked on screenshots, in its
// settings file and in the process table.
#include "platform/elements.h"
#include "resources/resources.h"
#include "table/buttons.h"
#include "table/formresize.h"
#include "tests/e2e/harness.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

using namespace e2e;

const QString caption = QStringLiteral("Vorlo (13)");

QByteArray settingsWith(const char* prz, bool ton = false) {
    return QByteArray("[Setup]\nPRZ=") + prz + "\nTon=" + (ton ? "1" : "0") + "\n";
}

// Share of the picture's shown pixels (all but its bottom-left key colour
// when transparent) that the screenshot has exactly at the same place.
double matchShare(const QImage& shot, QPoint at, const QImage& picture, bool transparent) {
    const QImage pic = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb key = pic.pixel(0, pic.height() - 1) & 0xFFFFFF;
    int shown = 0;
    int same = 0;
    for (int y = 0; y < pic.height(); ++y) {
        for (int x = 0; x < pic.width(); ++x) {
            const QRgb p = pic.pixel(x, y) & 0xFFFFFF;
            if (transparent && p == key) {
                continue;
            }
            ++shown;
            const QPoint s = at + QPoint(x, y);
            same += shot.rect().contains(s) && pixel(shot, s) == p;
        }
    }
    return shown == 0 ? 0.0 : double(same) / shown;
}

// The start button as it paints itself, on a background it never uses.
QImage startButtonFace() {
    QWidget parent;
    parent.resize(140, 50);
    TFarbButton b(&parent);
    table::storeButton(&b, QRect(0, 0, 140, 50), QStringLiteral("Start"), 16751001,
                       plat::pixelFont(QStringLiteral("Arial"), 21, true), 16777214);
    QImage face(140, 50, QImage::Format_RGB32);
    face.fill(qRgb(255, 0, 255));
    b.render(&face);
    return face;
}

// Where the layout puts the elements on a client of the given size.
table::TableBounds expectedLayout(QSize client, float faktor) {
    const auto size = [](const char* name) {
        return res::bitmap(QString::fromLatin1(name)).size();
    };
    const auto scaledSize = [&](const char* name) {
        const QSize s = size(name);
        return QSize(table::scaled(s.width(), faktor), table::scaled(s.height(), faktor));
    };
    table::TableBounds b;
    b.aus = QRect(QPoint(0, 10), size("aus"));
    b.min = QRect(QPoint(0, 10), size("min"));
    b.lsp = QRect(QPoint(0, 10), size("lspo"));
    b.obenl = b.obenm = b.obenr = QRect(QPoint(0, 0), size("obenm"));
    b.brett = QRect(QPoint(), scaledSize("brett"));
    b.pfeil = b.pfeil2 = QRect(QPoint(), scaledSize("pfeil"));
    b.start = QRect(0, 0, 140, 50);
    b.schrift = QRect(QPoint(), size("schrift"));
    b.txt = QRect(QPoint(0, 175), size("txt"));
    return table::FormResize(b, client.width(), client.height(), faktor);
}

// One program run on a fresh X server.
class Game : public testing::Test {
protected:
    void launch(QSize screen, Installation::Options options) {
        x = std::make_unique<XServer>(screen.width(), screen.height());
        ASSERT_TRUE(x->running()) << "Xvfb did not start";
        install = std::make_unique<Installation>(options);
        ASSERT_TRUE(install->ok());
        process = install->start(*x);
        ASSERT_EQ(process->state(), QProcess::Running);
    }
    void launchTable(QSize screen, Installation::Options options) {
        launch(screen, options);
        window = x->waitWindow(caption);
        ASSERT_FALSE(window.isEmpty()) << "no window named " << caption.toStdString();
        x->focus(window);
        // Park the pointer where it touches no element.
        x->move(QPoint(screen.width() / 3, screen.height() - 5));
    }
    bool ended(std::chrono::milliseconds limit = 15s) {
        return process->state() == QProcess::NotRunning ||
               process->waitForFinished(int(limit.count()));
    }
    // A screenshot once cond holds on it, or the last one taken.
    QImage shotWhen(const std::function<bool(const QImage&)>& cond,
                    std::chrono::milliseconds limit = 20s) {
        QImage shot;
        pollUntil(
            [&] {
                shot = x->screenshot();
                return !shot.isNull() && cond(shot);
            },
            limit, 100ms);
        return shot;
    }

    std::unique_ptr<XServer> x;
    std::unique_ptr<Installation> install;
    QProcess* process = nullptr;
    QString window;
};

class LayoutAtFactor : public Game, public testing::WithParamInterface<const char*> {};

TEST_P(LayoutAtFactor, WindowCoversTheScreenAndElementsStandWhereTheLayoutPutsThem) {
    const float faktor = QByteArray(GetParam()).toFloat();
    launchTable({1920, 1080}, {.settings = settingsWith(GetParam())});
    EXPECT_EQ(x->geometry(window), QRect(0, 0, 1920, 1080));

    const table::TableBounds b = expectedLayout({1920, 1080}, faktor);
    const QImage txt = res::bitmap(u"txt");
    const QImage shot =
        shotWhen([&](const QImage& s) { return matchShare(s, b.txt.topLeft(), txt, true) > 0.97; });
    save(shot, QStringLiteral("layout-%1").arg(GetParam()));
    EXPECT_GT(matchShare(shot, b.txt.topLeft(), txt, true), 0.97) << "rules panel";
    EXPECT_GT(matchShare(shot, b.aus.topLeft(), res::bitmap(u"aus"), true), 0.97) << "close";
    EXPECT_GT(matchShare(shot, b.min.topLeft(), res::bitmap(u"min"), true), 0.97) << "minimise";
    EXPECT_GT(matchShare(shot, b.lsp.topLeft(), res::bitmap(u"lspo"), true), 0.97) << "sound";
    EXPECT_GT(matchShare(shot, {10, 15}, res::bitmap(u"sym"), false), 0.97) << "emblem";

    // The title strip: the vertical gradient of its middle picture, from
    // the left end to the right end.
    const QImage obenm = res::bitmap(u"obenm").convertToFormat(QImage::Format_RGB32);
    for (int xAt : {5, 700, 1915}) {
        for (int y : {1, 30, 58}) {
            EXPECT_EQ(pixel(shot, {xAt, y}), obenm.pixel(0, y) & 0xFFFFFF) << xAt << "," << y;
        }
    }

    // The start button's face, pixel for pixel as it paints itself.
    const QImage face = startButtonFace();
    int shown = 0, same = 0;
    for (int y = 0; y < face.height(); ++y) {
        for (int xAt = 0; xAt < face.width(); ++xAt) {
            const QRgb p = face.pixel(xAt, y) & 0xFFFFFF;
            if (p == 0xFF00FF) {
                continue;
            }
            ++shown;
            same += pixel(shot, b.start.topLeft() + QPoint(xAt, y)) == p;
        }
    }
    EXPECT_GT(shown, 140 * 50 / 2);
    EXPECT_GT(double(same) / shown, 0.97)
        << "start button at " << b.start.x() << "," << b.start.y();
}

INSTANTIATE_TEST_SUITE_P(Factors, LayoutAtFactor, testing::Values("1", "1.5", "2"),
                         [](const auto& info) {
                             return QByteArray(info.param).replace('.', '_').toStdString();
                         });

} // namespace
