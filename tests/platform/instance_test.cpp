/*
 * Exercises the single-instance guard from both ends: the Qt class a running game holds, and the
 * hand-over functions a later start or a launcher calls without Qt. Tests that need a game in
 * another process start a probe and follow it through the lines it prints; they wait for "held"
 * first, because the probe opens its channel before printing that line. From then on a request
 * sent to the socket shows up as a "raised" line. The remaining tests build guards in the test
 * process itself or feed request lines straight to the parser. Tests that change environment
 * variables save the old values and put them back.
 */
#include "platform/instance.h"

#include "platform/handover.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// A unique guard name per test, so parallel test runs never meet.
QString uniqueName() {
    // Id128 gives 32 hexadecimal digits without braces or dashes.
    return QStringLiteral("vorlo-test-") + QUuid::createUuid().toString(QUuid::Id128);
}

// Another process holding the guard; killed when the test ends.
class Probe {
public:
    // start() returns before the process is up, and a failed start is not reported here. It shows
    // when the first expectLine returns false, so a test has to wait for a line before it relies
    // on the probe.
    Probe(const QString& name, const QString& scope) {
        process_.setProgram(QStringLiteral(VORLO_INSTANCE_PROBE));
        process_.setArguments({name, scope});
        process_.start();
    }
    // The probe runs an event loop that does not end by itself, so it has to be killed. The wait
    // lets the child finish before process_ is destroyed.
    ~Probe() {
        process_.kill();
        process_.waitForFinished(5000);
    }
    // Reads lines until one equals want or the deadline passes.
    bool expectLine(const QByteArray& want, int ms = 20000) {
        // Lines that do not match are read and dropped, so expectations must be made in the order
        // the probe prints. The whole line is compared: "raised" does not match "raised id_TIME5".
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            // Buffered lines are used up before waiting, because waitForReadyRead reports only new
            // data. Two lines may arrive together, and the second would otherwise be waited for
            // although it is already here.
            while (process_.canReadLine()) {
                if (process_.readLine().trimmed() == want) {
                    return true;
                }
            }
            // False means that the time ran out or the process ended; in both cases no further
            // line can be expected.
            if (!process_.waitForReadyRead(int(deadline.remainingTime()))) {
                break;
            }
        }
        return false;
    }
    // Returns once the process has ended, so its hold on the lock is gone when the test goes on.
    // The destructor may still run afterwards: its kill then finds no process.
    void killHard() {
        process_.kill(); // SIGKILL: no destructor, no cleanup
        process_.waitForFinished(5000);
    }

private:
    QProcess process_;
};

TEST(SingleInstance, SecondStartOfTheSameUserAndDisplayIsRefused) {
    const QString name = uniqueName();
    Probe first(name, QStringLiteral("x11:7"));
    // Without this wait the guard below could be taken before the probe gets to it, and the
    // refusal would not be tested.
    ASSERT_TRUE(first.expectLine("held"));

    plat::SingleInstance second(name, QStringLiteral("x11:7"));
    EXPECT_FALSE(second.acquire());
    // A refused start must not report itself as guarded either.
    EXPECT_FALSE(second.guarded());

    // The scope is part of what is guarded: under the same name "x11:8" is free while "x11:7" is
    // held.
    plat::SingleInstance otherDisplay(name, QStringLiteral("x11:8"));
    EXPECT_TRUE(otherDisplay.acquire());
    EXPECT_TRUE(otherDisplay.guarded());
}

TEST(SingleInstance, KernelReleasesTheGuardOfAKilledProcess) {
    const QString name = uniqueName();
    Probe first(name, QStringLiteral("s"));
    ASSERT_TRUE(first.expectLine("held"));
    first.killHard();

    // This is a start in another process than the one that held the lock, with the dead process's
    // files still in place.
    plat::SingleInstance next(name, QStringLiteral("s"));
    EXPECT_TRUE(next.acquire());
    EXPECT_TRUE(next.guarded());
    // The socket the killed process left behind is replaced.
    EXPECT_TRUE(next.listen([](const QByteArray&) {}));
}

// Every later start's hand-over: the running game is raised with the later
// start's launch token, or with none where the token could not have come
// from a launcher; where no game holds the guard this start is the game.
TEST(Handover, ALaterStartRaisesTheRunningGameWithItsLaunchToken) {
    namespace handover = plat::handover;
    const QString name = uniqueName();
    Probe first(name, QStringLiteral("s"));
    ASSERT_TRUE(first.expectLine("held"));
    // The return value tells whether a game holds the guard; what reached that game is checked
    // through the line the probe prints.
    EXPECT_TRUE(handover::handOver(name.toStdString(), "s", "vorlo-1-host-0_TIME5123"));
    EXPECT_TRUE(first.expectLine("raised vorlo-1-host-0_TIME5123"));
    // The blank makes this token unfit for a request line. The raise is still sent, only without
    // the token, so the probe prints a bare "raised".
    EXPECT_TRUE(handover::handOver(name.toStdString(), "s", "two words"));
    EXPECT_TRUE(first.expectLine("raised"));
    EXPECT_TRUE(handover::handOver(name.toStdString(), "s", ""));
    EXPECT_TRUE(first.expectLine("raised"));
    // False tells the caller that it is the first start for this scope and has to become the game
    // itself.
    EXPECT_FALSE(handover::handOver(name.toStdString(), "other", "id_TIME1"))
        << "no game holds the guard of another display";
}

// A game that holds the guard but does not answer (it has not opened its
// channel yet) is left alone: the later start ends all the same.
TEST(Handover, AGameThatDoesNotAnswerIsLeftAlone) {
    const QString name = uniqueName();
    // acquire() without listen() gives a held lock with nobody answering on the socket, which is
    // the state of a game that is still starting.
    plat::SingleInstance starting(name, QStringLiteral("s"));
    ASSERT_TRUE(starting.acquire());
    ASSERT_TRUE(starting.guarded());
    // True although no answer came: the held guard alone decides that this start must not become a
    // second game.
    EXPECT_TRUE(plat::handover::handOver(name.toStdString(), "s", "id_TIME1"));
}

// The launcher's side, without Qt: the files the game names, a guard seen
// held without being taken, and the same requests answered.
TEST(Handover, TheLauncherSeesTheGuardTheGameHoldsAndAsksItTheSame) {
    namespace handover = plat::handover;
    const QString name = uniqueName();
    // The lock and the socket share this base and differ only in their suffix, so both sides need
    // to agree on just one name.
    const std::string base = handover::guardBase(name.toStdString(), "x11:7");
    const std::string lock = handover::lockPath(base);
    const std::string socket = handover::socketPath(base);
    EXPECT_EQ(lock, base + ".lock");
    EXPECT_EQ(socket, base + ".sock");
    // Constructed here only to compare the paths. It takes no lock until acquire() near the end,
    // so the probe below can hold the same guard in between.
    plat::SingleInstance game(name, QStringLiteral("x11:7"));
    ASSERT_FALSE(base.empty());
    EXPECT_EQ(QFile::encodeName(game.lockPath()).toStdString(), lock);
    EXPECT_EQ(QFile::encodeName(game.socketPath()).toStdString(), socket);
    EXPECT_FALSE(handover::heldElsewhere(lock)) << "no file yet";
    {
        // The probe lives in its own block, so that what follows sees only the files it left
        // behind.
        Probe first(name, QStringLiteral("x11:7"));
        ASSERT_TRUE(first.expectLine("held"));
        EXPECT_TRUE(handover::heldElsewhere(lock));
        // The reply comes back without its line end, hence "ok" and not "ok\n".
        EXPECT_EQ(handover::request(socket, handover::raiseLine("id_TIME5"), 5000), "ok");
        EXPECT_TRUE(first.expectLine("raised id_TIME5"));
        EXPECT_EQ(handover::request(socket, handover::raiseLine(""), 5000), "ok");
        EXPECT_TRUE(first.expectLine("raised"));
        // Killed rather than ended normally, because a regular end would remove the lock and
        // socket files that the next checks need.
        first.killHard();
    }
    // A killed game's files guard nothing, and looking took nothing.
    EXPECT_FALSE(handover::heldElsewhere(lock));
    // Nobody listens behind the socket file any more, so there is no reply and the result is
    // empty.
    EXPECT_EQ(handover::request(socket, handover::raiseLine(""), 500), std::nullopt);
    EXPECT_FALSE(handover::handOver(name.toStdString(), "x11:7", ""));
    // This would be refused if one of the heldElsewhere calls above had kept the lock it tested.
    EXPECT_TRUE(game.acquire());
    EXPECT_TRUE(game.guarded());
    // The holder is now this very process. The check must still say held, so it cannot depend on
    // the lock belonging to another process.
    EXPECT_TRUE(handover::heldElsewhere(lock)) << "held through another open file";
}

// Which token a later start passes on: its platform's own, else the other.
TEST(Handover, TheTokenForTheDesktopPrefersItsOwnVariable) {
    namespace handover = plat::handover;
    // One setting of the two variables and the token expected from it: x11 for forDesktop(false),
    // wayland for forDesktop(true).
    struct Case {
        const char* startupId; // null: unset
        const char* activation;
        std::string x11, wayland;
    };
    // With both tokens usable each desktop gets its own; with one unset, both get the other. "two
    // words" counts as unusable because of its blank, so X11 falls back to "tok" as if the
    // variable were unset.
    const Case cases[] = {
        {"id_TIME1", "tok", "id_TIME1", "tok"},
        {"id_TIME1", nullptr, "id_TIME1", "id_TIME1"},
        {nullptr, "tok", "tok", "tok"},
        {"two words", "tok", "tok", "tok"},
        {nullptr, nullptr, "", ""},
    };
    // A null value removes the variable, which is not the same as setting it to an empty string.
    const auto set = [](const char* variable, const char* value) {
        if (value != nullptr) {
            qputenv(variable, value);
        } else {
            qunsetenv(variable);
        }
    };
    // Read before the first case changes them. The loop uses EXPECT, which does not leave the test
    // on failure, so the restoring lines at the end are reached.
    const QByteArray savedId = qgetenv(handover::startupIdVariable);
    const QByteArray savedToken = qgetenv(handover::activationTokenVariable);
    for (const Case& c : cases) {
        set(handover::startupIdVariable, c.startupId);
        set(handover::activationTokenVariable, c.activation);
        // Read anew for each case, after both variables are set.
        const handover::LaunchTokens read = handover::LaunchTokens::fromEnvironment();
        EXPECT_EQ(read.forDesktop(false), c.x11) << c.x11;
        EXPECT_EQ(read.forDesktop(true), c.wayland) << c.wayland;
    }
    set(handover::startupIdVariable, savedId.isEmpty() ? nullptr : savedId.constData());
    set(handover::activationTokenVariable, savedToken.isEmpty() ? nullptr : savedToken.constData());
}

TEST(SingleInstance, NobodyAnswersWhenNoGameRuns) {
    const QString name = uniqueName();
    // Never acquires the guard; it only supplies the path of a socket that nobody has opened.
    plat::SingleInstance lonely(name, QStringLiteral("s"));
    EXPECT_FALSE(plat::handover::handOver(name.toStdString(), "s", ""));
    EXPECT_EQ(plat::handover::request(QFile::encodeName(lonely.socketPath()).toStdString(),
                                      plat::handover::raiseLine(""), 500),
              std::nullopt);
}

TEST(SingleInstance, ARegularEndRemovesBothFilesAndTheNextStartIsAFirstStart) {
    const QString name = uniqueName();
    // Kept outside the block, since the paths are needed after the guard that named them is
    // destroyed.
    QString lock, socket;
    {
        plat::SingleInstance first(name, QStringLiteral("s"));
        ASSERT_TRUE(first.acquire());
        ASSERT_TRUE(first.listen([](const QByteArray&) {}));
        lock = first.lockPath();
        socket = first.socketPath();
        EXPECT_TRUE(QFileInfo::exists(lock));
        EXPECT_TRUE(QFileInfo::exists(socket));
    }
    EXPECT_FALSE(QFileInfo::exists(lock));
    EXPECT_FALSE(QFileInfo::exists(socket));

    plat::SingleInstance next(name, QStringLiteral("s"));
    EXPECT_TRUE(next.acquire());
    EXPECT_TRUE(next.guarded());
    // A lock on a file whose name has been removed would keep nobody out. A further start shows
    // that the lock just taken is on the file others find under that path.
    plat::SingleInstance later(name, QStringLiteral("s"));
    EXPECT_FALSE(later.acquire()) << "the new lock does not guard";
}

TEST(SingleInstance, LockFileLiesInAPrivateFolder) {
    plat::SingleInstance guard(uniqueName(), QStringLiteral("x11:0"));
    ASSERT_TRUE(guard.acquire());
    ASSERT_TRUE(guard.guarded());
    const QFileInfo lock(guard.lockPath());
    EXPECT_TRUE(lock.exists());
    EXPECT_FALSE(lock.dir().path().isEmpty());
    // Masks out the owner's rights and requires that nothing is left: neither the group nor others
    // may read, write or enter the folder.
    EXPECT_EQ(QFile::permissions(lock.dir().path()) &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                   QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
}

TEST(SingleInstance, DisplayScopeIgnoresTheScreenNumber) {
    // Tells an unset variable from an empty one, which qgetenv alone does not.
    const bool had = qEnvironmentVariableIsSet("DISPLAY");
    const QByteArray saved = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":42.0");
    const QString withScreen = plat::SingleInstance::currentDisplayScope();
    qputenv("DISPLAY", ":42");
    const QString without = plat::SingleInstance::currentDisplayScope();
    qputenv("DISPLAY", ":43");
    const QString other = plat::SingleInstance::currentDisplayScope();
    // Put back before the comparisons, which need only the three strings already taken.
    if (had) {
        qputenv("DISPLAY", saved);
    } else {
        qunsetenv("DISPLAY");
    }
    // ":42.0" and ":42" name the same display, so both starts must meet at one guard; ":43" must
    // get another.
    EXPECT_EQ(withScreen, without);
    EXPECT_NE(without, other);
}

// Before any application object, the scope comes from the environment where
// it alone tells the display, and then it is the one the running game takes
// (offscreen here, so computed as for any display other than Wayland's).
TEST(SingleInstance, DisplayScopeAheadOnlyWhereTheEnvironmentTellsIt) {
    // The order matters: values[i] of each case belongs to names[i].
    const char* const names[] = {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE",
                                 "DISPLAY"};
    // An empty optional means that the environment alone cannot tell the display. An empty string
    // is a definite answer: there is no display.
    struct Case {
        const char* what;
        const char* values[4]; // as names; null: unset
        std::optional<QString> scope;
    };
    // An explicit "xcb" wins over the Wayland variables, and ":42.0" loses its screen number to
    // give "x11:42". With "wayland;xcb", or with no platform named in a Wayland session, the
    // outcome is known only once Qt has connected, so no scope is given.
    const Case cases[] = {
        {"X11 chosen in a Wayland session", {"xcb", "wayland-1", "wayland", ":42.0"}, u"x11:42"_qs},
        {"Wayland first, X11 to fall back on", {"wayland;xcb", "wayland-1", nullptr, ":42"}, {}},
        {"Qt's choice with a Wayland display", {nullptr, "wayland-1", nullptr, ":42"}, {}},
        {"Qt's choice in a Wayland session", {nullptr, nullptr, "wayland", ":42"}, {}},
        {"an X11 session", {nullptr, nullptr, "x11", ":42"}, u"x11:42"_qs},
        {"no display at all", {"offscreen", nullptr, nullptr, nullptr}, u""_qs},
    };
    // An empty optional stands for a variable that was unset, so it can be unset again rather than
    // left empty.
    std::vector<std::optional<QByteArray>> saved;
    for (const char* name : names) {
        saved.push_back(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                        : std::nullopt);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (size_t i = 0; i < std::size(names); ++i) {
            if (c.values[i] != nullptr) {
                qputenv(names[i], c.values[i]);
            } else {
                qunsetenv(names[i]);
            }
        }
        const std::optional<QString> ahead = plat::SingleInstance::displayScopeAhead();
        EXPECT_EQ(ahead, c.scope);
        // A scope told early must equal the one the running game computes; otherwise a later start
        // would look for a guard under another name and not find the game.
        if (ahead) {
            EXPECT_EQ(*ahead, plat::SingleInstance::currentDisplayScope());
        }
    }
    for (size_t i = 0; i < std::size(names); ++i) {
        if (saved[i]) {
            qputenv(names[i], *saved[i]);
        } else {
            qunsetenv(names[i]);
        }
    }
}

} // namespace

// --- the requests on the channel ---------------------------------------------

TEST(InstanceRequest, EachRequestReadsBackFromItsLine) {
    namespace handover = plat::handover;
    // 512 bytes is the longest token accepted. Its line has 6 + 512 + 1 = 519 bytes with "raise "
    // and the line end, and must still fit maxRequestLine.
    for (const QByteArray& token :
         {QByteArray(), QByteArray("launcher-42-host-vorlo-0_TIME987"),
          QByteArray("host;1614701290;123456;0_TIME4182"), QByteArray(512, 'x')}) {
        const QByteArray line = QByteArray::fromStdString(handover::raiseLine(token.toStdString()));
        ASSERT_TRUE(line.endsWith('\n'));
        EXPECT_LE(size_t(line.size()), handover::maxRequestLine);
        // The parser takes the line without its end. An empty token reads back as an empty value,
        // which differs from the nullopt of a line that is no request.
        EXPECT_EQ(plat::parseRaise(QByteArrayView(line).chopped(1)), token) << line.constData();
    }
    // What earlier games sent still means the same.
    EXPECT_EQ(handover::raiseLine(""), "raise\n");
}

TEST(InstanceRequest, LinesOfAnyOtherFormAreNoRequest) {
    // The form is strict: "raise" in lower case, alone or followed by one blank and a token. A
    // blank without a token is refused, as are tokens with blanks, quotes, backslashes, tabs or
    // bytes outside ASCII.
    for (const char* line : {
             "",
             "raise ",
             "raise  x",
             "Raise",
             "raise\r",
             " raise",
             "state",
             "state x",
             "raisex",
             "raise a b",
             "raise a\"b",
             "raise a\\b",
             "raise a\tb",
             "raise \xc3\xa4",
             "raise $(reboot)x y",
             "hello",
         }) {
        EXPECT_EQ(plat::parseRaise(line), std::nullopt) << line;
    }
    // One byte more than the longest accepted token.
    EXPECT_EQ(plat::parseRaise("raise " + QByteArray(513, 'x')), std::nullopt);
    // The explicit length of 9 keeps the zero byte and the "b" after it; without it the array
    // would end at "raise a", which is a valid request.
    EXPECT_EQ(plat::parseRaise(QByteArray("raise a\0b", 9)), std::nullopt);
}

// A peer on the channel that is no later start of the game.
class RawPeer {
public:
    // A failed connection is not reported here, so a test checks connected() before it sends.
    explicit RawPeer(const QString& socketPath) {
        socket_.connectToServer(socketPath);
        socket_.waitForConnected(5000);
    }
    bool connected() const { return socket_.state() == QLocalSocket::ConnectedState; }
    // Sends the bytes as they are and adds no line end, so a test can send broken or unfinished
    // lines.
    void send(const QByteArray& bytes) {
        socket_.write(bytes);
        socket_.waitForBytesWritten(5000);
    }
    // The next reply line, or empty when none comes within the limit.
    QByteArray reply(int ms) {
        QDeadlineTimer deadline(ms);
        // Waits in steps of at most 100 ms and ends early when the game drops the connection. A
        // full line received before the drop is still returned.
        while (!socket_.canReadLine() && connected() && !deadline.hasExpired()) {
            socket_.waitForReadyRead(int(std::min<qint64>(100, deadline.remainingTime())));
        }
        return socket_.canReadLine() ? socket_.readLine().trimmed() : QByteArray();
    }
    // True as soon as the other side has closed the connection, false if it is still open after ms
    // milliseconds.
    bool droppedWithin(int ms) {
        QDeadlineTimer deadline(ms);
        while (connected() && !deadline.hasExpired()) {
            socket_.waitForDisconnected(100);
        }
        return !connected();
    }

private:
    QLocalSocket socket_;
};

TEST(SingleInstance, TheRunningGameAnswersNoMalformedRequestAndDropsAFlood) {
    const QString name = uniqueName();
    Probe first(name, QStringLiteral("s"));
    ASSERT_TRUE(first.expectLine("held"));
    // The temporary object only works out the path. It does not acquire, so the probe's guard is
    // left alone.
    const QString socket = plat::SingleInstance(name, QStringLiteral("s")).socketPath();

    RawPeer peer(socket);
    ASSERT_TRUE(peer.connected());
    // Not answered, not raised; a well-formed request after it still is.
    peer.send("raise a;b c\nraise ok-token\n");
    // Both lines went out in one write, so the game has to split them itself. The first is refused
    // for its blank; the semicolon would be allowed.
    EXPECT_EQ(peer.reply(5000), QByteArray("ok"));
    EXPECT_TRUE(first.expectLine("raised ok-token")) << "the bad line was taken for a raise";

    // A line longer than any request, in pieces without its end.
    RawPeer flood(socket);
    ASSERT_TRUE(flood.connected());
    // Up to 8 * 200 = 1600 bytes without a line end, against 519 for the longest raise line. The
    // loop stops early once the game has closed the connection.
    for (int piece = 0; piece < 8 && flood.connected(); ++piece) {
        flood.send(QByteArray(200, 'r'));
    }
    EXPECT_TRUE(flood.droppedWithin(5000)) << "an endless line is still read";
    // The game still answers others.
    EXPECT_EQ(plat::handover::request(QFile::encodeName(socket).toStdString(),
                                      plat::handover::raiseLine(""), 5000),
              "ok");
    // Dropping one peer must not close the channel for the next one.
    EXPECT_TRUE(first.expectLine("raised"));
}
