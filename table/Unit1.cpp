#include "table/Unit1.h"

#include "game/layout.h"
#include "game/slide.h"
#include "platform/application.h"
#include "platform/cursors.h"
#include "platform/pictures.h"
#include "platform/pump.h"
#include "platform/system.h"
#include "platform/tiled_image.h"
#include "platform/warmup.h"
#include "resources/resources.h"
#include "scores/UnitBL.h"
#include "table/Unit2.h"
#include "table/buttons.h"
#include "table/sound.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <random>

namespace table {

namespace {

constexpr int blau = game::idleCursor;  // 100
constexpr int gelb = game::clickCursor; // 99
constexpr int glass = game::busyCursor; // 98

// The pointer ids and the cursor resources they come from.
struct CursorResource {
    int id;
    const char16_t* name;
};
constexpr CursorResource cursorResources[] = {{blau, u"blau"}, {gelb, u"gelb"}, {glass, u"glass"}};

QImage picture(const char* name) {
    return res::bitmap(QString::fromLatin1(name));
}

game::Size sizeOf(const QSize& s) {
    return {s.width(), s.height()};
}

QSize qSize(game::Size s) {
    return {s.width, s.height};
}

QRect qRect(const game::Rect& r) {
    return {r.left, r.top, r.width, r.height};
}

} // namespace

TForm1::TForm1(float faktor, scores::UnitBL& bl_, SoundEffects& sounds_)
    : faktor_(faktor)
    , bl(bl_)
    , sounds(sounds_) {
    clock.start();
    createStoredForm();
    FormCreate();
}

// --- the stored form ---------------------------------------------------------

void TForm1::readPicturesAhead() {
    // The largest first, as each goes to a worker of its own.
    res::readAhead({u"txt", u"schrift", u"brett", u"obenm", u"hig", u"grau", u"rahmen", u"aus",
                    u"min", u"lsph", u"lspu", u"lspo", u"sym", u"pfeil", u"pfeil2"});
}

QStringList TForm1::fontFamilies() {
    return {QStringLiteral("Arial"), QStringLiteral("Tahoma")};
}

plat::ImageElement* TForm1::image(const char* name, bool autoSize, bool transparent, int cursorId) {
    auto* e = new plat::ImageElement(this);
    e->setAutoSize(autoSize);
    e->setTransparent(transparent);
    if (name != nullptr) {
        e->setPicture(picture(name));
    }
    e->setCursorId(cursorId);
    return e;
}

plat::LabelElement* TForm1::label(const QString& caption, int pixels, bool bold,
                                  plat::TColor colour, int cursorId) {
    auto* l = new plat::LabelElement(this);
    l->setLabelFont(plat::pixelFont(QStringLiteral("Arial"), pixels, bold));
    l->setColour(colour);
    l->setCaption(caption);
    l->setCursorId(cursorId);
    return l;
}

// The elements in the order they are created and stacked, with their stored
// settings; later ones lie over earlier ones.
void TForm1::createStoredForm() {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Form1"));
    setFont(plat::pixelFont(QStringLiteral("Tahoma"), 11));
    setFocusPolicy(Qt::StrongFocus);
    plat::setCursorId(this, blau);
    resize(707, 552);

    Image1 = new plat::TiledImage(this);
    Image1->setCursorId(blau);
    Image1->onClick = [this](plat::Element*) { rules->Image1Click(); };
    obenm = image("obenm", false, false, blau);
    obenm->setStretch(true);
    obenm->setGeometry(0, 0, 33, 60);
    obenl = image(nullptr, false, false, blau);
    obenl->setStretch(true);
    obenl->setGeometry(0, 0, 33, 60);
    obenr = image(nullptr, false, false, blau);
    obenr->setStretch(true);
    obenr->setGeometry(0, 0, 33, 60);
    aus = image("aus", true, true, gelb);
    aus->setHint(QStringLiteral("Beenden"));
    aus->onMouseDown = [this](plat::Element* e, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        ausMouseDown(e);
    };
    aus->onMouseUp = [this](plat::Element*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        ausMouseUp();
    };
    min = image("min", true, true, gelb);
    min->setHint(QStringLiteral("Minimieren"));
    min->onMouseDown = aus->onMouseDown;
    min->onMouseUp = [this](plat::Element*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        minMouseUp();
    };
    sym = image("sym", true, false, 0);
    brett = image("brett", true, true, 0);
    brett->setStretch(true);
    brett->setVisible(false);
    brett->onMouseDown = [this](plat::Element*, Qt::MouseButton, Qt::KeyboardModifiers, int x,
                                int y) { rules->brettMouseDown(x, y); };
    brett->onMouseMove = [this](plat::Element*, Qt::KeyboardModifiers, int x, int y) {
        rules->brettMouseMove(x, y);
    };

    start = new controls::TFarbButton(this);
    table::storeButton(start, QRect(0, 0, 140, 50), QStringLiteral("Start"), 16751001,
                       plat::pixelFont(QStringLiteral("Arial"), 21, true), 16777214);
    start->setCursorId(gelb);
    start->onClick = [this](plat::Element*) { rules->startClick(); };

    pfeil = image("pfeil", true, true, gelb);
    pfeil->setVisible(false);
    pfeil2 = image("pfeil2", true, true, gelb);
    pfeil2->setVisible(false);
    pfeil2->onClick = [this](plat::Element*) { rules->pfeil2Click(); };
    lsp = image("lsph", true, true, gelb);
    lsp->setHint(QStringLiteral("Ton ein/aus"));
    lsp->onMouseDown = [this](plat::Element*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        lspMouseDown();
    };
    lsp->onMouseUp = [this](plat::Element*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        lspMouseUp();
    };

    constexpr plat::TColor scoreColour = 7468283;
    constexpr plat::TColor valueColour = 8454143;
    pulb = label(QStringLiteral("0"), 37, true, plat::clBlack, blau);
    pub = label(QStringLiteral("Punkte:"), 37, true, plat::clBlack, blau);
    puly = label(QStringLiteral("0"), 37, true, scoreColour, blau);
    puy = label(QStringLiteral("Punkte:"), 37, true, scoreColour, blau);
    Lwert = label(QStringLiteral("Wert = 100"), 27, false, plat::clBlack, blau);
    LZeit = label(QStringLiteral("00:00"), 27, true, plat::clBlack, blau);
    for (plat::LabelElement* l : {pulb, pub, puly, puy, Lwert, LZeit}) {
        l->setVisible(false);
    }
    Label9 = label(QStringLiteral("Label9"), 20, false, 15126973, 0);
    Label7 = label(QStringLiteral("Label7"), 20, false, 13737611, 0);
    schrift = image("schrift", true, true, 0);
    schrift->setVisible(false);
    Label1 = label(QStringLiteral("Wert = 100"), 27, false, valueColour, blau);
    Label2 = label(QStringLiteral("00:00"), 27, true, valueColour, blau);
    Label1->setVisible(false);
    Label2->setVisible(false);
    txt = image("txt", true, true, blau);

    Timer1 = new plat::Timer(this);
    Timer1->onTimer = [this](plat::Timer*) { rules->Timer1Timer(); };
    Timer3 = new plat::Timer(this);
    Timer3->onTimer = [this](plat::Timer*) { rules->Timer3Timer(); };
}

// --- creation ----------------------------------------------------------------

// The creation steps in their order; each helper below is one or a few of
// them.
void TForm1::FormCreate() {
    usr_ = plat::userName();
    hints = new plat::HintTracker(this);
    connect(hints, &plat::HintTracker::hintChanged, this, &TForm1::DisplayHint);
    rules = std::make_unique<game::Spiel>(
        *this, faktor_, usr_.toStdString(),
        [engine = std::mt19937(std::random_device{}())](int n) mutable {
            return std::uniform_int_distribution<int>(0, n - 1)(engine);
        });
    followActivation();
    rck = new plat::ImageElement(this);
    rck->setAutoSize(true);
    rck->setVisible(false);
    showVersion();
    scaleBoard();
    sound(QStringLiteral("anf"), sndmode::async);
    gut = cards.laden(cardLibraryPath());
    // Restoring from the taskbar: see changeEvent.
    registerCursors();
    setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    FormResize();
    Image1->setGeometry(rect());
    tileBackground("hig");
    placeTitleStrip();
    createCards();
    pfeil->onClick = [this](plat::Element*) { rules->zusClick(); };
    if (gut) {
        bilder(game::Element::rck, "01", 71, 96, 0);
    }
    txt->move(txt->x(), 175);
    FormResize();

    connect(QGuiApplication::primaryScreen(), &QScreen::geometryChanged, this,
            &TForm1::WMDisplayChange);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &TForm1::WMDisplayChange);
}

void TForm1::followActivation() {
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive) {
                    mactivate();
                } else if (state == Qt::ApplicationInactive) {
                    mdactivate();
                }
            });
}

void TForm1::showVersion() {
    Label9->move(Label9->x(), 18);
    Label7->move(320, 18);
    const QString version = plat::GetmyVersion(QCoreApplication::applicationFilePath());
    Label7->setCaption(version.isEmpty() ? QString()
                                         : QStringLiteral("QVX-Software   Version ") + version);
    Label9->setCaption(QString());
}

// The board and its arrows keep their pictures, stretched to the size the
// layout gives them.
void TForm1::scaleBoard() {
    const game::TableLayout l = game::layOut(width(), height(), faktor_, tableParts());
    const std::pair<plat::ImageElement*, game::Rect> sized[] = {
        {brett, l.brett}, {pfeil, l.pfeil}, {pfeil2, l.pfeil2}};
    for (const auto& [e, r] : sized) {
        e->setAutoSize(false);
        e->setStretch(true);
        e->resize(r.width, r.height);
    }
}

void TForm1::registerCursors() {
    cursors = std::make_unique<plat::Cursors>();
    for (const CursorResource& c : cursorResources) {
        const res::CursorPicture shape = res::cursor(QStringView(c.name));
        cursors->add(c.id, shape.image, shape.hotSpot);
    }
}

void TForm1::placeTitleStrip() {
    for (plat::ImageElement* e : {aus, min, lsp}) {
        e->move(e->x(), 10);
    }
    obenm->move(obenl->width(), 0);
    obenl->setPicture(obenm->picture());
    obenr->setPicture(obenm->picture());
    obenl->move(0, 0);
    obenr->move(obenr->x(), 0);
    sym->move(10, 15);
}

void TForm1::createCards() {
    for (int i = 0; i < game::cardCount; ++i) {
        auto* k = new plat::ImageElement(this);
        k->setVisible(false);
        k->setAutoSize(true);
        const game::Element e = game::cardElement(i);
        k->onDblClick = [this, e](plat::Element*) { rules->gendClick(e); };
        k->onClick = [this, e](plat::Element*) { rules->genClick(e); };
        karte[static_cast<std::size_t>(i)] = k;
    }
    for (int i = 0; i < 2; ++i) {
        auto* r = new plat::ImageElement(this);
        const game::Element e = i == 0 ? game::Element::rahmen0 : game::Element::rahmen1;
        r->onClick = [this, e](plat::Element*) { rules->xClick(e); };
        r->onDblClick = [this, e](plat::Element*) { rules->yClick(e); };
        r->setVisible(false);
        r->setAutoSize(true);
        r->setPicture(picture("rahmen"));
        r->setTransparent(true);
        r->setAutoSize(false);
        r->setCursorId(gelb);
        r->setStretch(true);
        r->resize(qSize(rules->geometrie().rahmen));
        rahmen[static_cast<std::size_t>(i)] = r;
    }
}

TForm1::~TForm1() {
    // FormDestroy. A failed settings write is shown and skips the rest, as
    // the program still ends.
    const bool written = plat::Application::guarded([this] { bl.BLSchreiben(faktor_); });
    Timer1->setInterval(0);
    Timer3->setInterval(0);
    if (!written) {
        return;
    }
    cards.entladen();
    rules->aoir.clear();
    rules->aoil.clear();
    if (highScores.release) {
        highScores.release();
    }
}

// --- layout ------------------------------------------------------------------

// What the layout takes from the elements as they stand: their sizes (the
// board and the arrows at their pictures' size), the labels as sized to their
// text, and the tops it leaves alone.
game::TableParts TForm1::tableParts() const {
    game::TableParts p;
    p.aus = sizeOf(aus->size());
    p.min = sizeOf(min->size());
    p.lsp = sizeOf(lsp->size());
    p.ausTop = aus->y();
    p.minTop = min->y();
    p.lspTop = lsp->y();
    p.obenl = sizeOf(obenl->size());
    p.obenr = sizeOf(obenr->size());
    p.obenmHeight = obenm->height();
    p.sym = sizeOf(sym->size());
    p.brett = sizeOf(brett->picture().size());
    p.pfeil = sizeOf(pfeil->picture().size());
    p.start = sizeOf(start->size());
    p.schrift = sizeOf(schrift->size());
    p.txt = sizeOf(txt->size());
    p.txtTop = txt->y();
    p.pub = sizeOf(pub->size());
    p.pulb = sizeOf(pulb->size());
    p.Lwert = sizeOf(Lwert->size());
    p.LZeit = sizeOf(LZeit->size());
    return p;
}

void TForm1::FormResize() {
    if (txt == nullptr) {
        return; // the stored form is not complete yet
    }
    const game::TableLayout l = game::layOut(width(), height(), faktor_, tableParts());
    const std::pair<QWidget*, const game::Rect&> placed[] = {
        {aus, l.aus},         {obenr, l.obenr},   {obenm, l.obenm},   {min, l.min},
        {brett, l.brett},     {pfeil, l.pfeil},   {pfeil2, l.pfeil2}, {start, l.start},
        {schrift, l.schrift}, {lsp, l.lsp},       {pub, l.pub},       {puy, l.puy},
        {pulb, l.pulb},       {puly, l.puly},     {Lwert, l.Lwert},   {LZeit, l.LZeit},
        {Label1, l.Label1},   {Label2, l.Label2}, {txt, l.txt}};
    for (const auto& [element, r] : placed) {
        element->setGeometry(qRect(r));
    }
    if (txt->geometry().intersects(start->geometry())) {
        txt->stackUnder(start); // the button stays clickable
    }
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
    if (Image1 != nullptr && rules != nullptr) {
        Image1->setGeometry(rect());
        tileBackground(QGuiApplication::applicationState() == Qt::ApplicationActive ||
                               Image1->tile().isNull()
                           ? "hig"
                           : "grau");
    }
}

// The background element repeats the texture itself; the textures are read
// once, so switching between them is only a repaint.
void TForm1::tileBackground(const char* texture) {
    QPixmap& tile = textures[QLatin1String(texture)];
    if (tile.isNull()) {
        tile = QPixmap::fromImage(picture(texture));
    }
    Image1->setTile(tile);
}

// --- showing, activation, restore --------------------------------------------

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shownOnce) {
        shownOnce = true;
        // The first frame is drawn when the window system first exposes the
        // window; that is watched for, so the start sound waits for it.
        windowHandle()->installEventFilter(this);
        QTimer::singleShot(firstFrameLimit, this, &TForm1::firstFrameShown);
        // After the window is on screen, so the notice can show over it.
        QMetaObject::invokeMethod(this, &TForm1::FormShow, Qt::QueuedConnection);
    }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && watched == windowHandle() &&
        windowHandle()->isExposed()) {
        windowHandle()->removeEventFilter(this);
        // The exposed window is drawn and handed to the window system while
        // this event is handled; what is queued now runs after that.
        QMetaObject::invokeMethod(this, &TForm1::firstFrameShown, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::firstFrameShown() {
    if (firstFrameOnScreen) {
        return;
    }
    firstFrameOnScreen = true;
    if (windowHandle() != nullptr) {
        windowHandle()->removeEventFilter(this);
    }
    // The window system has drawn the frame before anything holds this
    // thread.
    QGuiApplication::sync();
    std::vector<std::function<void()>> waiting;
    waiting.swap(afterFirstFrame);
    for (const auto& step : waiting) {
        step();
    }
    // By then the start-up's workers have ended; what they freed goes back.
    QTimer::singleShot(2 * plat::workerIdleLimit, this, [] { plat::returnFreedMemory(); });
}

void TForm1::whenFirstFrameIsShown(std::function<void()> step) {
    if (firstFrameOnScreen) {
        step();
    } else {
        afterFirstFrame.push_back(std::move(step));
    }
}

void TForm1::FormShow() {
    if (!gut) {
        if (TForm2* notice = Form2 ? Form2() : nullptr) {
            notice->showModal();
        }
        endProgram();
        return;
    }
    if (bl.BLTon) {
        lsp->setPicture(picture("lspu"));
        sHint(lsp, QStringLiteral("Ton (ein)"));
    } else {
        lsp->setPicture(picture("lspo"));
        sHint(lsp, QStringLiteral("Ton (aus)"));
    }
    // The start sound holds this thread to its end, so the table is put on
    // the screen first; input that comes meanwhile waits for the sound's end.
    whenFirstFrameIsShown([this] { sound(QStringLiteral("anf"), sndmode::sync); });
}

void TForm1::mactivate() {
    if (!rules->Fertig) {
        sound(QStringLiteral("karten"), sndmode::async | sndmode::loop);
    }
    rules->Stp = false;
    tileBackground("hig");
}

void TForm1::mdactivate() {
    sounds.sound(nullptr, sndmode::async, false);
    rules->Stp = true;
    tileBackground("grau");
}

void TForm1::myrestore() {
    sound(QStringLiteral("click"), sndmode::sync);
    rules->Stp = false;
    if (!rules->Fertig) {
        sound(QStringLiteral("karten"), sndmode::async | sndmode::loop);
    }
}

void TForm1::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        const bool nowMinimised = isMinimized();
        if (minimised && !nowMinimised) {
            myrestore();
        }
        minimised = nowMinimised;
    }
}

void TForm1::WMDisplayChange() {
    if (ending) {
        return;
    }
    hide();
    if (TForm2* notice = Form2 ? Form2() : nullptr) {
        notice->showDisplayChange();
    }
}

void TForm1::restoreAndRaise() {
    if (isMinimized()) {
        showNormal();
    }
    raise();
    activateWindow();
}

void TForm1::endProgram() {
    if (ending) {
        return;
    }
    ending = true;
    hide();
    QCoreApplication::exit(0);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Closed by the window system (it has no close box of its own): end as
    // the close button does, without its sound.
    event->accept();
    endProgram();
}

// --- chrome ------------------------------------------------------------------

void TForm1::ausMouseDown(plat::Element* sender) {
    sender->move(sender->x() + 1, sender->y() + 1);
    plat::pumpOnce();
    sound(QStringLiteral("click"), sndmode::async);
}

void TForm1::auf(plat::Element* sender) {
    sender->move(sender->x() - 1, sender->y() - 1);
    plat::pumpOnce();
    QThread::msleep(100);
}

void TForm1::ausMouseUp() {
    auf(aus);
    sound(QStringLiteral("ende"), sndmode::sync);
    endProgram();
}

void TForm1::minMouseUp() {
    auf(min);
    sounds.sound(nullptr, sndmode::async, false);
    rules->Stp = true;
    showMinimized();
    bl.BLSchreiben(faktor_);
}

void TForm1::DisplayHint(const QString& hint) {
    Label9->setCaption(hint);
    Label9->move(lsp->x() - Label9->width() - 20, Label9->y());
}

void TForm1::sHint(plat::Element* ct, const QString& S) {
    ct->setHint(S);
}

void TForm1::lspMouseDown() {
    sounds.sound(u"click", sndmode::async, true);
    sHint(lsp, bl.BLTon ? QStringLiteral("Ton (aus)") : QStringLiteral("Ton (ein)"));
    lsp->move(lsp->x(), lsp->y() + 1);
    lsp->move(lsp->x() + 1, lsp->y());
    lsp->setPicture(picture(bl.BLTon ? "lspd" : "lspu"));
    bl.BLTon = !bl.BLTon;
}

void TForm1::lspMouseUp() {
    lsp->move(lsp->x(), lsp->y() - 1);
    lsp->move(lsp->x() - 1, lsp->y());
    lsp->setPicture(picture(bl.BLTon ? "lsph" : "lspo"));
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    if (!event->text().isEmpty() && plat::offerDialogChar(this, event->text().front())) {
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm1::keyReleaseEvent(QKeyEvent* event) {
    if (!event->isAutoRepeat()) {
        FormKeyUp(event->key());
    }
}

void TForm1::FormKeyUp(int key) {
    if (key == Qt::Key_Escape) {
        sound(QStringLiteral("ende"), sndmode::sync);
        endProgram();
    }
}

// --- waits -------------------------------------------------------------------

void TForm1::pause(std::uint32_t c) {
    game::pause(*this, c);
}

void TForm1::kursor() {
    QCursor::setPos(QCursor::pos());
}

void TForm1::sound(const QString& name, int mode, bool force) {
    sounds.sound(reinterpret_cast<const char16_t*>(name.utf16()), mode, force);
}

} // namespace table
