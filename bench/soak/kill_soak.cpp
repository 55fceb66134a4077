// The kill soak of the settings file: a writer that enters scores and writes
// the settings through the program's own code, killed with SIGKILL at random
// moments. After every kill the file must parse, and every key must hold
// either the value it had before the round that was cut short or the value
// that round gives it. The temporaries a kill leaves beside the file are
// counted, then removed as the program's next start removes them; none may
// remain. Also measures how long the writes take.
//
//   kill_soak [--kills N] [--seed S]
//
// Not part of the test suite: a thousand kills take a few minutes.
#include "platform/profile.h"
#include "scores/UnitBL.h"
#include "tests/soak/settings_check.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <random>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Round r leaves the ten rows holding the scores r + 1, r, ..., entered
// under "Spieler r", "Spieler r-1", ...; the sound switch is on in odd rounds.
constexpr int firstRound = 10; // the writer starts on a full list of round 9

QString expected(const QString& key, int round) {
    if (key == QLatin1String("PRZ")) {
        return QStringLiteral("1.5");
    }
    if (key == QLatin1String("Ton")) {
        return round % 2 != 0 ? QStringLiteral("1") : QStringLiteral("0");
    }
    const int row = key.mid(1).toInt();
    const int entry = round - row;
    if (key.startsWith(u'N')) {
        return entry >= 0 ? scores::UnitBL::anpassen(QStringLiteral("Spieler %1").arg(entry))
                          : scores::UnitBL::placeholderName();
    }
    return QString::number(entry >= 0 ? entry + 1 : 0);
}

QStringList allKeys() {
    QStringList keys{QStringLiteral("PRZ"), QStringLiteral("Ton")};
    for (int i = 0; i < 10; ++i) {
        keys << QStringLiteral("N%1").arg(i) << QStringLiteral("P%1").arg(i);
    }
    return keys;
}

QByteArray fileOfRound(int round) {
    QByteArray text = "[Setup]\n";
    for (const QString& key : allKeys()) {
        text += (key + QLatin1Char('=') + expected(key, round) + QLatin1Char('\n')).toUtf8();
    }
    return text;
}

// Whether every key holds its value of round r - 1 or of round r, for one r.
bool keysConsistent(const QByteArray& text) {
    const auto p0 = plat::findValue(text, u"Setup", u"P0");
    const std::optional<qint32> top = p0 ? plat::parseInteger(*p0) : std::nullopt;
    if (!top) {
        return false;
    }
    for (const int round : {*top - 1, *top}) {
        const bool all = std::ranges::all_of(allKeys(), [&](const QString& key) {
            const auto value = plat::findValue(text, u"Setup", key);
            return value && (*value == expected(key, round - 1) || *value == expected(key, round));
        });
        if (all) {
            return true;
        }
    }
    return false;
}

// The writer, in a child of its own: the list display on an offscreen window,
// then round after round of a settings write and a new best score.
[[noreturn]] void writer(const QString& folder, int readyFd, bool timed) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString runtime = QDir(folder).filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    int argc = 1;
    char name[] = "kill_soak";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    scores::UnitBL bl(folder, QLocale::c());
    QWidget form;
    bl.BLAnzeige(&form, 0, 0);
    const char ready = 'r';
    if (::write(readyFd, &ready, 1) != 1) {
        _exit(3);
    }
    std::vector<double> settings, scores;
    for (int round = firstRound; !timed || round < firstRound + 300; ++round) {
        const auto t0 = Clock::now();
        bl.BLTon = round % 2 != 0;
        bl.BLSchreiben(1.5f);
        const auto t1 = Clock::now();
        bl.BLEintragen(QStringLiteral("Spieler %1").arg(round), round + 1);
        const auto t2 = Clock::now();
        settings.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        scores.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    const auto report = [](const char* what, std::vector<double>& ms, int keys) {
        std::ranges::sort(ms);
        std::printf("kill_soak: %s (%d keys): median %.3f ms, 99th percentile %.3f ms, "
                    "%.3f ms a key\n",
                    what, keys, ms[ms.size() / 2], ms[ms.size() * 99 / 100],
                    ms[ms.size() / 2] / keys);
    };
    report("settings write", settings, 2);
    report("score entry", scores, 20);
    std::fflush(stdout);
    _exit(0);
}

// Starts a writer on the folder and returns once it is about to write.
pid_t startWriter(const QString& folder, bool timed) {
    int fds[2];
    if (::pipe(fds) != 0) {
        return -1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        writer(folder, fds[1], timed);
    }
    ::close(fds[1]);
    char ready = 0;
    const bool started = child > 0 && ::read(fds[0], &ready, 1) == 1;
    ::close(fds[0]);
    return started ? child : -1;
}

int reap(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

struct Options {
    int kills = 1000;
    std::uint32_t seed = 1;
};

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--kills") {
            o.kills = std::max(1, std::atoi(argv[i + 1]));
        } else if (flag == "--seed") {
            o.seed = static_cast<std::uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
        }
    }
    return o;
}

struct Tally {
    int torn = 0;      // does not parse, or a key with neither value
    int leftovers = 0; // temporary files a kill left beside the settings file
    int stale = 0;     // those still there after the next start's cleanup
    long rounds = 0;   // rounds completed before the kills, all together
};

// The files beside the settings file, of any name.
int besideTheFile(const QString& folder) {
    const QStringList all = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    return static_cast<int>(all.size()) - (all.contains(QStringLiteral("BL13~.ini")) ? 1 : 0);
}

void killOnce(const QString& folder, std::mt19937& random, Tally& tally) {
    const QString path = QDir(folder).filePath(QStringLiteral("BL13~.ini"));
    QFile::remove(path);
    QFile start(path);
    if (!start.open(QIODevice::WriteOnly) || start.write(fileOfRound(firstRound - 1)) < 0) {
        std::fprintf(stderr, "kill_soak: cannot write %s\n", qPrintable(path));
        std::exit(2);
    }
    start.close();
    const pid_t child = startWriter(folder, false);
    if (child <= 0) {
        std::fprintf(stderr, "kill_soak: the writer did not start\n");
        std::exit(2);
    }
    ::usleep(std::uniform_int_distribution<useconds_t>(0, 80000)(random));
    ::kill(child, SIGKILL);
    reap(child);

    QFile f(path);
    const QByteArray text = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    if (!soak::checkSettingsText(text).isEmpty() || !keysConsistent(text)) {
        ++tally.torn;
        std::fprintf(stderr, "kill_soak: torn file:\n%s\n", text.constData());
    }
    const auto top = plat::findValue(text, u"Setup", u"P0");
    tally.rounds += top ? std::max(0, top->toInt() - firstRound) : 0;
    tally.leftovers += besideTheFile(folder);
    // The next start of the program removes them, holding its guard.
    scores::UnitBL(folder, QLocale::c()).removeStaleTemporaries();
    const int stale = besideTheFile(folder);
    tally.stale += stale;
    if (stale > 0) {
        std::fprintf(stderr, "kill_soak: left after the cleanup: %s\n",
                     qPrintable(QDir(folder).entryList(QDir::Files | QDir::Hidden).join(u' ')));
    }
    // Cleared for the next round, whatever they are.
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        QFile::remove(QDir(folder).filePath(name));
    }
}

} // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "kill_soak: no temporary folder\n");
        return 2;
    }
    std::mt19937 random(options.seed);
    Tally tally;
    const auto begin = Clock::now();
    for (int i = 0; i < options.kills; ++i) {
        killOnce(dir.path(), random, tally);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    std::printf("kill_soak: %d kills in %.0f s in %s, %ld rounds written in all, %d torn "
                "files, %d temporary files left behind, %d after the next start's cleanup\n",
                options.kills, seconds, qPrintable(dir.path()), tally.rounds, tally.torn,
                tally.leftovers, tally.stale);
    std::fflush(stdout);

    // The time a write takes, from a writer that is left to finish.
    QFile::remove(QDir(dir.path()).filePath(QStringLiteral("BL13~.ini")));
    QFile start(QDir(dir.path()).filePath(QStringLiteral("BL13~.ini")));
    if (start.open(QIODevice::WriteOnly)) {
        start.write(fileOfRound(firstRound - 1));
        start.close();
    }
    const pid_t timer = startWriter(dir.path(), true);
    const int status = timer > 0 ? reap(timer) : -1;
    return tally.torn == 0 && tally.stale == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0
                                                                                                : 1;
}
