/*
 * Sets up a private display, sound server and program folder, then launches the program there and
 * watches it from outside through its process state, its error log and /proc. Stage::prepare has
 * to succeed before a ProgramRun uses the stage, because environment() and the window search need
 * the X server it creates. A run goes through start, then poll between actions, then finish, and
 * each returns an empty string or a sentence saying what failed. Runs on one stage share its
 * folder, so the settings file carries over from one to the next.
 */
#include "tests/soak/program_run.h"

#include "tests/soak/reports.h"
#include "tests/support/files.h"

#include "app/program.h"
#include "platform/soundplayer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <csignal>

namespace soak {
namespace {

using namespace std::chrono_literals;

// start and waitShown both look the window up by this title.
const QString caption = QStringLiteral("Vorlo (13)");

qint64 now() {
    return QDateTime::currentMSecsSinceEpoch();
}

using testing_support::fileBytes;

// VmRSS of a process in kB; 0 when it is gone.
qint64 residentKb(qint64 pid) {
    const QByteArray status = fileBytes(QStringLiteral("/proc/%1/status").arg(pid));
    for (const QByteArray& line : status.split('\n')) {
        // "VmRSS:   51200 kB" gives 51200: mid(6) drops the label, trimmed() the blanks, and the
        // first word is the number. A process that has exited but is not yet reaped has no such
        // line, hence the 0 below.
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return 0;
}

// A run shorter than this says nothing about growth.
constexpr std::size_t growthWindow = 24; // samples, two minutes
// 65536 kB, in the unit residentKb returns.
constexpr qint64 growthLimitKb = 64 * 1024;

} // namespace

// --- stage -------------------------------------------------------------------

QString Stage::prepare(const QString& bin) {
    x_ = std::make_unique<e2e::XServer>(screenWidth, screenHeight);
    if (!x_->running()) {
        return QStringLiteral("Xvfb did not start");
    }
    if (!pulse_.start()) {
        return QStringLiteral("no sound server: ") + pulse_.why();
    }
    if (!dir_.isValid() || !runtime_.isValid()) {
        return QStringLiteral("no temporary folder");
    }
    QFile::setPermissions(runtime_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QDir from(bin);
    // QFile::copy does not overwrite, so prepare can succeed only once per Stage.
    if (!QFile::copy(from.filePath(QStringLiteral("Vorlo")), program())) {
        return QStringLiteral("no program in ") + bin;
    }
    for (const QString& lib : from.entryList({QStringLiteral("*Skalo*")}, QDir::Files)) {
        QFile::copy(from.filePath(lib), QDir(folder()).filePath(lib));
    }
    for (const QString module :
         {QLatin1String(app::programModuleFileName), QLatin1String(plat::audioModuleFileName)}) {
        QFile::copy(from.filePath(module), QDir(folder()).filePath(module));
    }
    QFile settings(settingsPath());
    // Both values lie in the ranges settings_check.h asks for, and PRZ equals faktor in the
    // header.
    if (!settings.open(QIODevice::WriteOnly) || settings.write("[Setup]\nPRZ=1.5\nTon=1\n") < 0) {
        return QStringLiteral("cannot write ") + settingsPath();
    }
    return {};
}

QString Stage::program() const {
    return QDir(folder()).filePath(QStringLiteral("Vorlo"));
}

// keepTraces spells this file name out again, so a new name has to go into both.
QString Stage::settingsPath() const {
    return QDir(folder()).filePath(QStringLiteral("BL13~.ini"));
}

QProcessEnvironment Stage::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x_->display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    env.insert(QStringLiteral("HOME"), runtime_.path());
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.insert(QStringLiteral("PULSE_SERVER"), pulse_.address());
    // Otherwise client libraries could still find the Wayland session the monkey was started from.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Freed blocks held back by the address sanitizer would look like growth.
    QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    // A quarantine size already set by the caller is kept. Options are separated by colons, so
    // appending leaves the others in force.
    if (!asan.contains(QLatin1String("quarantine_size_mb"))) {
        asan += QStringLiteral(":quarantine_size_mb=16");
    }
    env.insert(QStringLiteral("ASAN_OPTIONS"), asan);
    return env;
}

// --- one run -----------------------------------------------------------------

ProgramRun::ProgramRun(const Stage& stage)
    : stage_(stage)
    , log_(QDir(stage.folder()).filePath(QStringLiteral("run.log"))) {}

ProgramRun::~ProgramRun() {
    // Reached while still running when a run is abandoned early, for example after poll found a
    // failure; the wait reaps the killed process.
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

QString ProgramRun::start() {
    QFile::remove(log_);
    process_.setProcessEnvironment(stage_.environment());
    process_.setProgram(stage_.program());
    process_.setWorkingDirectory(stage_.folder());
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setStandardErrorFile(log_);
    process_.start();
    if (!process_.waitForStarted(5000)) {
        return QStringLiteral("the program did not start: ") + process_.errorString();
    }
    startedAt_ = now();
    // Keeps start-up allocations out of the growth check. The wait for the window counts toward
    // these 30 s.
    nextSample_ = startedAt_ + 30'000;
    window_ = stage_.x().waitWindow(caption, 20s);
    if (window_.isEmpty()) {
        return QStringLiteral("no window within 20 s");
    }
    return {};
}

bool ProgramRun::running() {
    // QProcess updates its state only in an event loop or a wait call; a timeout of zero looks
    // without blocking.
    process_.waitForFinished(0); // takes note of an end
    return process_.state() != QProcess::NotRunning;
}

QByteArray ProgramRun::errorOutput() const {
    return fileBytes(log_);
}

void ProgramRun::keepTraces(const QString& folder) const {
    QDir().mkpath(folder);
    for (const QString& name : {QStringLiteral("run.log"), QStringLiteral("BL13~.ini")}) {
        const QString to = QDir(folder).filePath(name);
        // QFile::copy would refuse an existing target and leave the traces of an earlier failure
        // in place.
        QFile::remove(to);
        QFile::copy(QDir(stage_.folder()).filePath(name), to);
    }
}

QString ProgramRun::ended(QProcess& process, const QString& what, const QString& logPath) const {
    // Valid only once the process has finished. The report is looked for first because it says
    // more than the signal or exit code that usually comes with it.
    const QString report = findReport(fileBytes(logPath));
    if (!report.isEmpty()) {
        return what + QStringLiteral(": ") + report;
    }
    if (process.exitStatus() == QProcess::CrashExit) {
        // For a process that died of a signal Qt gives the signal's number.
        return what + QStringLiteral(" died of signal %1").arg(process.exitCode());
    }
    if (process.exitCode() != 0) {
        return what + QStringLiteral(" ended with code %1").arg(process.exitCode());
    }
    return {};
}

QString ProgramRun::poll(bool& endedByItself) {
    endedByItself = false;
    if (!running()) {
        // Set after a crash too; only the returned text tells that from a clean end.
        endedByItself = true;
        return ended(process_, QStringLiteral("the program"), log_);
    }
    if (const QString report = findReport(errorOutput()); !report.isEmpty()) {
        return QStringLiteral("the program reported: ") + report; // and goes on
    }
    return now() >= nextSample_ ? sampleMemory() : QString();
}

QString ProgramRun::sampleMemory() {
    // Counted from the due time, not from now, so the number of samples keeps pace with the run: a
    // poll 12 s late is followed by two more samples on the next polls.
    nextSample_ += 5000;
    const qint64 kb = residentKb(process_.processId());
    // A 0 stored here would become the lowest late sample and hide real growth.
    if (kb == 0) {
        return {};
    }
    if (warm_ == 0) {
        warm_ = kb;
    }
    peak_ = std::max(peak_, kb);
    samples_.push_back(kb);
    // With the first sample at 30 s, the 24th falls due at 145 s, the earliest point at which
    // growth can be reported.
    if (samples_.size() < growthWindow) {
        return {};
    }
    // Growth that lasts: even the lowest of the last quarter of the samples
    // lies well above the highest of the first quarter.
    const std::size_t quarter = samples_.size() / 4;
    // With 24 samples a quarter is 6. If the first six peak at 200000 kB, all of the last six must
    // exceed 265536 kB to fail, so a single dip among them clears the run.
    const qint64 early = *std::max_element(samples_.begin(), samples_.begin() + long(quarter));
    const qint64 late = *std::min_element(samples_.end() - long(quarter), samples_.end());
    if (late > early + growthLimitKb) {
        return QStringLiteral("memory keeps growing: %1 kB at first, %2 kB after %3 s")
            .arg(early)
            .arg(late)
            .arg((now() - startedAt_) / 1000);
    }
    return {};
}

QString ProgramRun::finish() {
    // waitForFinished also returns false for a process that poll has already seen end, so the
    // state decides whether this is a timeout.
    if (!process_.waitForFinished(30000) && process_.state() != QProcess::NotRunning) {
        return QStringLiteral("the program did not end within 30 s after it was asked to");
    }
    return ended(process_, QStringLiteral("the program"), log_);
}

QString ProgramRun::secondStart() {
    ++secondStarts_;
    // A log of its own, since run.log is still being written by the first process.
    const QString log =
        QDir(stage_.folder()).filePath(QStringLiteral("second-%1.log").arg(secondStarts_));
    QProcess second;
    second.setProcessEnvironment(stage_.environment());
    second.setProgram(stage_.program());
    second.setWorkingDirectory(stage_.folder());
    second.setStandardOutputFile(QProcess::nullDevice());
    second.setStandardErrorFile(log);
    second.start();
    if (!second.waitForFinished(20000)) {
        second.kill();
        second.waitForFinished(5000);
        return QStringLiteral("a second start did not end within 20 s");
    }
    const QString why = ended(second, QStringLiteral("a second start"), log);
    QFile::remove(log);
    // A clean exit is only half of the check: the first process must also show its window again.
    return why.isEmpty() ? waitShown() : why;
}

QString ProgramRun::waitShown() {
    const QString shown = stage_.x().waitWindow(caption, 20s);
    if (shown.isEmpty()) {
        return QStringLiteral("no window within 20 s of a restore");
    }
    // Replaced only on success; after a timeout window() still returns the earlier value.
    window_ = shown;
    return {};
}

} // namespace soak
