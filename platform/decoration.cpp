#include "platform/decoration.h"

#include "platform/windowroles.h"

#include "xdg-decoration-unstable-v1-client-protocol.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include <cstring>

namespace plat {
namespace {

// The compositor's decoration manager, bound once on a queue of the
// program's own: nothing of Qt's queue is dispatched here, and the
// decoration's events, which we do not need, wait there unread.
class DecorationManager {
public:
    static DecorationManager* of(wl_display* display) {
        static DecorationManager manager(display);
        return manager.manager_ != nullptr ? &manager : nullptr;
    }
    zxdg_toplevel_decoration_v1* decorate(xdg_toplevel* toplevel) {
        auto* decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(manager_, toplevel);
        zxdg_toplevel_decoration_v1_set_mode(decoration,
                                             ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
        wl_display_flush(display_);
        return decoration;
    }

private:
    explicit DecorationManager(wl_display* display)
        : display_(display)
        , queue_(wl_display_create_queue(display)) {
        auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue_);
        wl_registry* registry = wl_display_get_registry(wrapped);
        wl_proxy_wrapper_destroy(wrapped);
        static constexpr wl_registry_listener listener{
            .global =
                [](void* data, wl_registry* r, uint32_t name, const char* interface, uint32_t) {
                    if (std::strcmp(interface, zxdg_decoration_manager_v1_interface.name) == 0) {
                        *static_cast<zxdg_decoration_manager_v1**>(data) =
                            static_cast<zxdg_decoration_manager_v1*>(wl_registry_bind(
                                r, name, &zxdg_decoration_manager_v1_interface, 1));
                    }
                },
            .global_remove = [](void*, wl_registry*, uint32_t) {},
        };
        wl_registry_add_listener(registry, &listener, &manager_);
        wl_display_roundtrip_queue(display, queue_);
        wl_registry_destroy(registry);
    }

    wl_display* display_;
    wl_event_queue* queue_;
    zxdg_decoration_manager_v1* manager_ = nullptr;
};

// Follows the window's surface: Qt makes its toplevel as the window shows
// and takes it down as it hides, so each showing asks anew, before the
// compositor's first configure of that toplevel is handled.
class SelfDecoration : public QObject {
public:
    SelfDecoration(QWidget* widget, DecorationManager* manager)
        : QObject(widget)
        , widget_(widget)
        , manager_(manager) {
        widget->installEventFilter(this);
    }
    ~SelfDecoration() override { forget(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A minimised window keeps its toplevel: its spontaneous hide and
        // show do not count.
        if (watched == widget_ && event->spontaneous()) {
            return false;
        }
        if (watched == widget_ && event->type() == QEvent::Show) {
            // The widget's show event comes before its window's surface;
            // the compositor's answer to that surface is queued after this.
            QMetaObject::invokeMethod(this, &SelfDecoration::ask, Qt::QueuedConnection);
        } else if (watched == widget_ && event->type() == QEvent::Hide) {
            // Qt takes the toplevel down before it tells the hide, and the
            // compositor its decoration with it: only our side is left.
            forget();
        } else if (event->type() == QEvent::PlatformSurface &&
                   static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                       QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
            release(); // before its toplevel, as the protocol asks
        }
        return false;
    }

private:
    void ask() {
        QWindow* window = widget_->windowHandle();
        if (decoration_ != nullptr || window == nullptr || window->handle() == nullptr) {
            return;
        }
        auto* toplevel = static_cast<xdg_toplevel*>(
            QGuiApplication::platformNativeInterface()->nativeResourceForWindow("xdg_toplevel",
                                                                                window));
        if (toplevel != nullptr) {
            window->installEventFilter(this);
            decoration_ = manager_->decorate(toplevel);
        }
    }
    void release() {
        if (decoration_ != nullptr) {
            zxdg_toplevel_decoration_v1_destroy(decoration_);
            decoration_ = nullptr;
        }
    }
    void forget() {
        if (decoration_ != nullptr) {
            wl_proxy_destroy(reinterpret_cast<wl_proxy*>(decoration_));
            decoration_ = nullptr;
        }
    }

    QWidget* widget_;
    DecorationManager* manager_;
    zxdg_toplevel_decoration_v1* decoration_ = nullptr;
};

} // namespace

void decorateItself(QWidget* window) {
    if (!compositorPlacesWindows()) {
        return;
    }
    auto* display = static_cast<wl_display*>(
        QGuiApplication::platformNativeInterface()->nativeResourceForIntegration("wl_display"));
    if (display == nullptr) {
        return;
    }
    if (DecorationManager* manager = DecorationManager::of(display)) {
        new SelfDecoration(window, manager);
    }
}

} // namespace plat
