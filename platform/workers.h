#pragma once
// Work spread over the application's worker threads (Qt's global thread
// pool), for jobs that are independent of each other and of the GUI thread.
// A waiting thread never depends on a free worker: work that no worker has
// begun yet is done by the thread that waits for it.

#include <QThreadPool>

#include <atomic>
#include <cstddef>
#include <functional>
#include <future>
#include <memory>

namespace plat {

// Calls job(0) .. job(count - 1), each once, spread over the worker threads
// and the calling thread, and returns when all have returned. The calls run
// in no particular order and at the same time, so job must be safe to call
// from several threads at once.
void parallelFor(std::size_t count, const std::function<void(std::size_t)>& job);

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
        QThreadPool::globalInstance()->start([state = state_] { state->run(); });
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

} // namespace plat
