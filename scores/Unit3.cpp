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
constexpr plat::TColor leerenFarbe = 16403454;     // $FA4BFE "Liste leeren"
constexpr plat::TColor schliessenFarbe = 15357000; // $EA5448 "Schließen"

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
    setTableSize(createdFrame().window);
    plat::setCursorId(this, game::idleCursor);
    createControls();
    FormCreate();
}

TForm3::~TForm3() {
    FormDestroy();
}

void TForm3::createControls() {
    const ScoreFrame frame = createdFrame();
    const ScoreRow row = createdRow();
    buttonTop_ = frame.buttonTop;
    hig = new plat::ImageElement(this);
    hig->setGeometry(frame.background);
    hig->setAutoSize(true);
    hig->setCursorId(game::idleCursor);

    lsch = createButton(QStringLiteral("Liste leeren"), leerenFarbe, row.lsch);
    lsch->setVisible(false);
    lsch->onClick = [this](plat::Element*) { lschClick(); };

    Label1 = new plat::LabelElement(this);
    Label1->setLabelFont(plat::pixelFont(QStringLiteral("Arial"), 29, true));
    Label1->setColour(yellow);
    Label1->setCaption(QStringLiteral("Bestenliste"));
    Label1->move(frame.title);
    Label1->setCursorId(game::idleCursor);

    Labela = new plat::LabelElement(this);
    Labela->setLabelFont(plat::pixelFont(QStringLiteral("Arial"), 24, true));
    Labela->setColour(white);
    Labela->setCaption(QStringLiteral("Labela"));
    Labela->move(row.score);

    abbruch = createButton(QStringLiteral("Schließen"), schliessenFarbe, row.abbruch);
    abbruch->onClick = [this](plat::Element*) { abbruchClick(); };
}

controls::TFarbButton* TForm3::createButton(const QString& word, plat::TColor colour, QRect place) {
    auto* button = new controls::TFarbButton(this);
    controls::storeButton(button, place, word, colour,
                          plat::pixelFont(QStringLiteral("Arial"), 21, true),
                          controls::knopfSchrift);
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
    const QPoint panel = bl_.BLAnzeige(this, panelPlace.x(), panelPlace.y());
    if (panel.x() > 0) {
        sizeAndPlace(QSize(panel.x(), panel.y()));
    }
    // The buttons as the list was read, before a new score enters it.
    const bool clearShown = bl_.BLPu[UnitBL::rows - 1] > 0;
    lsch->setVisible(clearShown);
    const int pu = hooks_.pu ? hooks_.pu() : 0;
    Labela->setVisible(pu > 0 && pu <= bl_.BLPu[UnitBL::rows - 1]);
    Labela->setCaption(QString::number(pu));
    placeRow(clearShown);
}

void TForm3::placeRow(bool clearShown) {
    const ScoreRow row = rowFor(tableWidth(), buttonTop_, clearShown, Labela->size());
    if (clearShown) {
        lsch->move(row.lsch.topLeft());
    }
    abbruch->move(row.abbruch.topLeft());
    Labela->move(row.score);
}

// Only at the first show: later shows keep this size, place and background.
void TForm3::sizeAndPlace(QSize panel) {
    const ScoreFrame frame = frameFor(panel, Label1->size());
    setTableSize(frame.window);
    // Centred over the table, which covers the work area (on its own, over
    // the work area itself), in logical pixels, where the window is placed.
    move(plat::centredOver(this, table_));
    hig->move(frame.background.topLeft());
    Label1->move(frame.title);
    // The background is tiled at the device pixels it covers.
    hig->showPicture(frame.background.size(), [this](QSize device, double s) {
        QImage background(device, QImage::Format_RGB888);
        background.fill(Qt::black);
        hooks_.hibild(background, u"higg", s);
        return background;
    });
    buttonTop_ = frame.buttonTop;
    lsch->setTop(buttonTop_);
    abbruch->setTop(buttonTop_);
}

void TForm3::setTableSize(QSize size) {
    tableSize_ = size;
    resize(plat::toLogical(QRect(QPoint(0, 0), size)).size());
}

void TForm3::followScale() {
    setTableSize(tableSize_);
    plat::followScale(this);
    move(plat::centredOver(this, table_));
}

void TForm3::lschClick() {
    if (hooks_.click) {
        hooks_.click();
    }
    bl_.BLLoesch();
    lsch->setVisible(false);
    placeRow(false);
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
