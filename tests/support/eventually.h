#pragma once
// Waiting in widget tests on a condition, never on a span of time. Events are
// handled meanwhile, and between them the thread blocks in the event
// dispatcher as the program's own waits do (some of the program acts just
// before it blocks). The limit is a bound only a fault reaches, never a busy
// machine.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <chrono>

namespace testing_support {

inline constexpr std::chrono::milliseconds patience{20000};

// Handles events until `condition` holds; false when the limit passed first.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = patience) {
    const QDeadlineTimer deadline(limit);
    QTimer wake; // looks again at least this often, events or not
    wake.start(5);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return condition();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace testing_support
