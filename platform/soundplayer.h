#pragma once
// Sound output over Qt Multimedia: one sound at a time, played to its end
// while the caller waits, in the background, or looping until stopped.
//
// The output lives on a thread of its own: a QAudioSink makes no progress
// while its thread is held without an event loop, and a synchronous sound
// holds the GUI thread for its whole length.

#include <QAudioFormat>
#include <QByteArray>
#include <QByteArrayView>
#include <QThread>

#include <chrono>
#include <memory>
#include <optional>

namespace plat {

// ---- Decoded sounds -------------------------------------------------------

// A sound ready for the output: its sample format and whole frames of PCM.
struct WaveClip {
    QAudioFormat format;
    QByteArray pcm;

    std::chrono::microseconds duration() const;
};

// Reads a complete RIFF WAVE file with 8- or 16-bit PCM in one or two
// channels. Anything else, and any file whose chunks do not add up, gives
// nothing: such a sound is simply not played.
std::optional<WaveClip> decodeWave(QByteArrayView riff);

// ---- The output device ------------------------------------------------------

// One open output stream of one sample format. Used only on the player's
// thread. Closing it (destroying it) silences at once whatever it still holds.
class PcmStream {
public:
    virtual ~PcmStream() = default;
    // Room for more bytes right now.
    virtual qint64 bytesFree() const = 0;
    // Bytes written that the server has not yet taken, as far as the output
    // can tell.
    virtual qint64 bytesQueued() const = 0;
    // How long the server may still hold what it has taken before it is
    // heard: its own buffer behind the stream. Closing the stream drops that
    // too, so a sound is over only once it has passed.
    virtual std::chrono::microseconds latency() const = 0;
    // Takes up to len bytes; returns how many it took.
    virtual qint64 write(const char* data, qint64 len) = 0;
    // True once the device or the server has failed; nothing more plays.
    virtual bool failed() const = 0;
};

// Opens streams. Called only on the player's thread.
class PcmOutput {
public:
    virtual ~PcmOutput() = default;
    // A stream for the format, or null when there is no device or it fails.
    // The buffer is how much sound the stream should hold ahead of playing
    // it; the output may grant somewhat less.
    virtual std::unique_ptr<PcmStream> open(const QAudioFormat& format,
                                            std::chrono::microseconds buffer) = 0;
    // Connects to the sound service ahead of the first open(), so that the
    // first stream starts as promptly as later ones. Does nothing by default.
    virtual void prepare() {}
};

// The user's default audio output through QAudioSink (PulseAudio or
// PipeWire on Linux). It comes from a module beside the program, loaded at
// the first prepare() or open(); without the module nothing plays.
std::unique_ptr<PcmOutput> systemAudioOutput();
// The module, and the function in it that makes its output (the caller owns
// what it returns).
inline constexpr char audioModuleFileName[] = "libvorlo_audio.so";
inline constexpr char audioModuleEntry[] = "vorlo_audio_output";

// ---- Playing -------------------------------------------------------------

enum class PlayMode {
    Sync,  // returns when the sound has been played to its end
    Async, // returns at once, the sound plays on
    Loop,  // returns at once, the sound repeats until stopped or replaced
};

// What a sound routine plays through. Every call may come from any one
// thread; none of them fails or throws.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Ends whatever plays and starts the clip (never null).
    virtual void play(std::shared_ptr<const WaveClip> clip, PlayMode mode) = 0;
    // Ends whatever plays.
    virtual void stop() = 0;
};

// The real player. Silent, and every call returns at once, when there is no
// device or sound server or when the device fails. It needs a
// QCoreApplication (none need be running its loop); without one it is silent.
class SoundPlayer final : public SoundOutput {
public:
    explicit SoundPlayer(std::unique_ptr<PcmOutput> output = systemAudioOutput());
    ~SoundPlayer() override;
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    void play(std::shared_ptr<const WaveClip> clip, PlayMode mode) override;
    // Connects to the sound service on the player's thread now, without
    // waiting for it, so that the first sound needs no connection of its own.
    void prepare();
    void stop() override;

    // How much longer than its length a synchronous sound may hold the
    // caller when the output stalls.
    static constexpr std::chrono::milliseconds syncGrace{750};

    // The stream's buffer. Short for a sound played once, so that a click is
    // heard at once and a synchronous caller waits little beyond the sound,
    // yet long enough to ride out the player thread's scheduling on a busy
    // machine. A loop's delay matters less than that it never runs dry
    // while the machine is loaded; stopping drops its buffer all the same.
    static constexpr std::chrono::milliseconds onceBuffer{40};
    static constexpr std::chrono::milliseconds loopBuffer{300};

private:
    class Engine;

    // False without an output, or while the output hangs inside the audio
    // library; calls then do nothing.
    bool usable() const;

    static constexpr std::chrono::milliseconds shutdownLimit{2000};

    QThread* thread_ = nullptr; // the output's own, left running if it hangs
    Engine* engine_ = nullptr;  // lives on thread_
};

} // namespace plat
