// Tiling a canvas with a background texture from its top-left corner.
#include "platform/pictures.h"

#include <gtest/gtest.h>

namespace {

// A tile whose every pixel tells where in the tile it lies.
QImage markedTile(QSize size) {
    QImage tile(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // Red carries x and green carries y, so two pixels of the tile share a colour only if
            // a side is longer than 256.
            tile.setPixel(x, y, qRgb(x, y, (x * 7 + y * 3) % 256));
        }
    }
    return tile;
}

TEST(TilePositions, CoverTheAreaWithWholeTilesFromTheTopLeft) {
    const std::vector<QPoint> tiles = plat::tilePositions({1920, 1040}, {80, 80});
    // 1920 / 80 + 1 = 25 columns and 1040 / 80 + 1 = 14 rows: an area that is an exact multiple of
    // the tile still gets one more column and row, which start just past its edge.
    ASSERT_EQ(tiles.size(), 25u * 14u);
    EXPECT_EQ(tiles.front(), QPoint(0, 0));
    EXPECT_EQ(tiles[1], QPoint(0, 80)); // column by column
    EXPECT_EQ(tiles[14], QPoint(80, 0));
    EXPECT_EQ(tiles.back(), QPoint(1920, 1040));

    const struct {
        QSize area;
        size_t count;
    } cases[] = {{{0, 0}, 1}, {{79, 79}, 1}, {{80, 79}, 2}, {{100, 50}, 2}, {{161, 240}, 12}};
    for (const auto& c : cases) {
        EXPECT_EQ(plat::tilePositions(c.area, {80, 80}).size(), c.count)
            << c.area.width() << "x" << c.area.height();
    }
    // A tile without width could never advance, so the result is no positions at all.
    EXPECT_TRUE(plat::tilePositions({100, 100}, {0, 80}).empty());
}

TEST(Hibild, EveryCanvasPixelComesFromTheTileAtItsOffset) {
    const QImage tile = markedTile({80, 80});
    // An exact multiple of the tile, a canvas that cuts the second column, and one narrower than a
    // single tile.
    for (const QSize size : {QSize(1920, 1040), QSize(100, 50), QSize(37, 200)}) {
        SCOPED_TRACE(size.width());
        QImage canvas(size, QImage::Format_RGB32);
        // The tile's red never exceeds 79, so a canvas pixel left undrawn cannot pass for a tile
        // pixel.
        canvas.fill(Qt::red);
        plat::hibild(canvas, tile);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                ASSERT_EQ(canvas.pixel(x, y), tile.pixel(x % 80, y % 80)) << x << "," << y;
            }
        }
    }
}

TEST(Hibild, TheTileIsDrawnOpaque) {
    QImage tile(8, 8, QImage::Format_ARGB32);
    tile.fill(qRgba(0, 0, 255, 255));
    // Tiles repeat every 8 pixels, so this clear pixel also lands at canvas (11, 11), while (12,
    // 11) shows the blue tile pixel (4, 3).
    tile.setPixel(3, 3, qRgba(0, 0, 0, 0));
    QImage canvas(16, 16, QImage::Format_ARGB32);
    canvas.fill(Qt::red);
    plat::hibild(canvas, tile);
    // A transparent tile pixel replaces the canvas instead of showing it.
    EXPECT_EQ(canvas.pixel(11, 11), qRgba(0, 0, 0, 0));
    EXPECT_EQ(canvas.pixel(12, 11), qRgb(0, 0, 255));
}

TEST(Hibild, TilesWithAPictureResourceByName) {
    const QImage hig = res::bitmap(u"hig");
    ASSERT_EQ(hig.size(), QSize(80, 80));
    QImage canvas(200, 90, QImage::Format_RGB32);
    canvas.fill(Qt::red);
    EXPECT_TRUE(plat::hibild(canvas, u"HIG")); // names match regardless of case
    // The last pixel is tile pixel (39, 9), in the third column and second row of tiles.
    EXPECT_EQ(canvas.pixel(199, 89), hig.pixel(199 % 80, 89 % 80));

    const QImage before = canvas;
    EXPECT_FALSE(plat::hibild(canvas, u"no such picture"));
    EXPECT_EQ(canvas, before);
}

} // namespace
