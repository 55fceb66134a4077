/*
 * Checks how plat::belongTo ties one top-level window to another: the type and transient parent it
 * sets, and how the owned window follows its owner through minimising and restoring. The tests let
 * pending events run before they check visibility.
 */
#include "platform/windowroles.h"

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

class Belonging : public testing::Test {
protected:
    void SetUp() override {
        owner.resize(300, 200);
        owned.resize(100, 50);
        owner.show();
        plat::belongTo(&owned, &owner);
    }
    void settle() { QCoreApplication::processEvents(); }

    // Neither widget has a parent, so the tie comes from belongTo alone; owned, declared last, is
    // destroyed first.
    QWidget owner{nullptr, Qt::Window | Qt::FramelessWindowHint};
    QWidget owned{nullptr, Qt::Window | Qt::FramelessWindowHint};
};

TEST_F(Belonging, TheOwnedWindowIsADialogTransientForItsOwner) {
    EXPECT_EQ(owned.windowType(), Qt::Dialog);
    EXPECT_TRUE(owned.windowFlags() & Qt::FramelessWindowHint) << "its other flags stay";
    // Not shown yet, so the handle exists only if belongTo had it created.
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
    // Restoring the owner must not undo this hide.
    owned.hide(); // closed by its own button
    owner.showMinimized();
    settle();
    owner.showNormal();
    settle();
    EXPECT_FALSE(owned.isVisible());
}

} // namespace
