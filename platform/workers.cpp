#include "platform/workers.h"

#include <condition_variable>
#include <mutex>

namespace plat {

namespace {

// The items of one parallelFor: taken one by one from a shared counter by
// whoever is free, the caller included. A worker that starts after the last
// item was taken finds nothing to do.
struct Items {
    std::function<void(std::size_t)> job;
    std::size_t count = 0;
    std::atomic<std::size_t> next = 0;
    std::size_t finished = 0; // under mutex
    std::mutex mutex;
    std::condition_variable allFinished;

    void work() {
        std::size_t done = 0;
        for (std::size_t i = next++; i < count; i = next++) {
            job(i);
            ++done;
        }
        if (done > 0) {
            std::lock_guard lock(mutex);
            finished += done;
            if (finished == count) {
                allFinished.notify_all();
            }
        }
    }
};

} // namespace

void parallelFor(std::size_t count, const std::function<void(std::size_t)>& job) {
    if (count == 0) {
        return;
    }
    auto items = std::make_shared<Items>();
    items->job = job;
    items->count = count;
    QThreadPool* const pool = QThreadPool::globalInstance();
    const std::size_t helpers = std::min<std::size_t>(
        count - 1, static_cast<std::size_t>(std::max(0, pool->maxThreadCount())));
    for (std::size_t h = 0; h < helpers; ++h) {
        pool->start([items] { items->work(); });
    }
    items->work();
    std::unique_lock lock(items->mutex);
    items->allFinished.wait(lock, [&items] { return items->finished == items->count; });
}

} // namespace plat
