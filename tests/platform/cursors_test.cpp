// The pointer registry: shapes by id, the element's own id, the screen-wide
// id that overrides all.
#include "platform/cursors.h"
#include "platform/elements.h"

#include <QApplication>
#include <QPixmap>
#include <gtest/gtest.h>
#include <memory>

using namespace plat;

namespace {

// Row y is coloured from x = 0 to y / 2, so row 0 has one pixel and row 19 has ten. Pixel (0, 0)
// is thus coloured in each picture, which the colour check below relies on. The transparent fill
// comes first because a new QImage holds undefined pixels.
QImage arrowPicture(QRgb colour) {
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x <= y / 2; ++x) {
            img.setPixel(x, y, colour);
        }
    }
    return img;
}

TEST(Cursors, ShapesByIdWithHotSpotsUnknownIsArrow) {
    Cursors registry;
    registry.add(99, arrowPicture(0xFFFFFF00u), QPoint(0, 7));
    registry.add(100, arrowPicture(0xFF0000FFu), QPoint(0, 0));
    EXPECT_TRUE(registry.contains(99));
    EXPECT_FALSE(registry.contains(98));
    const QCursor yellow = registry.cursor(99);
    EXPECT_EQ(yellow.hotSpot(), QPoint(0, 7));
    EXPECT_EQ(yellow.pixmap().size(), QSize(32, 32));
    EXPECT_EQ(yellow.pixmap().toImage().pixel(0, 0), 0xFFFFFF00u);
    EXPECT_EQ(registry.cursor(98).shape(), Qt::ArrowCursor);
}

TEST(Cursors, ElementShowsItsIdAndZeroShowsTheWindows) {
    Cursors registry;
    registry.add(100, arrowPicture(0xFF0000FFu), QPoint(0, 0));
    QWidget window;
    setCursorId(&window, 100);
    ImageElement card(&window);
    // The id is kept although no shape stands behind it yet. Until then the card shows an arrow of
    // its own, not the window's bitmap pointer.
    card.setCursorId(99); // registered only later
    EXPECT_EQ(card.cursor().shape(), Qt::ArrowCursor);
    registry.add(99, arrowPicture(0xFFFFFF00u), QPoint(0, 7));
    EXPECT_EQ(card.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(card.cursor().hotSpot(), QPoint(0, 7)) << "registering updates carriers";
    EXPECT_EQ(card.cursorId(), 99);

    card.setCursorId(0);
    // QWidget::cursor() falls back to the parent once this attribute is clear, so the hot spot
    // goes from (0, 7) to the window's (0, 0).
    EXPECT_FALSE(card.testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(card.cursor().hotSpot(), QPoint(0, 0)) << "the window's pointer shows";
    EXPECT_EQ(cursorId(&window), 100);
}

TEST(Cursors, ScreenWideIdOverridesUntilZero) {
    // The override stack belongs to the whole application, so one left over from elsewhere would
    // spoil the checks below.
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    {
        Cursors registry;
        registry.add(98, arrowPicture(0xFF808080u), QPoint(0, 0));
        registry.add(99, arrowPicture(0xFFFFFF00u), QPoint(0, 7));
        registry.setScreenCursor(98);
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(registry.screenCursor(), 98);
        // QApplication stacks its overrides. Had these two calls each pushed one, the single 0
        // below would still leave an older one showing.
        registry.setScreenCursor(98);
        registry.setScreenCursor(99);
        EXPECT_EQ(QApplication::overrideCursor()->hotSpot(), QPoint(0, 7));
        registry.setScreenCursor(0);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "no override stacks up";
        // Left set on purpose, so that the destructor has an override to remove.
        registry.setScreenCursor(98);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the registry takes its override along";
}

TEST(Cursors, ActiveIsTheNewestLiveRegistryWhateverTheOrderOfEnds) {
    ASSERT_EQ(Cursors::active(), nullptr);
    auto first = std::make_unique<Cursors>();
    auto second = std::make_unique<Cursors>();
    EXPECT_EQ(Cursors::active(), second.get());
    // Ending an older registry must not disturb the newer one, while ending the newest, as with
    // the third, must hand back to the newest still alive.
    first.reset();
    EXPECT_EQ(Cursors::active(), second.get());
    auto third = std::make_unique<Cursors>();
    third.reset();
    EXPECT_EQ(Cursors::active(), second.get());
    second.reset();
    EXPECT_EQ(Cursors::active(), nullptr);
}

} // namespace
