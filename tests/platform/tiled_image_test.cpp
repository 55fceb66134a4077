// The background element: a small tile repeated from the element's top-left
// corner, painted from the tile alone for any region asked for.
#include "platform/pictures.h"
#include "platform/tiled_image.h"
#include "tests/support/test_window.h"

#include <QPainter>
#include <QRegion>

#include <gtest/gtest.h>

namespace {

using plat::TiledImage;
using testing_support::TestWindow;

// A tile whose every pixel tells where in the tile it lies.
QImage markedTile(QSize size) {
    QImage tile(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            tile.setPixel(x, y, qRgb(x * 3 % 256, y * 3 % 256, (x * 7 + y * 5) % 256));
        }
    }
    return tile;
}

// The first pixel where the image differs from the tile repeated from (0, 0)
// within the area, or nothing.
std::optional<QPoint> firstMiss(const QImage& shown, const QImage& tile, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (shown.pixel(x, y) != tile.pixel(x % tile.width(), y % tile.height())) {
                return QPoint(x, y);
            }
        }
    }
    return std::nullopt;
}

TEST(TiledImage, PictureIsTheTileRepeatedAsTheTableTilesIt) {
    const QImage tile = markedTile({80, 80});
    TestWindow window(QSize(1000, 700));
    auto* element = new TiledImage(&window);
    element->setBounds(0, 0, 997, 601); // neither side a whole number of tiles
    element->setTile(tile);
    const QImage shown = element->picture();
    ASSERT_EQ(shown.size(), QSize(997, 601));
    QImage tiled(shown.size(), QImage::Format_RGB32);
    plat::hibild(tiled, tile);
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), tiled);
}

TEST(TiledImage, AnyRegionRepaintedAloneMatchesTheWholeTiling) {
    const QImage tile = markedTile({80, 80});
    TestWindow window(QSize(400, 300));
    auto* element = new TiledImage(&window);
    element->setBounds(0, 0, 400, 300);
    element->setTile(tile);
    // Regions that start inside a tile, straddle tile edges and end at the
    // element's edge: each must continue the tiling of the whole element.
    const QRect regions[] = {
        {0, 0, 400, 300}, {83, 41, 50, 70}, {79, 79, 3, 3}, {317, 233, 83, 67}, {1, 160, 398, 1}};
    for (const QRect& r : regions) {
        QImage frame(element->size(), QImage::Format_RGB32);
        frame.fill(Qt::magenta);
        element->render(&frame, r.topLeft(), QRegion(r), QWidget::DrawChildren);
        // render() draws the region at the target offset given, here its own place.
        const std::optional<QPoint> miss = firstMiss(frame, tile, r);
        EXPECT_FALSE(miss.has_value())
            << "region " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height()
            << ": wrong pixel at " << miss->x() << "," << miss->y();
    }
}

TEST(TiledImage, SwappingTheTileRepaintsWithTheNewOneAndKeepsNoLargePicture) {
    TestWindow window(QSize(300, 200));
    auto* element = new TiledImage(&window);
    element->setBounds(0, 0, 300, 200);
    QImage blue(80, 80, QImage::Format_RGB32);
    blue.fill(qRgb(40, 40, 200));
    QImage grey(80, 80, QImage::Format_RGB32);
    grey.fill(qRgb(128, 128, 128));
    element->setTile(blue);
    window.showAndWait();
    EXPECT_EQ(window.shot().pixel(250, 150), blue.pixel(0, 0));
    element->setTile(grey);
    EXPECT_EQ(element->tile().size(), QSize(80, 80));
    EXPECT_EQ(window.shot().pixel(250, 150), grey.pixel(0, 0));
}

TEST(TiledImage, WithoutATileShowsTheWindowColour) {
    TestWindow window(QSize(120, 90));
    auto* element = new TiledImage(&window);
    element->setBounds(0, 0, 120, 90);
    window.showAndWait();
    EXPECT_EQ(window.shot().pixel(60, 45), testing_support::windowGreen);
    EXPECT_EQ(element->picture().pixel(5, 5), testing_support::windowGreen);
}

TEST(TiledImage, AHighResolutionTileIsRepeatedAtItsDeviceSize) {
    // 160 x 160 device pixels at ratio 2 cover 80 x 80 of the element: the
    // element's picture at ratio 2 is the device tile repeated.
    QImage tile = markedTile({160, 160});
    tile.setDevicePixelRatio(2.0);
    TestWindow window(QSize(300, 200));
    auto* element = new TiledImage(&window);
    element->setBounds(0, 0, 250, 170);
    element->setTile(tile);
    const QImage shown = element->picture();
    ASSERT_EQ(shown.size(), QSize(500, 340));
    EXPECT_EQ(shown.devicePixelRatio(), 2.0);
    tile.setDevicePixelRatio(1.0);
    const std::optional<QPoint> miss =
        firstMiss(shown.convertToFormat(QImage::Format_RGB32), tile, QRect(0, 0, 500, 340));
    EXPECT_FALSE(miss.has_value()) << "wrong pixel at " << miss->x() << "," << miss->y();
}

} // namespace
