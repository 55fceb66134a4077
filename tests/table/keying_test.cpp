// Keying the corners of a card picture: the four flood fills.
#include "platform/pictures.h"
#include "table/cardpictures.h"

#include <gtest/gtest.h>
#include <map>

namespace {

// Pictures drawn as rows of letters; 'K' in an expected picture is the key.
const std::map<char, QColor>& palette() {
    // Built on the first call and shared by all later ones. The 'K' entry takes its colour from
    // the table code, so the expected pictures follow if the key changes.
    static const std::map<char, QColor> colours{{'g', QColor(0, 128, 0)},
                                                {'w', QColor(255, 255, 255)},
                                                {'r', QColor(200, 0, 0)},
                                                {'y', QColor(240, 220, 0)},
                                                {'b', QColor(0, 0, 0)},
                                                {'c', QColor(0, 200, 200)},
                                                {'K', QColor::fromRgb(table::cornerKeyColour)}};
    return colours;
}

// The first row sets the width, so rows must not be empty and no row may be shorter than the
// first, or the loop would read beyond its end. Both sides of a comparison come in this one
// format, as QImage equality also looks at the format.
QImage picture(const std::vector<const char*>& rows) {
    QImage image(int(strlen(rows[0])), int(rows.size()), QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // A letter missing from the palette makes at() throw, so a typing error fails the test
            // instead of drawing some default colour.
            image.setPixelColor(x, y, palette().at(rows[size_t(y)][x]));
        }
    }
    return image;
}

struct Keying {
    const char* what;
    std::vector<const char*> before;
    std::vector<const char*> after;
};

// Each case is drawn afresh, keyed in place and compared whole, so a pixel wrongly filled counts
// as much as one left out. In the diagonal case the green pixel at (1,1) touches the green corner
// only at an angle and stays, while the white reached from the top right corner goes.
TEST(KeyCorners, FillsWhatIsConnectedToEachCorner) {
    const std::vector<Keying> cases{
        {"one background around the card",
         {"gggggg", "gwwwwg", "gwrrwg", "gwwwwg", "gggggg"},
         {"KKKKKK", "KwwwwK", "KwrrwK", "KwwwwK", "KKKKKK"}},
        {"rounded card: only the corner pixels are background",
         {"gwwwwg", "wwrrww", "wwwwww", "gwwwwg"},
         {"KwwwwK", "wwrrww", "wwwwww", "KwwwwK"}},
        {"four corners of four colours",
         {"gwwwwr", "wwwwww", "wwbbww", "ywwwwc"},
         {"KwwwwK", "wwwwww", "wwbbww", "KwwwwK"}},
        {"the card reaches a corner: its whole area goes",
         {"wwwwwg", "wwrrww", "wwwwww", "gwwwwg"},
         {"KKKKKK", "KKrrKK", "KKKKKK", "KKKKKK"}},
        {"diagonal neighbours do not connect",
         {"gwwww", "wgwww", "wwwww", "wwwwg"},
         {"KKKKK", "KgKKK", "KKKKK", "KKKKK"}},
        {"a background that winds round the card",
         {"gggggg", "wwwwwg", "wrrrwg", "wwwwwg", "gwwwwg", "gggggg"},
         {"KKKKKK", "wwwwwK", "wrrrwK", "wwwwwK", "KwwwwK", "KKKKKK"}},
    };
    for (const Keying& c : cases) {
        SCOPED_TRACE(c.what);
        QImage image = picture(c.before);
        table::keyCorners(image);
        EXPECT_EQ(image, picture(c.after));
    }
}

TEST(FloodFill, CountsTheChangedPixelsAndLeavesTheFillColourAlone) {
    QImage image = picture({"ggw", "gww", "wwg"});
    // Three green pixels hang together here: (0,0), (1,0) and (0,1). The one at (2,2) has no green
    // neighbour and keeps its colour.
    EXPECT_EQ(plat::floodFill(image, {0, 0}, table::cornerKeyColour), 3);
    EXPECT_EQ(image, picture({"KKw", "Kww", "wwg"}));
    // The corner already has the key: nothing to do.
    EXPECT_EQ(plat::floodFill(image, {0, 0}, table::cornerKeyColour), 0);
    // Valid x values are 0 to 2, so a start at 3 must change nothing and count nothing.
    EXPECT_EQ(plat::floodFill(image, {3, 0}, table::cornerKeyColour), 0); // outside
    EXPECT_EQ(image, picture({"KKw", "Kww", "wwg"}));
}

TEST(FloodFill, FollowsAWindingAreaToItsEnd) {
    // Walls on every odd column, open alternately at the bottom and at the
    // top: one white path that turns back a thousand times.
    QImage image(2001, 400, QImage::Format_RGB888);
    image.fill(Qt::white);
    for (int x = 1; x < 2001; x += 2) {
        // x = 1 gives 0, even: the wall covers rows 0 to 398 and leaves row 399 open. x = 3 gives
        // 1, odd: it covers rows 1 to 399 and leaves row 0 open.
        const bool openAtBottom = (x / 2) % 2 == 0;
        for (int y = openAtBottom ? 0 : 1; y < (openAtBottom ? 399 : 400); ++y) {
            image.setPixelColor(x, y, Qt::black);
        }
    }
    // 1001 white columns of 400 pixels plus one gap in each of the 1000 walls: 401400. A fill that
    // recursed once per pixel could run out of stack on a path this long.
    EXPECT_EQ(plat::floodFill(image, {0, 0}, table::cornerKeyColour), 1001 * 400 + 1000);
    const QColor key = QColor::fromRgb(table::cornerKeyColour);
    // The last wall, x = 1999, is open at the top, so this pixel is the far end of the path.
    EXPECT_EQ(image.pixelColor(2000, 399), key);
    EXPECT_EQ(image.pixelColor(1, 399), key); // the gap of the first wall
    EXPECT_EQ(image.pixelColor(1, 0), QColor(Qt::black));
}

} // namespace
