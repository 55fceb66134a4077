/*
 * Converts between table, logical and device pixels through one shared shrink factor. Going to
 * logical pixels multiplies and rounds to nearest; going back divides and rounds down. At exactly
 * 1.0 the conversions between table and logical pixels bypass the factor. Results already handed
 * out do not follow a later change of it.
 */
#include "platform/tablescale.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cassert>
#include <cmath>

namespace plat {

namespace {

double shrink = 1.0;

int nearest(double v) {
    return static_cast<int>(std::lround(v));
}

// Divides back with a little slack for the binary error of v / k, so a
// logical pixel that starts exactly on a table pixel lands on it.
int floorDiv(double v, double k) {
    // Floor rather than truncation: -0.5 at 0.8 gives -1, not 0, and so stays off the table.
    return static_cast<int>(std::floor(v / k + 1e-9));
}

} // namespace

double tableShrink() {
    return shrink;
}

void setTableShrink(double k) {
    // floorDiv divides by this, so it must not be zero.
    assert(k > 0.0 && k <= 1.0);
    shrink = k;
}

int toLogical(int table) {
    return shrink == 1.0 ? table : nearest(table * shrink);
}

QRect toLogical(const QRect& table) {
    if (shrink == 1.0) {
        return table;
    }
    const int left = nearest(table.x() * shrink);
    const int top = nearest(table.y() * shrink);
    const int right = nearest((table.x() + table.width()) * shrink);
    const int bottom = nearest((table.y() + table.height()) * shrink);
    // Rounded edges alone can lose a pixel: at 0.75, x 1 and width 2 give edges 1 and 2, but the
    // width rounds to 2, which wins.
    return {left, top, std::max(right - left, nearest(table.width() * shrink)),
            std::max(bottom - top, nearest(table.height() * shrink))};
}

QPoint toTable(QPointF logical, QSize tableSize, QSize widgetSize) {
    if (shrink == 1.0) {
        return logical.toPoint();
    }
    QPoint p(floorDiv(logical.x(), shrink), floorDiv(logical.y(), shrink));
    const bool inside = logical.x() >= 0 && logical.y() >= 0 && logical.x() < widgetSize.width() &&
                        logical.y() < widgetSize.height();
    // At 0.75, a table 101 wide may get a widget 76 wide, where 75.9 maps to 101 and is clamped to
    // 100. Points outside stay unclamped.
    if (inside) {
        p.setX(std::clamp(p.x(), 0, std::max(0, tableSize.width() - 1)));
        p.setY(std::clamp(p.y(), 0, std::max(0, tableSize.height() - 1)));
    }
    return p;
}

int toTable(int logical) {
    return shrink == 1.0 ? logical : floorDiv(logical, shrink);
}

double deviceScale(const QWidget* widget) {
    return widget->devicePixelRatioF() * shrink;
}

double startScale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Needs no widget; without a screen the ratio counts as 1.
    return (screen != nullptr ? screen->devicePixelRatio() : 1.0) * shrink;
}

QSize deviceSize(QSize table, double s) {
    return {std::max(1, nearest(table.width() * s)), std::max(1, nearest(table.height() * s))};
}

} // namespace plat
