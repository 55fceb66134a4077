#include "platform/pump.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace plat {

namespace {

// Notes, for as long as one wait runs, that the application was asked to
// quit (QCoreApplication::quit sends the application a Quit event).
class QuitWatch : public QObject {
public:
    QuitWatch() {
        if (QCoreApplication* app = QCoreApplication::instance()) {
            app->installEventFilter(this);
        }
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Quit) {
            quitting = true;
        }
        return false;
    }
    bool quitting = false;
};

} // namespace

bool pumpFor(std::chrono::milliseconds duration, const std::function<bool()>& stop) {
    const QDeadlineTimer deadline = duration == noTimeLimit
                                        ? QDeadlineTimer(QDeadlineTimer::Forever, Qt::PreciseTimer)
                                        : QDeadlineTimer(duration, Qt::PreciseTimer);
    const QuitWatch quit;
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
        if (quit.quitting || QCoreApplication::closingDown() || (stop && stop())) {
            return deadline.hasExpired();
        }
        if (deadline.isForever()) {
            continue;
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

} // namespace plat
