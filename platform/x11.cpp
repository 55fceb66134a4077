/*
 * Borrows the X connection Qt already holds and interns atoms on it, each lookup waiting for the
 * server's reply.
 */
#include "platform/x11.h"

#include "platform/windowsystem.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace plat::x11 {

bool active() {
    return windowSystem() == WindowSystem::X11;
}

xcb_connection_t* connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    // The 0 (only_if_exists) has the server create a name it does not know yet.
    const auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    // The reply is malloc'ed and the caller's to free.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

} // namespace plat::x11
