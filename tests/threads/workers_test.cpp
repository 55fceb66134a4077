// Work on the worker threads: every item done once, also when no worker is
// free, and a background job's result available to whoever waits for it.
#include "threads/workers.h"

#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using threads::Background;
using threads::parallelFor;

TEST(ParallelFor, DoesEveryItemOnceSpreadOverThreads) {
    for (const std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(53)}) {
        std::vector<std::atomic<int>> calls(count);
        std::mutex mutex;
        std::set<QThread*> threads;
        parallelFor(count, [&](std::size_t i) {
            ++calls[i];
            QThread::msleep(2); // long enough for the workers to join in
            std::lock_guard lock(mutex);
            threads.insert(QThread::currentThread());
        });
        for (std::size_t i = 0; i < count; ++i) {
            EXPECT_EQ(calls[i].load(), 1) << "item " << i << " of " << count;
        }
        if (count == 53 && threads::Workers::shared().maxThreadCount() > 1) {
            EXPECT_GT(threads.size(), 1u) << "all items ran on one thread";
        }
    }
}

// Every worker held by outer jobs that each spread work of their own: the
// inner work must still finish, done by the threads that wait for it.
TEST(ParallelFor, FinishesWhenEveryWorkerIsBusyWaiting) {
    const int workers = threads::Workers::shared().maxThreadCount();
    std::atomic<int> inner = 0;
    parallelFor(std::size_t(workers) * 2,
                [&](std::size_t) { parallelFor(8, [&](std::size_t) { ++inner; }); });
    EXPECT_EQ(inner.load(), workers * 2 * 8);
}

TEST(Background, GivesTheJobsResultAndRunsItOnlyOnce) {
    std::atomic<int> runs = 0;
    const Background<int> job([&runs] {
        ++runs;
        return 42;
    });
    const Background<int> copy = job;
    EXPECT_EQ(job.get(), 42);
    EXPECT_EQ(copy.get(), 42);
    threads::Workers::shared().end();
    EXPECT_EQ(runs.load(), 1);
}

TEST(Background, RunsOnTheWaitingThreadWhenNoWorkerIsFree) {
    threads::Workers& global = threads::Workers::shared();
    // Hold every worker until the job's result is in.
    std::atomic<bool> release = false;
    const int workers = global.maxThreadCount();
    for (int i = 0; i < workers; ++i) {
        global.start([&release] {
            while (!release) {
                QThread::msleep(1);
            }
        });
    }
    const Background<QThread*> job([] { return QThread::currentThread(); });
    EXPECT_EQ(job.get(), QThread::currentThread());
    release = true;
    global.end();
}

// Counts the worker threads that have ended completely: its destructor runs
// among the last things a thread does, after its job and its idle wait.
struct ThreadEndCounter {
    std::atomic<int>* ended = nullptr;
    ~ThreadEndCounter() {
        if (ended != nullptr) {
            ++*ended;
        }
    }
};

void countThreadEnd(std::atomic<int>& ended) {
    thread_local ThreadEndCounter counter;
    counter.ended = &ended;
}

// end() joins: when it returns, every worker has run to its very end, not
// only finished its jobs; and workers can be started again afterwards.
TEST(Workers, EndJoinsEveryWorkerAndLaterJobsStartNewOnes) {
    static std::atomic<int> ended = 0;
    ended = 0;
    threads::Workers workers;
    for (int round = 1; round <= 2; ++round) {
        std::atomic<int> ran = 0;
        std::atomic<int> held = 0;
        const int jobs = std::min(4, workers.maxThreadCount());
        for (int i = 0; i < jobs; ++i) {
            workers.start([&] {
                countThreadEnd(ended);
                ++held;
                // Every job on a thread of its own while they are held.
                while (held < jobs) {
                    QThread::msleep(1);
                }
                ++ran;
            });
        }
        workers.end();
        EXPECT_EQ(ran.load(), jobs) << "round " << round;
        EXPECT_EQ(ended.load(), round * jobs) << "round " << round;
    }
}

TEST(Workers, AnIdleWorkerEndsAndAnotherTakesTheNextJob) {
    static std::atomic<int> ended = 0;
    ended = 0;
    threads::Workers workers;
    workers.setIdleLimit(std::chrono::milliseconds(20));
    std::atomic<int> ran = 0;
    for (int job = 1; job <= 2; ++job) {
        workers.start([&] {
            countThreadEnd(ended);
            ++ran;
        });
        // Generous: the worker ends 20 ms after its job, on a loaded machine later.
        for (int waited = 0; ended < job && waited < 30000; waited += 5) {
            QThread::msleep(5);
        }
        EXPECT_EQ(ended.load(), job);
    }
    EXPECT_EQ(ran.load(), 2);
    workers.end();
}

// Holds every worker of the shared set until released.
class AllWorkersHeld {
public:
    AllWorkersHeld() {
        for (int i = 0; i < threads::Workers::shared().maxThreadCount(); ++i) {
            threads::Workers::shared().start([this] {
                while (!release_) {
                    QThread::msleep(1);
                }
            });
        }
    }
    ~AllWorkersHeld() {
        release_ = true;
        threads::Workers::shared().end();
    }

private:
    std::atomic<bool> release_ = false;
};

// Thrown where the job runs, on the waiting thread or on a worker, the
// exception reaches the thread that waits for the result.
TEST(Background, PassesAnExceptionToTheWaiter) {
    for (const bool onWorker : {false, true}) {
        SCOPED_TRACE(onWorker ? "thrown on a worker" : "thrown on the waiting thread");
        std::optional<AllWorkersHeld> held;
        if (!onWorker) {
            held.emplace();
        }
        std::atomic<QThread*> ranOn = nullptr;
        const Background<int> job([&]() -> int {
            ranOn = QThread::currentThread();
            throw std::runtime_error("no");
        });
        if (onWorker) {
            threads::Workers::shared().end();
            ASSERT_NE(ranOn.load(), nullptr);
        }
        EXPECT_THROW((void)job.get(), std::runtime_error);
        EXPECT_THROW((void)job.get(), std::runtime_error) << "again";
        EXPECT_EQ(ranOn.load() != QThread::currentThread(), onWorker);
    }
}

// wait() returns once a begun job has ended; a job no worker has begun never
// runs then.
TEST(Background, WaitEndsABegunJobsWaitAndDropsAJobNotBegun) {
    std::atomic<int> runs = 0;
    {
        const AllWorkersHeld held;
        const Background<int> queued([&runs] { return ++runs; });
        queued.wait();
        EXPECT_THROW((void)queued.get(), std::future_error);
    }
    EXPECT_EQ(runs.load(), 0);

    std::atomic<bool> finish = false;
    std::atomic<bool> begun = false;
    const Background<int> running([&] {
        begun = true;
        while (!finish) {
            QThread::msleep(1);
        }
        return 7;
    });
    while (!begun) {
        QThread::msleep(1);
    }
    std::thread finisher([&finish] {
        QThread::msleep(20);
        finish = true;
    });
    running.wait();
    EXPECT_TRUE(finish.load());
    EXPECT_EQ(running.get(), 7);
    finisher.join();
    threads::Workers::shared().end();
}

} // namespace
