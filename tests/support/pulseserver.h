#pragma once
// A PulseAudio server of the test's own, with one null sink, and a recorder
// of that sink's monitor. The server lives in a private folder (its own HOME
// and runtime folder), takes anonymous clients on its own socket, and is
// stopped when the object goes; should the test die first, the server ends
// by itself once it has been idle for a while.
//
// PipeWireServer is the same for the sound server GNOME and KDE run today:
// PipeWire with WirePlumber and its PulseAudio server, on a bus of its own.

#include <QDir>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include <signal.h>
#include <unistd.h>

namespace pulsetest {

constexpr int sinkRate = 16000; // mono, 16 bit
inline const QString sinkName = QStringLiteral("vorlo_test");

// A folder for a server's socket, from a name: a socket's path must fit in
// 108 bytes, so a long TMPDIR gives way to /tmp.
inline QString socketFolderTemplate(QStringView name) {
    const QString temp = QDir::tempPath();
    return (temp.size() > 60 ? QStringLiteral("/tmp") : temp) + QLatin1Char('/') + name.toString() +
           QStringLiteral("-XXXXXX");
}

class Server {
public:
    // Starts the server; on failure, why() says what went wrong.
    bool start() {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (program.isEmpty()) {
            why_ = QStringLiteral("pulseaudio is not installed");
            return false;
        }
        if (!dir_.isValid()) {
            why_ = QStringLiteral("no temporary folder");
            return false;
        }
        const QString home = dir_.filePath(QStringLiteral("home"));
        const QString runtime = dir_.filePath(QStringLiteral("run"));
        QDir().mkpath(home);
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
        socket_ = dir_.filePath(QStringLiteral("native"));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"PULSE_SERVER", "PULSE_RUNTIME_PATH", "PULSE_STATE_PATH",
                                 "PULSE_CONFIG_PATH", "DBUS_SESSION_BUS_ADDRESS"}) {
            env.remove(QString::fromLatin1(name));
        }
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(
            program,
            {QStringLiteral("--daemonize=no"), QStringLiteral("--use-pid-file=no"),
             QStringLiteral("--exit-idle-time=20"), QStringLiteral("--realtime=no"),
             QStringLiteral("--high-priority=no"), QStringLiteral("--log-target=stderr"),
             QStringLiteral("--disable-shm=yes"), QStringLiteral("-n"), QStringLiteral("-L"),
             QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + socket_,
             QStringLiteral("-L"),
             QStringLiteral("module-null-sink sink_name=%1 rate=%2 channels=1 "
                            "format=s16le norewinds=1")
                 .arg(sinkName)
                 .arg(sinkRate)});
        if (!process_.waitForStarted(5000)) {
            why_ = QStringLiteral("pulseaudio did not start: ") + process_.errorString();
            return false;
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            if (process_.state() != QProcess::Running) {
                why_ = QStringLiteral("pulseaudio ended at once: ") +
                       QString::fromLocal8Bit(process_.readAll());
                return false;
            }
            QLocalSocket probe;
            probe.connectToServer(socket_);
            if (probe.waitForConnected(200)) {
                return true;
            }
            process_.waitForFinished(50);
        }
        why_ = QStringLiteral("pulseaudio took no connection: ") +
               QString::fromLocal8Bit(process_.readAll());
        return false;
    }

    ~Server() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            if (!process_.waitForFinished(3000)) {
                process_.kill();
                process_.waitForFinished(3000);
            }
        }
    }

    // Ends the server at once, as a crash of the sound service would.
    void kill() {
        process_.kill();
        process_.waitForFinished(3000);
    }

    QString address() const { return QStringLiteral("unix:") + socket_; }
    QString why() const { return why_; }

private:
    QTemporaryDir dir_{socketFolderTemplate(u"vorlo-pulse")};
    QProcess process_;
    QString socket_;
    QString why_;
};

// The null sink, at the sink's rate, which the whole graph runs at: what is
// played there at that rate reaches the monitor untouched.
constexpr char pipewireDropIn[] = R"(context.properties = {
    default.clock.rate = %1
    default.clock.allowed-rates = [ %1 ]
}
context.objects = [
    { factory = adapter
      args = {
          factory.name = support.null-audio-sink
          node.name = %2
          media.class = Audio/Sink
          object.linger = true
          audio.position = [ MONO ]
          audio.rate = %1
      }
    }
]
)";

class PipeWireServer {
public:
    bool start() {
        for (const char* program :
             {"dbus-run-session", "pipewire", "wireplumber", "pipewire-pulse", "pactl"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
                why_ = QString::fromLatin1(program) + QStringLiteral(" is not installed");
                return false;
            }
        }
        if (!dir_.isValid()) {
            why_ = QStringLiteral("no temporary folder");
            return false;
        }
        const QString home = dir_.filePath(QStringLiteral("home"));
        const QString runtime = dir_.filePath(QStringLiteral("run"));
        const QString config = home + QStringLiteral("/.config");
        QDir().mkpath(config + QStringLiteral("/pipewire/pipewire.conf.d"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
        QFile dropIn(config + QStringLiteral("/pipewire/pipewire.conf.d/vorlo-test.conf"));
        if (!dropIn.open(QIODevice::WriteOnly) ||
            dropIn.write(QString::fromLatin1(pipewireDropIn).arg(sinkRate).arg(sinkName).toUtf8()) <
                0) {
            why_ = QStringLiteral("the configuration could not be written");
            return false;
        }
        dropIn.close();
        socket_ = runtime + QStringLiteral("/pulse/native");

        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.setStandardOutputFile(dir_.filePath(QStringLiteral("log")));
        // One process group: the bus, the three servers and what they start
        // go together.
        process_.setChildProcessModifier([] { ::setsid(); });
        process_.start(QStringLiteral("dbus-run-session"),
                       {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                        // The two clients of PipeWire once it takes them.
                        QStringLiteral("pipewire & for i in $(seq 200); do "
                                       "[ -S \"$XDG_RUNTIME_DIR/pipewire-0\" ] && break; "
                                       "sleep 0.05; done; "
                                       "wireplumber & exec pipewire-pulse")});
        if (!process_.waitForStarted(5000)) {
            why_ = QStringLiteral("dbus-run-session did not start: ") + process_.errorString();
            return false;
        }
        // Up once the session manager has made the null sink the default.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end && process_.state() == QProcess::Running) {
            QProcess pactl;
            pactl.start(QStringLiteral("pactl"),
                        {QStringLiteral("--server=") + address(), QStringLiteral("info")});
            if (pactl.waitForFinished(5000) && pactl.exitCode() == 0 &&
                pactl.readAllStandardOutput().contains("Default Sink: " + sinkName.toUtf8() +
                                                       "\n")) {
                return true;
            }
            process_.waitForFinished(100);
        }
        QFile log(dir_.filePath(QStringLiteral("log")));
        why_ = QStringLiteral("PipeWire did not offer the null sink: ") +
               (log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll().right(1500))
                                              : QString());
        return false;
    }

    ~PipeWireServer() {
        if (process_.state() != QProcess::NotRunning) {
            const auto group = pid_t(process_.processId());
            ::kill(-group, SIGTERM);
            if (!process_.waitForFinished(3000)) {
                ::kill(-group, SIGKILL);
                process_.waitForFinished(3000);
            }
            ::kill(-group, SIGKILL); // whatever outlived its leader
        }
    }

    QString address() const { return QStringLiteral("unix:") + socket_; }
    QString why() const { return why_; }

private:
    QTemporaryDir dir_{socketFolderTemplate(u"vorlo-pipewire")};
    QProcess process_;
    QString socket_;
    QString why_;
};

// Records the sink's monitor from its construction to finish(), keeping for
// every sample when it arrived, so that moments of the test can be found in
// the recording.
class Recorder {
public:
    // latency: what the recorder asks the server for, in milliseconds.
    explicit Recorder(const QString& address, int latency = 5)
        : reader_([this, address, latency] { run(address, latency); }) {}

    ~Recorder() { finish(); }

    // True once samples flow.
    bool waitForSound(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (sampleCount() >= size_t(sinkRate / 10)) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // Keeps recording until so much more has arrived.
    void recordFor(std::chrono::milliseconds span) {
        const size_t target = sampleCount() + size_t(sinkRate * span.count() / 1000);
        const auto end = std::chrono::steady_clock::now() + span * 3 + std::chrono::seconds(1);
        while (sampleCount() < target && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    void finish() {
        stop_ = true;
        if (reader_.joinable()) {
            reader_.join();
        }
    }

    size_t sampleCount() const {
        std::lock_guard lock(mutex_);
        return samples_.size();
    }

    std::vector<int16_t> samples() const {
        std::lock_guard lock(mutex_);
        return samples_;
    }

    // When the block holding the sample reached the recorder: at most that
    // long after the sink played it, give or take the recorder's own 5 ms
    // blocks.
    std::chrono::steady_clock::time_point arrival(size_t sample) const {
        std::lock_guard lock(mutex_);
        for (const Block& b : blocks_) {
            if (sample < b.end) {
                return b.at;
            }
        }
        return blocks_.empty() ? std::chrono::steady_clock::time_point{} : blocks_.back().at;
    }

private:
    struct Block {
        size_t end; // one past its last sample
        std::chrono::steady_clock::time_point at;
    };

    void run(const QString& address, int latency) {
        QProcess parec;
        parec.start(QStringLiteral("parec"),
                    {QStringLiteral("--server=") + address,
                     QStringLiteral("--device=") + sinkName + QStringLiteral(".monitor"),
                     QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(sinkRate),
                     QStringLiteral("--channels=1"),
                     QStringLiteral("--latency-msec=%1").arg(latency), QStringLiteral("--raw")});
        if (!parec.waitForStarted(5000)) {
            return;
        }
        QByteArray pending;
        while (!stop_ && parec.state() == QProcess::Running) {
            if (!parec.waitForReadyRead(20)) {
                continue;
            }
            const auto now = std::chrono::steady_clock::now();
            pending += parec.readAllStandardOutput();
            const qsizetype whole = pending.size() - pending.size() % 2;
            std::lock_guard lock(mutex_);
            for (qsizetype i = 0; i < whole; i += 2) {
                samples_.push_back(int16_t(quint8(pending[i]) | quint8(pending[i + 1]) << 8));
            }
            blocks_.push_back({samples_.size(), now});
            pending.remove(0, whole);
        }
        parec.kill();
        parec.waitForFinished(3000);
    }

    mutable std::mutex mutex_;
    std::vector<int16_t> samples_;
    std::vector<Block> blocks_;
    std::atomic<bool> stop_ = false;
    std::thread reader_;
};

} // namespace pulsetest
