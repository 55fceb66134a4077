// The pumping wait: on time, every event handled, stops early on request.
#include "platform/pump.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace plat;
using namespace std::chrono_literals;

namespace {

// The wait is long against its events, so that one handled at the end
// instead of on arrival shows also on a busy machine.
TEST(Pump, WaitsTheFullTimeAndHandlesEventsAsTheyArrive) {
    QElapsedTimer clock;
    clock.start();
    // Both callbacks run on this thread while pumpFor handles events, so the vector needs no lock.
    std::vector<qint64> ticks;
    QTimer::singleShot(10, [&] { ticks.push_back(clock.elapsed()); });
    QTimer::singleShot(40, [&] { ticks.push_back(clock.elapsed()); });
    EXPECT_TRUE(pumpFor(1500ms));
    EXPECT_GE(clock.elapsed(), 1500);
    // Ends the test here if a tick is missing, since ticks[1] is read next.
    ASSERT_EQ(ticks.size(), 2u);
    EXPECT_LT(ticks[1], 1000) << "handled when it arrived, not at the end";
}

TEST(Pump, ZeroWaitStillHandlesPendingEventsOnce) {
    bool handled = false;
    QTimer::singleShot(0, [&] { handled = true; });
    EXPECT_TRUE(pumpFor(0ms));
    EXPECT_TRUE(handled);
}

TEST(Pump, StopConditionEndsTheWaitEarly) {
    bool stop = false;
    QTimer::singleShot(10, [&] { stop = true; });
    QElapsedTimer clock;
    clock.start();
    // The stop is due after 10 ms; the 60 s limit only keeps a broken stop condition from hanging
    // the test.
    EXPECT_FALSE(pumpFor(60000ms, [&] { return stop; }));
    EXPECT_LT(clock.elapsed(), 30000);
}

TEST(Pump, AWaitWithoutTimeLimitEndsOnlyWhenItsStopHolds) {
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    QElapsedTimer clock;
    clock.start();
    // The equality holds for one tick only, so the condition must be checked between ticks: a jump
    // from 5 to 7 would leave this wait without an end.
    EXPECT_FALSE(pumpFor(noTimeLimit, [&] { return ticks == 6; }));
    EXPECT_EQ(ticks, 6);
    // Six ticks of 5 ms are due at 30 ms; 25 leaves one interval of slack.
    EXPECT_GE(clock.elapsed(), 25);
}

TEST(Pump, NestedWaitsEachEndOnTime) {
    QElapsedTimer clock;
    clock.start();
    qint64 innerEnd = 0;
    // Starts at 5 ms at the earliest and so ends at 35 or later, past the outer wait's 20 ms.
    QTimer::singleShot(5, [&] {
        pumpFor(30ms);
        innerEnd = clock.elapsed();
    });
    pumpFor(20ms);
    EXPECT_GE(clock.elapsed(), 20);
    EXPECT_GE(innerEnd, 35) << "the inner wait ran inside the outer one to its end";
}

TEST(Pump, QuitDuringTheWaitEndsItEarly) {
    bool full = true;
    // Stays -1 if the wait never ran or never returned.
    qint64 waited = -1;
    // quit() has no effect before exec() runs, so the wait is started from inside the event loop.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(10, [] { QCoreApplication::quit(); });
        QElapsedTimer clock;
        clock.start();
        full = pumpFor(60000ms);
        waited = clock.elapsed();
    });
    QCoreApplication::exec();
    EXPECT_FALSE(full);
    EXPECT_GE(waited, 0);
    EXPECT_LT(waited, 30000);
}

} // namespace
