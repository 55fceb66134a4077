#include "platform/soundplayer.h"

#include "platform/little_endian.h"
#include "platform/userfiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include <dlfcn.h>

namespace plat {

// ---- RIFF WAVE -------------------------------------------------------------
//
// A RIFF file is "RIFF", a 32-bit little-endian size of what follows, "WAVE",
// then chunks: a four-character id, a 32-bit little-endian size, the body, and
// one pad byte when the size is odd. "fmt " holds the format tag (1 = PCM,
// 0xFFFE = extensible, whose sub-format GUID then starts with the tag), the
// channel count, the sample rate, the byte rate, the block align and the bits
// per sample; "data" holds the interleaved samples. Other chunks are skipped.

namespace {

struct WaveFormat {
    quint16 tag = 0;
    quint16 channels = 0;
    quint32 rate = 0;
    quint32 byteRate = 0;
    quint16 blockAlign = 0;
    quint16 bits = 0;
};

constexpr quint16 pcmTag = 1;
constexpr quint16 extensibleTag = 0xFFFE;

std::optional<WaveFormat> readFormat(QByteArrayView body) {
    const LittleEndianBytes b(body);
    if (!b.holds(0, 16)) {
        return std::nullopt;
    }
    WaveFormat f{*b.u16(0), *b.u16(2), *b.u32(4), *b.u32(8), *b.u16(12), *b.u16(14)};
    if (f.tag == extensibleTag) {
        // cbSize, valid bits, channel mask, then the sub-format GUID.
        if (!b.holds(0, 40)) {
            return std::nullopt;
        }
        f.tag = *b.u16(24);
    }
    return f;
}

std::optional<QAudioFormat> toAudioFormat(const WaveFormat& f) {
    if (f.tag != pcmTag || f.channels < 1 || f.channels > 2 || f.rate < 1000 || f.rate > 192000) {
        return std::nullopt;
    }
    if (f.bits != 8 && f.bits != 16) {
        return std::nullopt;
    }
    const quint32 frame = f.channels * (f.bits / 8u);
    if (f.blockAlign != frame || f.byteRate != f.rate * frame) {
        return std::nullopt;
    }
    QAudioFormat format;
    format.setSampleRate(int(f.rate));
    format.setChannelCount(f.channels);
    format.setSampleFormat(f.bits == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    return format;
}

} // namespace

std::chrono::microseconds WaveClip::duration() const {
    const int frame = format.bytesPerFrame();
    if (frame <= 0 || format.sampleRate() <= 0) {
        return {};
    }
    const qint64 frames = pcm.size() / frame;
    return std::chrono::microseconds(frames * 1'000'000 / format.sampleRate());
}

std::optional<WaveClip> decodeWave(QByteArrayView riff) {
    if (riff.size() < 12 || riff.first(4) != "RIFF" || riff.sliced(8, 4) != "WAVE") {
        return std::nullopt;
    }
    const LittleEndianBytes file(riff);
    const qsizetype end = std::min<qsizetype>(riff.size(), qsizetype(*file.u32(4)) + 8);
    std::optional<QAudioFormat> format;
    qsizetype at = 12;
    while (at + 8 <= end) {
        const QByteArrayView id = riff.sliced(at, 4);
        const qsizetype size = *file.u32(static_cast<std::size_t>(at) + 4);
        const qsizetype body = at + 8;
        if (size > end - body) {
            return std::nullopt; // a chunk runs past the end of the file
        }
        if (id == "fmt ") {
            const auto wave = readFormat(riff.sliced(body, size));
            format = wave ? toAudioFormat(*wave) : std::nullopt;
            if (!format) {
                return std::nullopt;
            }
        } else if (id == "data") {
            if (!format) {
                return std::nullopt; // samples before their format
            }
            const qsizetype whole = size - size % format->bytesPerFrame();
            if (whole == 0) {
                return std::nullopt;
            }
            return WaveClip{*format, riff.sliced(body, whole).toByteArray()};
        }
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

// ---- Output through Qt Multimedia, loaded at the first sound -------------

namespace {

// Qt Multimedia and the sound libraries behind it are loaded only when a
// sound is first prepared or played: a game with its sound switched off
// never loads them. They come with the module beside the program.
class LoadedAudioOutput final : public PcmOutput {
public:
    void prepare() override {
        if (PcmOutput* real = load()) {
            real->prepare();
        }
    }

    std::unique_ptr<PcmStream> open(const QAudioFormat& format,
                                    std::chrono::microseconds buffer) override {
        PcmOutput* real = load();
        return real != nullptr ? real->open(format, buffer) : nullptr;
    }

private:
    // The module's output; null when it is missing or broken (the player is
    // silent then). Tried once.
    PcmOutput* load() {
        if (!tried_) {
            tried_ = true;
            const QByteArray path =
                QFile::encodeName(executableFolder() + QLatin1String(audioModuleFileName));
            // Never unloaded: the audio engine keeps threads of its own.
            if (void* module = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL)) {
                using Make = PcmOutput* (*)();
                if (const auto make = reinterpret_cast<Make>(dlsym(module, audioModuleEntry))) {
                    real_.reset(make());
                }
            }
        }
        return real_.get();
    }

    bool tried_ = false;
    std::unique_ptr<PcmOutput> real_;
};

} // namespace

std::unique_ptr<PcmOutput> systemAudioOutput() {
    return std::make_unique<LoadedAudioOutput>();
}

// ---- The player ------------------------------------------------------------

namespace {

// Lets a synchronous caller wait for the end of its sound.
class Completion {
public:
    void finish() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        ready_.notify_all();
    }
    // Waits until finished, the limit has passed, or giveUp() holds.
    template <typename GiveUp>
    void waitFor(std::chrono::microseconds limit, GiveUp giveUp) {
        const auto end = std::chrono::steady_clock::now() + limit;
        std::unique_lock lock(mutex_);
        while (!done_ && std::chrono::steady_clock::now() < end && !giveUp()) {
            ready_.wait_for(lock, std::chrono::milliseconds(20));
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    bool done_ = false;
};

} // namespace

// Runs on the player's thread: keeps the output stream fed with the current
// sound, then with silence until the server has taken the sound's last byte
// and held it for as long as it holds what it takes, so that it has been
// heard; and notices the end, a failure and a stall.
class SoundPlayer::Engine final : public QObject {
public:
    explicit Engine(std::unique_ptr<PcmOutput> output)
        : output_(std::move(output)) {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(feedInterval);
        connect(&timer_, &QTimer::timeout, this, &Engine::tick);
    }

    // True while one step has run for so long that the audio library must
    // be hanging in it (as Qt's stream set-up does when the server dies
    // during it). Read from any thread.
    bool stuck() const {
        const qint64 since = busySince_.load();
        return since >= 0 && clock_.elapsed() - since > stuckAfter.count();
    }

    void start(std::shared_ptr<const WaveClip> clip, bool loop, std::shared_ptr<Completion> done) {
        const Busy busy(*this);
        end();
        stream_ = output_->open(clip->format, loop ? loopBuffer : onceBuffer);
        if (!stream_) {
            if (done) {
                done->finish();
            }
            return;
        }
        clip_ = std::move(clip);
        loop_ = loop;
        done_ = std::move(done);
        position_ = 0;
        written_ = 0;
        endsAt_ = -1;
        silence_.fill(clip_->format.sampleFormat() == QAudioFormat::UInt8 ? char(0x80) : char(0),
                      silenceChunk);
        started_.start();
        feed();
        timer_.start();
    }

    void prepare() {
        const Busy busy(*this);
        output_->prepare();
    }

    // Silences whatever plays and lets a waiting caller go.
    void end() {
        const Busy busy(*this);
        timer_.stop();
        auto stream = std::move(stream_);
        auto done = std::move(done_);
        clip_.reset();
        stream.reset();
        if (done) {
            done->finish();
        }
    }

private:
    static constexpr std::chrono::milliseconds feedInterval{5};
    static constexpr std::chrono::milliseconds stuckAfter{250};
    static constexpr qsizetype silenceChunk = 4096;

    // Marks a step as running; steps nest, and the outermost one counts.
    class Busy {
    public:
        explicit Busy(Engine& e)
            : engine_(e)
            , outer_(e.busySince_.load() < 0) {
            if (outer_) {
                engine_.busySince_ = engine_.clock_.elapsed();
            }
        }
        ~Busy() {
            if (outer_) {
                engine_.busySince_ = -1;
            }
        }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        Engine& engine_;
        bool outer_;
    };

    void tick() {
        const Busy busy(*this);
        if (!stream_ || stream_->failed()) {
            end();
            return;
        }
        feed();
        const bool played =
            endsAt_ >= 0 && written_ - stream_->bytesQueued() >= endsAt_ + heldByServer();
        // Gives up on a stalled output before a waiting caller would.
        const auto limit =
            std::chrono::duration_cast<std::chrono::milliseconds>(clip_->duration() + syncGrace / 2)
                .count();
        if (played || (!loop_ && started_.elapsed() > limit)) {
            end();
        }
    }

    // What the server holds after taking it, rounded up to whole frames.
    // (QAudioFormat's own conversion lives in Qt Multimedia, which only the
    // output module links.)
    qint64 heldByServer() const {
        const qint64 usecs = std::max<qint64>(0, stream_->latency().count());
        const qint64 frames = (usecs * clip_->format.sampleRate() + 999'999) / 1'000'000;
        return frames * clip_->format.bytesPerFrame();
    }

    void feed() {
        const int frame = clip_->format.bytesPerFrame();
        qint64 room = stream_->bytesFree();
        room -= room % frame;
        while (room > 0) {
            const bool sound = endsAt_ < 0;
            const char* data = sound ? clip_->pcm.constData() + position_ : silence_.constData();
            const qint64 left = sound ? clip_->pcm.size() - position_ : silence_.size();
            const qint64 took = stream_->write(data, std::min(room, left));
            if (took <= 0) {
                return;
            }
            room -= took;
            written_ += took;
            if (sound) {
                advance(took);
            }
        }
    }

    void advance(qint64 bytes) {
        position_ += bytes;
        if (position_ < clip_->pcm.size()) {
            return;
        }
        if (loop_) {
            position_ = 0; // straight on with the first sample: no seam
        } else {
            endsAt_ = written_;
        }
    }

    std::unique_ptr<PcmOutput> output_;
    QTimer timer_{this};
    std::unique_ptr<PcmStream> stream_;
    std::shared_ptr<const WaveClip> clip_;
    bool loop_ = false;
    std::shared_ptr<Completion> done_;
    qint64 position_ = 0; // next byte of the clip to write
    qint64 written_ = 0;  // bytes written to the stream so far
    qint64 endsAt_ = -1;  // stream position just after the clip's last byte
    QByteArray silence_;
    QElapsedTimer started_;
    QElapsedTimer clock_ = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    std::atomic<qint64> busySince_ = -1; // clock_ time the running step began
};

SoundPlayer::SoundPlayer(std::unique_ptr<PcmOutput> output) {
    // Without an application object no event loop runs, so nothing could
    // play: the player then stays silent.
    if (QCoreApplication::instance() == nullptr || !output) {
        return;
    }
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("sound"));
    engine_ = new Engine(std::move(output));
    engine_->moveToThread(thread_);
    QObject::connect(thread_, &QThread::finished, engine_, &QObject::deleteLater);
    thread_->start();
}

SoundPlayer::~SoundPlayer() {
    if (engine_ == nullptr) {
        return;
    }
    // Silence first, then leave the thread's loop, in this order.
    QMetaObject::invokeMethod(
        engine_,
        [e = engine_] {
            e->end();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    if (thread_->wait(QDeadlineTimer(shutdownLimit))) {
        delete thread_;
        return;
    }
    // Otherwise the audio library hangs on that thread: it is left behind
    // rather than holding up the end of the program. Neither it nor its
    // engine can be freed while the library holds it, so the process keeps
    // both to its end (should the library let go, the engine still goes with
    // the thread's end).
    static auto* const leftBehind = new std::vector<std::pair<QThread*, QObject*>>;
    leftBehind->emplace_back(thread_, engine_);
}

bool SoundPlayer::usable() const {
    return engine_ != nullptr && !engine_->stuck();
}

void SoundPlayer::play(std::shared_ptr<const WaveClip> clip, PlayMode mode) {
    if (!clip || clip->pcm.isEmpty()) {
        stop();
        return;
    }
    if (!usable()) {
        return;
    }
    auto done = mode == PlayMode::Sync ? std::make_shared<Completion>() : nullptr;
    const auto limit = clip->duration() + syncGrace;
    QMetaObject::invokeMethod(
        engine_,
        [e = engine_, clip = std::move(clip), loop = mode == PlayMode::Loop, done] {
            e->start(clip, loop, done);
        },
        Qt::QueuedConnection);
    if (done) {
        done->waitFor(limit, [this] { return engine_->stuck(); });
    }
}

void SoundPlayer::prepare() {
    if (usable()) {
        QMetaObject::invokeMethod(
            engine_, [e = engine_] { e->prepare(); }, Qt::QueuedConnection);
    }
}

void SoundPlayer::stop() {
    if (usable()) {
        QMetaObject::invokeMethod(
            engine_, [e = engine_] { e->end(); }, Qt::QueuedConnection);
    }
}

} // namespace plat
