#include "controls/FarbButton.h"

#include "platform/gdi.h"
#include "platform/tablescale.h"

#include <QEvent>
#include <QLocale>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace controls {

using namespace plat;

namespace {

// The ring, the shadow and the text are never pure white, which the face
// leaves out when it is copied onto the parent.
constexpr TColor faceBrush = hellsteFarbe;
constexpr TColor lightestText = hellsteFarbe;
constexpr TColor disabledShadow = 0xDDDDDD;

// Leading and trailing white space and control characters go.
QString trimmed(const QString& s) {
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s[begin].unicode() <= u' ') {
        ++begin;
    }
    while (end > begin && s[end - 1].unicode() <= u' ') {
        --end;
    }
    return s.mid(begin, end - begin);
}

// The lines of a text: broken at CR, LF or CR LF; a final break opens no
// further line.
QStringList linesOf(const QString& text) {
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normal.replace(u'\r', u'\n');
    if (normal.isEmpty()) {
        return {};
    }
    if (normal.endsWith(u'\n')) {
        normal.chop(1);
    }
    return normal.split(u'\n');
}

// The size of a text spacing; the most negative value, which has no
// positive twin, becomes the largest one.
int spacingOf(int i) {
    return i == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : std::abs(i);
}

QString textOf(const QStringList& lines) {
    QString text;
    for (const QString& line : lines) {
        text += line;
        text += u'\n';
    }
    return text;
}

} // namespace

TFarbButton::TFarbButton(QWidget* AOwner)
    : Element(AOwner) {
    setMinimumSize(20, 15);
    resize(75, 25);
}

TFarbButton::~TFarbButton() = default;

// --- Colours -----------------------------------------------------------------

void TFarbButton::makefarbe(TColor c) {
    FFarbe = c;
    Fr = redOf(c);
    Fg = greenOf(c);
    Fb = blueOf(c);
    if (FVerlauf) {
        Frh = hellRot(Fr);
        Fgh = hell(Fg);
        Fbh = hell(Fb);
        Frd = dunkel(Fr);
        Fgd = dunkel(Fg);
        Fbd = dunkel(Fb);
    } else {
        Frh = Frd = Fr;
        Fgh = Fgd = Fg;
        Fbh = Fbd = Fb;
    }
    if (FRast && Fenabled) {
        untenhell();
    } else {
        obenhell();
    }
}

void TFarbButton::obenhell() {
    Foffs = 0;
    if (!Fenabled) {
        ifnotenabled();
        return;
    }
    Fro = Frh;
    Fgo = Fgh;
    Fbo = Fbh;
    Fru = Frd;
    Fgu = Fgd;
    Fbu = Fbd;
}

void TFarbButton::untenhell() {
    Foffs = 1;
    Fro = Frd;
    Fgo = Fgd;
    Fbo = Fbd;
    Fru = Frh;
    Fgu = Fgh;
    Fbu = Fbh;
}

void TFarbButton::ifnotenabled() {
    if (FVerlauf) {
        Fro = 240;
        Fgo = 255;
        Fbo = 255;
        Fru = Fgu = Fbu = 16;
    } else {
        Fro = Fgo = Fbo = 153;
        Fru = Fgu = Fbu = 153;
    }
}

void TFarbButton::maushoch() {
    if (FRast && Fenabled) {
        return; // a latched button stays down
    }
    obenhell();
    repaint();
}

// --- Property writers --------------------------------------------------------

void TFarbButton::setfarbe(TColor c) {
    if (!Fenabled) {
        return;
    }
    c = colorToRGB(c);
    if (c == FFarbe) {
        return;
    }
    makefarbe(c);
    repaint();
    if (FOnChange) {
        FOnChange(this);
    }
}

void TFarbButton::setschatten(TColor c) {
    if (!Fenabled) {
        return;
    }
    c = std::min(colorToRGB(c), lightestText);
    if (c == FSchatten) {
        return;
    }
    FSchatten = c;
    FFontS = c;
    update();
}

void TFarbButton::setoffsl(int i) {
    i = spacingOf(i);
    if (i == Foffsl) {
        return;
    }
    Foffsl = i;
    FAlign = i >= centred ? FAlign | DT_CENTER : FAlign & ~DT_CENTER;
    update();
}

void TFarbButton::setoffst(int i) {
    i = spacingOf(i);
    if (i == Foffst) {
        return;
    }
    Foffst = i;
    FAlign = i >= centred ? FAlign | DT_VCENTER : FAlign & ~DT_VCENTER;
    update();
}

void TFarbButton::setschrift(const QStringList& sl) {
    FSchrift = linesOf(trimmed(textOf(sl)));
    update();
}

void TFarbButton::setAccel(bool b) {
    if (b == FAccel) {
        return;
    }
    FAccel = b;
    FAlign = b ? FAlign & ~DT_NOPREFIX : FAlign | DT_NOPREFIX;
    update();
}

void TFarbButton::setverlauf(bool b) {
    if (b == FVerlauf) {
        return;
    }
    FVerlauf = b;
    makefarbe(FFarbe);
    repaint();
}

void TFarbButton::setdoppel(bool b) {
    if (b == FDoppel) {
        return;
    }
    FDoppel = b;
    update();
}

void TFarbButton::setmove(bool b) {
    if (b == FMove) {
        return;
    }
    FMove = b;
    if (Fdown) {
        update();
    }
}

void TFarbButton::setlock(bool b) {
    if (b == FLck) {
        return;
    }
    FLck = b;
    if (!b && Fdown) {
        Fdown = false;
        maushoch();
    }
}

void TFarbButton::setFontColour(TColor c) {
    if (c != FontColour) {
        FontColour = c;
        update();
    }
}

// --- Enabling and naming -----------------------------------------------------

void TFarbButton::SetEnabled(bool Value) {
    Element::SetEnabled(Value);
    if (Value != Fenabled) {
        enable(Value);
    }
}

// Steps of a change of Enabled. The font colour to restore is also taken
// when disabling, so a button disabled before its first paint gets its own
// colour back rather than black; and nothing happens when Enabled stays.
void TFarbButton::enable(bool Value) {
    if (!Value && Fenabled) {
        FFontC = std::min(colorToRGB(FontColour), lightestText);
    }
    Fenabled = Value;
    if (!Value) {
        Foffs = 0;
        ifnotenabled();
        FontColour = clBlack;
        FFontS = disabledShadow;
    } else {
        FontColour = FFontC;
        FFontS = FSchatten;
        if (FRast) {
            untenhell();
        } else {
            obenhell();
        }
    }
}

void TFarbButton::changeEvent(QEvent* event) {
    // Enabled also changes with the parent; the looks follow it either way.
    if (event->type() == QEvent::EnabledChange && isEnabled() != Fenabled) {
        enable(isEnabled());
        update();
    } else if (event->type() == QEvent::FontChange) {
        update();
    }
    Element::changeEvent(event);
}

void TFarbButton::SetName(const QString& Value) {
    setObjectName(Value);
    FName = true;
}

// --- Mouse and keys ----------------------------------------------------------

void TFarbButton::MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
    Fdown = true;
    if (FLck) {
        FRast = !FRast;
    }
    untenhell();
    repaint();
    Element::MouseDown(Button, Shift, X, Y);
}

void TFarbButton::MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
    Fdown = false;
    maushoch();
    Element::MouseUp(Button, Shift, X, Y);
}

void TFarbButton::Click() {
    maushoch();
    Element::Click();
}

void TFarbButton::MEnter() {
    Fdrin = true;
    repaint();
    if (FOnEnter) {
        FOnEnter(this);
    }
}

void TFarbButton::MLeave() {
    Fdrin = false;
    repaint();
    if (FOnLeave) {
        FOnLeave(this);
    }
}

bool TFarbButton::CMDialogChar(QChar key) {
    if (!Fenabled || FSchrift.isEmpty()) {
        return false;
    }
    const QString& first = FSchrift.first();
    const qsizetype amp = first.indexOf(u'&');
    if (!FAccel || amp < 0 || amp + 1 >= first.size()) {
        return false;
    }
    const QLocale locale;
    if (locale.toUpper(QString(first[amp + 1])) != locale.toUpper(QString(key))) {
        return false;
    }
    // A failing handler behind a key stroke must not take the window down.
    try {
        Click();
    } catch (...) {
    }
    return true;
}

// --- Painting ----------------------------------------------------------------

void TFarbButton::Resize() {
    if (height() < 15) {
        resize(width(), 15);
    }
    if (width() < 20) {
        resize(20, height());
    }
}

void TFarbButton::mehrzeilig() {
    if (FSchrift.size() < 2) {
        FAlign |= DT_SINGLELINE;
    } else {
        FAlign &= ~DT_SINGLELINE;
        FAlign |= DT_WORDBREAK;
    }
}

QString TFarbButton::faceText() const {
    return trimmed(textOf(FSchrift));
}

void TFarbButton::Verlauf(QPainter& DC, int x1, int y1, int x2, int y2) {
    const auto level = [](int c) { return static_cast<std::uint16_t>(c << 8); };
    const TriVertex Vertex[2] = {
        {x1, y1, level(Fro), level(Fgo), level(Fbo), 0},
        {x2, y2, level(Fru), level(Fgu), level(Fbu), 0},
    };
    const GradientRect TVRect{0, 1};
    gdiGradientFill(DC, Vertex, 2, &TVRect, 1, GRADIENT_FILL_RECT_V);
}

void TFarbButton::Paint(QPainter& canvas) {
    const int W = width();
    const int H = height();

    // The face is composed in table pixels on an image of the device pixels
    // it covers, so outline and text are drawn at the screen's resolution.
    const double s = plat::deviceScale(this);
    const QSize device = plat::deviceSize(QSize(W, H), s);
    if (FBitmap.size() != device) {
        FBitmap = QImage(device, QImage::Format_RGB32);
    }

    TColor fc = colorToRGB(FontColour);
    fc = std::min(fc, lightestText);
    if (Fenabled) {
        FFontC = fc;
    }

    QPainter dc(&FBitmap);
    dc.scale(s, s);
    dc.setFont(font());
    FBitmap.fill(Qt::white);
    const bool blackRing = !FVerlauf && Fenabled && (Fdown || FRast);
    drawRing(dc, toQColor(blackRing ? clBlack : faceBrush));
    Verlauf(dc, 2, 2, W - 2, H - 1);
    // The outline touches neither the ring nor the gradient, so it may come
    // after them; it is drawn in device pixels, so that it stays whole on a
    // shrunk face.
    dc.save();
    dc.resetTransform();
    drawOutline(dc, FBitmap.size(), std::max(1, static_cast<int>(std::lround(s))));
    dc.restore();
    drawWords(dc);
    if (Frect && Fdrin && Fenabled) {
        drawHoverFrame(dc);
    }
    dc.end();

    const QRgb key = FBitmap.pixel(0, FBitmap.height() - 1);
    QImage face = withoutColour(FBitmap, key);
    // Drawn one to one: its logical size is the widget's.
    face.setDevicePixelRatio(devicePixelRatioF());
    canvas.drawImage(0, 0, face);
}

// The rounded outline with its 5 x 5 corners: the corner pixel and its two
// neighbours on the edges stay white, the diagonal pixel is outline. On a
// face of `size` device pixels, t of them for each pixel of the outline.
void TFarbButton::drawOutline(QPainter& dc, QSize size, int t) {
    const int W = size.width();
    const int H = size.height();
    const QColor pen(Qt::black);
    dc.fillRect(QRect(2 * t, 0, W - 4 * t, t), pen);
    dc.fillRect(QRect(2 * t, H - t, W - 4 * t, t), pen);
    dc.fillRect(QRect(0, 2 * t, t, H - 4 * t), pen);
    dc.fillRect(QRect(W - t, 2 * t, t, H - 4 * t), pen);
    for (const QPoint corner :
         {QPoint(t, t), QPoint(W - 2 * t, t), QPoint(t, H - 2 * t), QPoint(W - 2 * t, H - 2 * t)}) {
        dc.fillRect(QRect(corner, QSize(t, t)), pen);
    }
}

// Inside the outline, the ring in the brush colour.
void TFarbButton::drawRing(QPainter& dc, const QColor& brush) {
    const int W = width();
    const int H = height();
    dc.fillRect(QRect(2, 1, W - 4, H - 2), brush);
    dc.fillRect(QRect(1, 2, W - 2, H - 4), brush);
}

// The words, moved by the pressed offset and the text spacings, with their
// shadow one pixel down and right when Text3D is on.
void TFarbButton::drawWords(QPainter& dc) {
    const int i1 = Foffsl < centred ? Foffsl : 0;
    const int i2 = Foffst < centred ? Foffst : 0;
    QRect rec(0, 0, width(), height());
    if (FMove) {
        rec.translate(Foffs, Foffs);
    }
    mehrzeilig();
    const QString text = faceText();
    if (FDoppel) {
        rec.translate(i1 + 1, i2 + 1);
        dc.setPen(toQColor(FFontS));
        drawText(dc, text, rec, FAlign);
        rec.translate(-1, -1);
    } else {
        rec.translate(i1, i2);
    }
    dc.setPen(Fenabled ? toQColor(FontColour) : QColor(Qt::black));
    drawText(dc, text, rec, FAlign);
}

void TFarbButton::drawHoverFrame(QPainter& dc) {
    const int W = width();
    const int H = height();
    QPen frame(toQColor(Fcol));
    frame.setWidth(2);
    frame.setCapStyle(Qt::FlatCap);
    dc.setPen(frame);
    // A flat cap stops the line at its second point, which itself stays
    // undrawn.
    dc.drawLine(QPoint(2, 2), QPoint(2, H - 3));
    dc.drawLine(QPoint(2, H - 2), QPoint(W - 3, H - 2));
    dc.drawLine(QPoint(W - 2, 2), QPoint(W - 2, H - 3));
    dc.drawLine(QPoint(1, 2), QPoint(W - 3, 2));
}

void TFarbButton::paintEvent(QPaintEvent*) {
    QPainter canvas(this);
    Paint(canvas);
}

} // namespace controls
