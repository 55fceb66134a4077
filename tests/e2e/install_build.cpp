/*
 * Runs cmake's install step as a child process, blocking until it ends or two minutes pass.
 */
#include "tests/e2e/install_build.h"

#include <QProcess>
#include <QStringList>

namespace e2e {

bool installBuild(const QString& prefix, QByteArray& log) {
    QProcess cmake;
    // Merged so that readAll below also returns cmake's stderr.
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    cmake.start(QStringLiteral(VORLO_CMAKE),
                {QStringLiteral("--install"), QStringLiteral(VORLO_BUILD_DIR),
                 QStringLiteral("--prefix"), prefix, QStringLiteral("--component"),
                 QStringLiteral("vorlo")});
    // Also false when cmake cannot start; exitCode means something only after a normal exit.
    const bool done = cmake.waitForFinished(120000) && cmake.exitStatus() == QProcess::NormalExit &&
                      cmake.exitCode() == 0;
    log = cmake.readAll();
    return done;
}

} // namespace e2e
