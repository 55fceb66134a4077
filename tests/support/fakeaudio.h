#pragma once
// A stand-in for the audio device: each opened stream takes bytes into a
// buffer and "plays" them at the real rate of its format, keeping what it
// played. Like a sound server, it may take bytes from that buffer ahead of
// playing them and hold them for its latency, which the stream reports;
// the buffer's room and queue count only what it has not yet taken. Closing
// a stream drops what its buffer and the server still hold.

#include "platform/soundplayer.h"

#include <chrono>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace fakeaudio {

// What one stream played, read by the test while the player runs.
struct Take {
    QAudioFormat format;
    std::chrono::microseconds bufferAsked{};
    QByteArray heard;
    bool closed = false;
};

struct Options {
    bool noDevice = false;
    qint64 failAfterBytes = std::numeric_limits<qint64>::max(); // the device breaks
    bool stalled = false;                                       // plays nothing
    bool hangOnOpen = false; // opening blocks until release(), as a hung library would
    std::chrono::milliseconds buffer{60};
    std::chrono::milliseconds latency{0}; // how far ahead of playing the server takes
};

class Device {
public:
    explicit Device(Options options = {})
        : options_(options) {}

    std::unique_ptr<plat::PcmOutput> output();

    size_t takeCount() const {
        std::lock_guard lock(mutex_);
        return takes_.size();
    }
    Take take(size_t i) const {
        std::lock_guard lock(mutex_);
        return takes_.at(i);
    }

    bool openPending() const {
        std::lock_guard lock(mutex_);
        return opening_;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        releasedChanged_.notify_all();
    }

private:
    friend class Stream;
    friend class Output;

    Options options_;
    mutable std::mutex mutex_;
    std::vector<Take> takes_;
    bool opening_ = false;
    bool released_ = false;
    std::condition_variable releasedChanged_;
};

class Stream final : public plat::PcmStream {
public:
    Stream(Device& device, size_t index, const QAudioFormat& format)
        : device_(device)
        , index_(index)
        , capacity_(
              format.bytesForDuration(std::chrono::microseconds(device.options_.buffer).count())) {}
    ~Stream() override {
        std::lock_guard lock(device_.mutex_);
        device_.takes_[index_].closed = true;
    }

    qint64 bytesFree() const override {
        play();
        return capacity_ - qint64(queue_.size());
    }
    qint64 bytesQueued() const override {
        play();
        return queue_.size();
    }
    std::chrono::microseconds latency() const override { return device_.options_.latency; }
    qint64 write(const char* data, qint64 len) override {
        play();
        if (!started_) {
            started_ = true;
            start_ = std::chrono::steady_clock::now();
        }
        const qint64 took = std::min(len, capacity_ - qint64(queue_.size()));
        queue_.append(data, took);
        return took;
    }
    bool failed() const override {
        std::lock_guard lock(device_.mutex_);
        return device_.takes_[index_].heard.size() >= device_.options_.failAfterBytes;
    }

private:
    // Moves from the buffer to the server, and from the server to what was
    // heard, as much as the time since the first write allows.
    void play() const {
        if (!started_ || device_.options_.stalled) {
            return;
        }
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - start_);
        const auto ahead = std::chrono::microseconds(device_.options_.latency);
        std::lock_guard lock(device_.mutex_);
        Take& take = device_.takes_[index_];
        const qint64 limit = device_.options_.failAfterBytes;
        const qint64 dueTaken =
            std::min<qint64>(take.format.bytesForDuration((elapsed + ahead).count()), limit);
        const qint64 dueHeard =
            std::min<qint64>(take.format.bytesForDuration(elapsed.count()), limit);
        const qint64 took = std::min<qint64>(dueTaken - taken_, queue_.size());
        if (took > 0) {
            held_.append(queue_.first(took));
            queue_.remove(0, took);
            taken_ += took;
        }
        const qint64 played = std::min<qint64>(dueHeard - played_, held_.size());
        if (played > 0) {
            take.heard.append(held_.first(played));
            held_.remove(0, played);
            played_ += played;
        }
    }

    Device& device_;
    size_t index_;
    qint64 capacity_ = 0;
    mutable QByteArray queue_; // written, not yet taken by the server
    mutable QByteArray held_;  // taken by the server, not yet played
    mutable qint64 taken_ = 0;
    mutable qint64 played_ = 0;
    mutable bool started_ = false;
    mutable std::chrono::steady_clock::time_point start_;
};

class Output final : public plat::PcmOutput {
public:
    explicit Output(Device& device)
        : device_(device) {}
    std::unique_ptr<plat::PcmStream> open(const QAudioFormat& format,
                                          std::chrono::microseconds buffer) override {
        if (device_.options_.noDevice) {
            return nullptr;
        }
        if (device_.options_.hangOnOpen) {
            std::unique_lock lock(device_.mutex_);
            device_.opening_ = true;
            device_.releasedChanged_.wait(lock, [&] { return device_.released_; });
            device_.opening_ = false;
            return nullptr;
        }
        size_t index;
        {
            std::lock_guard lock(device_.mutex_);
            device_.takes_.push_back(Take{format, buffer, {}, false});
            index = device_.takes_.size() - 1;
        }
        return std::make_unique<Stream>(device_, index, format);
    }

private:
    Device& device_;
};

inline std::unique_ptr<plat::PcmOutput> Device::output() {
    return std::make_unique<Output>(*this);
}

// Polls until the condition holds or the limit, one only a fault reaches,
// passes; true when it held.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace fakeaudio
