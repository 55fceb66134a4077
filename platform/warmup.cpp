#include "platform/warmup.h"

#include <QDBusConnection>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QThreadPool>

#include <chrono>
#include <mutex>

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

} // namespace

void loadFontConfigurationAhead() {
#if defined(VORLO_FONTCONFIG)
    const std::lock_guard lock(configurationMutex);
    if (!configuration.valid()) {
        configuration = Background<bool>([] { return FcInit() == FcTrue; });
    }
#endif
}

FontsAhead::FontsAhead(const QStringList& families)
    : fonts_([families] {
        waitForFontConfiguration();
        (void)QFontDatabase::families();
        for (const QString& family : families) {
            (void)QFontInfo(QFont(family)).family();
        }
        return true;
    }) {}

FontsAhead::~FontsAhead() {
    fonts_.wait();
}

void connectSessionBusAhead() {
    Workers::shared().start([] { (void)QDBusConnection::sessionBus(); });
}

void letIdleWorkersEnd() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, allocatorArenas);
    mallopt(M_TRIM_THRESHOLD, allocatorTrimBytes);
#endif
    Workers::shared().setIdleLimit(std::chrono::milliseconds(workerIdleLimit));
    QThreadPool::globalInstance()->setExpiryTimeout(workerIdleLimit);
}

void returnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace plat
