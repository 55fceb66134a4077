#include "table/Unit1.h"

#include "controls/button_style.h"
#include "game/layout.h"
#include "game/slide.h"
#include "platform/activation.h"
#include "platform/application.h"
#include "platform/cursors.h"
#include "platform/pictures.h"
#include "platform/pump.h"
#include "platform/system.h"
#include "platform/tablescale.h"
#include "platform/tiled_image.h"
#include "platform/warmup.h"
#include "platform/windowroles.h"
#include "resources/resources.h"
#include "scores/UnitBL.h"
#include "table/Unit2.h"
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

#include <algorithm>
#include <cassert>
#include <cmath>
#include <iterator>
#include <random>
#include <utility>

namespace table {

namespace {

// The pointer ids and the cursor resources they come from.
struct CursorResource {
    int id;
    const char16_t* name;
};
constexpr CursorResource cursorResources[] = {
    {game::idleCursor, u"blau"}, {game::clickCursor, u"gelb"}, {game::busyCursor, u"glass"}};

void showPicture(plat::ImageElement* e, const char* name, QSize tableSize = {}) {
    plat::showPicture(e, QString::fromLatin1(name), tableSize);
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

// One element of the stored form. Exactly one of the four member pointers
// says what the element is and where the window keeps it.
struct StoredElement {
    plat::TiledImage* TForm1::*background = nullptr;
    plat::ImageElement* TForm1::*image = nullptr;
    controls::TFarbButton* TForm1::*button = nullptr;
    plat::LabelElement* TForm1::*label = nullptr;
    const char* picture = nullptr;  // an image's stored picture
    const char16_t* text = nullptr; // a label's caption, a button's word, an image's hint
    int pixels = 0;                 // character height of a label or a button
    bool bold = false;
    game::Colour colour = 0;     // a label's colour, a button's colour
    game::Colour fontColour = 0; // a button's font colour
    bool autoSize = false;       // an image sizes itself to its picture
    bool transparent = false;    // an image leaves its key colour out
    bool stretch = false;        // an image stretches its picture
    bool visible = true;
    int cursor = 0;
};

namespace {

constexpr int idle = game::idleCursor;
constexpr int click = game::clickCursor;

constexpr game::Colour punkteFarbe = 7468283;   // $71F4FB face of the score
constexpr game::Colour wertFarbe = 8454143;     // $80FFFF face of the pair value and clock
constexpr game::Colour hintFarbe = 15126973;    // $E6D1BD the hint line
constexpr game::Colour versionFarbe = 13737611; // $D19E8B the version line

// The elements in the order they are created and stacked, with their stored
// settings; later ones lie over earlier ones.
constexpr StoredElement storedForm[] = {
    {.background = &TForm1::Image1, .cursor = idle},
    {.image = &TForm1::obenm, .picture = "obenm", .stretch = true, .cursor = idle},
    {.image = &TForm1::obenl, .stretch = true, .cursor = idle},
    {.image = &TForm1::obenr, .stretch = true, .cursor = idle},
    {.image = &TForm1::aus,
     .picture = "aus",
     .text = u"Beenden",
     .autoSize = true,
     .transparent = true,
     .cursor = click},
    {.image = &TForm1::min,
     .picture = "min",
     .text = u"Minimieren",
     .autoSize = true,
     .transparent = true,
     .cursor = click},
    {.image = &TForm1::sym, .picture = "sym", .autoSize = true},
    {.image = &TForm1::brett,
     .picture = "brett",
     .autoSize = true,
     .transparent = true,
     .stretch = true,
     .visible = false},
    {.button = &TForm1::start,
     .text = u"Start",
     .pixels = 21,
     .bold = true,
     .colour = game::frb1,
     .fontColour = controls::knopfSchrift,
     .cursor = click},
    {.image = &TForm1::pfeil,
     .picture = "pfeil",
     .autoSize = true,
     .transparent = true,
     .visible = false,
     .cursor = click},
    {.image = &TForm1::pfeil2,
     .picture = "pfeil2",
     .autoSize = true,
     .transparent = true,
     .visible = false,
     .cursor = click},
    {.image = &TForm1::lsp,
     .picture = "lsph",
     .text = u"Ton ein/aus",
     .autoSize = true,
     .transparent = true,
     .cursor = click},
    {.label = &TForm1::pulb,
     .text = u"0",
     .pixels = 37,
     .bold = true,
     .visible = false,
     .cursor = idle},
    {.label = &TForm1::pub,
     .text = u"Punkte:",
     .pixels = 37,
     .bold = true,
     .visible = false,
     .cursor = idle},
    {.label = &TForm1::puly,
     .text = u"0",
     .pixels = 37,
     .bold = true,
     .colour = punkteFarbe,
     .visible = false,
     .cursor = idle},
    {.label = &TForm1::puy,
     .text = u"Punkte:",
     .pixels = 37,
     .bold = true,
     .colour = punkteFarbe,
     .visible = false,
     .cursor = idle},
    {.label = &TForm1::Lwert,
     .text = u"Wert = 100",
     .pixels = 27,
     .visible = false,
     .cursor = idle},
    {.label = &TForm1::LZeit,
     .text = u"00:00",
     .pixels = 27,
     .bold = true,
     .visible = false,
     .cursor = idle},
    {.label = &TForm1::Label9, .text = u"Label9", .pixels = 20, .colour = hintFarbe},
    {.label = &TForm1::Label7, .text = u"Label7", .pixels = 20, .colour = versionFarbe},
    {.image = &TForm1::schrift,
     .picture = "schrift",
     .autoSize = true,
     .transparent = true,
     .visible = false},
    {.label = &TForm1::Label1,
     .text = u"Wert = 100",
     .pixels = 27,
     .colour = wertFarbe,
     .visible = false,
     .cursor = idle},
    {.label = &TForm1::Label2,
     .text = u"00:00",
     .pixels = 27,
     .bold = true,
     .colour = wertFarbe,
     .visible = false,
     .cursor = idle},
    {.image = &TForm1::txt,
     .picture = "txt",
     .autoSize = true,
     .transparent = true,
     .cursor = idle},
};

QFont arial(const StoredElement& s) {
    return plat::pixelFont(QStringLiteral("Arial"), s.pixels, s.bold);
}

// The stored element the window keeps in that member.
template <class Element>
const StoredElement& stored(Element* TForm1::*member, Element* TForm1::*StoredElement::*kind) {
    const auto* s = std::find_if(std::begin(storedForm), std::end(storedForm),
                                 [&](const StoredElement& e) { return e.*kind == member; });
    assert(s != std::end(storedForm));
    return *s;
}

game::Size pictureSize(plat::ImageElement* TForm1::*image) {
    const StoredElement& s = stored(image, &StoredElement::image);
    return sizeOf(res::bitmapSize(QString::fromLatin1(s.picture)));
}

game::Size labelSize(plat::LabelElement* TForm1::*label) {
    const StoredElement& s = stored(label, &StoredElement::label);
    return sizeOf(plat::labelSize(arial(s), QString::fromUtf16(s.text)));
}

} // namespace

game::TableParts TForm1::measuredParts() {
    game::TableParts p;
    p.aus = pictureSize(&TForm1::aus);
    p.min = pictureSize(&TForm1::min);
    p.lsp = pictureSize(&TForm1::lsp);
    p.sym = pictureSize(&TForm1::sym);
    p.brett = pictureSize(&TForm1::brett);
    p.pfeil = pictureSize(&TForm1::pfeil);
    p.schrift = pictureSize(&TForm1::schrift);
    p.txt = pictureSize(&TForm1::txt);
    p.pub = labelSize(&TForm1::pub);
    p.pulb = labelSize(&TForm1::pulb);
    p.Lwert = labelSize(&TForm1::Lwert);
    p.LZeit = labelSize(&TForm1::LZeit);
    return p;
}

TForm1::TForm1(float faktor, scores::UnitBL& bl_, SoundEffects& sounds_, game::TableParts parts)
    : faktor_(faktor)
    , parts_(parts)
    , bl(bl_)
    , sounds(sounds_) {
    clock.start();
    createStoredForm();
    FormCreate();
}

// --- the stored form ---------------------------------------------------------

void TForm1::readPicturesAhead(double s) {
    if (s != 1.0) {
        return;
    }
    res::readAhead({u"txt", u"schrift", u"brett", u"obenm", u"hig", u"grau", u"rahmen", u"aus",
                    u"min", u"lsph", u"lspu", u"lspo", u"sym", u"pfeil", u"pfeil2"});
}

void TForm1::createStoredForm() {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Form1"));
    setFont(plat::pixelFont(QStringLiteral("Tahoma"), 11));
    setFocusPolicy(Qt::StrongFocus);
    plat::setCursorId(this, game::idleCursor);
    resize(707, 552);
    for (const StoredElement& s : storedForm) {
        plat::Element* e = createStored(s);
        e->setCursorId(s.cursor);
        if (!s.visible) {
            e->setVisible(false);
        }
    }
    Timer1 = new plat::Timer(this);
    Timer3 = new plat::Timer(this);
    connectStoredForm();
}

plat::Element* TForm1::createStored(const StoredElement& s) {
    if (s.background != nullptr) {
        return this->*s.background = new plat::TiledImage(this);
    }
    if (s.button != nullptr) {
        auto* b = new controls::TFarbButton(this);
        controls::storeButton(b, QRect(), QString::fromUtf16(s.text), s.colour, arial(s),
                              s.fontColour);
        return this->*s.button = b;
    }
    if (s.label != nullptr) {
        auto* l = new plat::LabelElement(this, arial(s), QString::fromUtf16(s.text));
        l->setColour(s.colour);
        return this->*s.label = l;
    }
    auto* e = new plat::ImageElement(this);
    e->setAutoSize(s.autoSize);
    e->setTransparent(s.transparent);
    if (s.picture != nullptr) {
        showPicture(e, s.picture);
    }
    if (s.stretch) {
        e->setStretch(true);
    }
    if (s.text != nullptr) {
        e->setHint(QString::fromUtf16(s.text));
    }
    return this->*s.image = e;
}

// The stored form's events: each goes to its handler, the game's to the rules.
void TForm1::connectStoredForm() {
    Image1->onClick = [this](plat::Element*) { rules->Image1Click(); };
    aus->onMouseDown = [this](plat::Element* e, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        ausMouseDown(e);
    };
    aus->onMouseUp = [this](plat::Element*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        ausMouseUp();
    };
    min->onMouseDown = aus->onMouseDown;
    min->onMouseUp = [this](plat::Element*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        minMouseUp();
    };
    brett->onMouseDown = [this](plat::Element*, Qt::MouseButton, Qt::KeyboardModifiers, int x,
                                int y) { rules->brettMouseDown(x, y); };
    brett->onMouseMove = [this](plat::Element*, Qt::KeyboardModifiers, int x, int y) {
        rules->brettMouseMove(x, y);
    };
    start->onClick = [this](plat::Element*) { rules->startClick(); };
    pfeil2->onClick = [this](plat::Element*) { rules->pfeil2Click(); };
    lsp->onMouseDown = [this](plat::Element*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        lspMouseDown();
    };
    lsp->onMouseUp = [this](plat::Element*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        lspMouseUp();
    };
    Timer1->onTimer = [this](plat::Timer*) { rules->Timer1Timer(); };
    Timer3->onTimer = [this](plat::Timer*) { rules->Timer3Timer(); };
}

// --- creation ----------------------------------------------------------------

// The creation steps in their order; each helper below is one or a few of
// them.
void TForm1::FormCreate() {
    usr_ = plat::userName();
    hints = new plat::HintTracker(this);
    connect(hints, &plat::HintTracker::hintChanged, this, &TForm1::DisplayHint);
    rules.reset(std::make_unique<game::Spiel>(
        *this, faktor_, usr_.toStdString(),
        [engine = std::mt19937(std::random_device{}())](int n) mutable {
            return std::uniform_int_distribution<int>(0, n - 1)(engine);
        }));
    followActivation();
    rck = new plat::ImageElement(this);
    rck->setAutoSize(true);
    rck->setVisible(false);
    showVersion();
    // The greeting sounds twice: here, so a start is heard while the card
    // library loads and the table is built, and again to its end once the
    // table is on the screen (FormShow).
    sound("anf", game::SoundMode::background, false);
    // The first frame shows the back at most; the faces are checked by the
    // time the table is on the screen (FormShow).
    gut = cards.open(cardLibraryPath());
    // Restoring from the taskbar: see changeEvent.
    registerCursors();
    // Start-up found k for the work area (platform/tablescale.h).
    setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    shrinkFoundFor = QWidget::size();
    FormResize();
    scaleBoard();
    Image1->setGeometry(QRect(QPoint(0, 0), tableClientSize()));
    tileBackground("hig");
    shareTitlePicture();
    createCards();
    pfeil->onClick = [this](plat::Element*) { rules->zusClick(); };
    if (gut) {
        bilder(game::Element::rck, "01", game::breit, game::hoch, 0);
    }

    connect(QGuiApplication::primaryScreen(), &QScreen::geometryChanged, this,
            &TForm1::WMDisplayChange);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &TForm1::WMDisplayChange);
    rules.afterUse = [this] { checkRules(); };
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
    const QString version = plat::GetmyVersion(QCoreApplication::applicationFilePath());
    Label7->setCaption(version.isEmpty() ? QString()
                                         : QStringLiteral("QVX-Software   Version ") + version);
    Label9->setCaption(QString());
}

// The board and its arrows keep their pictures, stretched to the size the
// layout gives them; on a screen of another scale they are drawn for that
// size instead.
void TForm1::scaleBoard() {
    const std::pair<plat::ImageElement*, const char*> sized[] = {
        {brett, "brett"}, {pfeil, "pfeil"}, {pfeil2, "pfeil2"}};
    for (const auto& [e, name] : sized) {
        e->setAutoSize(false);
        e->setStretch(true);
        showPicture(e, name, e->size());
    }
}

// Pointers follow the desktop's scale d alone: drawn on d x 32 pixels.
void TForm1::registerCursors() {
    cursors = std::make_unique<plat::Cursors>();
    const double d = devicePixelRatioF();
    const int side = static_cast<int>(std::lround(32 * d));
    for (const CursorResource& c : cursorResources) {
        res::CursorPicture shape = res::cursor(QStringView(c.name), side);
        shape.image.setDevicePixelRatio(static_cast<double>(side) / 32);
        cursors->add(c.id, shape.image, shape.hotSpot);
    }
}

// The strip's two ends show its middle's picture.
void TForm1::shareTitlePicture() {
    obenl->copyPicture(*obenm);
    obenr->copyPicture(*obenm);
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
        r->setTransparent(true);
        r->setCursorId(game::clickCursor);
        r->setStretch(true);
        const QSize size = qSize(rules->geometrie().rahmen);
        r->resize(size);
        showPicture(r, "rahmen", size);
        rahmen[static_cast<std::size_t>(i)] = r;
    }
}

TForm1::~TForm1() {
    rules.afterUse = nullptr; // the table is taken apart from here on
    // FormDestroy. A failed settings write is shown and skips the rest, as
    // the program still ends.
    const bool written = plat::Application::guarded([this] { bl.BLSchreiben(faktor_); });
    Timer1->setInterval(0);
    Timer3->setInterval(0);
    if (!written) {
        return;
    }
    cards.entladen();
    rules->stapelFreigeben();
    if (highScores.release) {
        highScores.release();
    }
}

// --- layout ------------------------------------------------------------------

// The one layout of the table, from the parts measured at start-up; every
// element takes its place from it.
void TForm1::FormResize() {
    if (txt == nullptr || !rules) {
        return; // the window is not complete yet
    }
    const QSize client = tableClientSize();
    const game::TableLayout before = layout_;
    // Read without the check: the cards lie laid out for the old size until
    // the rules are told below.
    layout_ = game::layOut(client.width(), client.height(), (*rules).geometrie(), parts_);
    const game::TableLayout& l = layout_;
    const std::pair<plat::Element*, const game::Rect&> placed[] = {
        {obenl, l.obenl},   {aus, l.aus},     {obenr, l.obenr},     {obenm, l.obenm},
        {min, l.min},       {sym, l.sym},     {brett, l.brett},     {pfeil, l.pfeil},
        {pfeil2, l.pfeil2}, {start, l.start}, {schrift, l.schrift}, {lsp, l.lsp},
        {pub, l.pub},       {puy, l.puy},     {pulb, l.pulb},       {puly, l.puly},
        {Lwert, l.Lwert},   {LZeit, l.LZeit}, {Label1, l.Label1},   {Label2, l.Label2},
        {txt, l.txt}};
    for (const auto& [element, r] : placed) {
        element->setGeometry(qRect(r));
    }
    Label7->move(l.Label7.x, l.Label7.y);
    Label9->move(Label9->x(), l.Label9Top);
    if (txt->geometry().intersects(start->geometry())) {
        txt->stackUnder(start); // the button stays clickable
    }
    if (before.width > 0 && (before.width != l.width || before.height != l.height)) {
        rules->neuAusgelegt(before.width);
    }
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (plat::compositorPlacesWindows()) {
        fitShrinkToClient();
    }
    FormResize();
    if (Image1 != nullptr && rules) {
        Image1->setGeometry(QRect(QPoint(0, 0), tableClientSize()));
        tileBackground(texture);
    }
}

// The background element repeats the texture itself; the textures are read
// once, so switching between them is only a repaint. On a screen of another
// scale the texture is drawn at its device size, so it tiles at the screen's
// resolution.
void TForm1::tileBackground(const char* name) {
    texture = name;
    QPixmap& tile = textures[QLatin1String(name)];
    if (tile.isNull()) {
        const QString text = QString::fromLatin1(name);
        const QSize device = plat::deviceSize(res::bitmapSize(text), plat::deviceScale(this));
        tile = QPixmap::fromImage(res::bitmap(text, device));
        tile.setDevicePixelRatio(devicePixelRatioF());
    }
    Image1->setTile(tile);
}

// A Wayland compositor tells the window its size only as it configures it,
// before the first frame, and that size need not be the screen's; it may
// later give the window another. The table is laid out for the size it has,
// at the largest k for which it fits there. The caller lays it out.
void TForm1::fitShrinkToClient() {
    if (!rules || QWidget::size() == shrinkFoundFor) {
        return;
    }
    shrinkFoundFor = QWidget::size();
    const double k = game::shrinkFor(QWidget::width(), QWidget::height(), faktor_, parts_);
    if (k == plat::tableShrink()) {
        return;
    }
    plat::setTableShrink(k);
    plat::followScale(this);
    textures.clear(); // drawn for the old scale
    if (highScores.followScale) {
        highScores.followScale();
    }
}

QSize TForm1::tableClientSize() const {
    return {plat::toTable(width()), plat::toTable(height())};
}

// --- showing, activation, restore --------------------------------------------

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!shownOnce) {
        shownOnce = true;
        // The game is about to become the active application: the table
        // shows blue from its first frame. Where a window manager gives new
        // windows the focus this is what it does anyway; on a bare X server
        // it is the only way to get it.
        if (!plat::compositorPlacesWindows()) {
            activateWindow();
        }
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
    // Work the first frame did not wait for.
    cards.packStandInsAhead();
    // By then that is done and the start-up's workers have ended; what they
    // freed goes back, and so do the pictures read ahead and not needed.
    QTimer::singleShot(2 * plat::workerIdleLimit, this, [this] {
        cards.takePackedStandIns();
        res::dropReadAhead();
        plat::returnFreedMemory();
    });
}

void TForm1::whenFirstFrameIsShown(std::function<void()> step) {
    if (firstFrameOnScreen) {
        step();
    } else {
        afterFirstFrame.push_back(std::move(step));
    }
}

void TForm1::checkCardLibrary() {
    if (gut) {
        gut = cards.checkDeck();
    }
}

void TForm1::FormShow() {
    checkCardLibrary();
    if (!gut) {
        if (TForm2* const shown = notice()) {
            shown->showModal();
        }
        endProgram();
        return;
    }
    if (bl.BLTon) {
        showPicture(lsp, "lspu");
        sHint(lsp, QStringLiteral("Ton (ein)"));
    } else {
        showPicture(lsp, "lspo");
        sHint(lsp, QStringLiteral("Ton (aus)"));
    }
    // The start sound holds this thread to its end, so the table is put on
    // the screen first; input that comes meanwhile waits for the sound's end.
    whenFirstFrameIsShown([this] { sound("anf", game::SoundMode::toEnd, false); });
}

void TForm1::mactivate() {
    if (!rules->Fertig()) {
        sound("karten", game::SoundMode::looping, false);
    }
    rules->anhalten(false);
    tileBackground("hig");
}

void TForm1::mdactivate() {
    sound(nullptr, game::SoundMode::background, false);
    rules->anhalten(true);
    tileBackground("grau");
}

void TForm1::myrestore() {
    sound("click", game::SoundMode::toEnd, false);
    rules->anhalten(false);
    if (!rules->Fertig()) {
        sound("karten", game::SoundMode::looping, false);
    }
}

void TForm1::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Wayland tells no client that it is minimised or restored, and Qt takes
    // a minimised state back with the compositor's next configure: there the
    // table comes back through activation alone.
    if (event->type() == QEvent::WindowStateChange && !plat::compositorPlacesWindows()) {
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
    if (TForm2* const shown = notice()) {
        shown->showDisplayChange();
    }
}

void TForm1::restoreAndRaise(const QByteArray& launchToken) {
    if (isMinimized() && bl.storedTon()) {
        sounds.sound("click", game::SoundMode::toEnd, true);
    }
    plat::presentWindow(this, launchToken);
}

void TForm1::setNotice(TForm2* form2) {
    Form2 = form2;
    noticeMade = true;
}

void TForm1::setNotice(std::function<TForm2*()> make) {
    makeNotice = std::move(make);
    Form2.clear();
    noticeMade = false;
}

TForm2* TForm1::notice() {
    if (!noticeMade && makeNotice) {
        noticeMade = true;
        Form2 = makeNotice();
    }
    return Form2;
}

void TForm1::endProgram() {
    if (ending) {
        return;
    }
    ending = true;
    hide();
    if (Form2 != nullptr) {
        Form2->hide(); // ends a modal notice's wait
    }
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
    plat::pumpFor(std::chrono::milliseconds(0));
    sound("click", game::SoundMode::background, false);
}

void TForm1::auf(plat::Element* sender) {
    sender->move(sender->x() - 1, sender->y() - 1);
    plat::pumpFor(std::chrono::milliseconds(0));
    QThread::msleep(100);
}

void TForm1::ausMouseUp() {
    auf(aus);
    sound("ende", game::SoundMode::toEnd, false);
    endProgram();
}

void TForm1::minMouseUp() {
    auf(min);
    sound(nullptr, game::SoundMode::background, false);
    rules->anhalten(true);
    showMinimized();
    bl.BLSchreiben(faktor_);
}

void TForm1::DisplayHint(const QString& hint) {
    Label9->setCaption(hint);
    Label9->move(lsp->x() - Label9->width() - game::hintGap, layout_.Label9Top);
}

void TForm1::sHint(plat::Element* ct, const QString& S) {
    ct->setHint(S);
}

void TForm1::lspMouseDown() {
    sound("click", game::SoundMode::background, true);
    sHint(lsp, bl.BLTon ? QStringLiteral("Ton (aus)") : QStringLiteral("Ton (ein)"));
    lsp->move(lsp->x(), lsp->y() + 1);
    lsp->move(lsp->x() + 1, lsp->y());
    showPicture(lsp, bl.BLTon ? "lspd" : "lspu");
    bl.BLTon = !bl.BLTon;
}

void TForm1::lspMouseUp() {
    lsp->move(lsp->x(), lsp->y() - 1);
    lsp->move(lsp->x() - 1, lsp->y());
    showPicture(lsp, bl.BLTon ? "lsph" : "lspo");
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
        sound("ende", game::SoundMode::toEnd, false);
        endProgram();
    }
}

// --- waits -------------------------------------------------------------------

void TForm1::pause(std::uint32_t c) {
    game::pause(*this, c);
}

void TForm1::kursor() {
    // Wayland lets no program move the pointer; there Qt shows a changed
    // shape at once by itself.
    if (!plat::compositorPlacesWindows()) {
        QCursor::setPos(QCursor::pos());
    }
}

} // namespace table
