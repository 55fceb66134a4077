#pragma once
// How the program's windows present themselves to the desktop: the one
// taskbar entry of the main window, the windows that belong to it, and what
// a Wayland compositor decides instead of the program.

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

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
//
// Where the compositor places windows (Wayland), it alone decides where a
// window of its own appears, and some put it in a corner over the table. So
// there `owned` is drawn inside `owner` instead: a part of it, in front of
// its elements whenever it is shown, that goes and comes with it by itself.
void belongTo(QWidget* owned, QWidget* owner);

// Whether `owned` is drawn inside its owner (see belongTo).
bool drawnInsideOwner(const QWidget* owned);

// Makes a window drawn inside its owner a window of its own again, for an
// owner that is hidden; it keeps the window flags it had before belongTo.
// Does nothing to any other widget.
void standAlone(QWidget* owned);

// The top-left corner that centres `owned`, at its present size, over
// `owner`: in the owner's coordinates where it is drawn inside it, on the
// screen where the owner is a window. Without an owner, over the primary
// screen's work area. Halves are rounded towards zero.
QPoint centredOver(const QWidget* owned, const QWidget* owner);

// While it lives, a widget drawn inside its owner is modal there: the
// owner's other elements take no mouse input. For a window of its own it
// does nothing (there the window system keeps the modality).
class ModalInsideOwner {
public:
    explicit ModalInsideOwner(QWidget* part);
    ~ModalInsideOwner();
    ModalInsideOwner(const ModalInsideOwner&) = delete;
    ModalInsideOwner& operator=(const ModalInsideOwner&) = delete;

private:
    QPointer<QWidget> shield_;
};

// --- the kind of desktop ---------------------------------------------------
// True where a compositor places and sizes windows and the pointer cannot be
// moved by a program (Wayland); false on X11 and on the offscreen platform.
bool compositorPlacesWindows();

// Shows a main window on the whole usable area: on X11 where it was placed
// (the work area), on Wayland maximised, as the compositor grants it.
void showOnWorkArea(QWidget* window);

} // namespace plat
