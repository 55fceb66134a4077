/*
 * Checks how a launch token is judged, chosen and read from the environment, and how a window is
 * brought forward with one. The token tests are plain tables of input and expected result. The
 * window test shows real widgets and compares their state before and after the call, so it needs a
 * window system that reports exposure and minimising.
 */
#include "platform/activation.h"

#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct TimeCase {
    const char* id;
    // No value means that the id carries no usable time.
    std::optional<std::uint32_t> time;
};

// GoogleTest finds this by its name and prints the id in place of the raw bytes of the struct.
void PrintTo(const TimeCase& c, std::ostream* os) {
    *os << '"' << c.id << '"';
}

class StartupIdTime : public testing::TestWithParam<TimeCase> {};

TEST_P(StartupIdTime, IsTheDecimalAfterTheLastTimeMark) {
    EXPECT_EQ(plat::startupIdTime(GetParam().id), GetParam().time) << GetParam().id;
}

// Only the last mark counts: a_TIME12_TIME34 gives 34, and a_TIME12_TIME gives nothing instead of
// falling back to 12. Ten digits are accepted even with leading zeros, eleven are not, whatever
// their value.
INSTANTIATE_TEST_SUITE_P(
    Ids, StartupIdTime,
    testing::Values(TimeCase{"gnome-shell-1234-host-vorlo-0_TIME12345", 12345u},
                    TimeCase{"host;1614701290;123456;0_TIME4182", 4182u}, // kwin's form
                    TimeCase{"_TIME1", 1u},
                    TimeCase{"a_TIME4294967295", 4294967295u}, // the last X server time
                    TimeCase{"a_TIME0000000007", 7u}, TimeCase{"a_TIME12_TIME34", 34u},
                    TimeCase{"a_TIME4294967296", std::nullopt}, // past 32 bits
                    TimeCase{"a_TIME99999999999", std::nullopt},
                    TimeCase{"a_TIME00000000007", std::nullopt},
                    TimeCase{"a_TIME0", std::nullopt}, // CurrentTime: no time at all
                    TimeCase{"a_TIME", std::nullopt}, TimeCase{"a_TIME12x", std::nullopt},
                    TimeCase{"a_TIME-12", std::nullopt}, TimeCase{"a_TIME+12", std::nullopt},
                    TimeCase{"a_TIME12_TIME", std::nullopt}, TimeCase{"a_time12", std::nullopt},
                    TimeCase{"aTIME12", std::nullopt}, TimeCase{"a_TIME 12", std::nullopt},
                    TimeCase{"", std::nullopt}, TimeCase{"0123456789abcdef", std::nullopt}));

TEST(LaunchToken, IsPrintableAsciiWithoutBlanksQuotesOrBackslashes) {
    for (const char* ok : {"x", "a-b_c.d:e;f/g+h=i{j}k~!#$%&'()*,<>?@[]^`|",
                           "3a5b2c9e-1f0d-4c3b-9a8e-7d6c5b4a3f21"}) {
        EXPECT_TRUE(plat::isLaunchToken(ok)) << ok;
    }
    // The greatest length is itself still allowed; one character more is refused below.
    EXPECT_TRUE(plat::isLaunchToken(QByteArray(plat::maxLaunchToken, 't')));
    for (const char* bad : {"", " ", "a b", "a\tb", "a\nb", "a\"b", "a\\b", "\x7f", "\xc3\xa4"}) {
        EXPECT_FALSE(plat::isLaunchToken(bad)) << bad;
    }
    EXPECT_FALSE(plat::isLaunchToken(QByteArray(plat::maxLaunchToken + 1, 't')));
    // The explicit length keeps the zero byte inside the token; without it the array would end
    // after the a.
    EXPECT_FALSE(plat::isLaunchToken(QByteArray("a\0b", 3)));
}

TEST(LaunchToken, TheDesktopsOwnComesFirstAndTheOtherStandsIn) {
    struct Case {
        plat::handover::LaunchTokens tokens;
        bool wayland;
        const char* expected;
    };
    // Wayland prefers the activation token, the other desktop the startup id. An empty one is
    // replaced by the other, and two empty ones give an empty result.
    for (const Case& c : {
             Case{{"id_TIME5", "tok"}, false, "id_TIME5"},
             Case{{"id_TIME5", "tok"}, true, "tok"},
             Case{{"id_TIME5", ""}, true, "id_TIME5"},
             Case{{"", "tok"}, false, "tok"},
             Case{{"", ""}, false, ""},
             Case{{"", ""}, true, ""},
         }) {
        EXPECT_EQ(c.tokens.forDesktop(c.wayland), c.expected)
            << c.tokens.startupId << " / " << c.tokens.activationToken;
    }
}

TEST(LaunchToken, IsReadFromTheEnvironment) {
    qputenv("DESKTOP_STARTUP_ID", "launcher-7-host-vorlo-0_TIME99");
    qputenv("XDG_ACTIVATION_TOKEN", "bad token");
    // The blank makes the activation token malformed. It alone is dropped, and the startup id
    // beside it is kept.
    const auto read = plat::handover::LaunchTokens::fromEnvironment();
    EXPECT_EQ(read.startupId, "launcher-7-host-vorlo-0_TIME99");
    EXPECT_EQ(read.activationToken, "") << "a malformed token is taken";
    // The environment belongs to the whole process, so the variables are removed again, which also
    // sets up the check that absent ones read as empty.
    qunsetenv("DESKTOP_STARTUP_ID");
    qunsetenv("XDG_ACTIVATION_TOKEN");
    const auto none = plat::handover::LaunchTokens::fromEnvironment();
    EXPECT_TRUE(none.startupId.empty() && none.activationToken.empty());
}

// The window system keeps a window that fills the work area maximised; a
// restore must leave that state, or the window comes back smaller.
TEST(PresentWindow, RestoresAMinimisedWindowKeepingItsMaximisedState) {
    for (const bool maximised : {true, false}) {
        QWidget window;
        window.resize(400, 300);
        if (maximised) {
            window.showMaximized();
        } else {
            window.show();
        }
        // Minimising follows only once the window is really on screen, and the test stops here if
        // it never gets there.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.showMinimized();
        ASSERT_TRUE(window.isMinimized());
        // An empty token must not keep the window from being restored.
        plat::presentWindow(&window, {});
        EXPECT_FALSE(window.isMinimized()) << maximised;
        EXPECT_EQ(window.isMaximized(), maximised);
        EXPECT_TRUE(window.isVisible());
        // A window that is not minimised stays as it is.
        const Qt::WindowStates before = window.windowState();
        plat::presentWindow(&window, "launcher-1-host-0_TIME42");
        // The active flag is left out of the comparison because the focus may change with the
        // call; the other state bits must not.
        EXPECT_EQ(window.windowState() & ~Qt::WindowActive, before & ~Qt::WindowActive);
    }
}

} // namespace
