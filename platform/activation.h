#pragma once
// Bringing the program's window forward as the desktop allows it.
//
// A desktop with focus-stealing prevention lets a window come forward when
// the request carries proof of a recent user action: the launcher hands the
// program it starts a token for that, on X11 the startup notification id
// (DESKTOP_STARTUP_ID, its "_TIME<n>" suffix the X server time of the
// launching click), on Wayland an xdg-activation token
// (XDG_ACTIVATION_TOKEN). A later start of the game passes its token on to
// the running game (platform/handover.h), which presents its window with it.

#include "platform/handover.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <optional>

class QWidget;

namespace plat {

// Whether text can be a launch token (handover::isLaunchToken).
inline constexpr qsizetype maxLaunchToken = qsizetype(handover::maxLaunchToken);
bool isLaunchToken(QByteArrayView text);

// The X server time that a startup notification id ends with
// ("..._TIME<decimal>"); nullopt without one, for a malformed number or for
// 0, which is no time at all.
std::optional<std::uint32_t> startupIdTime(QByteArrayView id);

// --- presenting a window ---------------------------------------------------
// Restores a minimised window through the window manager, keeping its size
// and its maximised state, and brings it to the front. With a launch token
// the desktop's activation carries it (on X11 also ending the launcher's
// busy feedback for it); without one the window asks for itself, which a
// desktop may refuse.
void presentWindow(QWidget* window, const QByteArray& token);

} // namespace plat
