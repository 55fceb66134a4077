#pragma once
// The program's push button: a windowless control with a rounded face in a
// vertical two-colour gradient, text with a one-pixel drop shadow, pressed,
// latched, disabled and hover looks. It draws its whole face into its own
// off-screen picture and copies that onto its parent with white left out, so
// the window shows through the corners.
//
// Looks (set by Fenabled, Fdown and FRast):
//   raised    enabled, not latched, no button held   light -> dark, text 0
//   pressed   enabled, a button held on the control  dark -> light, text +1
//   latched   enabled, FRast                         dark -> light, text +1
//   disabled  not enabled   (240,255,255) -> (16,16,16), flat (153,153,153)
//             without gradient; black text, shadow $DDDDDD
//
// Feedback to the mouse and colour changes repaint at once, before the event
// handler that follows runs; other property changes schedule a repaint.
// Editing Words() in place repaints nothing: follow it with Refresh().

#include "game/colour.h"
#include "platform/colour.h"
#include "platform/elements.h"
#include "platform/gdi.h"

#include <QImage>
#include <QStringList>

#include <algorithm>

class QPainter;

namespace controls {

inline constexpr plat::TColor rahmenFarbe = 3257087; // $31B2FF the hover frame
// $FFFFF0: the lightest text, shadow and ring, never the white left out.
inline constexpr plat::TColor hellsteFarbe = 16777200;

class TFarbButton : public plat::Element {
    Q_OBJECT
public:
    // A text spacing from here on centres the text on that axis.
    static constexpr int centred = 10000;

    explicit TFarbButton(QWidget* AOwner);
    ~TFarbButton() override;

    // --- Published properties: read, and their writers ---
    // The button's enter and leave events are these two, not the element's
    // onMouseEnter / onMouseLeave; click, mouse down, up and move are the
    // element's.
    plat::NotifyEvent& OnColourChange() { return FOnChange; }
    plat::NotifyEvent& OnMouseEnter() { return FOnEnter; }
    plat::NotifyEvent& OnMouseLeave() { return FOnLeave; }

    plat::TColor TextShadow() const { return FSchatten; }
    void setschatten(plat::TColor c);
    int TextSpacingLeft() const { return Foffsl; }
    void setoffsl(int i);
    int TextSpacingTop() const { return Foffst; }
    void setoffst(int i);
    // The lines of text; edit in place or replace through setschrift.
    QStringList& Words() { return FSchrift; }
    const QStringList& Words() const { return FSchrift; }
    void setschrift(const QStringList& sl);
    bool ShowAccelChar() const { return FAccel; }
    void setAccel(bool b);
    bool Gradient() const { return FVerlauf; }
    void setverlauf(bool b);
    bool CaptureFrame() const { return Frect; }
    void setCaptureFrame(bool b) { Frect = b; }
    bool Text3D() const { return FDoppel; }
    void setdoppel(bool b);
    bool TextMove() const { return FMove; }
    void setmove(bool b);
    plat::TColor Colour() const { return FFarbe; }
    void setfarbe(plat::TColor c);
    plat::TColor FrameColour() const { return Fcol; }
    void setFrameColour(plat::TColor c) { Fcol = c; }
    bool Lock() const { return FLck; }
    void setlock(bool b);

    // The font's colour (the font itself is the widget's font).
    plat::TColor fontColour() const { return FontColour; }
    void setFontColour(plat::TColor c);

    // --- Overrides of the element ---
    void SetEnabled(bool Value) override;
    // Renames the control. Words take the name only when a form designer
    // places the control; this program has none, so Words never change.
    void SetName(const QString& Value);
    void Click() override;
    void MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) override;
    void MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) override;
    void MouseEnter() override { MEnter(); }
    void MouseLeave() override { MLeave(); }
    void Resize() override;
    bool DialogChar(QChar key) override { return CMDialogChar(key); }

    // An accelerator offered by the window: true when the button used it.
    bool CMDialogChar(QChar key);
    void MEnter();
    void MLeave();

    // Composes the face in FBitmap and copies it onto the control.
    void Paint(QPainter& canvas);
    // The vertical gradient from the top colour to the bottom colour over
    // x1..x2-1, y1..y2-1.
    void Verlauf(QPainter& DC, int x1, int y1, int x2, int y2);

    // The face as last composed, for inspection.
    const QImage& faceBitmap() const { return FBitmap; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void drawOutline(QPainter& dc, QSize size, int t);
    void drawRing(QPainter& dc, const QColor& brush);
    void drawWords(QPainter& dc);
    void drawHoverFrame(QPainter& dc);
    void makefarbe(plat::TColor c);
    void obenhell();
    void untenhell();
    void ifnotenabled();
    void maushoch();
    void mehrzeilig();
    void enable(bool Value);
    QString faceText() const;

    // The light and dark shades of a base colour's components. Only red is
    // capped below 255: the light shade is then never pure white.
    static constexpr int shadeStep = 96;
    static constexpr int hell(int i) { return std::min(i + shadeStep, 255); }
    static constexpr int hellRot(int i) { return std::min(hell(i), 240); }
    static constexpr int dunkel(int i) { return std::max(i - shadeStep, 0); }

    // A new button: the start button's colour with gradient, raised, enabled,
    // centred single-line text in 3D that moves when pressed.
    QImage FBitmap;
    QStringList FSchrift;
    plat::TColor FFarbe = game::frb1;
    plat::TColor FFontC = 0;
    plat::TColor FFontS = 0;
    plat::TColor FSchatten = 0;
    plat::TColor Fcol = rahmenFarbe;
    plat::NotifyEvent FOnEnter;
    plat::NotifyEvent FOnLeave;
    plat::NotifyEvent FOnChange;
    bool FAccel = true;
    bool FName = false;
    bool FDoppel = true;
    bool FVerlauf = true;
    bool Fdrin = false;
    bool Frect = false;
    bool FMove = true;
    bool Fdown = false;
    bool FLck = false;
    bool FRast = false;
    bool Fenabled = true;
    unsigned FAlign = plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE | plat::DT_NOCLIP;
    // The base colour's components, its shades, and the top and bottom of
    // the gradient as drawn (raised: light over dark).
    int Fr = plat::redOf(FFarbe), Fg = plat::greenOf(FFarbe), Fb = plat::blueOf(FFarbe);
    int Frh = hellRot(Fr), Fgh = hell(Fg), Fbh = hell(Fb);
    int Frd = dunkel(Fr), Fgd = dunkel(Fg), Fbd = dunkel(Fb);
    int Fro = Frh, Fgo = Fgh, Fbo = Fbh;
    int Fru = Frd, Fgu = Fgd, Fbu = Fbd;
    int Foffs = 0;
    int Foffst = centred;
    int Foffsl = centred;
    plat::TColor FontColour = hellsteFarbe; // the base's font colour
};

} // namespace controls
