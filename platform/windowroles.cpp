#include "platform/windowroles.h"

#include "platform/x11.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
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
    // Qt gives only dialog-type windows a WM_TRANSIENT_FOR.
    owned->setWindowFlags((owned->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    owned->winId();
    owner->winId();
    owned->windowHandle()->setTransientParent(owner->windowHandle());
    new Belonging(owned, owner);
}

bool compositorPlacesWindows() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void showOnWorkArea(QWidget* window) {
    if (compositorPlacesWindows()) {
        // A Wayland client knows neither the panels nor its own place: it
        // asks for the usable area and lays itself out to what it gets.
        window->showMaximized();
    } else {
        window->show();
    }
}

} // namespace plat
