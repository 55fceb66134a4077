#pragma once
// The drawn elements the windows are built from: images, labels and timers.
// Elements are plain child widgets without native windows of their own; a
// window stacks them in the order it creates them (later ones on top).
//
// Mouse events follow the classic desktop order: a press calls MouseDown; a
// release calls MouseUp, and a release of the left button over the element
// after a left press on it calls Click first. The second press of a double
// click with the left button calls DblClick, then MouseDown, and gives no
// Click at its release. The pointer is captured between press and release.

#include "platform/colour.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

namespace plat {

class Element;

using NotifyEvent = std::function<void(Element* sender)>;
using MouseEvent = std::function<void(Element* sender, Qt::MouseButton button,
                                      Qt::KeyboardModifiers shift, int x, int y)>;
using MouseMoveEvent =
    std::function<void(Element* sender, Qt::KeyboardModifiers shift, int x, int y)>;

class Element : public QWidget {
    Q_OBJECT
public:
    // A new element is visible (it shows with its parent) at (0, 0).
    explicit Element(QWidget* parent);

    // --- Placement, in table pixels ---
    // These hide QWidget's own: an element's rectangle is kept in table
    // pixels and its widget placed at that rectangle x k (platform/
    // tablescale.h). At k = 1 both are the same.
    int x() const { return bounds_.x(); }
    int y() const { return bounds_.y(); }
    int width() const { return bounds_.width(); }
    int height() const { return bounds_.height(); }
    QPoint pos() const { return bounds_.topLeft(); }
    QSize size() const { return bounds_.size(); }
    QRect rect() const { return {QPoint(0, 0), bounds_.size()}; }
    QRect geometry() const { return bounds_; }
    void move(int left, int top) { setGeometry(left, top, width(), height()); }
    void move(QPoint p) { move(p.x(), p.y()); }
    void resize(int width, int height) { setGeometry(x(), y(), width, height); }
    void resize(QSize s) { resize(s.width(), s.height()); }
    void setGeometry(int left, int top, int width, int height) {
        setGeometry(QRect(left, top, width, height));
    }
    void setGeometry(const QRect& r);

    int left() const { return x(); }
    int top() const { return y(); }
    void setLeft(int left) { move(left, y()); }
    void setTop(int top) { move(x(), top); }
    void setBounds(int left, int top, int width, int height) {
        setGeometry(left, top, width, height);
    }
    // Visible as set, also while the parent window is still hidden.
    bool isShown() const { return !isHidden(); }

    // --- What the game keeps in an element ---
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // Pointer id (see platform/cursors.h); 0 shows the window's pointer.
    int cursorId() const { return cursorId_; }
    void setCursorId(int id);
    // Shown in the window's hint line while the pointer is over the element.
    QString hint() const { return hint_; }
    void setHint(const QString& hint) { hint_ = hint; }

    // Enables or disables the element and repaints it; controls override it.
    virtual void SetEnabled(bool value);
    // Repaints at once, before returning (update() only schedules it).
    void Refresh() { repaint(); }

    // --- Event handlers, called after the element's own handling ---
    NotifyEvent onClick;
    NotifyEvent onDblClick;
    MouseEvent onMouseDown;
    MouseEvent onMouseUp;
    MouseMoveEvent onMouseMove;
    NotifyEvent onMouseEnter;
    NotifyEvent onMouseLeave;
    NotifyEvent onResize;

    // --- The element's own handling; overrides end by calling these ---
    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    virtual void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    virtual void MouseMove(Qt::KeyboardModifiers shift, int x, int y);
    virtual void MouseEnter();
    virtual void MouseLeave();
    // After every change of size.
    virtual void Resize();
    // The scale s changed (see platform/tablescale.h): the element takes its
    // place at the new shrink and draws itself for the new scale.
    virtual void followScale();
    // A character typed in the window that no one else took: returns true
    // when the element used it (an accelerator). See offerDialogChar.
    virtual bool DialogChar(QChar key);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // A mouse position from Qt, in table pixels of this element.
    QPoint tablePoint(QPointF logical) const;

private:
    QRect bounds_; // in table pixels
    int tag_ = 0;
    int cursorId_ = 0;
    QString hint_;
    bool clickPending_ = false; // a left press that may still become a Click
    bool pressHeld_ = false;    // a press was delivered and not yet released
};

// Every element of `window` (its children, not those of a window drawn
// inside it) follows a change of the scale s (Element::followScale).
void followScale(QWidget* window);

// Offers a typed character to the visible elements of the window, in
// creation order, until one takes it; returns whether one did. A hidden
// element is not offered it, so a key never clicks a button one cannot see;
// a disabled one is, and decides for itself.
bool offerDialogChar(QWidget* window, QChar key);
// Makes the window offer every typed character (also with Alt held) to its
// elements as a possible accelerator; a character taken is not passed on.
void installAccelerators(QWidget* window);

// An image: shows a picture at its top-left corner, or stretched over the
// whole element. With autoSize the element takes the picture's size whenever
// the picture changes; with transparent every pixel of the colour of the
// picture's bottom-left pixel is left out.
class ImageElement : public Element {
    Q_OBJECT
public:
    explicit ImageElement(QWidget* parent);

    // The picture; a null image shows nothing. In table pixels, one pixel
    // each: at a scale other than 1 it is drawn resampled.
    const QImage& picture() const;
    void setPicture(const QImage& picture);
    // A picture made for the screen: its pixels are device pixels, and it
    // stands for tableSize table pixels, so it is drawn one to one wherever
    // it covers its device size (a stretched element draws it to its own).
    void setPicture(const QImage& devicePicture, QSize tableSize);
    // Draws a picture for a number of device pixels on a screen of scale s.
    using Drawing = std::function<QImage(QSize device, double s)>;
    // Shows a picture that stands for tableSize table pixels, made for the
    // element's screen: at scale 1 the picture as it is, drawn at its own
    // size (by default tableSize; stretched with the element if it
    // stretches); at any other scale drawn for the device pixels tableSize
    // covers there, and shown one to one. A null drawing changes nothing.
    // The drawing is kept, to draw the picture again should the scale
    // change, so it must own what it draws from; a picture set later drops
    // it.
    void showPicture(QSize tableSize, Drawing draw, QSize own = {});
    // The table size of the picture.
    QSize pictureSize() const { return pictureSize_; }
    // Takes over the picture of another element, as it was given.
    void copyPicture(const ImageElement& other);

    void followScale() override;

    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool on);
    bool stretch() const { return stretch_; }
    void setStretch(bool on);
    bool transparent() const { return transparent_; }
    void setTransparent(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void assign(const QImage& picture, QSize tableSize, bool deviceMade);
    void rebuild();
    bool hasPicture() const { return !picture_.isNull() || onlyShown_; }
    void restorePicture() const;

    // A transparent 24-bit picture is kept only as drawn, in shown_: its key
    // colour pixels are the transparent ones, so picture() can give it back
    // exactly, and does so only when asked.
    mutable QImage picture_;
    mutable bool onlyShown_ = false;
    QRgb key_ = 0;
    QSize pictureSize_;       // in table pixels
    bool deviceMade_ = false; // picture_ holds device pixels
    QPixmap shown_;           // the picture as drawn: with its key colour left out
    // How the picture was drawn, where it was drawn for the screen.
    struct Redrawing {
        QSize tableSize;
        Drawing draw;
        QSize own;
    };
    std::optional<Redrawing> drawing_;
    bool autoSize_ = false;
    bool stretch_ = false;
    bool transparent_ = false;
};

// The size a label with autoSize takes for caption in font: its text's box,
// one line high for an empty caption.
QSize labelSize(const QFont& font, const QString& caption, bool showAccelChar = true);

// Font given by its character height in pixels (the em size), as the windows
// store their fonts.
QFont pixelFont(const QString& family, int pixels, bool bold = false);
// A size in points converted to pixels at 96 dots per inch, rounded.
int pointsToPixels(int points);

// A label: one line of text (line breaks start new lines) in its font and
// colour, without background. With autoSize (the default) it takes the size of
// its text and keeps its left and top; "&" marks an accelerator as in buttons
// unless showAccelChar is off.
class LabelElement : public Element {
    Q_OBJECT
public:
    explicit LabelElement(QWidget* parent);
    // The same as setting the font and then the caption, with the label
    // sized to them once instead of to each step.
    LabelElement(QWidget* parent, const QFont& font, const QString& caption);

    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    TColor colour() const { return colour_; }
    void setColour(TColor colour);
    void setLabelFont(const QFont& font);
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool on);
    bool showAccelChar() const { return showAccelChar_; }
    void setShowAccelChar(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    unsigned format() const;
    void fitToText();

    QString caption_;
    TColor colour_ = clBlack;
    bool autoSize_ = true;
    bool showAccelChar_ = true;
};

// A timer: fires onTimer every interval milliseconds while it is enabled. A
// new timer is enabled with interval 0, so it waits for its interval.
// Interval 0 stops it; every interval set, also the same one again, starts
// the count anew (so "900 ms after the last change" works by setting 900).
class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject* parent = nullptr);

    int interval() const { return interval_; }
    void setInterval(int milliseconds);
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isRunning() const { return timer_.isActive(); }

    std::function<void(Timer* sender)> onTimer;

private:
    void restart();

    QTimer timer_;
    int interval_ = 0;
    bool enabled_ = true;
};

// Keeps the hint of the element under the pointer: brought up to date each
// time the event queue runs empty, so a hint changed while the pointer rests
// on its element shows too. Emits hintChanged when the text changes.
class HintTracker : public QObject {
    Q_OBJECT
public:
    // Follows the pointer over the given window and its elements.
    explicit HintTracker(QWidget* window);

    QString hint() const { return hint_; }
    // Re-reads the hint under the pointer now.
    void update();

signals:
    void hintChanged(const QString& hint);

private:
    QPointer<QWidget> window_;
    QString hint_;
};

} // namespace plat
