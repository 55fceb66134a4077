#pragma once
// How the program's windows present themselves to the desktop: the one
// taskbar entry of the main window, the windows that belong to it, and what
// a Wayland compositor decides instead of the program.

#include <QString>

class QWidget;

namespace plat {

// --- the program's identity ----------------------------------------------
// Before the application object exists: the X11 class instance name, unless
// the user chose one (RESOURCE_NAME, as X clients do).
void nameWindowClassInstance(const char* instance);
// After it exists: the class name ("Vorlo") that taskbars match against the
// desktop entry's StartupWMClass, and the desktop entry's name ("vorlo"),
// which Wayland compositors get as the application id.
void nameApplication(const QString& className, const QString& desktopFileName);

// --- windows that belong to the main window ------------------------------
// `owned` becomes a window of `owner`: transient for it (kept above it and
// without a taskbar or pager entry of its own) and hidden while `owner` is
// minimised, shown again when it comes back. Call before `owned` is first
// shown; both must be top-level widgets, and `owner` must outlive `owned`.
void belongTo(QWidget* owned, QWidget* owner);

// --- the kind of desktop ---------------------------------------------------
// True where a compositor places and sizes windows and the pointer cannot be
// moved by a program (Wayland); false on X11 and on the offscreen platform.
bool compositorPlacesWindows();

// Shows a main window on the whole usable area: on X11 where it was placed
// (the work area), on Wayland maximised, as the compositor grants it.
void showOnWorkArea(QWidget* window);

} // namespace plat
