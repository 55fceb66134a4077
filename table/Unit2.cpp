/*
 * Shows a picture with one OK button, either holding the caller in a pumped wait (showModal) or
 * returning at once (showDisplayChange). The OK button and a close by the window system both run
 * startClick, which ends that wait and calls endProgram_.
 */
#include "table/Unit2.h"

#include "controls/button_style.h"
#include "platform/cursors.h"
#include "platform/elements.h"
#include "platform/pictures.h"
#include "platform/pump.h"
#include "platform/tablescale.h"
#include "platform/windowroles.h"
#include "resources/resources.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

namespace table {
namespace {

constexpr plat::TColor okFarbe = 8421631;    // $8080FF the OK button
constexpr plat::TColor okSchrift = 16776701; // $FFFDFD its words

} // namespace

TForm2::TForm2(std::function<void()> endProgram)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , endProgram_(std::move(endProgram)) {
    setWindowTitle(QStringLiteral("Hinweis"));
    Image1 = new plat::ImageElement(this);
    Image1->setAutoSize(true);
    showPicture(Image1, u"hinweis");
    Image1->move(0, 0);

    // Made after the picture, because a later child lies above an earlier one.
    start = new controls::TFarbButton(this);
    controls::storeButton(start, QRect(112, 144, 113, 41), QStringLiteral("OK"), okFarbe,
                          plat::pixelFont(QStringLiteral("Arial"), 19, false), okSchrift);
    start->onClick = [this](plat::Element*) { startClick(); };
    // Only now is the picture's size known, since it sizes itself to what was loaded; the window
    // takes that size in logical pixels.
    setFixedSize(plat::toLogical(Image1->geometry()).size());
}

void TForm2::setTable(QWidget* table) {
    plat::belongTo(this, table);
}

void TForm2::centre() {
    if (plat::drawnInsideOwner(this)) {
        move(plat::centredOver(this, parentWidget()));
        return;
    }
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The screen's own origin is added, as it need not be 0. A 400 wide window on a 1920 wide
    // screen at 0 goes to x 760.
    move(screen.x() + (screen.width() - width()) / 2,
         screen.y() + (screen.height() - height()) / 2);
}

void TForm2::showModal() {
    centre();
    // Modality applies only to a top-level window, not to a notice drawn inside the table. It is
    // set before show, as Qt ignores a change while the window is visible.
    const bool window = isWindow();
    if (window) {
        setWindowModality(Qt::ApplicationModal);
    }
    const plat::ModalInsideOwner modal(this);
    show();
    raise();
    activateWindow();
    plat::pumpFor(plat::noTimeLimit, [this] { return closedByOk_ || !isVisible(); });
    if (window) {
        setWindowModality(Qt::NonModal);
    }
}

void TForm2::showDisplayChange() {
    // The table is hidden by now: the notice cannot stand inside it.
    plat::standAlone(this);
    showPicture(Image1, u"abbruch");
    centre();
    show();
    raise();
    activateWindow();
}

// The flag is set and the window hidden first, so showModal's wait can already end when
// endProgram_ runs.
void TForm2::startClick() {
    closedByOk_ = true;
    hide();
    if (endProgram_) {
        endProgram_();
    }
}

void TForm2::closeEvent(QCloseEvent* event) {
    // Closed by the window system: the notice is then the last visible
    // window, so this ends the program as OK does.
    event->accept();
    startClick();
}

} // namespace table
