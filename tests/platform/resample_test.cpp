// The exact bilinear resampling of card pictures.
#include "platform/pictures.h"

#include <gtest/gtest.h>
#include <random>

namespace {

QImage noise(QSize size, unsigned seed) {
    QImage image(size, QImage::Format_RGB888);
    std::mt19937 gen(seed);
    for (int y = 0; y < size.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (int i = 0; i < size.width() * 3; ++i) {
            row[i] = static_cast<uchar>(gen());
        }
    }
    return image;
}

QImage resampled(QImage src, QSize size) {
    QImage dst(size, QImage::Format_RGB888);
    plat::ResampleBitmap(src, dst);
    return dst;
}

TEST(ResampleBitmap, SameSizeCopiesEveryByte) {
    const QImage src = noise({71, 96}, 1);
    EXPECT_EQ(resampled(src, {71, 96}), src);
}

TEST(ResampleBitmap, OneAndAHalfTimesMapsTheEdgesOntoTheSource) {
    const QImage src = noise({71, 96}, 2);
    const QImage dst = resampled(src, {106, 144});
    EXPECT_EQ(dst.pixel(105, 143), src.pixel(70, 95));
    EXPECT_EQ(dst.pixel(0, 0), src.pixel(0, 0));
    EXPECT_EQ(dst.pixel(105, 0), src.pixel(70, 0));
    EXPECT_EQ(dst.pixel(0, 143), src.pixel(0, 95));
    // Along the first and last rows every third pixel lies exactly on every
    // second source pixel (70 / 105 = 2 / 3); the same holds down the columns
    // (95 / 143 has no such pattern, so only the ends are checked there).
    for (int X = 0; X <= 105; X += 3) {
        EXPECT_EQ(dst.pixel(X, 0), src.pixel(X / 3 * 2, 0)) << X;
        EXPECT_EQ(dst.pixel(X, 143), src.pixel(X / 3 * 2, 95)) << X;
    }
    // Between exact places a pixel lies between its two source neighbours.
    const QColor a = src.pixelColor(0, 0);
    const QColor b = src.pixelColor(1, 0);
    const QColor mid = dst.pixelColor(1, 0);
    EXPECT_GE(mid.red(), std::min(a.red(), b.red()));
    EXPECT_LE(mid.red(), std::max(a.red(), b.red()));
}

TEST(ResampleBitmap, SmallPictureByHand) {
    // Red channel of a 3 x 2 source; green and blue are constant.
    const int src[2][3] = {{0, 90, 255}, {31, 120, 50}};
    // Worked out from the single-precision steps 2/3 and 1/2: the sums 15.5
    // and 152.5 are ties and go to the even neighbour.
    const int want[3][4] = {{0, 60, 145, 255}, {16, 75, 121, 152}, {31, 90, 97, 50}};
    QImage source(3, 2, QImage::Format_RGB888);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            source.setPixelColor(x, y, QColor(src[y][x], 7, 200));
        }
    }
    const QImage dst = resampled(source, {4, 3});
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(dst.pixelColor(x, y), QColor(want[y][x], 7, 200)) << x << "," << y;
        }
    }
}

TEST(ResampleBitmap, BothPicturesBecomeTwentyFourBit) {
    QImage src(4, 4, QImage::Format_ARGB32);
    src.fill(QColor(10, 20, 30));
    QImage dst(8, 2, QImage::Format_Indexed8);
    dst.setColorTable({qRgb(0, 0, 0)});
    dst.fill(0);
    plat::ResampleBitmap(src, dst);
    EXPECT_EQ(src.format(), QImage::Format_RGB888);
    ASSERT_EQ(dst.format(), QImage::Format_RGB888);
    EXPECT_EQ(dst.size(), QSize(8, 2));
    EXPECT_EQ(dst.pixelColor(5, 1), QColor(10, 20, 30));
}

TEST(ResampleBitmap, EveryPathGivesTheSameBytes) {
    // Shrinking and enlarging, rows with and without padding (4 and 8 pixels
    // of 3 bytes fill their rows exactly), the card sizes of the table.
    const struct {
        QSize from, to;
    } cases[] = {{{142, 192}, {71, 96}}, {{142, 192}, {106, 144}}, {{142, 192}, {120, 163}},
                 {{71, 96}, {142, 192}}, {{8, 8}, {5, 3}},         {{4, 4}, {9, 7}},
                 {{9, 5}, {4, 8}},       {{3, 2}, {1, 1}},         {{2, 2}, {2, 2}},
                 {{300, 17}, {17, 300}}};
    unsigned seed = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.width() << "x" << c.from.height() << " to "
                                        << c.to.width() << "x" << c.to.height());
        QImage src = noise(c.from, seed++);
        QImage portable(c.to, QImage::Format_RGB888);
        plat::ResampleBitmapPortable(src, portable);
        EXPECT_EQ(resampled(src, c.to), portable);
    }
}

TEST(ResampleBitmap, OnePixelWideDestinationTakesTheFirstColumn) {
    const QImage src = noise({5, 3}, 3);
    const QImage dst = resampled(src, {1, 3});
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(dst.pixel(0, y), src.pixel(0, y));
    }
}

} // namespace
