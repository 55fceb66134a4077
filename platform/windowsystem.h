#pragma once
// Which window system Qt's platform plugin draws on, decided by the plugin's
// name alone; every question of X11 or Wayland starts here.

namespace plat {

enum class WindowSystem {
    X11,     // Qt's "xcb"
    Wayland, // "wayland" and its variants ("wayland-egl", ...)
    Other,   // offscreen, minimal and the like
};

// The window system of the running application object.
WindowSystem windowSystem();

} // namespace plat
