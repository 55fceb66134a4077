// The application's event dispatch survives an exception from a handler.
#include "platform/application.h"
#include "platform/workers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace {

class Thrower : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) {
            throw std::runtime_error("In /x/BL13~.ini kann nicht geschrieben werden");
        }
        if (event->type() == QEvent::Type(QEvent::User + 1)) {
            ++delivered;
            return true;
        }
        return QObject::event(event);
    }
    int delivered = 0;
};

class Dispatch : public testing::Test {
protected:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<plat::Application>(argc, argv);
        app->setErrorReporter([this](const QString& text) { shown.push_back(text); });
    }
    void TearDown() override { app.reset(); }

    int argc = 1;
    char name[8] = "test";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<plat::Application> app;
    QStringList shown;
};

TEST_F(Dispatch, AnExceptionInAnEventIsShownAndTheLoopGoesOn) {
    Thrower target;
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&target, new QEvent(QEvent::Type(QEvent::User + 1)));
    // A throwing slot behind a timer, then the loop's own end.
    QTimer::singleShot(0, app.get(), [] { throw std::runtime_error("zweiter Fehler"); });
    QTimer::singleShot(0, app.get(), [] { QCoreApplication::exit(7); });
    EXPECT_EQ(app->exec(), 7);
    EXPECT_EQ(shown,
              (QStringList{"In /x/BL13~.ini kann nicht geschrieben werden", "zweiter Fehler"}));
    EXPECT_EQ(target.delivered, 1);
}

TEST_F(Dispatch, GuardedReportsAndTellsWhetherItThrew) {
    int ran = 0;
    EXPECT_TRUE(plat::Application::guarded([&] { ++ran; }));
    EXPECT_FALSE(plat::Application::guarded([] { throw 42; }));
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(shown, QStringList{"Unbekannter Fehler"});
}

// Work still running ahead as the application goes has ended by then, and
// the workers with it: nothing of the program's runs on while Qt is taken
// apart.
TEST_F(Dispatch, WorkAheadAndTheWorkersEndBeforeTheApplicationGoes) {
    const auto threads = [] {
        return QDir(QStringLiteral("/proc/self/task"))
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
            .size();
    };
    const qsizetype before = threads();
    std::atomic<bool> ended = false;
    const plat::Background<int> ahead([&ended] {
        QThread::msleep(50);
        ended = true;
        return 1;
    });
    plat::parallelFor(8, [](std::size_t) { QThread::msleep(5); });
    app.reset();
    EXPECT_TRUE(ended.load());
    // A joined thread leaves the process's task list a moment after.
    QElapsedTimer clock;
    clock.start();
    while (threads() > before && clock.elapsed() < 5000) {
        QThread::msleep(5);
    }
    EXPECT_LE(threads(), before);
}

} // namespace
