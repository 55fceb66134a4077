// The pictures and cursors drawn for screens of another scale: their sizes,
// their colour keys, and that they are the same pictures drawn anew, not the
// stored ones enlarged or drawn into a corner.
#include "resources/catalogue.h"
#include "resources/resources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>

namespace res {
void PrintTo(const PictureEntry& e, std::ostream* os);
} // namespace res

namespace {

QString nameOf(std::string_view name) {
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// The mean difference per channel between a picture drawn at twice the size,
// averaged down in blocks of 2 x 2, and the stored one.
double differenceFromStored(const QImage& stored, const QImage& twice) {
    double sum = 0;
    for (int y = 0; y < stored.height(); ++y) {
        for (int x = 0; x < stored.width(); ++x) {
            const QRgb s = stored.pixel(x, y);
            int r = 0, g = 0, b = 0;
            for (const QPoint d : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
                const QRgb t = twice.pixel(2 * x + d.x(), 2 * y + d.y());
                r += qRed(t);
                g += qGreen(t);
                b += qBlue(t);
            }
            sum += std::abs(r / 4.0 - qRed(s)) + std::abs(g / 4.0 - qGreen(s)) +
                   std::abs(b / 4.0 - qBlue(s));
        }
    }
    return sum / (3.0 * stored.width() * stored.height());
}

class DrawnPicture : public testing::TestWithParam<res::PictureEntry> {};

TEST_P(DrawnPicture, AtItsOwnSizeIsTheStoredOne) {
    const QString name = nameOf(GetParam().name);
    EXPECT_EQ(res::bitmap(name, res::bitmapSize(name)), res::bitmap(name));
}

TEST_P(DrawnPicture, AtTwiceItsSizeIsTheSamePictureWithItsKey) {
    const res::PictureEntry& e = GetParam();
    const QString name = nameOf(e.name);
    const QImage stored = res::bitmap(name);
    const QImage twice = res::bitmap(name, QSize(2 * e.width, 2 * e.height));
    ASSERT_EQ(twice.size(), QSize(2 * e.width, 2 * e.height));
    EXPECT_EQ(twice.format(), QImage::Format_RGB888);
    if (e.keyed) {
        // The element leaves out the colour of the bottom-left pixel.
        EXPECT_EQ(twice.pixel(0, twice.height() - 1), stored.pixel(0, stored.height() - 1));
    }
    // Averaged back down it is the stored picture up to its edges' detail
    // (at most 5 here, most of it where the key meets the shape); a drawing
    // that ignored the size, or drew into one corner, is tens off.
    EXPECT_LT(differenceFromStored(stored, twice), 8.0);
}

TEST_P(DrawnPicture, AtAFractionalSizeHasThatSize) {
    const res::PictureEntry& e = GetParam();
    const QSize size(int(std::lround(e.width * 0.703125)), int(std::lround(e.height * 0.703125)));
    EXPECT_EQ(res::bitmap(nameOf(e.name), size).size(), size);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, DrawnPicture, testing::ValuesIn(res::pictureTable),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DrawnPictures, UnknownNamesAndEmptySizesGiveNothing) {
    EXPECT_TRUE(res::bitmap(u"nothing", QSize(10, 10)).isNull());
    EXPECT_TRUE(res::bitmap(u"aus", QSize(0, 40)).isNull());
    EXPECT_TRUE(res::bitmapSize(u"nothing").isEmpty());
    EXPECT_EQ(res::bitmapSize(u"TXT"), QSize(629, 630)); // names match regardless of case
}

TEST(DrawnCursors, ScaleTheirShapeAndHotSpot) {
    struct Case {
        const char16_t* name;
        int side;
        QPoint hotSpot;
    };
    const Case cases[] = {
        {u"gelb", 32, {0, 7}}, {u"gelb", 64, {0, 14}}, {u"gelb", 48, {0, 11}},
        {u"blau", 64, {0, 0}}, {u"glass", 40, {0, 0}},
    };
    for (const Case& c : cases) {
        const res::CursorPicture shape = res::cursor(c.name, c.side);
        EXPECT_EQ(shape.image.size(), QSize(c.side, c.side));
        EXPECT_EQ(shape.hotSpot, c.hotSpot) << c.side;
    }
    // The tip is drawn where the hot spot is: opaque there at twice the size.
    const res::CursorPicture twice = res::cursor(u"gelb", 64);
    EXPECT_GT(qAlpha(twice.image.pixel(twice.hotSpot + QPoint(1, 2))), 128);
    EXPECT_EQ(res::cursor(u"gelb", 32).image, res::cursor(u"gelb").image);
    EXPECT_TRUE(res::cursor(u"nothing", 64).image.isNull());
}

} // namespace
