#pragma once
// Work spread over worker threads, for jobs that are independent of each
// other and of the GUI thread. Each job runs on a thread of its own, which
// ends with it: the program starts a handful of jobs, nearly all at the
// start, and a pool that keeps threads for later ones bought nothing there.
// Work that its thread has not begun yet is done by the thread that waits
// for it.
//
// The workers are the program's own threads, not Qt's thread pool: they are
// joined, not merely waited for, before the application object goes
// (endWorkers), so that no worker is still alive, or finishing, while Qt is
// taken apart. Qt deletes a pool thread's object as soon as its run ends,
// while the thread itself still has to drop its own reference to Qt's data
// for it; joining waits for that.
//
// They lie below the resources, whose pictures are read ahead on them, and
// below the layer over Qt, which passes them on under its own names
// (platform/workers.h).

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace threads {

// How many processors this process may run on (its affinity), at least 1.
int processorsAvailable();

class Workers {
public:
    // The one set of workers of the process.
    static Workers& shared();

    Workers() = default;
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;
    ~Workers();

    // Runs job on a thread of its own. While the application is being taken
    // apart the job runs at once on the calling thread instead, so that no
    // worker is born then.
    void start(std::function<void()> job);

    // Waits for every job started so far and joins every worker. Not to be
    // called from a worker.
    void end();

private:
    void finished();

    std::mutex mutex_;
    std::condition_variable allFinished_;
    std::vector<std::thread> running_; // workers whose job has not returned
    std::vector<std::thread> ended_;   // workers whose job returned, to join
};

// Ends the program's workers and Qt's thread pool (which Qt also uses for
// conversions of large images): every job is finished and every worker
// thread has ended when it returns. Called before the application object
// is taken apart.
void endWorkers();

// Calls job(0) .. job(count - 1), each once, spread over the calling thread
// and workers, one per processor this process may run on at most, and
// returns when all have returned. The calls run in no particular order and at
// the same time, so job must be safe to call from several threads at once. A
// width other than 0 bounds how many threads, the calling one included, take
// part.
void parallelFor(std::size_t count, const std::function<void(std::size_t)>& job,
                 std::size_t width = 0);

// A job started on a worker thread at construction: the program's one way
// of doing work ahead of its use. get() waits for its result, or runs the job
// itself when no worker has begun it; an exception the job throws, on
// whichever thread, is thrown again by get(). Copies share the one job.
template <typename Result>
class Background {
public:
    Background() = default;
    explicit Background(std::function<Result()> job)
        : state_(std::make_shared<State>()) {
        state_->job = std::move(job);
        state_->result = state_->promise.get_future().share();
        Workers::shared().start([state = state_] { state->run(); });
    }

    bool valid() const { return state_ != nullptr; }
    const Result& get() const {
        state_->run();
        return state_->result.get();
    }
    // Returns once the job has ended, or at once when no worker has begun it:
    // then it never runs, and get() throws std::future_error.
    void wait() const {
        if (state_ == nullptr) {
            return;
        }
        if (state_->claimed.exchange(true)) {
            state_->result.wait();
            return;
        }
        state_->job = nullptr;
        state_->promise.set_exception(
            std::make_exception_ptr(std::future_error(std::future_errc::broken_promise)));
    }

private:
    struct State {
        std::function<Result()> job;
        std::promise<Result> promise;
        std::shared_future<Result> result;
        std::atomic<bool> claimed = false;

        void run() {
            if (claimed.exchange(true)) {
                return; // begun elsewhere; the future waits for it
            }
            try {
                promise.set_value(job());
            } catch (...) {
                promise.set_exception(std::current_exception());
            }
            job = nullptr;
        }
    };

    std::shared_ptr<State> state_;
};

} // namespace threads
