/*
 * Places a window's parts by geometry in table pixels while Qt holds the matching logical
 * geometry, so mouse handlers get table coordinates whatever the scale. Qt's mouse events are
 * mapped by tablePoint and handed to steps such as MouseDown and Click, which call the callback if
 * one is set; these and a timer's tick run inside guarded. ImageElement turns its source picture
 * into the pixmap it paints, in rebuild, and assign is the way in for a new picture. LabelElement
 * takes its size and its painting from the same text flags. After a change of scale, followScale
 * places a window's elements again from their stored table geometry.
 */
#include "platform/elements.h"

#include "platform/application.h"
#include "platform/cursors.h"
#include "platform/gdi.h"
#include "platform/tablescale.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace plat {
namespace {

// An error that a handler throws (a failed settings write) ends the event
// being handled, and is reported here, before it leaves our own code: Qt's
// event delivery is not built to be unwound by an exception and leaks what
// it holds when one passes through.
void guarded(const std::function<void()>& handling) {
    Application::guarded(handling);
}

} // namespace

// --- Element ----------------------------------------------------------------

Element::Element(QWidget* parent)
    : QWidget(parent)
    , bounds_(QWidget::geometry()) {
    QWidget::setGeometry(toLogical(bounds_));
    // Children stay windowless; nothing gets painted behind them.
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    // Moves are reported also while no button is held.
    setMouseTracking(true);
    // Qt leaves a child hidden when it is added to a parent already on screen, so it is shown
    // explicitly; under a hidden parent it appears together with that parent.
    if (parent) {
        setVisible(true);
    }
}

void Element::setGeometry(const QRect& r) {
    const QRect old = bounds_;
    // Stored before the widget changes, so that anything called from the Qt resize already reads
    // the new table geometry. A mere move never reaches Resize(), as only the sizes are compared.
    bounds_ = r;
    const QRect logical = toLogical(r);
    if (logical != QWidget::geometry()) {
        QWidget::setGeometry(logical);
    }
    // Every change of the table size counts, also one too small to change
    // the widget's, and it is told at once, also while hidden.
    if (bounds_.size() != old.size()) {
        Resize();
    }
}

// Maps by this element's own pair of sizes, table and logical, so the rounding of its logical
// geometry is taken into account.
QPoint Element::tablePoint(QPointF logical) const {
    return toTable(logical, bounds_.size(), QWidget::size());
}

void Element::setCursorId(int id) {
    cursorId_ = id;
    // The qualifier is needed: a plain setCursorId would find this member again instead of the
    // function that registers the id with the widget.
    plat::setCursorId(this, id);
}

void Element::SetEnabled(bool value) {
    setEnabled(value);
    update();
}

void Element::Click() {
    if (onClick) {
        onClick(this);
    }
}

void Element::DblClick() {
    if (onDblClick) {
        onDblClick(this);
    }
}

void Element::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    if (onMouseDown) {
        onMouseDown(this, button, shift, x, y);
    }
}

void Element::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
    if (onMouseUp) {
        onMouseUp(this, button, shift, x, y);
    }
}

void Element::MouseMove(Qt::KeyboardModifiers shift, int x, int y) {
    if (onMouseMove) {
        onMouseMove(this, shift, x, y);
    }
}

void Element::MouseEnter() {
    if (onMouseEnter) {
        onMouseEnter(this);
    }
}

void Element::MouseLeave() {
    if (onMouseLeave) {
        onMouseLeave(this);
    }
}

void Element::Resize() {
    if (onResize) {
        onResize(this);
    }
}

bool Element::DialogChar(QChar) {
    return false;
}

// Goes to QWidget::setGeometry directly: bounds_ has not changed, so Resize() must not be told.
void Element::followScale() {
    QWidget::setGeometry(toLogical(bounds_));
    update();
}

void followScale(QWidget* window) {
    // Reaches only elements directly under the window, not those nested in another element.
    const auto elements = window->findChildren<Element*>(Qt::FindDirectChildrenOnly);
    for (Element* element : elements) {
        element->followScale();
    }
}

void Element::mousePressEvent(QMouseEvent* event) {
    guarded([&] {
        pressHeld_ = true;
        if (event->button() == Qt::LeftButton) {
            // Only the left button can lead to Click(), which waits for the release; MouseDown is
            // told of any button.
            clickPending_ = true;
        }
        const QPoint p = tablePoint(event->position());
        MouseDown(event->button(), event->modifiers(), p.x(), p.y());
    });
}

void Element::mouseDoubleClickEvent(QMouseEvent* event) {
    guarded([&] {
        // The second press of a double click: the double click takes the
        // place of the click at its release. Qt delivers it instead of the
        // press, or on some platforms right after it.
        if (event->button() == Qt::LeftButton) {
            clickPending_ = false;
            DblClick();
        }
        // If no press came first, this event stands in for it and MouseDown is told here, after
        // DblClick. If the platform did send the press, pressHeld_ is already true and MouseDown
        // is not told twice. A full double click thus gives MouseDown, Click, MouseUp, then
        // DblClick and MouseDown in either order, then MouseUp.
        if (!pressHeld_) {
            pressHeld_ = true;
            const QPoint p = tablePoint(event->position());
            MouseDown(event->button(), event->modifiers(), p.x(), p.y());
        }
    });
}

void Element::mouseReleaseEvent(QMouseEvent* event) {
    guarded([&] {
        // Both flags are cleared before any handler runs, so one that throws cannot leave a press
        // or a click hanging. As the whole release is one guarded step, a throwing Click() also
        // skips MouseUp().
        pressHeld_ = false;
        const QPoint p = tablePoint(event->position());
        if (event->button() == Qt::LeftButton && clickPending_) {
            clickPending_ = false;
            // Releasing outside the element drops the click, but MouseUp is still told, with
            // coordinates that may be negative or beyond the size.
            if (rect().contains(p)) {
                Click();
            }
        }
        MouseUp(event->button(), event->modifiers(), p.x(), p.y());
    });
}

void Element::mouseMoveEvent(QMouseEvent* event) {
    guarded([&] {
        const QPoint p = tablePoint(event->position());
        MouseMove(event->modifiers(), p.x(), p.y());
    });
}

void Element::enterEvent(QEnterEvent*) {
    guarded([&] { MouseEnter(); });
}

void Element::leaveEvent(QEvent*) {
    guarded([&] { MouseLeave(); });
}

void Element::resizeEvent(QResizeEvent* event) {
    // Resize() follows the table size; see setGeometry.
    QWidget::resizeEvent(event);
}

bool offerDialogChar(QWidget* window, QChar key) {
    const auto elements = window->findChildren<Element*>();
    for (Element* element : elements) {
        // Elements that are hidden, or sit in a hidden parent, are passed over. The first one that
        // takes the character ends the search.
        if (element->isVisibleTo(window) && element->DialogChar(key)) {
            return true;
        }
    }
    return false;
}

namespace {

// Offers typed characters to the elements of the window it watches.
class AcceleratorFilter : public QObject {
public:
    explicit AcceleratorFilter(QWidget* window)
        : QObject(window)
        , window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt passes a key press up to the window only if the focused child ignored it, so
        // characters typed into a text field that accepts them are not offered here.
        if (watched != window_ || event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) {
            return false;
        }
        QString text = key->text();
        // In this range Qt's key codes equal the ASCII codes: Alt+B without text has the key 0x42,
        // 'B', and is offered as 'b'.
        if (text.isEmpty() && key->key() >= Qt::Key_Space && key->key() <= Qt::Key_AsciiTilde) {
            text = QChar(key->key()).toLower(); // Alt+letter may come without text
        }
        bool taken = false;
        for (QChar c : text) {
            if (c.isPrint() && offerDialogChar(window_, c)) {
                taken = true;
            }
        }
        // True keeps the key press from the window itself, and one character taken is enough for
        // that.
        return taken;
    }

private:
    QWidget* window_;
};

} // namespace

void installAccelerators(QWidget* window) {
    window->installEventFilter(new AcceleratorFilter(window));
}

// --- ImageElement -----------------------------------------------------------

ImageElement::ImageElement(QWidget* parent)
    : Element(parent) {}

void ImageElement::setPicture(const QImage& picture) {
    assign(picture, picture.size(), false);
}

void ImageElement::setPicture(const QImage& devicePicture, QSize tableSize) {
    assign(devicePicture, tableSize, true);
}

void ImageElement::showPicture(QSize tableSize, Drawing draw, QSize own) {
    const double s = deviceScale(this);
    // At scale 1 the drawing may be asked for its own size instead of the table size; at other
    // scales it is made at the device size, and own is not used.
    const QImage picture =
        s == 1.0 ? draw(own.isEmpty() ? tableSize : own, s) : draw(deviceSize(tableSize, s), s);
    // A drawing that yields nothing leaves the earlier picture and its stored drawing in place.
    if (picture.isNull()) {
        return;
    }
    if (s == 1.0) {
        setPicture(picture);
    } else {
        setPicture(picture, tableSize);
    }
    // Must come after setPicture, which goes through assign and clears drawing_.
    drawing_ = Redrawing{tableSize, std::move(draw), own};
}

void ImageElement::followScale() {
    Element::followScale();
    if (drawing_) {
        // Works on a copy, because showPicture clears drawing_ while the function taken from it is
        // still in use.
        Redrawing again = *drawing_;
        showPicture(again.tableSize, std::move(again.draw), again.own);
    }
}

// May first rebuild the picture from the pixmap. The reference is to the member, so its content
// changes with the next picture or rebuild.
const QImage& ImageElement::picture() const {
    restorePicture();
    return picture_;
}

void ImageElement::restorePicture() const {
    if (!onlyShown_) {
        return;
    }
    onlyShown_ = false;
    const QImage drawn = shown_.toImage().convertToFormat(QImage::Format_ARGB32);
    QImage picture(drawn.size(), QImage::Format_RGB888);
    for (int y = 0; y < drawn.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        // Fetched anew for each row, as QImage pads rows to four bytes: 5 pixels fill 15 bytes,
        // but the row takes 16.
        uchar* to = picture.scanLine(y);
        for (int x = 0; x < drawn.width(); ++x, to += 3) {
            // Keying left the transparent pixels all zero, so their colour survives only in key_.
            // With a key of red 255, green 0, blue 255, such a pixel becomes the bytes 255, 0, 255
            // again; the opaque ones are read as they are.
            const QRgb c = qAlpha(from[x]) == 0 ? key_ : from[x];
            to[0] = uchar(qRed(c));
            to[1] = uchar(qGreen(c));
            to[2] = uchar(qBlue(c));
        }
    }
    picture.setDevicePixelRatio(shown_.devicePixelRatio());
    picture_ = picture;
}

void ImageElement::assign(const QImage& picture, QSize tableSize, bool deviceMade) {
    drawing_.reset();
    picture_ = picture;
    // Must be cleared before rebuild(), whose restorePicture() would otherwise overwrite the new
    // picture with the one still in shown_.
    onlyShown_ = false;
    pictureSize_ = tableSize;
    deviceMade_ = deviceMade;
    rebuild();
    if (autoSize_ && hasPicture()) {
        resize(pictureSize_);
    }
}

void ImageElement::copyPicture(const ImageElement& other) {
    if (other.deviceMade_) {
        setPicture(other.picture(), other.pictureSize_);
    } else {
        setPicture(other.picture());
    }
    // Copied last, since setPicture has just cleared it; without it this element could not redraw
    // itself at a new scale.
    drawing_ = other.drawing_;
}

void ImageElement::setAutoSize(bool on) {
    autoSize_ = on;
    if (on && hasPicture()) {
        resize(pictureSize_);
    }
}

void ImageElement::setStretch(bool on) {
    if (stretch_ != on) {
        stretch_ = on;
        update();
    }
}

void ImageElement::setTransparent(bool on) {
    if (transparent_ != on) {
        transparent_ = on;
        rebuild();
    }
}

void ImageElement::rebuild() {
    // Comes before key_ and shown_ change, since the dropped picture can be recovered only from
    // the old values of both.
    restorePicture();
    if (picture_.isNull()) {
        shown_ = QPixmap();
    } else if (transparent_) {
        // The bottom left pixel names the transparent colour: in a 32x32 picture, the one at (0,
        // 31).
        key_ = picture_.pixel(0, picture_.height() - 1);
        QImage keyed = withoutColour(picture_, key_);
        if (!picture_.hasAlphaChannel()) {
            // Every pixel is then either opaque or all zero, which
            // premultiplied alpha leaves as it is: the pixmap takes the
            // picture without converting it.
            keyed.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
        }
        shown_ = QPixmap::fromImage(std::move(keyed));
        // Only the picture as drawn is kept; see picture().
        if (picture_.format() == QImage::Format_RGB888 && shown_.hasAlphaChannel()) {
            picture_ = QImage();
            onlyShown_ = true;
        }
    } else {
        shown_ = QPixmap::fromImage(picture_);
    }
    update();
}

void ImageElement::paintEvent(QPaintEvent*) {
    if (shown_.isNull()) {
        return;
    }
    QPainter painter(this);
    if (deviceMade_ && deviceScale(this) != 1.0) {
        // Device pixels, one to one where the picture covers its own size.
        QPixmap device = shown_;
        // Set on a copy, so that shown_ keeps the ratio that restorePicture hands back to the
        // picture.
        device.setDevicePixelRatio(devicePixelRatioF());
        if (stretch_) {
            // Smoothing a picture that already has the element's device size would only risk
            // blurring it, so it is used just for a real change of size.
            const bool exact = shown_.size() == deviceSize(size(), deviceScale(this));
            painter.setRenderHint(QPainter::SmoothPixmapTransform, !exact);
            painter.drawPixmap(QWidget::rect(), device);
        } else {
            painter.drawPixmap(0, 0, device);
        }
        return;
    }
    // From here on coordinates are table pixels: at a shrink of 0.5, a width of 100 covers 50
    // logical pixels.
    if (tableShrink() != 1.0) {
        painter.scale(tableShrink(), tableShrink());
    }
    if (stretch_) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(rect(), shown_);
    } else {
        painter.drawPixmap(0, 0, shown_);
    }
}

// --- LabelElement -----------------------------------------------------------

QFont pixelFont(const QString& family, int pixels, bool bold) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

int pointsToPixels(int points) {
    // At 96 pixels and 72 points to the inch, 9 points give 12 pixels and 8 points, 10.67, give
    // 11.
    return static_cast<int>(std::lround(static_cast<double>(points) * 96.0 / 72.0));
}

LabelElement::LabelElement(QWidget* parent)
    : Element(parent) {
    fitToText();
}

LabelElement::LabelElement(QWidget* parent, const QFont& font, const QString& caption)
    : Element(parent)
    , caption_(caption) {
    autoSize_ = false; // fitted once both are in
    setFont(font);
    autoSize_ = true;
    fitToText();
}

void LabelElement::setCaption(const QString& caption) {
    if (caption_ != caption) {
        caption_ = caption;
        fitToText();
        update();
    }
}

void LabelElement::setColour(TColor colour) {
    if (colour_ != colour) {
        colour_ = colour;
        update();
    }
}

void LabelElement::setLabelFont(const QFont& font) {
    setFont(font);
    fitToText();
    update();
}

void LabelElement::setAutoSize(bool on) {
    // Switching it off keeps the size of the last fit; switching it on fits at once.
    autoSize_ = on;
    fitToText();
}

void LabelElement::setShowAccelChar(bool on) {
    if (showAccelChar_ != on) {
        showAccelChar_ = on;
        fitToText();
        update();
    }
}

namespace {

unsigned labelFormat(bool showAccelChar) {
    return DT_LEFT | (showAccelChar ? 0u : DT_NOPREFIX);
}

} // namespace

QSize labelSize(const QFont& font, const QString& caption, bool showAccelChar) {
    // An empty caption still takes the height of one line.
    const QString text = caption.isEmpty() ? QStringLiteral(" ") : caption;
    // Only gives the painter something to measure on, without a widget; with DT_CALCRECT, drawText
    // leaves the text's extent in r.
    QImage probe(1, 1, QImage::Format_RGB32);
    QPainter painter(&probe);
    painter.setFont(font);
    QRect r(0, 0, 0, 0);
    drawText(painter, text, r, labelFormat(showAccelChar) | DT_CALCRECT);
    return r.size();
}

unsigned LabelElement::format() const {
    return labelFormat(showAccelChar_);
}

void LabelElement::fitToText() {
    if (autoSize_) {
        resize(labelSize(font(), caption_, showAccelChar_));
    }
}

void LabelElement::changeEvent(QEvent* event) {
    // Also catches a font set through QWidget or inherited from the parent, which does not pass
    // through setLabelFont.
    if (event->type() == QEvent::FontChange) {
        fitToText();
    }
    Element::changeEvent(event);
}

void LabelElement::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Laid out in table pixels; the painter's scale rasterises the glyphs
    // at the device pixels they cover.
    if (tableShrink() != 1.0) {
        painter.scale(tableShrink(), tableShrink());
    }
    painter.setFont(font());
    painter.setPen(toQColor(colour_));
    QRect r = rect();
    drawText(painter, caption_, r, format());
}

// --- Timer ------------------------------------------------------------------

Timer::Timer(QObject* parent)
    : QObject(parent) {
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (onTimer) {
            guarded([this] { onTimer(this); });
        }
    });
}

void Timer::setInterval(int milliseconds) {
    interval_ = milliseconds;
    // Starts the wait from zero, even when the interval is the same as before.
    restart();
}

void Timer::setEnabled(bool on) {
    if (on != enabled_) {
        enabled_ = on;
        restart();
    }
}

void Timer::restart() {
    timer_.stop();
    // An interval of 0 or less keeps an enabled timer silent, where QTimer would fire on every
    // pass of the event loop; a later positive interval starts it.
    if (enabled_ && interval_ > 0) {
        timer_.start(interval_);
    }
}

// --- HintTracker ------------------------------------------------------------

HintTracker::HintTracker(QWidget* window)
    : QObject(window)
    , window_(window) {
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        // The dispatcher signals this whenever the event loop is about to wait, so a hint also
        // changes when an element appears or moves under a resting pointer.
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &HintTracker::update);
    }
}

void HintTracker::update() {
    QString now;
    if (window_ && window_->isVisible()) {
        QWidget* under = QApplication::widgetAt(QCursor::pos());
        // Climbs from the widget under the pointer to the nearest Element of this window. That one
        // decides even if its hint is empty; its parents are not asked.
        for (QWidget* w = under; w && w->window() == window_; w = w->parentWidget()) {
            if (auto* element = qobject_cast<Element*>(w)) {
                now = element->hint();
                break;
            }
        }
    }
    if (now != hint_) {
        // Stored before the signal, so an update() run from within a slot does not announce the
        // same hint again. Leaving the elements announces an empty one.
        hint_ = now;
        emit hintChanged(hint_);
    }
}

} // namespace plat
