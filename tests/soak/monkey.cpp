// The monkey: the built program under a private X server and a private sound
// server, driven for a given time by random real input from a seeded
// generator. It fails on a crash, a sanitizer report, a broken invariant of
// the table (debug and sanitizer builds check it inside the program), a
// window that does not show within 20 s, a settings file that does not parse
// after the program ended, or memory that keeps growing during one run.
//
//   vorlo_monkey [--seconds N] [--seed S] [--bin FOLDER]
//
// Prints the figures of the run at its end; the exit code is 0 when nothing
// failed.
#include "platform/profile.h"
#include "tests/soak/monkey_input.h"
#include "tests/soak/program_run.h"
#include "tests/soak/settings_check.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>

#include <csignal>
#include <cstdio>
#include <optional>
#include <random>

namespace {

struct Options {
    int seconds = 180;
    std::uint32_t seed = 1;
    QString bin = QStringLiteral(VORLO_BIN_DIR);
};

std::optional<Options> parse(const QStringList& args) {
    Options o;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        bool ok = hasValue;
        if (a == QLatin1String("--seconds") && hasValue) {
            o.seconds = args[++i].toInt(&ok);
        } else if (a == QLatin1String("--seed") && hasValue) {
            o.seed = args[++i].toUInt(&ok);
        } else if (a == QLatin1String("--bin") && hasValue) {
            o.bin = args[++i];
        } else {
            ok = false;
        }
        if (!ok) {
            return std::nullopt;
        }
    }
    return o;
}

// Interrupted (Ctrl+C, a kill), the monkey stops after its current action and
// ends its servers and the program as at a normal end.
volatile std::sig_atomic_t interrupted = 0;

void interrupt(int) {
    interrupted = 1;
}

struct Figures {
    long actions = 0;
    int runs = 0;
    qint64 firstRss = 0; // kB, the first run once warm
    qint64 lastRss = 0;  // kB, the last sample of the last run
    qint64 peakRss = 0;
};

int fail(const QString& why, const soak::ProgramRun* run) {
    std::fprintf(stderr, "monkey: FAILED: %s\n", qPrintable(why));
    if (run != nullptr) {
        std::fprintf(stderr, "--- the program's error output (end) ---\n%s\n",
                     run->errorOutput().right(8000).constData());
        const QString kept = QDir::current().filePath(QStringLiteral("monkey-failure"));
        run->keepTraces(kept);
        std::fprintf(stderr, "monkey: the run's error output and settings file are in %s\n",
                     qPrintable(kept));
    }
    return 1;
}

// How many rows of the score list hold a score, and the best one.
QString scoresIn(const QString& settingsPath) {
    QFile f(settingsPath);
    const QByteArray text = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    int rows = 0;
    for (int i = 0; i < 10; ++i) {
        const auto p = plat::findValue(text, u"Setup", QStringLiteral("P%1").arg(i));
        rows += p && plat::parseInteger(*p).value_or(0) > 0;
    }
    const auto best = plat::findValue(text, u"Setup", u"P0");
    return QStringLiteral("%1 rows, best %2").arg(rows).arg(best.value_or(QStringLiteral("-")));
}

void print(const Figures& f, const soak::MonkeyInput& input, const Options& o, qint64 ms,
           const QString& settingsPath) {
    std::printf("monkey: seed %u, %.0f s, %ld actions, %d program runs (%d restarts)\n", o.seed,
                double(ms) / 1000.0, f.actions, f.runs, f.runs - 1);
    std::printf("monkey: memory (resident) first run warm %lld kB, at the end %lld kB, peak "
                "%lld kB\n",
                static_cast<long long>(f.firstRss), static_cast<long long>(f.lastRss),
                static_cast<long long>(f.peakRss));
    std::printf("monkey: actions by kind:%s\n", qPrintable(input.countsText()));
    std::printf("monkey: score list at the end: %s\n", qPrintable(scoresIn(settingsPath)));
}

} // namespace

int main(int argc, char** argv) {
    // The monkey itself needs no screen; the pictures it measures load
    // offscreen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::optional<Options> options = parse(app.arguments());
    if (!options) {
        std::fprintf(stderr, "usage: vorlo_monkey [--seconds N] [--seed S] [--bin FOLDER]\n");
        return 2;
    }
    soak::Stage stage;
    if (const QString why = stage.prepare(options->bin); !why.isEmpty()) {
        return fail(why, nullptr);
    }
    std::mt19937 random(options->seed);
    soak::MonkeyInput input(stage.x(), random);
    Figures figures;
    QElapsedTimer clock;
    clock.start();
    const qint64 limit = qint64(options->seconds) * 1000;
    std::signal(SIGINT, interrupt);
    std::signal(SIGTERM, interrupt);
    const auto timeLeft = [&] { return clock.elapsed() < limit && interrupted == 0; };
    while (timeLeft()) {
        soak::ProgramRun run(stage);
        ++figures.runs;
        if (const QString why = run.start(); !why.isEmpty()) {
            return fail(why, &run);
        }
        bool ended = false;
        while (!ended && timeLeft()) {
            QString why;
            const soak::Action done = input.act(run, why);
            ++figures.actions;
            if (why.isEmpty()) {
                why = run.poll(ended);
            }
            if (!why.isEmpty()) {
                return fail(why, &run);
            }
            ended = ended || done == soak::Action::endedProgram;
        }
        if (!ended) {
            // Time is up: the program is ended as a player would, by Escape.
            input.endProgram(run);
        }
        if (const QString why = run.finish(); !why.isEmpty()) {
            return fail(why, &run);
        }
        if (const QString why = soak::checkSettings(stage.settingsPath()); !why.isEmpty()) {
            return fail(QStringLiteral("after run %1: %2").arg(figures.runs).arg(why), &run);
        }
        if (figures.firstRss == 0) {
            figures.firstRss = run.warmRss();
        }
        if (run.lastRss() > 0) {
            figures.lastRss = run.lastRss(); // a run shorter than its warm-up has no sample
        }
        figures.peakRss = std::max(figures.peakRss, run.peakRss());
        std::printf("monkey: run %d: %lld kB once warm, %lld kB at its end\n", figures.runs,
                    static_cast<long long>(run.warmRss()), static_cast<long long>(run.lastRss()));
        std::fflush(stdout);
    }
    print(figures, input, *options, clock.elapsed(), stage.settingsPath());
    return 0;
}
