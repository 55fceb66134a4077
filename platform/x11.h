#pragma once
// The X server connection that Qt's X11 platform holds, for the few things
// the window manager is told directly. Null on any other platform.

#include <xcb/xcb.h>

namespace plat::x11 {

bool active();
xcb_connection_t* connection();
// The atom of this name, interned on the connection; XCB_ATOM_NONE on error.
xcb_atom_t atom(xcb_connection_t* c, const char* name);

} // namespace plat::x11
