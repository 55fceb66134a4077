#pragma once
// How table pixels meet the screen: the one place the mapping is done.
//
// The windows are laid out in table pixels, by the layout's own numbers, for
// a virtual work area of (work area / s). One uniform scale s = d x k maps
// table pixels to device pixels:
//  - d is the desktop's own scale, the device pixel ratio the platform
//    reports (Qt's high-DPI scaling, rounding policy PassThrough, so 1.25 or
//    1.5 stay what they are). Qt applies it: widget coordinates are logical
//    pixels of d device pixels each.
//  - k <= 1 is the shrink that makes the table fit a low work area. It is
//    applied here, in the element layer: an element keeps its rectangle in
//    table pixels (what the rules set and read back) and places its widget
//    at that rectangle x k; mouse positions are divided back.
// Pictures and text are made for the device pixels they cover (see
// ImageElement and LabelElement), so nothing on screen is an upscaled bitmap.
//
// k is found at start-up for the primary screen's work area, before any
// window is built, and found anew whenever the table window is given another
// client size: on Wayland the size the compositor configures the window
// with, before its first frame, is the only one to trust (the screen tells
// neither the panels nor, under some compositors, logical pixels). Every
// element then follows (plat::followScale). At k = 1 every mapping below is
// the identity.

#include <QPointF>
#include <QRect>
#include <QSize>

class QWidget;

namespace plat {

// --- The shrink k ---
double tableShrink();
void setTableShrink(double k);

// --- Table pixels to logical (widget) pixels ---
// Left and top rounded to the nearest; the width reaches at least to the
// rounded right edge, so neighbours meet without a gap, and is never less
// than the rounded width, so a picture made for the element fits whole.
QRect toLogical(const QRect& table);
// A length: rounded to the nearest.
int toLogical(int table);
// A point inside an element, back in table pixels of that element: the table
// pixel under it, kept inside the element's table size when the logical
// point lies inside the widget.
QPoint toTable(QPointF logical, QSize tableSize, QSize widgetSize);
// A length in logical pixels (a window's client size) in table pixels:
// rounded down, so the table always lies inside the logical area.
int toTable(int logical);

// --- Device pixels ---
// s = d x k for a widget: its screen's device pixel ratio times k.
double deviceScale(const QWidget* widget);
// s for a window on the primary screen, where the table is first shown;
// known before any window exists.
double startScale();
// The device size a table size covers at scale s, each side rounded to the
// nearest and at least 1.
QSize deviceSize(QSize table, double s);

} // namespace plat
