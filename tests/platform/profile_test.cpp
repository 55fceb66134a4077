// The profile-file functions: what a key reads as, what a write leaves in the
// file byte for byte, the number forms, and failed or interrupted writes.
#include "platform/profile.h"
#include "tests/support/child_process.h"

#include "tests/support/case_name.h"
#include "tests/support/files.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>

#include <gtest/gtest.h>
#include <random>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using plat::findValue;
using plat::replaceValue;

using testing_support::fileBytes;

// Returns void because the ASSERT macros need it; a failed ASSERT leaves this function, not the
// calling test. The file is closed on return, so a test can read or replace it at once.
void putFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// --- Reading ---

struct ReadCase {
    const char* what;
    // The raw bytes of the file, so that cases can hold CR LF, a byte-order mark, zero bytes or
    // broken UTF-8.
    QByteArray content;
    const char* key;
    // nullopt means that the key was not found; an empty string means that it is there with
    // nothing after the "=".
    std::optional<QString> expected;
};

class ProfileRead : public testing::TestWithParam<ReadCase> {};

TEST_P(ProfileRead, FindsTheValueOfTheFirstMatchingKey) {
    const ReadCase& c = GetParam();
    // The section asked for is "Setup" in each case; only the content and the key vary.
    EXPECT_EQ(findValue(c.content, u"Setup", QString::fromLatin1(c.key)), c.expected) << c.what;
}

// The search ends with the first section of the name: in "[Setup]\nA=1\n[Setup]\nPRZ=2\n" PRZ is
// not found. Each byte that is not UTF-8 reads as U+FFFD, so "\xFF\xFE" gives two of them.
// Contents with zero bytes carry an explicit length, since a plain literal would end at the first
// zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileRead,
    testing::Values(
        ReadCase{"empty file", "", "PRZ", std::nullopt},
        ReadCase{"plain", "[Setup]\nPRZ=1,5\n", "PRZ", u"1,5"_s},
        ReadCase{"names ignore case", "[setup]\nprz=2\n", "PRZ", u"2"_s},
        ReadCase{"blanks around names and value", "  [ Setup ]  \n\t PRZ  =  1,5 \t\n", "PRZ",
                 u"1,5"_s},
        ReadCase{"first key counts", "[Setup]\nPRZ=1\nPRZ=2\n", "PRZ", u"1"_s},
        ReadCase{"first section counts", "[Setup]\nA=1\n[Setup]\nPRZ=2\n", "PRZ", std::nullopt},
        ReadCase{"key of another section", "[Other]\nPRZ=1\n[Setup]\nA=1\n", "PRZ", std::nullopt},
        ReadCase{"key before any section", "PRZ=1\n[Setup]\n", "PRZ", std::nullopt},
        ReadCase{"line without '='", "[Setup]\nPRZ\n", "PRZ", std::nullopt},
        ReadCase{"line without key", "[Setup]\n=1\n", "PRZ", std::nullopt},
        ReadCase{"comment", "[Setup]\n;PRZ=1\n", "PRZ", std::nullopt},
        ReadCase{"CR LF", "[Setup]\r\nPRZ=1,5\r\n", "PRZ", u"1,5"_s},
        ReadCase{"byte-order mark", "\xEF\xBB\xBF[Setup]\nPRZ=1", "PRZ", u"1"_s},
        ReadCase{"empty value", "[Setup]\nN0=\n", "N0", u""_s},
        ReadCase{"'=' in the value", "[Setup]\nN0=a=b\n", "N0", u"a=b"_s},
        ReadCase{"UTF-8", "[Setup]\nN0=J\xC3\xBCrgen\n", "N0", u"J\u00FCrgen"_s},
        ReadCase{"not UTF-8", "[Setup]\nN0=\xFF\xFE\n", "N0", u"\uFFFD\uFFFD"_s},
        ReadCase{"NUL bytes", QByteArray("[Setup]\n\0\1\nN0=x\0y\n", 18), "N0", QString(u"x\0y"_s)},
        ReadCase{"NUL before a section", QByteArray("\0[Setup]\nN0=x\n", 15), "N0", std::nullopt},
        ReadCase{"section without ']'", "[Setup\nPRZ=1\n", "PRZ", u"1"_s}),
    CaseName{});

TEST(ProfileRead, LongLinesReadWhole) {
    const QByteArray value(200000, 'x');
    // The line of 100000 "#" has no "=" and must be skipped whole. P0 after the long value shows
    // that reading goes on at the right place, with no rest of the value taken for a new line.
    const QByteArray content = "[Setup]\n" + QByteArray(100000, '#') + "\nN0=" + value + "\nP0=7\n";
    EXPECT_EQ(findValue(content, u"Setup", u"N0"), QString::fromLatin1(value));
    EXPECT_EQ(findValue(content, u"Setup", u"P0"), u"7"_s);
}

TEST(ProfileRead, MissingFileOrFolderGivesTheFallback) {
    QTemporaryDir dir;
    EXPECT_EQ(plat::readString(dir.filePath("none.ini"), u"Setup", u"PRZ", u"d"_s), u"d"_s);
    // A folder cannot be read as a file, which gives the fallback and no error, just like a
    // missing file.
    EXPECT_EQ(plat::readString(dir.path(), u"Setup", u"PRZ", u"d"_s), u"d"_s);
}

// --- Writing ---

struct WriteCase {
    const char* what;
    // The file's bytes before the write and, in after, the exact bytes expected from it. Comparing
    // bytes rather than text also catches a changed line end or a re-encoded value.
    QByteArray before;
    const char* key;
    QString value;
    QByteArray after;
};

class ProfileWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWrite, ChangesOnlyTheKeysLine) {
    const WriteCase& c = GetParam();
    // The result is fed back in below. A second write must find the key that the first one added,
    // or it would add another.
    const QByteArray after = replaceValue(c.before, u"Setup", QString::fromLatin1(c.key), c.value);
    EXPECT_EQ(after, c.after) << c.what;
    // Writing the same value again changes nothing more.
    EXPECT_EQ(replaceValue(after, u"Setup", QString::fromLatin1(c.key), c.value), after) << c.what;
}

// A new key goes right after the section's last key, so before a trailing "; end" or blank line. A
// new section gets one blank line in front, and none is added where one is there already. An
// existing key's line takes the caller's spelling: "prz=1" becomes "PRZ=2". Each CR and LF in a
// value turns into one blank, so "a\n[Setup]\r\nPRZ=9" is stored as "a [Setup]  PRZ=9", with two
// blanks for the CR LF.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileWrite,
    testing::Values(
        WriteCase{"new file", "", "PRZ", u"1,5"_s, "[Setup]\nPRZ=1,5\n"},
        WriteCase{"existing key", "[Setup]\nPRZ=1\n", "PRZ", u"1,5"_s, "[Setup]\nPRZ=1,5\n"},
        WriteCase{"new key after the section's last key", "[Setup]\nTon=1\n\n[Other]\nX=1\n", "PRZ",
                  u"2"_s, "[Setup]\nTon=1\nPRZ=2\n\n[Other]\nX=1\n"},
        WriteCase{"comments and blank lines kept", "; top\n\n[Setup]\n; c\nTon=1\n; end\n", "PRZ",
                  u"2"_s, "; top\n\n[Setup]\n; c\nTon=1\nPRZ=2\n; end\n"},
        WriteCase{"section without keys", "[Setup]\n[Other]\n", "PRZ", u"2"_s,
                  "[Setup]\nPRZ=2\n[Other]\n"},
        WriteCase{"last line without a break", "[Setup]\nTon=1", "PRZ", u"2"_s,
                  "[Setup]\nTon=1\nPRZ=2"},
        WriteCase{"new section at the end", "[Other]\nX=1\n", "PRZ", u"2"_s,
                  "[Other]\nX=1\n\n[Setup]\nPRZ=2\n"},
        WriteCase{"new section after a blank line", "[Other]\nX=1\n\n", "PRZ", u"2"_s,
                  "[Other]\nX=1\n\n[Setup]\nPRZ=2\n"},
        WriteCase{"new section, no final break", "[Other]\nX=1", "PRZ", u"2"_s,
                  "[Other]\nX=1\n\n[Setup]\nPRZ=2\n"},
        WriteCase{"CR LF kept and used", "[Setup]\r\nTon=1\r\n", "PRZ", u"2"_s,
                  "[Setup]\r\nTon=1\r\nPRZ=2\r\n"},
        WriteCase{"names ignore case", "[SETUP]\nprz=1\n", "PRZ", u"2"_s, "[SETUP]\nPRZ=2\n"},
        WriteCase{"first of two keys", "[Setup]\nPRZ=1\nPRZ=3\n", "PRZ", u"2"_s,
                  "[Setup]\nPRZ=2\nPRZ=3\n"},
        WriteCase{"first of two sections", "[Setup]\nA=1\n[Setup]\nPRZ=3\n", "PRZ", u"2"_s,
                  "[Setup]\nA=1\nPRZ=2\n[Setup]\nPRZ=3\n"},
        WriteCase{"other bytes kept exactly", "[Setup]\nN0=\xFF\nPRZ=1\n", "PRZ", u"2"_s,
                  "[Setup]\nN0=\xFF\nPRZ=2\n"},
        WriteCase{"byte-order mark kept", "\xEF\xBB\xBF[Setup]\nPRZ=1\n", "PRZ", u"2"_s,
                  "\xEF\xBB\xBF[Setup]\nPRZ=2\n"},
        WriteCase{"UTF-8 value", "", "N0", u"J\u00FCrgen"_s, "[Setup]\nN0=J\xC3\xBCrgen\n"},
        WriteCase{"line breaks in a value cannot add keys", "", "N0", u"a\n[Setup]\r\nPRZ=9"_s,
                  "[Setup]\nN0=a [Setup]  PRZ=9\n"}),
    CaseName{});

class ProfileFile : public testing::Test {
protected:
    // Has to stay declared before path, whose initializer uses it. The folder and what is in it go
    // away with each test.
    QTemporaryDir dir;
    QString path = dir.filePath("BL13~.ini");
};

TEST_F(ProfileFile, FirstWriteCreatesTheFileAndEachReadSeesTheLatest) {
    // Neither the file nor the section exists yet; one write has to create both.
    EXPECT_TRUE(plat::writeString(path, u"Setup", u"Ton", u"1"));
    EXPECT_EQ(fileBytes(path), "[Setup]\nTon=1\n");
    // The fallback is empty, so the "1" can only come from the file.
    EXPECT_EQ(plat::readString(path, u"Setup", u"Ton", {}), u"1"_s);
    // Changed behind our back: nothing is cached.
    putFile(path, "[Setup]\nTon=0\n");
    EXPECT_EQ(plat::readString(path, u"Setup", u"Ton", {}), u"0"_s);
}

TEST_F(ProfileFile, AWriteReplacesTheFileAndKeepsItsPermissions) {
    putFile(path, "[Setup]\nTon=1\n");
    // chmod is not subject to the umask, so the mode to be kept is exactly 0640 wherever the tests
    // run.
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0640), 0);
    struct stat before {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &before), 0);
    ASSERT_TRUE(plat::writeString(path, u"Setup", u"Ton", u"0"));
    struct stat after {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &after), 0);
    // The old file still exists while its replacement is written, so the two cannot share an inode
    // number. Equal numbers would mean that the file was changed in place.
    EXPECT_NE(before.st_ino, after.st_ino) << "written in place, not replaced";
    // The mask drops the file type bits that st_mode holds as well.
    EXPECT_EQ(after.st_mode & 0777, 0640u);
    // Hidden files are listed too, so a temporary left behind by the write would show under any
    // name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"BL13~.ini"});
}

// The failure is reported by the return value, and the folder in the way must survive the attempt.
TEST_F(ProfileFile, WriteFailsWhenThePathIsAFolder) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("BL13~.ini"));
    EXPECT_FALSE(plat::writeString(path, u"Setup", u"Ton", u"1"));
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST_F(ProfileFile, WriteIntoAReadOnlyFolderFailsAndLeavesTheFileWhole) {
    putFile(path, "[Setup]\nTon=1\n");
    // Read-only itself too: a file the user may write is changed in place
    // (inplace_test.cpp), also when the tests run as that user.
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0444), 0);
    // No new file can be created in the folder now, which rules out writing a replacement beside
    // the old file.
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
    // Runs without root's rights, because root is not held back by permission bits. The lambda
    // gives 1 for a write that succeeded, so 0 is the result wanted.
    const int result = testing_child::runUnprivileged(
        [&] { return plat::writeString(path, u"Setup", u"Ton", u"0") ? 1 : 0; });
    // Made writable again before the checks, so that the temporary folder can be emptied and
    // removed at the end.
    chmod(QFile::encodeName(dir.path()).constData(), 0755);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(fileBytes(path), "[Setup]\nTon=1\n");
}

TEST_F(ProfileFile, WriteOnAFullDiskFailsAndLeavesTheFileWhole) {
    putFile(path, "[Setup]\nTon=1\n");
    // A file size limit fails the write the way a full disk does.
    const int result = testing_child::run([&] {
        // The default action of this signal ends the process. Ignored, it lets the write return an
        // error, which is the path to be tested.
        signal(SIGXFSZ, SIG_IGN);
        // 64 bytes lie between the two sizes: the present file has 14 bytes, and with "N0=", 100
        // letters and a line end it would have 118.
        const rlimit limit{64, 64};
        // Set in a child process, because the limit would otherwise hold for every later write of
        // the test program.
        setrlimit(RLIMIT_FSIZE, &limit);
        return plat::writeString(path, u"Setup", u"N0", QString(100, u'x')) ? 1 : 0;
    });
    EXPECT_EQ(result, 0);
    // The new content was cut off at the limit, but in no file that goes by the settings file's
    // name.
    EXPECT_EQ(fileBytes(path), "[Setup]\nTon=1\n");
}

TEST_F(ProfileFile, IniFileThrowsTheErrorWithTheFilesPath) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("BL13~.ini"));
    // A folder of this name stands in the way, so the write below must fail; IniFile reports that
    // by an exception where writeString returns false.
    plat::IniFile ini(path);
    try {
        ini.writeBool(u"Setup", u"Ton", true);
        // Reached only when nothing was thrown; without it the test would pass silently.
        FAIL() << "no error";
    } catch (const plat::WriteError& e) {
        // what() holds UTF-8, so the path in the message has to survive the way through a byte
        // string.
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("In %1 kann nicht geschrieben werden").arg(path));
        EXPECT_EQ(e.path(), path);
    }
}

// A writer killed at random moments during a long series of writes always
// leaves a complete file: every key holds either its old or its new value.
TEST_F(ProfileFile, AKilledWriterNeverLeavesATornFile) {
    // The writer goes through the keys in this order in each round, and the check of the rounds at
    // the end depends on it.
    const QStringList keys = {"N0", "P0", "N1", "P1", "N2", "P2"};
    // Key and round are part of the value, so a value under the wrong key or from a mixture of
    // rounds is noticed; the 40 letters at the end reveal a cut. Round 3 of N0 gives
    // "N0-3-xxx...".
    auto valueOf = [](int round, const QString& key) {
        return QStringLiteral("%1-%2-%3").arg(key).arg(round).arg(QString(40, u'x'));
    };
    // A fixed seed gives the same series of delays on each run; where in a write the kill lands
    // still varies.
    std::mt19937 random(12345);
    for (int attempt = 0; attempt < 20; ++attempt) {
        // Each attempt starts without a settings file, so values of an earlier writer cannot be
        // mistaken for this one's.
        QFile::remove(path);
        // The child has no end of its own and writes until it is killed.
        const pid_t writer = testing_child::start([&] {
            for (int round = 0;; ++round) {
                for (const QString& key : keys) {
                    plat::writeString(path, u"Setup", key, valueOf(round, key));
                }
            }
        });
        // Nothing may be killed without a real child: to the system call a pid of 0 or -1 stands
        // for a whole group of processes.
        ASSERT_GT(writer, 0);
        // Microseconds: a delay between 2 and 30 ms, so that kills fall both into the first writes
        // and into later rounds.
        usleep(std::uniform_int_distribution<useconds_t>(2000, 30000)(random));
        testing_child::kill(writer);

        const QByteArray content = fileBytes(path);
        if (content.isEmpty()) {
            continue; // killed before its first write
        }
        int highest = -1;
        std::vector<int> rounds;
        for (const QString& key : keys) {
            const std::optional<QString> value = findValue(content, u"Setup", key);
            if (!value) {
                rounds.push_back(-1); // not yet written in round 0
                continue;
            }
            // Field 1 between the dashes is the round: "N0-3-xxx..." gives 3. A damaged number
            // gives 0 or a wrong round, which the comparison with the rebuilt value then catches.
            const int round = value->section(u'-', 1, 1).toInt();
            ASSERT_EQ(*value, valueOf(round, key)) << content.toStdString();
            rounds.push_back(round);
            highest = std::max(highest, round);
        }
        // Written in order, so the keys form one prefix of the newest round.
        for (size_t i = 1; i < rounds.size(); ++i) {
            // A writer killed in round 3 after P0 leaves the rounds 3, 3, 2, 2, 2, 2: never
            // rising, and none more than one behind the newest. In round 0 the same moment gives
            // 0, 0, -1, -1, -1, -1, where -1 is a key not written yet.
            EXPECT_LE(rounds[i], rounds[i - 1]) << content.toStdString();
            EXPECT_GE(rounds[i], highest - 1) << content.toStdString();
        }
    }
}

// --- What killed writes leave behind ---

// The names a replace's temporary has, checked against what QSaveFile
// really does: the file renamed over the settings file is one of them.
TEST_F(ProfileFile, TheTemporaryOfARealReplaceIsOneTheCleanupKnows) {
    putFile(path, "[Setup]\nTon=1\n");
    // Non-blocking, so that the read below returns at once when no rename was seen, instead of
    // hanging the test.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // IN_MOVED_FROM carries the name a file had before its rename, which here is the name of the
    // temporary.
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(dir.path()).constData(), IN_MOVED_FROM),
              0);
    ASSERT_TRUE(plat::writeString(path, u"Setup", u"Ton", u"0"));
    // The events are read in place through a cast, so the buffer needs the alignment of
    // inotify_event.
    alignas(inotify_event) char buffer[4096];
    // Gives -1 when there is no event. The loop then does not run, and the check for one moved
    // name fails.
    const ssize_t got = read(watch, buffer, sizeof buffer);
    close(watch);
    QStringList moved;
    for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        moved << QFile::decodeName(event->name);
        // Records differ in length: a fixed header, then len bytes holding the name and its zero
        // padding. Stepping by the header alone would land inside the name.
        at += ssize_t(sizeof(inotify_event) + event->len);
    }
    ASSERT_EQ(moved.size(), 1) << "not replaced by one rename";
    EXPECT_TRUE(plat::isReplaceTemporary(moved.front(), u"BL13~.ini"))
        << moved.front().toStdString();
}

struct LeftoverCase {
    const char* name;
    // Whether the cleanup has to delete a file of this name; the others must still be there
    // afterwards.
    bool removed;
};

TEST_F(ProfileFile, TheCleanupRemovesTheFilesTemporariesAndNoOtherName) {
    putFile(path, "[Setup]\nTon=1\n");
    // What is removed is the settings file's exact name, a dot and exactly six ASCII letters of
    // either case, with nothing before or after. The other names each miss that form in one point
    // or more.
    const LeftoverCase cases[] = {
        {"BL13~.ini.aBcDeF", true},
        {"BL13~.ini.ZZZZZZ", true},
        {"BL13~.ini.qwerty", true},
        {"BL13~.ini", false},         // the settings file itself
        {"BL13~.ini.aBcDe", false},   // five letters
        {"BL13~.ini.aBcDeFg", false}, // seven
        {"BL13~.ini.aBc1eF", false},  // a digit
        {"BL13~.ini.aB-DeF", false},  // a sign
        {"BL13~.ini.\xC3\xA4"
         "BcDeF",
         false}, // a letter outside ASCII
        {"BL13~.ini.aBcDe ", false},
        {"BL13~.ini_aBcDeF", false}, // another separator
        {"BL13~.iniaBcDeFg", false},
        {"bl13~.ini.aBcDeF", false}, // another file's, by case
        {"BL13~.INI.aBcDeF", false},
        {"BL13~.ini.bak", false},
        {"BL13~.ini.aBcDeF.old", false},
        {"BL13~.ini.aBcDeF~", false},
        {"xBL13~.ini.aBcDeF", false},
        {".BL13~.ini.aBcDeF", false},
        {"BL13.ini.aBcDeF", false},
        {"other.ini.aBcDeF", false},
    };
    int removable = 0;
    for (const LeftoverCase& c : cases) {
        // The settings file already has its real content, which is compared at the end; writing
        // "x" would destroy it.
        if (QString::fromUtf8(c.name) != u"BL13~.ini"_s) {
            putFile(dir.filePath(QString::fromUtf8(c.name)), "x");
        }
        // A bool counts as 0 or 1, so the sum is the number of names marked for removal, three
        // here.
        removable += c.removed;
    }
    EXPECT_EQ(plat::removeStaleTemporaries(path), removable);
    for (const LeftoverCase& c : cases) {
        EXPECT_EQ(QFileInfo::exists(dir.filePath(QString::fromUtf8(c.name))), !c.removed) << c.name;
    }
    // Its content counts as well: the cleanup must neither delete nor rewrite the file it cleans
    // up after.
    EXPECT_EQ(fileBytes(path), "[Setup]\nTon=1\n");
    // Nothing left to remove, and a missing folder has nothing either.
    EXPECT_EQ(plat::removeStaleTemporaries(path), 0);
    // Not an error: with no folder there is nothing to list, and the count is 0.
    EXPECT_EQ(plat::removeStaleTemporaries(dir.filePath("missing/BL13~.ini")), 0);
}

// A name of the pattern is not enough: links (and what they point to),
// folders and files of another user stay.
TEST_F(ProfileFile, TheCleanupRemovesOnlyRegularFilesOfItsOwnUser) {
    // This name is not of the pattern, so the file could only be lost by following the link to it.
    const QString target = dir.filePath("kept.txt");
    putFile(target, "kept");
    // Here and below the names end in a dot and six letters, as a real temporary's does. Only the
    // check of the file's kind can keep them.
    const QString link = dir.filePath("BL13~.ini.LinkAa");
    ASSERT_TRUE(QFile::link(target, link));
    const QString dangling = dir.filePath("BL13~.ini.Dangle");
    ASSERT_TRUE(QFile::link(dir.filePath("gone"), dangling));
    const QString folder = dir.filePath("BL13~.ini.Folder");
    ASSERT_TRUE(QDir().mkdir(folder));
    // "inside" has six letters too: the name fits, but the cleanup must not go down into folders.
    putFile(folder + "/BL13~.ini.inside", "x");
    const QString own = dir.filePath("BL13~.ini.OwnOne");
    putFile(own, "x");

    // Counts only the plain file; the two links and the folder add nothing.
    EXPECT_EQ(plat::removeStaleTemporaries(path), 1);
    EXPECT_FALSE(QFileInfo::exists(own));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // QFileInfo::exists follows links and would say false for a dangling one even while it is
    // there, so the link itself is asked for.
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
    EXPECT_EQ(fileBytes(target), "kept");
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(QFileInfo::exists(folder + "/BL13~.ini.inside"));
}

TEST_F(ProfileFile, TheCleanupLeavesAnotherUsersTemporaries) {
    // Only root can give a file to another user, and both owners are needed for this test.
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to own files for two users";
    }
    // A folder both may change, so that only the owner check keeps root's file.
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    // Both names fit the pattern, so they differ for the cleanup only in their owner.
    const QString roots = dir.filePath("BL13~.ini.RootsA");
    const QString theirs = dir.filePath("BL13~.ini.Theirs");
    putFile(roots, "x");
    putFile(theirs, "x");
    // From here on this file belongs to the user the cleanup runs as, while the other one stays
    // root's.
    ASSERT_EQ(chown(QFile::encodeName(theirs).constData(), testing_child::unprivilegedUser(),
                    testing_child::unprivilegedGroup()),
              0);
    // The child hands back the number of files removed; the deletions themselves are checked from
    // the test process afterwards.
    const int removed =
        testing_child::runUnprivileged([&] { return plat::removeStaleTemporaries(path); });
    // Closes the folder to other users again once the child is done with it.
    chmod(QFile::encodeName(dir.path()).constData(), 0700);
    EXPECT_EQ(removed, 1);
    EXPECT_TRUE(QFileInfo::exists(roots));
    EXPECT_FALSE(QFileInfo::exists(theirs));
}

// --- Numbers ---

struct IntegerCase {
    const char* text;
    // nullopt stands for text that is no number as well as for a number that does not fit 32 bits.
    std::optional<qint32> expected;
};

class ProfileInteger : public testing::TestWithParam<IntegerCase> {};

TEST_P(ProfileInteger, ReadsDecimalAndHexadecimal) {
    EXPECT_EQ(plat::parseInteger(QString::fromLatin1(GetParam().text)), GetParam().expected)
        << GetParam().text;
}

// Hexadecimal digits are taken as a 32-bit pattern, so "$FFFFFFFF" is -1, while decimal 2147483648
// is already too large. Without "$" or "0x" letters are refused, as in "1F". The smallest value is
// written as -2147483647 - 1 because 2147483648 alone does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileInteger,
    testing::Values(IntegerCase{"0", 0}, IntegerCase{"42", 42}, IntegerCase{"-5", -5},
                    IntegerCase{"+7", 7}, IntegerCase{"$1F", 31}, IntegerCase{"0x1F", 31},
                    IntegerCase{"0X1f", 31}, IntegerCase{"-$10", -16}, IntegerCase{"$FFFFFFFF", -1},
                    IntegerCase{"2147483647", 2147483647},
                    IntegerCase{"-2147483648", -2147483647 - 1},
                    IntegerCase{"2147483648", std::nullopt},
                    IntegerCase{"$100000000", std::nullopt}, IntegerCase{"12x", std::nullopt},
                    IntegerCase{"1F", std::nullopt}, IntegerCase{"", std::nullopt},
                    IntegerCase{"-", std::nullopt}, IntegerCase{"$", std::nullopt},
                    IntegerCase{"1 2", std::nullopt}, IntegerCase{"1.0", std::nullopt}),
    CaseName{});

struct FloatCase {
    // Decides the decimal separator: a comma for German, a point for English.
    QLocale::Language language;
    const char* text;
    std::optional<double> expected;
};

class ProfileFloat : public testing::TestWithParam<FloatCase> {};

TEST_P(ProfileFloat, ReadsTheLocalesFormatOnly) {
    const FloatCase& c = GetParam();
    // The locale is passed in with each call, so the result does not hang on the settings of the
    // machine running the tests.
    EXPECT_EQ(plat::parseFloat(QString::fromLatin1(c.text), QLocale(c.language)), c.expected)
        << c.text;
}

// Short names keep the language readable as the first item of each case below.
constexpr auto de = QLocale::German;
constexpr auto en = QLocale::English;

// The other locale's separator makes the text invalid instead of being skipped: English "1,000" is
// not read as 1000. Digits may be missing on one side of the separator but not on both, so ",5"
// and "1," are numbers and "," is none. "1e400" exceeds the range of a double and is refused
// rather than read as infinity.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileFloat,
    testing::Values(FloatCase{de, "1,5", 1.5}, FloatCase{de, "1", 1.0},
                    FloatCase{de, "-2,25", -2.25}, FloatCase{de, ",5", 0.5},
                    FloatCase{de, "1,", 1.0}, FloatCase{de, "15E-1", 1.5},
                    FloatCase{de, "1,5e+0", 1.5}, FloatCase{en, "1.5", 1.5},
                    FloatCase{de, "1.5", std::nullopt}, FloatCase{en, "1,5", std::nullopt},
                    FloatCase{en, "1,000", std::nullopt}, FloatCase{de, "", std::nullopt},
                    FloatCase{de, ",", std::nullopt}, FloatCase{de, "1e", std::nullopt},
                    FloatCase{de, "nan", std::nullopt}, FloatCase{de, "inf", std::nullopt},
                    FloatCase{de, "1e400", std::nullopt}, FloatCase{de, "abc", std::nullopt},
                    FloatCase{de, "1,5x", std::nullopt}),
    CaseName{});

TEST(ProfileFloat, WritesTheGeneralFormatWithTheLocalesSeparator) {
    const QLocale german(QLocale::German);
    const QLocale english(QLocale::English);
    EXPECT_EQ(plat::formatFloat(1.5, german), u"1,5"_s);
    EXPECT_EQ(plat::formatFloat(1.5, english), u"1.5"_s);
    // A whole number gets neither a separator nor zeros after it.
    EXPECT_EQ(plat::formatFloat(1.0, german), u"1"_s);
    EXPECT_EQ(plat::formatFloat(2.0, german), u"2"_s);
    // 1.2f widened to double is about 1.2000000476837158. Rounded to 15 significant digits that is
    // 1.20000004768372, so the inexact part of the float stays visible.
    EXPECT_EQ(plat::formatFloat(static_cast<double>(1.2f), german), u"1,20000004768372"_s);
}

} // namespace
