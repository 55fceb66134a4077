// Work on the worker threads: every item done once, also when work is
// spread from within spread work, and a background job's result available to
// whoever waits for it.
#include "threads/workers.h"

#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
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
        if (count == 53 && threads::processorsAvailable() > 1) {
            EXPECT_GT(threads.size(), 1u) << "all items ran on one thread";
        }
    }
}

// Outer jobs on every processor that each spread work of their own: the
// inner work must still finish.
TEST(ParallelFor, FinishesWhenEveryWorkerIsBusyWaiting) {
    const int workers = threads::processorsAvailable();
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

// Counts the worker threads that have ended completely: its destructor runs
// among the last things a thread does, after its job.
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
        const int jobs = 4;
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

// A worker's thread ends with its job, without waiting for end().
TEST(Workers, AWorkerEndsWithItsJob) {
    static std::atomic<int> ended = 0;
    ended = 0;
    threads::Workers workers;
    std::atomic<int> ran = 0;
    for (int job = 1; job <= 2; ++job) {
        workers.start([&] {
            countThreadEnd(ended);
            ++ran;
        });
        // Generous: on a loaded machine the thread may end late.
        for (int waited = 0; ended < job && waited < 30000; waited += 5) {
            QThread::msleep(5);
        }
        EXPECT_EQ(ended.load(), job);
    }
    EXPECT_EQ(ran.load(), 2);
    workers.end();
}

// Thrown where the job runs, on a worker or on the thread that asks for the
// result at once (before the worker began), the exception reaches the thread
// that waits for the result.
TEST(Background, PassesAnExceptionToTheWaiter) {
    for (const bool onWorker : {false, true}) {
        SCOPED_TRACE(onWorker ? "thrown on a worker" : "asked for at once");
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
        if (onWorker) {
            EXPECT_NE(ranOn.load(), QThread::currentThread());
        }
        threads::Workers::shared().end();
    }
}

// wait() returns once a begun job has ended; a job its worker has not begun
// by then never runs, and its result is a broken promise.
TEST(Background, WaitEndsABegunJobsWaitAndDropsAJobNotBegun) {
    for (int round = 0; round < 20; ++round) {
        std::atomic<int> runs = 0;
        const Background<int> job([&runs] { return ++runs; });
        job.wait();
        const int seen = runs.load();
        threads::Workers::shared().end();
        EXPECT_EQ(runs.load(), seen) << "ran after wait() returned";
        if (seen == 1) {
            EXPECT_EQ(job.get(), 1);
        } else {
            EXPECT_EQ(seen, 0);
            EXPECT_THROW((void)job.get(), std::future_error);
        }
    }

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
