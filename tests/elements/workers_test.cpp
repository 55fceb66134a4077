// Work on the worker threads: every item done once, also when no worker is
// free, and a background job's result available to whoever waits for it.
#include "platform/workers.h"

#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using plat::Background;
using plat::parallelFor;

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
        if (count == 53 && QThreadPool::globalInstance()->maxThreadCount() > 1) {
            EXPECT_GT(threads.size(), 1u) << "all items ran on one thread";
        }
    }
}

// Every worker held by outer jobs that each spread work of their own: the
// inner work must still finish, done by the threads that wait for it.
TEST(ParallelFor, FinishesWhenEveryWorkerIsBusyWaiting) {
    QThreadPool* pool = QThreadPool::globalInstance();
    const int workers = pool->maxThreadCount();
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
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(runs.load(), 1);
}

TEST(Background, RunsOnTheWaitingThreadWhenNoWorkerIsFree) {
    QThreadPool* global = QThreadPool::globalInstance();
    // Hold every worker until the job's result is in.
    std::atomic<bool> release = false;
    const int workers = global->maxThreadCount();
    for (int i = 0; i < workers; ++i) {
        global->start([&release] {
            while (!release) {
                QThread::msleep(1);
            }
        });
    }
    const Background<QThread*> job([] { return QThread::currentThread(); });
    EXPECT_EQ(job.get(), QThread::currentThread());
    release = true;
    global->waitForDone();
}

// Thrown where the job runs, on the waiting thread or on a worker, the
// exception reaches the thread that waits for the result.
TEST(Background, PassesAnExceptionToTheWaiter) {
    for (const bool onWorker : {false, true}) {
        SCOPED_TRACE(onWorker ? "thrown on a worker" : "thrown on the waiting thread");
        std::atomic<bool> begun = false;
        std::atomic<QThread*> ranOn = nullptr;
        const Background<int> job([&]() -> int {
            ranOn = QThread::currentThread();
            begun = true;
            throw std::runtime_error("no");
        });
        if (onWorker) {
            QThreadPool::globalInstance()->waitForDone();
            ASSERT_TRUE(begun.load());
        }
        EXPECT_THROW((void)job.get(), std::runtime_error);
        EXPECT_THROW((void)job.get(), std::runtime_error) << "again";
        EXPECT_EQ(ranOn.load() != QThread::currentThread(), onWorker);
        QThreadPool::globalInstance()->waitForDone();
    }
}

// wait() returns once a begun job has ended; a job no worker has begun never
// runs then.
TEST(Background, WaitEndsABegunJobsWaitAndDropsAJobNotBegun) {
    QThreadPool* global = QThreadPool::globalInstance();
    std::atomic<bool> release = false;
    const int workers = global->maxThreadCount();
    for (int i = 0; i < workers; ++i) {
        global->start([&release] {
            while (!release) {
                QThread::msleep(1);
            }
        });
    }
    std::atomic<int> runs = 0;
    const Background<int> queued([&runs] { return ++runs; });
    queued.wait();
    release = true;
    global->waitForDone();
    EXPECT_EQ(runs.load(), 0);
    EXPECT_THROW((void)queued.get(), std::future_error);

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
    global->waitForDone();
}

} // namespace
