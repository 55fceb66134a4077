// The start-up benchmark. The game, a bare full-screen Qt window (the floor)
// and the same window drawing one word (the text floor, which pays for the
// machine's fonts as every program that shows text does) are started again
// and again, in turn, on a private X server of each
// size, with sound off (no sound server) and on (a private PulseAudio server
// with a null sink). For every start it takes, counted from the moment the
// program is executed: when its window is mapped, when the window's whole
// area has first been drawn, and the resident memory 3 s after the start.
// For the game also: when the hint line first shows once the pointer moves
// onto the close button at the first frame, that is when the game first
// handles input; and with sound on, from when to when the start-up sound is
// heard. While the game runs, a second start of it is made, which hands over
// to the running game and ends: its time from exec to its end, wall and
// processor time, against the floor's exec to mapped. It prints the medians
// with their spread (the interquartile range), and the game's distance and
// ratio to the floor and to the text floor.
//
//   vorlo_startup [--runs N] [--sizes 1920x1080,3840x2160] [--sound off,on]
//                 [--bus off|on] [--game FOLDER]... [--floor PROGRAM]
//                 [--text-floor PROGRAM] [--raw FILE]
//
// FOLDER holds Vorlo, libvorlo_program.so, libSkalo.so and libvorlo_audio.so (by default the
// folder of this program), so a build from another revision can be measured the same way.
// Given more than once, the games take turns with the floor in the same runs, each printed
// against it. With --bus on, floor and game find a session bus of their own running, as on a
// desktop; by default none is named, and the first window Qt shows starts one (autolaunch).
// With --raw, every start is also written to FILE, a line each, so that the runs of two games
// can be compared pairwise, run by run.
#include "bench/startup/xwatch.h"
#include "tests/support/pulseserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <csignal>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto settleTime = 3s;

struct Options {
    int runs = 11;
    std::vector<QSize> sizes{{1920, 1080}, {3840, 2160}};
    std::vector<bool> sounds{false, true};
    std::vector<QString> gameFolders;
    QString floorProgram;
    QString textFloorProgram;
    QString rawFile;
    bool bus = false;
};

// A private session bus, as a desktop session has one.
class SessionBus {
public:
    SessionBus() {
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
        QByteArray out;
        const auto end = Clock::now() + 10s;
        while (!out.contains('\n') && Clock::now() < end && daemon_.waitForStarted(5000) &&
               daemon_.state() == QProcess::Running) {
            daemon_.waitForReadyRead(200);
            out += daemon_.readAllStandardOutput();
        }
        address_ = QString::fromUtf8(out.trimmed());
    }
    ~SessionBus() {
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
    const QString& address() const { return address_; }

private:
    QProcess daemon_;
    QString address_;
};

struct Sample {
    std::optional<double> mapped, frame, ready, memory, heardFrom, heardTo;
    std::optional<double> secondWall, secondCpu;
};

struct Ended {
    double wall = 0; // ms from exec to its end
    double cpu = 0;  // ms of processor time, user and system
};

double milliseconds(const timeval& t) {
    return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
}

// Runs program in folder with env until it ends; nothing when it cannot be
// started or has not ended within limit (it is killed then).
std::optional<Ended> runToEnd(const QString& program, const QString& folder,
                              const QProcessEnvironment& env, std::chrono::milliseconds limit) {
    const QByteArray path = QFile::encodeName(program);
    const QByteArray dir = QFile::encodeName(folder);
    std::vector<QByteArray> vars;
    for (const QString& v : env.toStringList()) {
        vars.push_back(v.toLocal8Bit());
    }
    std::vector<char*> envp;
    for (QByteArray& v : vars) {
        envp.push_back(v.data());
    }
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(path.constData()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.constData());
    pid_t pid = 0;
    const Clock::time_point start = Clock::now();
    const int failed = posix_spawn(&pid, path.constData(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        std::fprintf(stderr, "second start: %s\n", std::strerror(failed));
        return std::nullopt;
    }
    int status = 0;
    rusage usage{};
    // A short poll: the end is seen within a few tenths of a millisecond.
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (Clock::now() - start > limit) {
            std::fprintf(stderr, "second start: still running after %lld ms\n",
                         static_cast<long long>(limit.count()));
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            return std::nullopt;
        }
        usleep(100);
    }
    const double wall = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "second start: ended with status %d\n", status);
        return std::nullopt;
    }
    return Ended{wall, milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime)};
}

// A private X server on a free display.
class XServer {
public:
    explicit XServer(QSize size) {
        server_.start(
            QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
             QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
             QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
        QByteArray out;
        const auto end = Clock::now() + 15s;
        while (!out.contains('\n') && Clock::now() < end && server_.waitForStarted(5000) &&
               server_.state() == QProcess::Running) {
            server_.waitForReadyRead(200);
            out += server_.readAllStandardOutput();
        }
        bool number = false;
        const int n = out.trimmed().toInt(&number);
        display_ = number ? QStringLiteral(":%1").arg(n) : QString();
    }
    ~XServer() {
        server_.kill();
        server_.waitForFinished(5000);
    }
    const QString& display() const { return display_; }

private:
    QProcess server_;
    QString display_;
};

std::optional<double> residentMegabytes(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
        }
    }
    return std::nullopt;
}

// When the recording first and last carries sound after start, in ms.
void findSound(const pulsetest::Recorder& recorder, size_t from, Clock::time_point start,
               Sample& s) {
    const std::vector<int16_t> samples = recorder.samples();
    std::optional<size_t> first, last;
    for (size_t i = from; i < samples.size(); ++i) {
        if (std::abs(int(samples[i])) > 800) {
            first = first.value_or(i);
            last = i;
        }
    }
    const auto ms = [&](size_t i) {
        return std::chrono::duration<double, std::milli>(recorder.arrival(i) - start).count();
    };
    if (first) {
        s.heardFrom = ms(*first);
        s.heardTo = ms(*last);
    }
}

std::vector<std::unique_ptr<QTemporaryDir>> makeGameDirs(size_t count) {
    std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    for (size_t i = 0; i < count; ++i) {
        dirs.push_back(std::make_unique<QTemporaryDir>());
    }
    return dirs;
}

class Bench {
public:
    Bench(const Options& o, const XServer& x, QSize size, const pulsetest::Server* pulse,
          QString busAddress)
        : options_(o)
        , x_(x)
        , size_(size)
        , pulse_(pulse)
        , busAddress_(std::move(busAddress))
        , watch_(x.display()) {}

    bool ok() const {
        return watch_.ok() && runtime_.isValid() &&
               std::all_of(games_.begin(), games_.end(),
                           [](const auto& dir) { return dir->isValid(); });
    }

    // The game of that folder.
    std::optional<Sample> runGame(size_t index) {
        return run(installGame(index), games_[index]->path(), true);
    }
    // A floor program.
    std::optional<Sample> runFloor(const QString& program) {
        return run(program, runtime_.path(), false);
    }

private:
    std::optional<Sample> run(const QString& program, const QString& folder, bool game) {
        const QString& gameDir = folder;
        QProcess p;
        p.setProcessEnvironment(environment());
        p.setWorkingDirectory(folder);
        p.setProgram(program);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        std::optional<pulsetest::Recorder> recorder;
        size_t heardFrom = 0;
        if (pulse_ != nullptr) {
            recorder.emplace(pulse_->address());
            recorder->waitForSound();
            heardFrom = recorder->sampleCount();
        }
        // The pointer rests on the bare table; once the first frame is drawn
        // it moves onto the game's close button, whose hint shows as soon as
        // the game handles events again.
        watch_.warpPointer(QPoint(10, size_.height() - 10));
        const QRect hintStrip(size_.width() / 2, 10, size_.width() / 2 - 150, 40);
        const Clock::time_point start = Clock::now();
        watch_.reset(start, game ? hintStrip : QRect(), QPoint(size_.width() - 30, 30));
        p.start();
        Sample s;
        while (Clock::now() - start < settleTime && p.state() != QProcess::NotRunning) {
            watch_.poll(1ms);
        }
        s.memory = residentMegabytes(p.processId());
        if (game && p.state() != QProcess::NotRunning) {
            if (const auto second = runToEnd(p.program(), gameDir, environment(), 10s)) {
                s.secondWall = second->wall;
                s.secondCpu = second->cpu;
            }
        }
        s.mapped = watch_.mapped();
        s.frame = watch_.firstFrame();
        s.ready = watch_.stripDrawn();
        if (recorder) {
            findSound(*recorder, heardFrom, start, s);
        }
        stop(p);
        return s.frame ? std::optional<Sample>(s) : std::nullopt;
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), x_.display());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        env.insert(QStringLiteral("HOME"), runtime_.path());
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        env.insert(QStringLiteral("PULSE_SERVER"),
                   pulse_ != nullptr ? pulse_->address() : runtime_.filePath(u"no-pulse"_qs));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (!busAddress_.isEmpty()) {
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress_);
        }
        return env;
    }

    // A fresh copy of the game beside its card library, with its settings.
    QString installGame(size_t index) {
        const QDir from(options_.gameFolders[index]);
        const QDir to(games_[index]->path());
        // The program module only where the build has one.
        for (const QString& name :
             {u"Vorlo"_qs, u"libvorlo_program.so"_qs, u"libSkalo.so"_qs, u"libvorlo_audio.so"_qs}) {
            if (!QFile::exists(to.filePath(name)) && QFile::exists(from.filePath(name))) {
                QFile::copy(from.filePath(name), to.filePath(name));
            }
        }
        QFile settings(to.filePath(u"BL13~.ini"_qs));
        if (settings.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            settings.write(QByteArray("[Setup]\nPRZ=1.5\nTon=") + (pulse_ != nullptr ? "1" : "0") +
                           "\n");
        }
        return to.filePath(u"Vorlo"_qs);
    }

    void stop(QProcess& p) {
        if (p.state() != QProcess::NotRunning) {
            p.terminate();
            if (!p.waitForFinished(2000)) {
                p.kill();
                p.waitForFinished(3000);
            }
        }
        const auto end = Clock::now() + 2s;
        while (!watch_.gone() && watch_.mapped() && Clock::now() < end) {
            watch_.poll(5ms);
        }
    }

    const Options& options_;
    const XServer& x_;
    QSize size_;
    const pulsetest::Server* pulse_;
    QString busAddress_;
    XWatch watch_;
    std::vector<std::unique_ptr<QTemporaryDir>> games_ = makeGameDirs(options_.gameFolders.size());
    QTemporaryDir runtime_;
};

std::vector<double> sorted(const std::vector<Sample>& runs, std::optional<double> Sample::*field) {
    std::vector<double> v;
    for (const Sample& s : runs) {
        if (s.*field) {
            v.push_back(*(s.*field));
        }
    }
    std::sort(v.begin(), v.end());
    return v;
}

// The value below which the fraction q of the sorted values lies, between
// neighbours where it falls between them.
double quantile(const std::vector<double>& v, double q) {
    const double at = q * double(v.size() - 1);
    const auto below = size_t(at);
    const size_t above = std::min(below + 1, v.size() - 1);
    return v[below] + (v[above] - v[below]) * (at - double(below));
}

std::optional<double> median(const std::vector<Sample>& runs,
                             std::optional<double> Sample::*field) {
    const std::vector<double> v = sorted(runs, field);
    return v.empty() ? std::nullopt : std::optional<double>(quantile(v, 0.5));
}

// The interquartile range: how far apart the middle half of the runs lie.
std::optional<double> spread(const std::vector<Sample>& runs,
                             std::optional<double> Sample::*field) {
    const std::vector<double> v = sorted(runs, field);
    return v.empty() ? std::nullopt : std::optional<double>(quantile(v, 0.75) - quantile(v, 0.25));
}

struct Row {
    std::optional<double> mapped, frame, ready, memory, heardFrom, heardTo;
    std::optional<double> secondWall, secondCpu;
    int runs = 0;
};

Row summarise(const std::vector<Sample>& runs,
              std::optional<double> (*of)(const std::vector<Sample>&,
                                          std::optional<double> Sample::*) = median) {
    return {of(runs, &Sample::mapped),     of(runs, &Sample::frame),     of(runs, &Sample::ready),
            of(runs, &Sample::memory),     of(runs, &Sample::heardFrom), of(runs, &Sample::heardTo),
            of(runs, &Sample::secondWall), of(runs, &Sample::secondCpu), int(runs.size())};
}

// The medians of a program's runs and their spread.
struct Summary {
    Row median;
    Row spread;
};

Summary summary(const std::vector<Sample>& runs) {
    return {summarise(runs), summarise(runs, spread)};
}

QString cell(std::optional<double> v, const char* format = "%8.1f") {
    return v ? QString::asprintf(format, *v) : QStringLiteral("%1").arg(u"-"_qs, 8);
}

QString difference(std::optional<double> game, std::optional<double> floor) {
    return game && floor ? QString::asprintf("%+8.1f", *game - *floor)
                         : QStringLiteral("%1").arg(u""_qs, 8);
}

QString ratio(std::optional<double> game, std::optional<double> floor) {
    return game && floor && *floor > 0 ? QString::asprintf("%7.2fx", *game / *floor)
                                       : QStringLiteral("%1").arg(u""_qs, 8);
}

void print(QSize size, bool sound, const Summary& floor, const Summary& text, const Summary& game) {
    const QString what = QStringLiteral("%1x%2 sound %3")
                             .arg(size.width())
                             .arg(size.height())
                             .arg(sound ? u"on "_qs : u"off"_qs);
    const auto line = [&](const char* name, const Summary& r) {
        const Row& m = r.median;
        std::printf("%-22s %-7s %s %s %s %s %s %s   (%d runs)\n", qPrintable(what), name,
                    qPrintable(cell(m.mapped)), qPrintable(cell(m.frame)),
                    qPrintable(cell(m.memory)), qPrintable(cell(m.ready)),
                    qPrintable(cell(m.heardFrom)), qPrintable(cell(m.heardTo)), m.runs);
        const Row& q = r.spread;
        std::printf("%-22s %-7s %s %s %s %s %s %s\n", "", "  iqr", qPrintable(cell(q.mapped)),
                    qPrintable(cell(q.frame)), qPrintable(cell(q.memory)),
                    qPrintable(cell(q.ready)), qPrintable(cell(q.heardFrom)),
                    qPrintable(cell(q.heardTo)));
    };
    const auto against = [&](const char* name, const Row& base) {
        const Row& g = game.median;
        std::printf("%-22s - %-5s %s %s %s\n", "", name,
                    qPrintable(difference(g.mapped, base.mapped)),
                    qPrintable(difference(g.frame, base.frame)),
                    qPrintable(difference(g.memory, base.memory)));
        std::printf("%-22s / %-5s %s %s %s\n", "", name, qPrintable(ratio(g.mapped, base.mapped)),
                    qPrintable(ratio(g.frame, base.frame)),
                    qPrintable(ratio(g.memory, base.memory)));
    };
    line("floor", floor);
    line("text", text);
    line("game", game);
    against("floor", floor.median);
    against("text", text.median);
    std::printf("%-22s %-7s %s %s   wall / floor mapped %s\n", qPrintable(what), "second",
                qPrintable(cell(game.median.secondWall)), qPrintable(cell(game.median.secondCpu)),
                qPrintable(ratio(game.median.secondWall, floor.median.mapped)));
    std::fflush(stdout);
}

// One start, as a line of the raw file: where, what, which run, then mapped,
// frame and memory.
void writeRaw(QFile& raw, QSize size, bool sound, const QString& what, int run,
              const std::optional<Sample>& s) {
    if (!raw.isOpen()) {
        return;
    }
    const auto value = [](std::optional<double> v) {
        return v ? QByteArray::number(*v, 'f', 2) : QByteArray("-");
    };
    raw.write(QStringLiteral("%1x%2 %3 %4 %5 ")
                  .arg(size.width())
                  .arg(size.height())
                  .arg(sound ? u"on"_qs : u"off"_qs, what)
                  .arg(run)
                  .toUtf8() +
              (s ? value(s->mapped) + ' ' + value(s->frame) + ' ' + value(s->memory)
                 : QByteArray("- - -")) +
              '\n');
    raw.flush();
}

std::optional<Options> parse(const QStringList& args) {
    Options o;
    const QString here = QCoreApplication::applicationDirPath();
    bool ownGame = true;
    o.floorProgram = QDir(here).filePath(u"vorlo_floor"_qs);
    o.textFloorProgram = QDir(here).filePath(u"vorlo_textfloor"_qs);
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        const QString& key = args[i];
        const QString& value = args[i + 1];
        if (key == u"--runs") {
            o.runs = std::max(1, value.toInt());
        } else if (key == u"--sizes") {
            o.sizes.clear();
            for (const QString& s : value.split(u',')) {
                const QStringList wh = s.split(u'x');
                if (wh.size() == 2) {
                    o.sizes.emplace_back(wh[0].toInt(), wh[1].toInt());
                }
            }
        } else if (key == u"--sound") {
            o.sounds.clear();
            for (const QString& s : value.split(u',')) {
                o.sounds.push_back(s == u"on");
            }
        } else if (key == u"--game") {
            o.gameFolders.push_back(value);
            ownGame = false;
        } else if (key == u"--bus") {
            o.bus = value == u"on";
        } else if (key == u"--floor") {
            o.floorProgram = value;
        } else if (key == u"--text-floor") {
            o.textFloorProgram = value;
        } else if (key == u"--raw") {
            o.rawFile = value;
        } else {
            return std::nullopt;
        }
    }
    if (args.size() % 2 == 0) {
        return std::nullopt;
    }
    if (ownGame) {
        o.gameFolders.push_back(here);
    }
    return o;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::optional<Options> options = parse(app.arguments());
    if (!options) {
        std::fprintf(stderr, "usage: vorlo_startup [--runs N] [--sizes WxH,...] [--sound off,on]"
                             " [--bus off|on] [--game FOLDER]... [--floor PROGRAM]"
                             " [--text-floor PROGRAM] [--raw FILE]\n");
        return 2;
    }
    std::optional<SessionBus> bus;
    if (options->bus) {
        bus.emplace();
        if (bus->address().isEmpty()) {
            std::fprintf(stderr, "no session bus\n");
            return 1;
        }
    }
    QFile raw(options->rawFile);
    if (!options->rawFile.isEmpty() && !raw.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(options->rawFile));
        return 1;
    }
    std::printf("times in ms after exec, memory in MB (resident, 3 s after exec); medians and"
                " their interquartile range (iqr)%s\n",
                bus ? "; with a session bus" : "");
    std::printf("%-22s %-7s %8s %8s %8s %8s %8s %8s\n", "", "", "mapped", "frame", "memory",
                "ready", "sound", "to");
    std::printf("%-22s %-7s %8s %8s   (a second start while the game runs)\n", "", "", "wall",
                "cpu");
    for (const QSize size : options->sizes) {
        const XServer x(size);
        if (x.display().isEmpty()) {
            std::fprintf(stderr, "Xvfb did not start\n");
            return 1;
        }
        for (const bool sound : options->sounds) {
            std::optional<pulsetest::Server> pulse;
            if (sound) {
                pulse.emplace();
                if (!pulse->start()) {
                    std::fprintf(stderr, "no sound server: %s\n", qPrintable(pulse->why()));
                    return 1;
                }
            }
            Bench bench(*options, x, size, pulse ? &*pulse : nullptr,
                        bus ? bus->address() : QString());
            if (!bench.ok()) {
                std::fprintf(stderr, "cannot watch the X server\n");
                return 1;
            }
            const size_t games = options->gameFolders.size();
            std::vector<Sample> floor;
            std::vector<Sample> text;
            std::vector<std::vector<Sample>> game(games);
            // In turn, so a slow moment of the machine hits all alike.
            for (int i = 0; i < options->runs; ++i) {
                const auto take = [&](std::vector<Sample>& into, const QString& what,
                                      const std::optional<Sample>& s) {
                    writeRaw(raw, size, sound, what, i, s);
                    if (s) {
                        into.push_back(*s);
                    }
                };
                take(floor, u"floor"_qs, bench.runFloor(options->floorProgram));
                take(text, u"text"_qs, bench.runFloor(options->textFloorProgram));
                for (size_t g = 0; g < games; ++g) {
                    take(game[g], options->gameFolders[g], bench.runGame(g));
                }
            }
            const Summary floorRow = summary(floor);
            const Summary textRow = summary(text);
            for (size_t g = 0; g < games; ++g) {
                if (games > 1) {
                    std::printf("game %zu: %s\n", g + 1, qPrintable(options->gameFolders[g]));
                }
                print(size, sound, floorRow, textRow, summary(game[g]));
            }
        }
    }
    return 0;
}
