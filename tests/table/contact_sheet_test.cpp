// All 53 pictures as the table shows them at three scale factors, written as
// a contact sheet into the build folder to be looked at, on the table's
// background texture.
#include "platform/pictures.h"
#include "table/cardpictures.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

constexpr int gap = 8;
constexpr float factors[] = {1.0f, 1.5f, 2.0f};

// What a card element shows: its picture with every pixel of the colour of
// its bottom-left pixel left out.
QImage asShown(const QImage& picture) {
    QImage shown = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = picture.pixel(0, picture.height() - 1);
    for (int y = 0; y < shown.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(shown.scanLine(y));
        for (int x = 0; x < shown.width(); ++x) {
            if ((row[x] | 0xff000000u) == (key | 0xff000000u)) {
                row[x] = 0;
            }
        }
    }
    return shown;
}

int keyPixels(const QImage& picture) {
    int n = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            n += picture.pixel(x, y) == (table::cornerKeyColour | 0xff000000u);
        }
    }
    return n;
}

TEST(ContactSheet, AllPicturesAtEveryFactorShowWithTransparentCorners) {
    table::CardLibrary lib;
    ASSERT_TRUE(lib.laden(QStringLiteral(SKALO_PATH)));
    const std::vector<QString> codes = table::allCardCodes();

    int height = gap;
    for (float f : factors) {
        height += 4 * (table::cardPictureSize(71, 96, f).height() + gap) + gap;
    }
    const QSize big = table::cardPictureSize(71, 96, 2.0f);
    QImage sheet(14 * (big.width() + gap) + gap, height, QImage::Format_RGB32);
    ASSERT_TRUE(plat::hibild(sheet, u"hig")); // the table's background while it is active

    QPainter painter(&sheet);
    int top = gap;
    for (float f : factors) {
        SCOPED_TRACE(f);
        const QSize size = table::cardPictureSize(71, 96, f);
        for (size_t i = 0; i < codes.size(); ++i) {
            const QImage picture =
                i == 0 ? lib.bilder(u"", 71, 96, 0, f) : lib.bilder(codes[i], 71, 96, 1, f);
            ASSERT_EQ(picture.size(), size);
            const int last = size.height() - 1;
            const QRgb key = table::cornerKeyColour | 0xff000000u;
            EXPECT_EQ(picture.pixel(0, last), key);
            EXPECT_EQ(picture.pixel(0, 0), key);
            EXPECT_EQ(picture.pixel(size.width() - 1, 0), key);
            EXPECT_EQ(picture.pixel(size.width() - 1, last), key);
            // Only the small rounded corners vanish, never the card itself.
            EXPECT_LT(keyPixels(picture), int(4 * 12 * f * f));
            // The back sits at the end of the first row, the suits below.
            const int row = i == 0 ? 0 : int(i - 1) / 13;
            const int column = i == 0 ? 13 : int(i - 1) % 13;
            painter.drawImage(gap + column * (big.width() + gap), top + row * (size.height() + gap),
                              asShown(picture));
        }
        top += 4 * (size.height() + gap) + gap;
    }
    painter.end();
    EXPECT_TRUE(sheet.save(QStringLiteral(CONTACT_SHEET_PATH)));
}

} // namespace
