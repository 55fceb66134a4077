// The program's icon: every size compiled in and shaped like an icon, and the
// scalable icon showing the same picture as the largest raster one.
#include "resources/art/icon.h"
#include "resources/catalogue.h"
#include "resources/resources.h"

#include <QFile>
#include <QIcon>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

bool nearRed(QRgb c) {
    return qRed(c) > 150 && qGreen(c) < 80 && qBlue(c) < 80;
}

TEST(ProgramIcon, EverySizeIsARoundedTileWithTheRedKing) {
    for (const int size : res::iconSizes) {
        SCOPED_TRACE(size);
        const QImage icon = res::programIconPicture(size).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(icon.size(), QSize(size, size));
        EXPECT_EQ(icon, res::art::drawIcon(size).convertToFormat(QImage::Format_ARGB32));
        // Rounded corners leave the corner pixels clear; the middle is opaque.
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(size - 1, 0), QPoint(0, size - 1), QPoint(size - 1, size - 1)}) {
            EXPECT_EQ(qAlpha(icon.pixel(corner)), 0);
        }
        EXPECT_EQ(qAlpha(icon.pixel(size / 2, size / 2)), 255);
        int red = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                red += nearRed(icon.pixel(x, y)) ? 1 : 0;
            }
        }
        // The heart stays visible down to the smallest size.
        EXPECT_GT(red, size * size / 40);
    }
}

TEST(ProgramIcon, TheIconOffersEachSizeAndOnlyThose) {
    const QList<QSize> sizes = res::programIcon().availableSizes();
    EXPECT_EQ(sizes.size(), static_cast<qsizetype>(res::iconSizes.size()));
    for (const int size : res::iconSizes) {
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
    }
    for (const int size : {0, 20, 512, -16}) {
        EXPECT_TRUE(res::programIconPicture(size).isNull()) << size;
    }
}

// The SVG is written by our own code; a renderer of the desktop's icon
// themes must draw from it what QPainter draws from the same outlines.
TEST(ProgramIcon, TheScalableIconDrawsLikeTheLargestSize) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString svg = dir.filePath(QStringLiteral("vorlo.svg"));
    const QString png = dir.filePath(QStringLiteral("vorlo.png"));
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(res::art::iconSvg());
    file.close();
    QProcess render;
    render.start(QStringLiteral("rsvg-convert"),
                 {QStringLiteral("-w"), QStringLiteral("256"), QStringLiteral("-h"),
                  QStringLiteral("256"), QStringLiteral("-o"), png, svg});
    ASSERT_TRUE(render.waitForFinished(30000)) << "rsvg-convert (librsvg2-bin) is needed";
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();

    const QImage drawn(png);
    const QImage painted = res::art::drawIcon(256).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(drawn.size(), painted.size());
    int differing = 0;
    const QImage rendered = drawn.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const QRgb a = rendered.pixel(x, y);
            const QRgb b = painted.pixel(x, y);
            const int worst =
                std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            differing += worst > 24 ? 1 : 0;
        }
    }
    // Only antialiased edges may differ between the two rasterisers.
    EXPECT_LT(differing, 256 * 256 / 200);
}

} // namespace
