// The sound output over Qt Multimedia (QAudioSink on the user's default
// device), a module the program loads with its first sound, so that a game
// with its sound off never loads Qt Multimedia and the libraries behind it.
#include "platform/soundplayer.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>

#include <algorithm>
#include <chrono>
#include <memory>

namespace plat {
namespace {

class QtPcmStream final : public PcmStream {
public:
    QtPcmStream(QAudioSink* sink, QIODevice* io)
        : sink_(sink)
        , io_(io) {}

    ~QtPcmStream() override {
        // Stopping disconnects the server's stream, which drops what it
        // still holds, however long its buffer (the drain Qt asks for first
        // is not waited for); the sink itself goes later, as its destructor
        // pumps events and must not run inside the player's own steps.
        sink_->stop();
        sink_->deleteLater();
    }

    qint64 bytesFree() const override { return std::clamp<qint64>(sink_->bytesFree(), 0, size()); }

    // The buffer less its room: the server asks for more only once it has
    // taken what it asks to replace, so this never counts taken bytes as
    // still waiting, however late the server runs. (processedUSecs() is no
    // such measure: between the server's reports it runs on with the wall
    // clock, ahead of a server that is late, and before a new stream's first
    // reports it leaves out the sink's latency.)
    qint64 bytesQueued() const override { return size() - bytesFree(); }

    // Qt's stream asks the server to adjust its latency: the sink's latency
    // and the stream's buffer together make up the length asked for, the
    // sink taking at most half of it (on PulseAudio and on PipeWire's
    // PulseAudio server alike: 10 ms of sink behind a buffer of 30 ms for
    // the 40 ms asked). So the server plays what it has taken within the
    // buffer's length, which bufferSize() gives once the stream runs.
    std::chrono::microseconds latency() const override {
        return std::chrono::microseconds(sink_->format().durationForBytes(size()));
    }

    qint64 write(const char* data, qint64 len) override {
        return std::max<qint64>(0, io_->write(data, len));
    }

    bool failed() const override {
        const QAudio::Error e = sink_->error();
        return e == QAudio::OpenError || e == QAudio::IOError || e == QAudio::FatalError ||
               sink_->state() == QAudio::StoppedState;
    }

private:
    qint64 size() const { return std::max<qint64>(0, sink_->bufferSize()); }

    QAudioSink* sink_;
    QIODevice* io_;
};

class QtPcmOutput final : public PcmOutput {
public:
    // Asking for the default device connects Qt's audio engine to the
    // service and learns its devices; every stream shares that connection.
    void prepare() override { (void)QMediaDevices::defaultAudioOutput(); }

    std::unique_ptr<PcmStream> open(const QAudioFormat& format,
                                    std::chrono::microseconds buffer) override {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            return nullptr;
        }
        auto* sink = new QAudioSink(device, format);
        sink->setBufferSize(format.bytesForDuration(buffer.count()));
        QIODevice* io = sink->start();
        auto stream = std::make_unique<QtPcmStream>(sink, io);
        if (io == nullptr || stream->failed()) {
            return nullptr;
        }
        return stream;
    }
};

} // namespace

} // namespace plat

extern "C" __attribute__((visibility("default"))) plat::PcmOutput* vorlo_audio_output() {
    return new plat::QtPcmOutput;
}
