/*
 * Sorts Qt's platform plugin name into three window systems: X11 by exact match, Wayland by
 * prefix, the rest Other.
 */
#include "platform/windowsystem.h"

#include <QGuiApplication>

namespace plat {

WindowSystem windowSystem() {
    const QString name = QGuiApplication::platformName();
    if (name == QLatin1String("xcb")) {
        return WindowSystem::X11;
    }
    if (name.startsWith(QLatin1String("wayland"))) {
        return WindowSystem::Wayland;
    }
    return WindowSystem::Other;
}

} // namespace plat
