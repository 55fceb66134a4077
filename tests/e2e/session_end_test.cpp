// Ending with the session: logging out (SIGTERM), closing the terminal
// (SIGHUP) and Ctrl+C (SIGINT) end the program the regular way, idle or in the
// middle of a deal, with the settings written and the guard's files gone.
#include "game/layout.h"
#include "tests/e2e/button_faces.h"
#include "tests/e2e/harness.h"

#include <QDir>
#include <QElapsedTimer>

#include <csignal>

#include <gtest/gtest.h>

namespace {

using namespace e2e;

const QString caption = QStringLiteral("Vorlo (13)");

struct EndCase {
    int signal;
    const char* name;
    bool midDeal;
    friend void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
};

class EndingWithTheSession : public testing::TestWithParam<EndCase> {};

TEST_P(EndingWithTheSession, EndsCleanlyWithTheSettingsWritten) {
    const QSize screen(1280, 1024);
    XServer x(screen.width(), screen.height());
    ASSERT_TRUE(x.running());
    Installation install({.settings = QByteArray("[Setup]\nPRZ=1.5\nTon=0\n")});
    ASSERT_TRUE(install.ok());
    QProcess* game = install.start(x);
    const QString window = x.waitWindow(caption);
    ASSERT_FALSE(window.isEmpty());

    const game::TableLayout layout = game::layOut(screen.width(), screen.height(), 1.5f);
    const auto centre = [](const game::Rect& r) {
        return QPoint(r.left + r.width / 2, r.top + r.height / 2);
    };
    // Once the table shows, the sound switch, flipped as it shows itself
    // pressed.
    const QPoint start(layout.start.left, layout.start.top);
    ASSERT_TRUE(
        pollUntil([&] { return faceShare(x.screenshot(), start, startButtonFace()) > 0.97; }, 20s))
        << "the table does not show";
    const QRect lsp(layout.lsp.left, layout.lsp.top, layout.lsp.width, layout.lsp.height);
    const QImage off = x.screenshot().copy(lsp);
    x.click(lsp.center());
    ASSERT_TRUE(pollUntil([&] { return x.screenshot().copy(lsp) != off; }, 10s))
        << "the sound switch does not answer";
    if (GetParam().midDeal) {
        // The deal has begun once the start button offers to abort it.
        const QImage abbruch = startButtonFace(QStringLiteral("Abbruch"), 10066431);
        x.click(centre(layout.start));
        ASSERT_TRUE(
            pollUntil([&] { return faceShare(x.screenshot(), start, abbruch) > 0.97; }, 10s))
            << "the deal did not begin";
    }
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(::kill(pid_t(game->processId()), GetParam().signal), 0);
    ASSERT_TRUE(game->waitForFinished(20000)) << "the program does not end";
    RecordProperty("end_ms", std::to_string(clock.elapsed()));
    EXPECT_EQ(game->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(game->exitCode(), 0);
    EXPECT_TRUE(install.settings().contains("Ton=1")) << install.settings().constData();
    const QStringList left = QDir(install.runtimeFolder())
                                 .entryList({QStringLiteral("*.lock"), QStringLiteral("*.sock")},
                                            QDir::AllEntries | QDir::System | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();

    // The next start is a first start again.
    QProcess* next = install.start(x);
    EXPECT_FALSE(x.waitWindow(caption).isEmpty()) << "no table after the new start";
    EXPECT_EQ(next->state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, EndingWithTheSession,
    testing::Values(EndCase{SIGTERM, "Term", false}, EndCase{SIGTERM, "TermMidDeal", true},
                    EndCase{SIGHUP, "Hup", false}, EndCase{SIGHUP, "HupMidDeal", true},
                    EndCase{SIGINT, "Int", false}, EndCase{SIGINT, "IntMidDeal", true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
