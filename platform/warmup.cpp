#include "platform/warmup.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

#if defined(__linux__)
#include <dlfcn.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace plat {

namespace {

bool loadFontConfiguration() {
#if defined(__linux__)
    // Qt's font database on Linux reads its fonts through fontconfig, which
    // the process already has loaded; its FcInit loads the configuration
    // and the font caches once, and every later call finds them ready.
    using Init = int (*)();
    const auto init = reinterpret_cast<Init>(dlsym(RTLD_DEFAULT, "FcInit"));
    return init != nullptr && init() != 0;
#else
    return false;
#endif
}

} // namespace

FontsAhead::FontsAhead(const QStringList& families)
    : configuration_(loadFontConfiguration)
    , database_([families] {
        (void)QFontDatabase::families();
        for (const QString& family : families) {
            (void)QFontInfo(QFont(family)).family();
        }
        return true;
    }) {}

FontsAhead::~FontsAhead() {
    configuration_.wait();
    database_.wait();
}

void letIdleWorkersEnd() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, allocatorArenas);
#endif
    QThreadPool::globalInstance()->setExpiryTimeout(workerIdleLimit);
}

void returnFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace plat
