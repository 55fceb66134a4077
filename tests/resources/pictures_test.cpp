// The pictures and cursors as the table uses them: sizes, pixel formats,
// colour keys, hot spots, and textures that tile without a seam.
#include "resources/catalogue.h"
#include "resources/resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <ostream>
#include <vector>

namespace res {
// Test names and failure messages show the entry's name.
void PrintTo(const PictureEntry& e, std::ostream* os) {
    *os << e.name;
}
// GoogleTest finds this overload by argument-dependent lookup, so it has to stand in the namespace
// of CursorEntry. Moved into the anonymous namespace below, it would no longer be picked.
void PrintTo(const CursorEntry& e, std::ostream* os) {
    *os << e.name;
}
} // namespace res

namespace {

// A string_view need not end in a zero byte, so the length is passed along with the pointer.
QString nameOf(std::string_view name) {
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// Reads the key from the picture itself, at the bottom-left pixel. The picture must not be empty:
// with height 0 the row would be -1, outside the image.
QRgb keyOf(const QImage& picture) {
    return picture.pixel(0, picture.height() - 1);
}

class Picture : public testing::TestWithParam<res::PictureEntry> {};

TEST_P(Picture, HasItsSizeIn24BitColour) {
    const res::PictureEntry& e = GetParam();
    const QImage picture = res::bitmap(nameOf(e.name));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(e.width, e.height));
    EXPECT_EQ(picture.format(), QImage::Format_RGB888);
    EXPECT_EQ(picture.depth(), 24);
}

INSTANTIATE_TEST_SUITE_P(All, Picture, testing::ValuesIn(res::pictureTable),
                         [](const auto& info) { return std::string(info.param.name); });

// Returns copies of the entries. ValuesIn copies them once more, so the temporary vector may go
// away after the suite has been set up.
std::vector<res::PictureEntry> keyedPictures() {
    std::vector<res::PictureEntry> keyed;
    std::copy_if(res::pictureTable.begin(), res::pictureTable.end(), std::back_inserter(keyed),
                 [](const res::PictureEntry& e) { return e.keyed; });
    return keyed;
}

class KeyedPicture : public testing::TestWithParam<res::PictureEntry> {};

// Checks the key from two sides: the corners must carry it, yet it must not have swallowed the
// shape.
TEST_P(KeyedPicture, LeavesOutItsCornersButKeepsItsShape) {
    const res::PictureEntry& e = GetParam();
    const QImage picture = res::bitmap(nameOf(e.name));
    const QRgb key = keyOf(picture);
    const int w = picture.width() - 1;
    const int h = picture.height() - 1;
    // Three corners are enough, because the fourth, bottom left, is where the key was read.
    for (const QPoint corner : {QPoint(0, 0), QPoint(w, 0), QPoint(w, h)}) {
        EXPECT_EQ(picture.pixel(corner), key)
            << e.name << " corner " << corner.x() << "," << corner.y();
    }
    int keyed = 0;
    for (int y = 0; y <= h; ++y) {
        for (int x = 0; x <= w; ++x) {
            keyed += picture.pixel(x, y) == key ? 1 : 0;
        }
    }
    // Over a twentieth of the pixels must differ from the key. For a picture of 40 x 40, all is
    // 1600, so at least 81 pixels have to be something else.
    const int all = picture.width() * picture.height();
    EXPECT_GT(all - keyed, all / 20) << e.name << ": almost nothing of the shape is left";
}

INSTANTIATE_TEST_SUITE_P(Keyed, KeyedPicture, testing::ValuesIn(keyedPictures()),
                         [](const auto& info) { return std::string(info.param.name); });

// Areas that lie inside each keyed shape: none of their pixels may carry the
// key, or the table would show through the picture.
struct SolidArea {
    const char* name;
    // Takes pixel coordinates counted from the top left and returns true where the pixel has to be
    // solid.
    std::function<bool(int x, int y)> inside;
};

// Measures from the middle of the pixel, hence the 0.5, which keeps the disc symmetric about its
// centre. With centre (20, 20) and radius 18, row 20 covers columns 2 to 37: column 2 lies about
// 17.5 away, column 1 about 18.5.
bool inDisc(int x, int y, double cx, double cy, double r) {
    return std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r;
}

// The list is built on the first call and kept, so the returned reference stays valid for the
// whole run.
const std::vector<SolidArea>& solidAreas() {
    static const std::vector<SolidArea> areas = {
        {"aus", [](int x, int y) { return inDisc(x, y, 20, 20, 18); }},
        {"min", [](int x, int y) { return inDisc(x, y, 20, 20, 18); }},
        {"lsph", [](int x, int y) { return inDisc(x, y, 20, 20, 18); }},
        {"lspo", [](int x, int y) { return inDisc(x, y, 20, 20, 18); }},
        {"lspu", [](int x, int y) { return inDisc(x, y, 20, 20, 18); }},
        {"lspd", [](int x, int y) { return inDisc(x, y, 20, 20, 18); }},
        {"brett", [](int x, int y) { return x >= 4 && x <= 186 && y >= 4 && y <= 104; }},
        {"txt", [](int x, int y) { return x >= 12 && x <= 616 && y >= 12 && y <= 617; }},
        // The shaft and the middle of the head of each arrow.
        {"pfeil",
         [](int x, int y) {
             // A rectangle for the shaft, both ends included, joined with a disc for the head. The
             // disc's centre at 13.5 is the middle of pixel row 13.
             return (x >= 4 && x <= 14 && y >= 11 && y <= 16) || inDisc(x, y, 19, 13.5, 3);
         }},
        {"pfeil2",
         [](int x, int y) {
             // The mirror image of the area above: pixel x becomes 28 - x, so 4 to 14 turns into
             // 14 to 24, and the disc's centre becomes 29 - 19 = 10.
             return (x >= 14 && x <= 24 && y >= 11 && y <= 16) || inDisc(x, y, 10, 13.5, 3);
         }},
        // The frame's outline all round; its inside shows the card.
        {"rahmen", [](int x, int y) { return (x == 2 || x == 68) && y >= 10 && y <= 85; }},
    };
    return areas;
}

// Counts the offending pixels and checks the count once for each picture, so a broken picture
// gives one message and not one for every pixel.
TEST(KeyedPictures, NoPixelInsideTheShapeHasTheKeyColour) {
    for (const SolidArea& area : solidAreas()) {
        const QImage picture = res::bitmap(QString::fromLatin1(area.name));
        ASSERT_FALSE(picture.isNull()) << area.name;
        const QRgb key = keyOf(picture);
        int hits = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                // The conditional operator binds more loosely than && and ==, so 1 is added just
                // when the pixel is both inside the area and of the key colour.
                hits += area.inside(x, y) && picture.pixel(x, y) == key ? 1 : 0;
            }
        }
        EXPECT_EQ(hits, 0) << area.name;
    }
}

// Pixel (35, 48), checked at the end, lies midway between the outline's columns 2 and 68.
TEST(KeyedPictures, FrameAndLoudspeakerAreKeyedOnWhite) {
    for (const char* name : {"rahmen", "lsph", "lspo", "lspu", "lspd"}) {
        EXPECT_EQ(keyOf(res::bitmap(QString::fromLatin1(name))), qRgb(255, 255, 255)) << name;
    }
    // The frame's inside is left out, so the selected card shows through.
    EXPECT_EQ(res::bitmap(u"rahmen").pixel(35, 48), qRgb(255, 255, 255));
}

// lsph and lspu show the sound on, raised and pressed; lspo and lspd show it off in the same
// order.
TEST(Loudspeaker, PicturesDifferInStateAndLight) {
    const QImage on = res::bitmap(u"lsph");
    const QImage off = res::bitmap(u"lspo");
    const QImage onPressed = res::bitmap(u"lspu");
    const QImage offPressed = res::bitmap(u"lspd");
    EXPECT_NE(on, off);
    EXPECT_NE(on, onPressed);
    EXPECT_NE(off, offPressed);
    // Raised: lighter near the top than near the bottom; pressed the other way.
    const auto lightness = [](const QImage& img, int y) {
        // Column 33 lies inside the button's solid disc at both rows compared, 12 and 30, so
        // neither sample hits the key colour.
        return img.pixelColor(33, y).lightness();
    };
    EXPECT_GT(lightness(on, 12), lightness(on, 30));
    EXPECT_LT(lightness(onPressed, 12), lightness(onPressed, 30));
    // The symbol is solid for on and faint for off: the speaker body at
    // (11, 20) stands out from the button far more when on.
    const auto contrast = [](const QImage& img) {
        // Both pixels are in row 20, so shading that runs from top to bottom affects them alike
        // and the difference comes from the symbol.
        return img.pixelColor(11, 20).lightness() - img.pixelColor(6, 20).lightness();
    };
    EXPECT_GT(contrast(on), 2 * contrast(off));
    // Needed beside the check above: with negative contrasts, -5 for on would pass against -10 for
    // off, though neither symbol would be lighter than the button.
    EXPECT_GT(contrast(off), 0);
}

// Mean absolute difference between two columns (or rows) of a picture.
double stripeDifference(const QImage& img, bool columns, int a, int b) {
    // A column has as many pixels as the picture is high, a row as many as it is wide.
    const int n = columns ? img.height() : img.width();
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        const QColor p = columns ? img.pixelColor(a, i) : img.pixelColor(i, a);
        const QColor q = columns ? img.pixelColor(b, i) : img.pixelColor(i, b);
        sum += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
               std::abs(p.blue() - q.blue());
    }
    // The three channels are added, not averaged: stripes that differ by 1 in each channel give 3,
    // and the largest possible result is 765.
    return sum / n;
}

// Takes the largest step between neighbouring stripes inside the tile as the limit for the step
// across its edge, first for columns, then for rows.
TEST(Textures, TileWithoutASeam) {
    for (const char* name : {"hig", "grau", "higg"}) {
        const QImage tile = res::bitmap(QString::fromLatin1(name));
        // The loops below use the literal 80, so a tile of another size has to stop the test
        // before they read outside it.
        ASSERT_EQ(tile.size(), QSize(80, 80)) << name;
        for (const bool columns : {true, false}) {
            double inner = 0;
            for (int i = 0; i + 1 < 80; ++i) {
                inner = std::max(inner, stripeDifference(tile, columns, i, i + 1));
            }
            // The last column meets the first of the next tile like any two
            // neighbours inside the tile do.
            EXPECT_LE(stripeDifference(tile, columns, 79, 0), inner)
                << name << (columns ? " columns" : " rows");
            // Without this a tile of a single colour would pass, since its seam and its inner
            // steps are all 0.
            EXPECT_GT(inner, 0.5) << name << ": a flat tile shows no texture";
        }
    }
}

TEST(Textures, ActiveTableIsBlueVioletInactiveGreyScoresDarkBlue) {
    // Returns the mean red, green and blue at indices 0, 1 and 2. For a null picture the loops do
    // not run and 0 / 0 gives NaN; every comparison with NaN is false, so the checks below fail as
    // they should.
    const auto average = [](const QImage& img) {
        double r = 0, g = 0, b = 0;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                r += c.red();
                g += c.green();
                b += c.blue();
            }
        }
        const double n = img.width() * img.height();
        return std::array<double, 3>{r / n, g / n, b / n};
    };
    const auto hig = average(res::bitmap(u"hig"));
    EXPECT_GT(hig[2], hig[0] + 50);
    EXPECT_GT(hig[0], hig[1]);
    const auto grau = average(res::bitmap(u"grau"));
    // Only red and blue are compared: a tint towards either shows as a gap between them.
    EXPECT_LT(std::abs(grau[0] - grau[2]), 8);
    const auto higg = average(res::bitmap(u"higg"));
    // A sum under 250 means an average below about 83 of 255 per channel.
    EXPECT_LT(higg[0] + higg[1] + higg[2], 250);
    EXPECT_GT(higg[2], higg[0] + 40);
}

class Cursor : public testing::TestWithParam<res::CursorEntry> {};

// The hot spot is tested twice: against the table, and against the drawing, which must be nearly
// opaque there and have nothing solid further up or left.
TEST_P(Cursor, Is32SquareWithAlphaAndItsTipAtTheHotSpot) {
    const res::CursorEntry& e = GetParam();
    const res::CursorPicture cursor = res::cursor(nameOf(e.name));
    ASSERT_FALSE(cursor.image.isNull());
    EXPECT_EQ(cursor.image.size(), QSize(32, 32));
    EXPECT_TRUE(cursor.image.hasAlphaChannel());
    EXPECT_EQ(cursor.hotSpot, QPoint(e.hotX, e.hotY));
    EXPECT_GE(qAlpha(cursor.image.pixel(cursor.hotSpot)), 200);
    int clear = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Alpha falls into three groups: 0 counts as clear, above 128 as solid, and the values
            // between, as on a soft edge, are held to neither rule.
            const int alpha = qAlpha(cursor.image.pixel(x, y));
            clear += alpha == 0 ? 1 : 0;
            if (alpha > 128) {
                // Nothing solid above or left of the tip.
                EXPECT_GE(y, e.hotY) << e.name << " at " << x << "," << y;
                EXPECT_GE(x, e.hotX) << e.name << " at " << x << "," << y;
            }
        }
    }
    // At least 513 of the 1024 pixels must be fully transparent.
    EXPECT_GT(clear, 32 * 32 / 2) << e.name
                                  << ": the pointer should leave most of its square clear";
}

INSTANTIATE_TEST_SUITE_P(All, Cursor, testing::ValuesIn(res::cursorTable),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Cursors, ColoursAndTheHourglass) {
    const QColor blue = res::cursor(u"blau").image.pixelColor(3, 10);
    EXPECT_GT(blue.blue(), blue.red() + 60);
    const QColor yellow = res::cursor(u"gelb").image.pixelColor(3, 17);
    // Yellow is red and green together, so both have to stand well above blue.
    EXPECT_GT(yellow.red(), yellow.blue() + 100);
    EXPECT_GT(yellow.green(), yellow.blue() + 60);
    // The busy pointer adds an hourglass down right, where the others are clear.
    const auto opaqueIn = [](const QImage& img, QRect r) {
        // QRect's bottom() and right() are the last row and column inside the rectangle, so both
        // loops run up to and including them.
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                n += qAlpha(img.pixel(x, y)) > 200 ? 1 : 0;
            }
        }
        return n;
    };
    // Covers columns 17 to 27 and rows 24 to 30, 77 pixels in all. The hourglass must fill more
    // than 30 of them, the plain pointer none.
    const QRect corner(17, 24, 11, 7);
    EXPECT_GT(opaqueIn(res::cursor(u"glass").image, corner), 30);
    EXPECT_EQ(opaqueIn(res::cursor(u"gelb").image, corner), 0);
}

} // namespace
