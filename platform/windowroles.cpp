#include "platform/windowroles.h"

#include "platform/decoration.h"
#include "platform/windowsystem.h"
#include "platform/x11.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace plat {
namespace {

// Adds "no taskbar entry, no pager entry" to the window's _NET_WM_STATE. Only
// for a window that is not mapped yet: the window manager reads the property
// when the window maps (and removes it when the window is withdrawn), and Qt
// merges its own states into what it finds there.
void skipTaskbarBeforeMapping(QWidget* window) {
    xcb_connection_t* c = x11::connection();
    if (c == nullptr) {
        return;
    }
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t state = x11::atom(c, "_NET_WM_STATE");
    std::vector<xcb_atom_t> atoms;
    const auto cookie = xcb_get_property(c, 0, id, state, XCB_ATOM_ATOM, 0, 64);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, cookie, nullptr), &std::free);
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        atoms.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
    }
    for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const xcb_atom_t a = x11::atom(c, name);
        if (a != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), a) == atoms.end()) {
            atoms.push_back(a);
        }
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(atoms.size()), atoms.data());
    xcb_flush(c);
}

// Follows the owner: marks the owned window before every showing, hides it
// while the owner is minimised and shows it again when the owner is back.
class Belonging : public QObject {
public:
    Belonging(QWidget* owned, QWidget* owner)
        : QObject(owned)
        , owned_(owned)
        , owner_(owner) {
        owned->installEventFilter(this);
        owner->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == owned_ && event->type() == QEvent::Show && !event->spontaneous() &&
            x11::active()) {
            skipTaskbarBeforeMapping(owned_);
        } else if (watched == owner_ && owner_ != nullptr) {
            if (event->type() == QEvent::WindowStateChange) {
                followOwnerState();
            } else if (event->type() == QEvent::WindowActivate) {
                // Wayland tells no restore; the owner being active again is one.
                showAgain();
            }
        }
        return false;
    }

private:
    void followOwnerState() {
        if (!owner_->isMinimized()) {
            // Under Wayland this is only Qt taking the minimised state back
            // (see compositorPlacesWindows); activation tells the return.
            if (!compositorPlacesWindows()) {
                showAgain();
            }
        } else if (owned_->isVisible()) {
            hiddenWithOwner_ = true;
            owned_->hide();
        }
    }
    void showAgain() {
        if (!hiddenWithOwner_ || owner_->isMinimized()) {
            return;
        }
        hiddenWithOwner_ = false;
        // The window manager may have iconified it with its owner.
        owned_->setWindowState(owned_->windowState() & ~Qt::WindowMinimized);
        owned_->show();
    }

    QWidget* owned_;
    QPointer<QWidget> owner_;
    bool hiddenWithOwner_ = false;
};

// Marks a widget drawn inside its owner and keeps it there: in front of the
// owner's elements whenever it is shown, centred again when the owner takes
// a new size (a compositor may grant the table its size after the first
// showing). It keeps the window flags the widget had as a window.
class DrawnInside : public QObject {
public:
    DrawnInside(QWidget* part, QWidget* owner, Qt::WindowFlags flags)
        : QObject(part)
        , part_(part)
        , owner_(owner)
        , flags_(flags) {
        part->installEventFilter(this);
        owner->installEventFilter(this);
    }
    Qt::WindowFlags windowFlags() const { return flags_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (part_->parentWidget() != owner_) {
            return false;
        }
        if (watched == part_ && event->type() == QEvent::Show) {
            part_->raise();
        } else if (watched == owner_ && event->type() == QEvent::Resize) {
            part_->move(centredOver(part_, owner_));
        }
        return false;
    }

private:
    QWidget* part_;
    QPointer<QWidget> owner_;
    Qt::WindowFlags flags_;
};

DrawnInside* drawnInside(const QWidget* widget) {
    for (QObject* child : widget->children()) {
        if (auto* mark = dynamic_cast<DrawnInside*>(child)) {
            return mark;
        }
    }
    return nullptr;
}

// Covers its owner and takes every mouse event meant for what lies below.
class Shield : public QWidget {
public:
    explicit Shield(QWidget* owner)
        : QWidget(owner) {
        setGeometry(owner->rect());
        owner->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
        }
        return false;
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
    void mouseMoveEvent(QMouseEvent* event) override { event->accept(); }
    void wheelEvent(QWheelEvent* event) override { event->accept(); }
};

} // namespace

void nameWindowClassInstance(const char* instance) {
    if (!qEnvironmentVariableIsSet("RESOURCE_NAME")) {
        qputenv("RESOURCE_NAME", instance);
    }
}

void nameApplication(const QString& className, const QString& desktopFileName) {
    QCoreApplication::setApplicationName(className);
    QGuiApplication::setDesktopFileName(desktopFileName);
}

void belongTo(QWidget* owned, QWidget* owner) {
    Q_ASSERT(owned->isWindow() && owner->isWindow() && !owned->isVisible());
    if (compositorPlacesWindows()) {
        const Qt::WindowFlags flags = owned->windowFlags();
        owned->setParent(owner, Qt::Widget);
        owned->hide();
        new DrawnInside(owned, owner, flags);
        return;
    }
    // Qt gives only dialog-type windows a WM_TRANSIENT_FOR.
    owned->setWindowFlags((owned->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    owned->winId();
    owner->winId();
    owned->windowHandle()->setTransientParent(owner->windowHandle());
    new Belonging(owned, owner);
}

bool drawnInsideOwner(const QWidget* owned) {
    const DrawnInside* mark = drawnInside(owned);
    return mark != nullptr && owned->parentWidget() != nullptr;
}

void standAlone(QWidget* owned) {
    DrawnInside* mark = drawnInside(owned);
    if (mark == nullptr || owned->parentWidget() == nullptr) {
        return;
    }
    const Qt::WindowFlags flags = mark->windowFlags();
    delete mark;
    const bool shown = owned->isVisibleTo(owned->parentWidget());
    owned->setParent(nullptr, flags);
    owned->setVisible(shown);
}

QPoint centredOver(const QWidget* owned, const QWidget* owner) {
    QRect area;
    if (owner != nullptr && owned->parentWidget() == owner) {
        area = owner->rect();
    } else if (owner != nullptr) {
        area = owner->geometry();
    } else {
        area = QGuiApplication::primaryScreen()->availableGeometry();
    }
    return {area.x() + (area.width() - owned->width()) / 2,
            area.y() + (area.height() - owned->height()) / 2};
}

ModalInsideOwner::ModalInsideOwner(QWidget* part) {
    if (!drawnInsideOwner(part)) {
        return;
    }
    shield_ = new Shield(part->parentWidget());
    shield_->show();
    part->raise();
}

ModalInsideOwner::~ModalInsideOwner() {
    delete shield_.data();
}

bool compositorPlacesWindows() {
    return windowSystem() == WindowSystem::Wayland;
}

void showOnWorkArea(QWidget* window) {
    if (compositorPlacesWindows()) {
        // A Wayland client knows neither the panels nor its own place: it
        // asks for the usable area and lays itself out to what it gets.
        decorateItself(window);
        window->showMaximized();
    } else {
        window->show();
    }
}

} // namespace plat
