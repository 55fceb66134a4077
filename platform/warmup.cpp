#include "platform/warmup.h"

#include <QDBusConnection>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QThreadPool>

#include <chrono>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace plat {

FontsAhead::FontsAhead(const QStringList& families)
    : fonts_([families] {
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
