#include "platform/warmup.h"

#include <QDBusConnection>
#include <QThreadPool>

#include <mutex>

#include <sys/stat.h>

#if defined(VORLO_FONTCONFIG)
#include <fontconfig/fontconfig.h>
#endif

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace plat {

namespace {

std::mutex configurationMutex;
Background<bool> configuration; // loading the font configuration, if started

} // namespace

void loadFontConfigurationAhead() {
#if defined(VORLO_FONTCONFIG)
    const std::lock_guard lock(configurationMutex);
    if (!configuration.valid()) {
        configuration = Background<bool>([] { return FcInit() == FcTrue; });
    }
#endif
}

void waitForFontConfiguration() {
    Background<bool> loading;
    {
        const std::lock_guard lock(configurationMutex);
        loading = configuration;
    }
    if (loading.valid()) {
        (void)loading.get();
    }
}

namespace {

// Whether the session bus is reached without starting one: a bus that is
// not running yet is started by forking a helper (autolaunch), and a fork
// while the start-up's other threads run may leave that helper hanging.
bool sessionBusRuns() {
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty()) {
        return !address.contains("autolaunch:");
    }
    // The user's bus where the environment names none.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat st {};
    return !runtime.isEmpty() && ::stat((runtime + "/bus").constData(), &st) == 0 &&
           S_ISSOCK(st.st_mode);
}

} // namespace

void connectSessionBusAhead() {
    if (sessionBusRuns()) {
        // Not waited for: the connection is Qt's to keep.
        (void)Background<bool>([] { return QDBusConnection::sessionBus().isConnected(); });
    }
}

void letIdleWorkersEnd() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, allocatorArenas);
    mallopt(M_TRIM_THRESHOLD, allocatorTrimBytes);
#endif
    QThreadPool::globalInstance()->setExpiryTimeout(workerIdleLimit);
}

void returnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace plat
