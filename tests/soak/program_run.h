#pragma once
// The stage of the monkey (a private X server, a private sound server, the
// program copied into a folder of its own) and one run of the program on it.

#include "tests/e2e/harness.h"
#include "tests/support/pulseserver.h"

#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace soak {

inline constexpr int screenWidth = 1920;
inline constexpr int screenHeight = 1080;
inline constexpr float faktor = 1.5f;

class Stage {
public:
    // Starts the servers and installs the program from the folder bin; the
    // reason when that failed, else "".
    QString prepare(const QString& bin);

    const e2e::XServer& x() const { return *x_; }
    QString program() const;
    QString settingsPath() const;
    QString folder() const { return dir_.path(); }
    // The environment of every start of the program.
    QProcessEnvironment environment() const;

private:
    std::unique_ptr<e2e::XServer> x_;
    pulsetest::Server pulse_;
    QTemporaryDir dir_;
    QTemporaryDir runtime_; // XDG_RUNTIME_DIR and HOME of the program
};

// One start of the program, from its launch to its end. Whatever still runs
// is killed when the object goes.
class ProgramRun {
public:
    explicit ProgramRun(const Stage& stage);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // Launches the program and waits for its window; "" or what failed.
    QString start();
    // Between actions: "" while all is well. Sets ended when the program
    // ended cleanly by itself (its close button was hit).
    QString poll(bool& ended);
    // Waits for the program to end after it was asked to; "" when it ended
    // cleanly.
    QString finish();
    // A second start of the program while this one runs: it must bring this
    // one back and end cleanly at once; then the window must show again.
    QString secondStart();
    // Waits until the window is shown again (after a restore).
    QString waitShown();

    const QString& window() const { return window_; }
    bool running();
    QByteArray errorOutput() const;
    // Copies the run's error output and the settings file into folder.
    void keepTraces(const QString& folder) const;

    // Resident memory in kB: once warm (the first sample 30 s after the
    // start), the last sample, the highest.
    qint64 warmRss() const { return warm_; }
    qint64 lastRss() const { return samples_.empty() ? 0 : samples_.back(); }
    qint64 peakRss() const { return peak_; }

private:
    QString ended(QProcess& process, const QString& what, const QString& logPath) const;
    QString sampleMemory();

    const Stage& stage_;
    QProcess process_;
    QString log_;
    QString window_;
    qint64 startedAt_ = 0;
    qint64 nextSample_ = 0;
    qint64 warm_ = 0;
    qint64 peak_ = 0;
    std::vector<qint64> samples_; // after warm-up, one every 5 s
    int secondStarts_ = 0;
};

} // namespace soak
