#include "platform/activation.h"

#include "platform/handover.h"
#include "platform/windowroles.h"
#include "platform/x11.h"

#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstring>

namespace plat {
namespace {

using handover::activationTokenVariable;

// --- X11 -----------------------------------------------------------------

xcb_window_t rootOf(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// A map request is how a client asks for its iconified window back
// (ICCCM 4.1.4); it leaves _NET_WM_STATE alone, so a window the manager
// keeps maximised comes back at its size, unlike Qt's showNormal().
void mapIconified(xcb_connection_t* c, xcb_window_t window) {
    xcb_map_window(c, window);
}

// _NET_ACTIVE_WINDOW from an application (source 1) with the time of the
// user action behind the request, which the manager weighs against the
// focused window's last use.
void askActivation(xcb_connection_t* c, xcb_window_t window, std::uint32_t time) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = x11::atom(c, "_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 1;
    message.data.data32[1] = time;
    message.data.data32[2] = XCB_WINDOW_NONE;
    xcb_send_event(c, 0, rootOf(c),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
}

// A startup notification message goes to the root window in pieces of 20
// bytes, the first of type _NET_STARTUP_INFO_BEGIN, the rest
// _NET_STARTUP_INFO, the text ending with its NUL; `window` is one of the
// sender's windows.
void sendStartupMessage(xcb_connection_t* c, xcb_window_t window, const QByteArray& text) {
    const xcb_atom_t begin = x11::atom(c, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = x11::atom(c, "_NET_STARTUP_INFO");
    const QByteArray bytes = text + '\0';
    for (qsizetype at = 0; at < bytes.size(); at += 20) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 8;
        message.window = window;
        message.type = at == 0 ? begin : more;
        std::memcpy(message.data.data8, bytes.constData() + at,
                    size_t(std::min<qsizetype>(20, bytes.size() - at)));
        xcb_send_event(c, 0, rootOf(c), XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&message));
    }
}

// The window names the launch it answers (_NET_STARTUP_ID), which mutter
// and kwin take as a request to activate it with that launch's time; the
// explicit request follows for the other managers; then the launcher's busy
// feedback ends.
void presentOnX11(QWidget* window, const QByteArray& startupId) {
    xcb_connection_t* c = x11::connection();
    if (c == nullptr) {
        return;
    }
    const auto id = static_cast<xcb_window_t>(window->winId());
    if (window->isMinimized()) {
        mapIconified(c, id);
    }
    window->raise();
    if (startupId.isEmpty()) {
        window->activateWindow();
    } else {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, x11::atom(c, "_NET_STARTUP_ID"),
                            x11::atom(c, "UTF8_STRING"), 8, uint32_t(startupId.size()),
                            startupId.constData());
        if (const auto time = startupIdTime(startupId)) {
            askActivation(c, id, *time);
        } else {
            window->activateWindow();
        }
        sendStartupMessage(c, id, "remove: ID=" + startupId);
    }
    xcb_flush(c);
}

// --- Wayland and the rest ------------------------------------------------

// Qt's xdg-shell integration activates the surface with the token in
// XDG_ACTIVATION_TOKEN, and removes the variable, when a window asks to be
// activated, at once; without one it can only ask for itself. Where the
// compositor has no activation the variable is left unread: it goes too.
void presentElsewhere(QWidget* window, const QByteArray& token) {
    if (window->isMinimized()) {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    }
    window->raise();
    const bool withToken = !token.isEmpty() && compositorPlacesWindows();
    if (withToken) {
        qputenv(activationTokenVariable, token);
    }
    window->activateWindow();
    if (withToken) {
        qunsetenv(activationTokenVariable);
    }
}

} // namespace

bool isLaunchToken(QByteArrayView text) {
    return handover::isLaunchToken(std::string_view(text.data(), size_t(text.size())));
}

std::optional<std::uint32_t> startupIdTime(QByteArrayView id) {
    constexpr QByteArrayView mark("_TIME");
    const qsizetype at = id.lastIndexOf(mark);
    if (at < 0) {
        return std::nullopt;
    }
    const QByteArrayView digits = id.sliced(at + mark.size());
    if (digits.isEmpty() || digits.size() > 10 ||
        !std::all_of(digits.begin(), digits.end(),
                     [](char ch) { return ch >= '0' && ch <= '9'; })) {
        return std::nullopt;
    }
    std::uint64_t time = 0;
    for (const char ch : digits) {
        time = time * 10 + std::uint64_t(ch - '0');
    }
    if (time == 0 || time > UINT32_MAX) {
        return std::nullopt;
    }
    return std::uint32_t(time);
}

void presentWindow(QWidget* window, const QByteArray& token) {
    if (x11::active()) {
        presentOnX11(window, token);
    } else {
        presentElsewhere(window, token);
    }
}

} // namespace plat
