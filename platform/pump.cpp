#include "platform/pump.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace plat {

bool pumpFor(std::chrono::milliseconds duration, const std::function<bool()>& stop) {
    const QDeadlineTimer deadline(duration, Qt::PreciseTimer);
    // A timer at the deadline wakes the sleeping dispatcher when no other
    // event comes first.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    bool first = true;
    for (;;) {
        QCoreApplication::processEvents(
            first ? QEventLoop::AllEvents : QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        first = false;
        if (QCoreApplication::closingDown() || (stop && stop())) {
            return deadline.hasExpired();
        }
        const qint64 left = deadline.remainingTime();
        if (left <= 0) {
            return true;
        }
        if (!wake.isActive()) {
            wake.start(static_cast<int>(left));
        }
    }
}

void pumpOnce() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace plat
