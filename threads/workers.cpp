#include "threads/workers.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <algorithm>
#include <cassert>
#include <thread>
#include <utility>

#include <sched.h>

namespace threads {

namespace {

thread_local bool onWorker = false;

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

void joinAll(std::vector<std::thread>& threads) {
    for (std::thread& thread : threads) {
        thread.join();
    }
}

} // namespace

Workers& Workers::shared() {
    static Workers workers;
    return workers;
}

Workers::~Workers() {
    end();
}

void Workers::start(std::function<void()> job) {
    if (QCoreApplication::closingDown()) {
        job();
        return;
    }
    std::vector<std::thread> ended;
    {
        const std::lock_guard lock(mutex_);
        // Ended workers are joined by whoever next starts a job or ends them all.
        ended = std::exchange(ended_, {});
        running_.emplace_back([this, job = std::move(job)]() mutable {
            onWorker = true;
            job();
            job = nullptr; // what it holds goes before end() returns
            finished();
        });
    }
    joinAll(ended);
}

// The worker hands its own handle to whoever joins next. Its handle is in
// running_ by then: start() holds the lock until it is.
void Workers::finished() {
    const std::lock_guard lock(mutex_);
    const auto self = std::find_if(running_.begin(), running_.end(), [](const std::thread& t) {
        return t.get_id() == std::this_thread::get_id();
    });
    assert(self != running_.end());
    ended_.push_back(std::move(*self));
    running_.erase(self);
    if (running_.empty()) {
        allFinished_.notify_all();
    }
}

void Workers::end() {
    assert(!onWorker && "a worker cannot wait for itself");
    std::vector<std::thread> threads;
    {
        std::unique_lock lock(mutex_);
        allFinished_.wait(lock, [this] { return running_.empty(); });
        threads = std::exchange(ended_, {});
    }
    joinAll(threads);
}

void endWorkers() {
    Workers::shared().end();
    // Qt's own pool ends its threads here too; it has no way to join them,
    // but none of the program's jobs runs there.
    QThreadPool::globalInstance()->waitForDone();
}

void parallelFor(std::size_t count, const std::function<void(std::size_t)>& job,
                 std::size_t width) {
    if (count == 0) {
        return;
    }
    auto items = std::make_shared<Items>();
    items->job = job;
    items->count = count;
    Workers& workers = Workers::shared();
    std::size_t helpers =
        std::min<std::size_t>(count - 1, static_cast<std::size_t>(processorsAvailable()));
    if (width > 0) {
        helpers = std::min(helpers, width - 1);
    }
    for (std::size_t h = 0; h < helpers; ++h) {
        workers.start([items] { items->work(); });
    }
    items->work();
    std::unique_lock lock(items->mutex);
    items->allFinished.wait(lock, [&items] { return items->finished == items->count; });
}

int processorsAvailable() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return std::max(1, CPU_COUNT(&set));
    }
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

} // namespace threads
