/*
 * Ties one top-level window to another with plat::belongTo and checks what follows for its flags,
 * its visibility and its place. The fixture shows the owner and ties the still hidden owned window
 * to it; the tests then show, hide or minimise the two and let pending events run before they
 * look. The centring cases need no shown window, as they compare only the position computed from
 * the geometry.
 */
#include "platform/windowroles.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

class Belonging : public testing::Test {
protected:
    void SetUp() override {
        owner.resize(300, 200);
        owned.resize(100, 50);
        // Showing the owner creates its window handle, which the transient parent is compared
        // with.
        owner.show();
        plat::belongTo(&owned, &owner);
    }
    // Runs the events already pending and returns; it does not wait for later ones. Call it after
    // each change of state, before checking visibility.
    void settle() { QCoreApplication::processEvents(); }

    QWidget owner{nullptr, Qt::Window | Qt::FramelessWindowHint};
    QWidget owned{nullptr, Qt::Window | Qt::FramelessWindowHint};
};

TEST_F(Belonging, TheOwnedWindowIsADialogTransientForItsOwner) {
    EXPECT_EQ(owned.windowType(), Qt::Dialog);
    EXPECT_TRUE(owned.windowFlags() & Qt::FramelessWindowHint) << "its other flags stay";
    // The owned window has not been shown yet, so its handle exists only because belongTo brought
    // it about.
    ASSERT_NE(owned.windowHandle(), nullptr);
    EXPECT_EQ(owned.windowHandle()->transientParent(), owner.windowHandle());
    owned.show();
    settle();
    EXPECT_TRUE(owned.isVisible());
}

TEST_F(Belonging, ItGoesWithItsMinimisedOwnerAndComesBackWithIt) {
    owned.show();
    settle();
    owner.showMinimized();
    settle();
    EXPECT_FALSE(owned.isVisible()) << "the list stays on the desktop";
    owner.showNormal();
    settle();
    EXPECT_TRUE(owned.isVisible()) << "the list does not come back";
    EXPECT_FALSE(owned.isMinimized());
}

TEST_F(Belonging, AWindowHiddenBeforeTheMinimiseStaysHidden) {
    owned.show();
    settle();
    // Hidden while its owner is still up, so restoring the owner must tell this window from one
    // that went away with the minimise.
    owned.hide(); // closed by its own button
    owner.showMinimized();
    settle();
    owner.showNormal();
    settle();
    EXPECT_FALSE(owned.isVisible());
}

// The expected point is the top-left corner of the owned window, in the same coordinates as the
// owner's rectangle.
struct CentringCase {
    QRect owner;
    QSize owned;
    QPoint expected;
};

// In the first case x is (1920 - 521) / 2 = 699.5, cut to 699, and y is 30 + (1050 - 500) / 2 =
// 305. A window larger than its owner gets a negative offset, (300 - 400) / 2 = -50, and is not
// pushed back to the owner's edge.
TEST(CentredOver, AWindowStandsCentredOverWhereItsOwnerLiesHalvesRoundedDown) {
    for (const CentringCase& c : {
             CentringCase{{0, 30, 1920, 1050}, {521, 500}, {699, 305}}, // under a top panel
             CentringCase{{0, 0, 1920, 1050}, {521, 500}, {699, 275}},  // above a bottom one
             CentringCase{{100, 0, 801, 600}, {400, 301}, {300, 149}},
             CentringCase{{0, 0, 300, 200}, {400, 300}, {-50, -50}}, // larger than its owner
         }) {
        QWidget owner{nullptr, Qt::Window | Qt::FramelessWindowHint};
        QWidget owned{nullptr, Qt::Window | Qt::FramelessWindowHint};
        owner.setGeometry(c.owner);
        owned.resize(c.owned);
        plat::belongTo(&owned, &owner);
        EXPECT_EQ(plat::centredOver(&owned, &owner), c.expected) << c.owner.y();
        EXPECT_FALSE(plat::drawnInsideOwner(&owned)) << "a window of its own on this platform";
    }
    // Without an owner, over the primary screen's work area.
    QWidget alone{nullptr, Qt::Window | Qt::FramelessWindowHint};
    alone.resize(100, 50);
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(plat::centredOver(&alone, nullptr),
              QPoint(work.x() + (work.width() - 100) / 2, work.y() + (work.height() - 50) / 2));
}

} // namespace
