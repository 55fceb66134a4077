/*
 * Measures a program's start-up from outside, over an X connection of its own. The constructor
 * subscribes to events about the root's children and sets up DAMAGE; poll() then drains the queue
 * and passes each event to handle(). A creation event attaches a damage object, the first suitable
 * map picks the watched window, and damage to it builds up the first frame and then the strip
 * time. reset() must come before each measurement, since it sets the start that times count from.
 */
#include "bench/startup/xwatch.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <poll.h>

#include <cstdlib>

XWatch::XWatch(const QString& display) {
    int screenNumber = 0;
    connection_ = xcb_connect(display.toLocal8Bit().constData(), &screenNumber);
    // xcb_connect returns an object even when it fails, and that object still has to be
    // disconnected; the null left behind makes ok() false.
    if (xcb_connection_has_error(connection_)) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber; ++i) {
        xcb_screen_next(&screens);
    }
    root_ = screens.data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    // The reply belongs to the connection's cache and must not be freed, unlike the version reply
    // below.
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_, &xcb_damage_id);
    if (damage == nullptr || !damage->present) {
        return;
    }
    // The extension must hear the client's version before it serves it.
    free(xcb_damage_query_version_reply(connection_, xcb_damage_query_version(connection_, 1, 1),
                                        nullptr));
    // Extension event numbers are assigned by the server, so the code is computed at run time.
    // Until then it stays at -1, which matches no event and keeps ok() false.
    damageEvent_ = damage->first_event + XCB_DAMAGE_NOTIFY;
    xcb_flush(connection_);
}

XWatch::~XWatch() {
    if (connection_ != nullptr) {
        xcb_disconnect(connection_);
    }
}

void XWatch::warpPointer(QPoint to) {
    // With no source window the move is unconditional, and the target counts from the root's
    // corner.
    xcb_warp_pointer(connection_, XCB_NONE, root_, 0, 0, 0, 0, int16_t(to.x()), int16_t(to.y()));
    xcb_flush(connection_);
}

// The known windows are kept, so one created before the reset can still be picked when it is
// mapped later.
void XWatch::reset(Clock::time_point start, QRect strip, std::optional<QPoint> pointTo) {
    start_ = start;
    strip_ = strip;
    pointTo_ = pointTo;
    watched_ = 0;
    drawn_ = QRegion();
    mapped_.reset();
    firstFrame_.reset();
    stripDrawn_.reset();
    gone_ = false;
}

double XWatch::since() const {
    return std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
}

void XWatch::poll(std::chrono::milliseconds wait) {
    pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
    ::poll(&fd, 1, int(wait.count()));
    // Drained until empty: events already read into xcb's queue would not wake the next ::poll.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        handle(event);
        free(event);
    }
}

void XWatch::handle(const void* raw) {
    const auto* event = static_cast<const xcb_generic_event_t*>(raw);
    // The top bit only marks events sent by another client.
    const int type = event->response_type & 0x7f;
    if (type == XCB_CREATE_NOTIFY) {
        const auto* e = static_cast<const xcb_create_notify_event_t*>(raw);
        if (e->parent == root_) {
            created(e->window, QRect(e->x, e->y, e->width, e->height));
        }
    } else if (type == XCB_CONFIGURE_NOTIFY) {
        const auto* e = static_cast<const xcb_configure_notify_event_t*>(raw);
        if (const auto w = windows_.find(e->window); w != windows_.end()) {
            w->second = QRect(e->x, e->y, e->width, e->height);
        }
    } else if (type == XCB_MAP_NOTIFY) {
        const auto* e = static_cast<const xcb_map_notify_event_t*>(raw);
        // Menus and tooltips bypass the window manager through override_redirect and are not
        // picked.
        if (watched_ == 0 && !e->override_redirect && windows_.count(e->window) != 0) {
            watched_ = e->window;
            mapped_ = since();
        }
    } else if (type == XCB_UNMAP_NOTIFY || type == XCB_DESTROY_NOTIFY) {
        // Unmap and destroy events hold the window id at the same place, so one cast serves both.
        const auto* e = static_cast<const xcb_unmap_notify_event_t*>(raw);
        gone_ = gone_ || (watched_ != 0 && e->window == watched_);
        if (type == XCB_DESTROY_NOTIFY) {
            windows_.erase(e->window);
        }
    } else if (type == damageEvent_) {
        const auto* e = static_cast<const xcb_damage_notify_event_t*>(raw);
        damaged(e->drawable, QRect(e->area.x, e->area.y, e->area.width, e->area.height));
    }
}

void XWatch::created(unsigned window, QRect geometry) {
    windows_[window] = geometry;
    // Watched from its creation, so no drawing after the map is missed.
    xcb_damage_create(connection_, xcb_generate_id(connection_), window,
                      XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    xcb_flush(connection_);
}

void XWatch::damaged(unsigned window, QRect area) {
    if (window != watched_ || watched_ == 0) {
        return;
    }
    const QRect whole(QPoint(0, 0), windows_[window].size());
    if (!firstFrame_) {
        drawn_ += area;
        // Two paints of 800x300, one above the other, complete an 800x600 window; damage beyond
        // its edges is cut off first.
        if (drawn_.intersected(whole) == QRegion(whole)) {
            firstFrame_ = since();
            if (pointTo_) {
                warpPointer(*pointTo_);
            }
        }
        return;
    }
    // A small drawing in the strip, not a repaint of the whole window.
    if (!stripDrawn_ && !strip_.isEmpty() && strip_.contains(area)) {
        stripDrawn_ = since();
    }
}
