#include "scores/Unit3.h"

#include "controls/button_style.h"
#include "game/cursors.h"
#include "platform/cursors.h"
#include "platform/pictures.h"
#include "platform/tablescale.h"
#include "platform/windowroles.h"

#include <QShowEvent>
#include <QWindow>

namespace scores {
namespace {

constexpr plat::TColor yellow = 0x00FFFF;
constexpr plat::TColor white = 0xFFFFFF;

} // namespace

TForm3::TForm3(UnitBL& bl, Hooks hooks, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , bl_(bl)
    , hooks_(std::move(hooks)) {
    if (!hooks_.hibild) {
        hooks_.hibild = [](QImage& canvas, QStringView name, double s) {
            plat::hibild(canvas, name, s);
        };
    }
    setWindowTitle(QStringLiteral("Form3"));
    // Laid out in pixels; the window system must not rescale it.
    setProperty("Scaled", false);
    setAutoFillBackground(true);
    QPalette face = palette();
    face.setColor(QPalette::Window, plat::toQColor(plat::clBtnFace));
    setPalette(face);
    setTableSize(521, 270);
    plat::setCursorId(this, game::idleCursor);
    createControls();
    FormCreate();
}

TForm3::~TForm3() {
    FormDestroy();
}

void TForm3::createControls() {
    hig = new plat::ImageElement(this);
    hig->setBounds(40, 56, 105, 105);
    hig->setAutoSize(true);
    hig->setCursorId(game::idleCursor);

    lsch = createButton(QStringLiteral("Liste leeren"), game::leerenFarbe, 40);
    lsch->setVisible(false);
    lsch->onClick = [this](plat::Element*) { lschClick(); };

    Label1 = new plat::LabelElement(this);
    Label1->setLabelFont(plat::pixelFont(QStringLiteral("Arial"), 29, true));
    Label1->setColour(yellow);
    Label1->setCaption(QStringLiteral("Bestenliste"));
    Label1->move(184, 8);
    Label1->setCursorId(game::idleCursor);

    Labela = new plat::LabelElement(this);
    Labela->setLabelFont(plat::pixelFont(QStringLiteral("Arial"), 24, true));
    Labela->setColour(white);
    Labela->setCaption(QStringLiteral("Labela"));
    Labela->move(211, 151);

    abbruch = createButton(QStringLiteral("Schließen"), game::schliessenFarbe, 211);
    abbruch->onClick = [this](plat::Element*) { abbruchClick(); };
}

controls::TFarbButton* TForm3::createButton(const QString& word, plat::TColor colour, int left) {
    auto* button = new controls::TFarbButton(this);
    controls::storeButton(button, QRect(left, 197, 140, 50), word, colour,
                          plat::pixelFont(QStringLiteral("Arial"), 21, true), game::knopfSchrift);
    button->setCursorId(game::clickCursor);
    return button;
}

void TForm3::setTable(QWidget* table) {
    table_ = table->window();
    plat::belongTo(this, table_);
}

void TForm3::Show() {
    if (isVisible()) {
        raise(); // still open from the last game: only brought to the front
    } else {
        show();
    }
}

void TForm3::gameEnded(const QString& usr) {
    Show();
    bl_.BLEintragen(usr, hooks_.pu ? hooks_.pu() : 0);
}

void TForm3::FormCreate() {
    Label1->setTop(30);
    // The list is drawn in light blue, the newest entry in white.
    bl_.BLFF = 0xFF9090;
}

void TForm3::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Restoring from the taskbar is no new showing of the list.
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TForm3::FormShow() {
    const QPoint panel = bl_.BLAnzeige(this, panelLeft, panelTop);
    if (panel.x() > 0) {
        sizeAndPlace(panel);
    }
    // The buttons as the list was read, before a new score enters it.
    if (bl_.BLPu[UnitBL::rows - 1] <= 0) {
        lsch->setVisible(false);
        centreAbbruch();
    } else {
        lsch->setVisible(true);
        lsch->setLeft(50);
        abbruch->setLeft(tableWidth() - abbruch->width() - 50);
    }
    const int pu = hooks_.pu ? hooks_.pu() : 0;
    Labela->setVisible(pu > 0 && pu <= bl_.BLPu[UnitBL::rows - 1]);
    Labela->setCaption(QString::number(pu));
    Labela->setTop(abbruch->top() + 10);
    Labela->setLeft((tableWidth() - Labela->width()) / 2);
}

// Only at the first show: later shows keep this size, place and background.
void TForm3::sizeAndPlace(QPoint panel) {
    setTableSize(panel.x() + 120, panel.y() + 180);
    // Centred over the table, which covers the work area (on its own, over
    // the work area itself), in logical pixels, where the window is placed.
    move(plat::centredOver(this, table_));
    hig->move(0, 0);
    Label1->setLeft((tableWidth() - Label1->width()) / 2);
    // The background is tiled at the device pixels it covers.
    const double s = plat::deviceScale(this);
    QImage background(plat::deviceSize(tableSize_, s), QImage::Format_RGB888);
    background.fill(Qt::black);
    hooks_.hibild(background, u"higg", s);
    if (s == 1.0) {
        hig->setPicture(background);
    } else {
        hig->setPicture(background, tableSize_);
    }
    lsch->setTop(tableHeight() - 72);
    abbruch->setTop(tableHeight() - 72);
}

void TForm3::centreAbbruch() {
    abbruch->setLeft((tableWidth() - abbruch->width()) / 2);
}

void TForm3::setTableSize(int width, int height) {
    tableSize_ = QSize(width, height);
    resize(plat::toLogical(QRect(0, 0, width, height)).size());
}

void TForm3::lschClick() {
    if (hooks_.click) {
        hooks_.click();
    }
    bl_.BLLoesch();
    lsch->setVisible(false);
    centreAbbruch();
}

void TForm3::abbruchClick() {
    Labela->setVisible(false);
    if (hooks_.click) {
        hooks_.click();
    }
    Close();
}

void TForm3::FormDestroy() {
    bl_.BLEnde();
}

} // namespace scores
