/*
 * Raises real signals in the test process and checks how EndSignals turns them into one call of
 * its callback from the event loop. The tests pump Qt events by hand and read the signal
 * dispositions back from the system. Those belong to the whole process, so each test must leave
 * them at their defaults for the next.
 */
#include "platform/endsignals.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <csignal>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Returns the signal's current handler. With a null new action, sigaction() only reads, so asking
// changes nothing.
void (*disposition(int signal))(int) {
    struct sigaction now {};
    sigaction(signal, nullptr, &now);
    return now.sa_handler;
}

// Handles events until `done` holds or a generous limit has passed.
bool pumpUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Asks once more instead of reporting the timeout, so a condition met in the last round still
    // counts.
    return done();
}

class EndSignalsTest : public testing::TestWithParam<int> {
protected:
    void TearDown() override {
        for (int s : plat::EndSignals::handled) {
            std::signal(s, SIG_DFL);
        }
    }
};

TEST_P(EndSignalsTest, TheEventLoopEndsOnceAndASecondSignalWouldEndAtOnce) {
    std::vector<int> ends;
    {
        plat::EndSignals ending([&ends](int s) { ends.push_back(s); });
        ASSERT_TRUE(ending.installed());
        for (int s : plat::EndSignals::handled) {
            EXPECT_NE(disposition(s), SIG_DFL) << s;
        }
        // raise() returns only after the handler has run, so the empty list that follows proves
        // the handler itself does not call the callback.
        ASSERT_EQ(std::raise(GetParam()), 0); // the process goes on
        EXPECT_TRUE(ends.empty()) << "the end runs from the event loop, not the handler";
        ASSERT_TRUE(pumpUntil([&] { return !ends.empty(); }));
        EXPECT_EQ(ends, std::vector<int>{GetParam()});
        EXPECT_EQ(ending.received(), GetParam());
        // The shutdown has begun: every further signal has its default action.
        for (int s : plat::EndSignals::handled) {
            EXPECT_EQ(disposition(s), SIG_DFL) << s;
        }
    }
    EXPECT_EQ(ends.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignalsTest, testing::Values(SIGTERM, SIGHUP, SIGINT));

TEST(EndSignals, TwoSignalsBeforeTheLoopRunsEndOnceWithTheFirst) {
    std::vector<int> ends;
    plat::EndSignals ending([&ends](int s) { ends.push_back(s); });
    ASSERT_EQ(std::raise(SIGHUP), 0);
    // SIGTERM's default action would kill the test here. The handlers must therefore stay in place
    // until the event loop has dealt with the first signal.
    ASSERT_EQ(std::raise(SIGTERM), 0);
    ASSERT_TRUE(pumpUntil([&] { return !ends.empty(); }));
    // One more round gives a wrongly queued second end the chance to show.
    QCoreApplication::processEvents();
    EXPECT_EQ(ends, std::vector<int>{SIGHUP});
    for (int s : plat::EndSignals::handled) {
        std::signal(s, SIG_DFL);
    }
}

TEST(EndSignals, ASignalIgnoredAtStartStaysIgnoredAndDefaultsComeBackAfterwards) {
    std::signal(SIGHUP, SIG_IGN); // started through nohup
    {
        plat::EndSignals ending([](int) {});
        EXPECT_EQ(disposition(SIGHUP), SIG_IGN);
        EXPECT_NE(disposition(SIGTERM), SIG_DFL);
    }
    EXPECT_EQ(disposition(SIGHUP), SIG_IGN);
    EXPECT_EQ(disposition(SIGTERM), SIG_DFL);
    EXPECT_EQ(disposition(SIGINT), SIG_DFL);
    // This test has no fixture to clean up after it, and an ignored SIGHUP would carry over into
    // later tests.
    std::signal(SIGHUP, SIG_DFL);
}

} // namespace
