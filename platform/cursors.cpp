/*
 * Keeps pointer shapes by number and puts them on widgets. A widget carries its number as a
 * dynamic property, so a shape registered later still finds its widgets by asking all of them. The
 * screen-wide pointer takes a single entry on Qt's stack of override cursors, and overrideActive_
 * says whether that entry is there.
 */
#include "platform/cursors.h"

#include <QApplication>
#include <QPixmap>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace plat {

namespace {

constexpr const char* idProperty = "vorloCursorId";

// Live registries, the newest last.
std::vector<Cursors*>& registries() {
    static std::vector<Cursors*> live;
    return live;
}

void applyShape(QWidget* widget, int id) {
    if (id == 0) {
        widget->unsetCursor();
    } else if (Cursors* registry = Cursors::active()) {
        widget->setCursor(registry->cursor(id));
    } else {
        widget->setCursor(Qt::ArrowCursor);
    }
}

} // namespace

Cursors::Cursors(QObject* parent)
    : QObject(parent) {
    registries().push_back(this);
}

Cursors::~Cursors() {
    // The entry belongs to the application and would otherwise outlast this registry.
    if (overrideActive_) {
        QApplication::restoreOverrideCursor();
    }
    auto& live = registries();
    // Searched for by value, as registries need not go in the reverse order of their creation.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

Cursors* Cursors::active() {
    return registries().empty() ? nullptr : registries().back();
}

void Cursors::add(int id, const QImage& picture, QPoint hotSpot) {
    // Qt takes a dense pixmap's hot spot in its logical pixels.
    QPixmap shape = QPixmap::fromImage(picture);
    const qreal ratio = picture.devicePixelRatio();
    shape.setDevicePixelRatio(ratio);
    // At ratio 2 a hot spot of (20, 10) in the picture becomes (10, 5). The shape must be stored
    // before the widgets are refreshed, as they fetch it from the map.
    shapes_[id] = QCursor(shape, qRound(hotSpot.x() / ratio), qRound(hotSpot.y() / ratio));
    refreshWidgets(id);
    if (overrideActive_ && screenCursor_ == id) {
        QApplication::changeOverrideCursor(shapes_[id]);
    }
}

QCursor Cursors::cursor(int id) const {
    const auto it = shapes_.find(id);
    return it == shapes_.end() ? QCursor(Qt::ArrowCursor) : it->second;
}

void Cursors::setScreenCursor(int id) {
    if (id == screenCursor_) {
        return;
    }
    screenCursor_ = id;
    if (id == 0) {
        if (overrideActive_) {
            QApplication::restoreOverrideCursor();
            overrideActive_ = false;
        }
    } else if (overrideActive_) {
        // Replaces our entry; another setOverrideCursor() would stack a second one, and a single
        // restore would then not bring the widgets' pointers back.
        QApplication::changeOverrideCursor(cursor(id));
    } else {
        QApplication::setOverrideCursor(cursor(id));
        overrideActive_ = true;
    }
}

void Cursors::refreshWidgets(int id) const {
    // applyShape() takes its shapes from the active registry, so an older one has nothing to
    // refresh.
    if (active() != this) {
        return;
    }
    for (QWidget* widget : QApplication::allWidgets()) {
        if (cursorId(widget) == id && id != 0) {
            applyShape(widget, id);
        }
    }
}

void setCursorId(QWidget* widget, int id) {
    widget->setProperty(idProperty, id);
    applyShape(widget, id);
}

int cursorId(const QWidget* widget) {
    // A widget that was never given an id has no such property, and the invalid QVariant reads as
    // 0.
    return widget->property(idProperty).toInt();
}

} // namespace plat
