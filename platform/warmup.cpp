#include "platform/warmup.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QThreadPool>

#include "platform/workers.h"

#if defined(__linux__)
#include <dlfcn.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace plat {

void loadFontConfigurationAhead() {
#if defined(__linux__)
    // Qt's font database on Linux reads its fonts through fontconfig, which
    // the process already has loaded; its FcInit loads the configuration
    // and the font caches once, and every later call finds them ready.
    using Init = int (*)();
    const auto init = reinterpret_cast<Init>(dlsym(RTLD_DEFAULT, "FcInit"));
    if (init != nullptr) {
        Workers::shared().start([init] { init(); });
    }
#endif
}

void fillFontDatabaseAhead(const QStringList& families) {
    Workers::shared().start([families] {
        (void)QFontDatabase::families();
        for (const QString& family : families) {
            (void)QFontInfo(QFont(family)).family();
        }
    });
}

void letIdleWorkersEnd() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, allocatorArenas);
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
