// The settings and the list in the settings file, without the display.
#include "platform/profile.h"
#include "scores/UnitBL.h"
#include "tests/support/child_process.h"

#include "tests/support/case_name.h"
#include "tests/support/files.h"
#include <QFile>
#include <QTemporaryDir>
#include <csignal>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

using testing_support::fileBytes;

// Each test has a list object over an empty folder and no window. Input goes in as raw bytes
// through put() or through the profile functions, and the output is mostly compared byte for byte,
// so key order, line ends and untouched lines count too.
class Settings : public testing::Test {
protected:
    // Goes past the profile functions, so a test can set up comments, garbage or missing keys. The
    // file is closed on return, before the code under test opens it.
    void put(const QByteArray& bytes) {
        QFile file(bl.BLPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QTemporaryDir dir;
    scores::UnitBL bl{dir.path(), QLocale(QLocale::German)};
};

TEST_F(Settings, PathsLieInTheGivenFolder) {
    EXPECT_EQ(bl.BLPfad, dir.path() + u'/');
    EXPECT_EQ(bl.BLPath, dir.path() + u"/BL13~.ini"_s);
    // The constructor adds the final slash where it is missing and does not double one that is
    // there.
    EXPECT_EQ(scores::UnitBL(dir.path() + u'/').BLPath, bl.BLPath);
}

TEST(SettingsPath, DefaultsToTheExecutablesFolder) {
    const scores::UnitBL bl;
    // On Linux this link names the running executable, which here is the test program itself.
    EXPECT_EQ(bl.BLPfad, QFileInfo(QFile::symLinkTarget("/proc/self/exe")).absolutePath() + u'/');
}

TEST_F(Settings, WithoutAFileEverythingHasItsDefault) {
    // Set to values other than the defaults, so the test sees that reading overwrites them and
    // does not just leave them alone.
    bl.BLTon = true;
    bl.BLPu.fill(7);
    EXPECT_EQ(bl.BLLesen(), 1.5f);
    EXPECT_FALSE(bl.BLTon);
    bl.lesen();
    for (qint32 points : bl.BLPu) {
        EXPECT_EQ(points, 0);
    }
    EXPECT_FALSE(QFile::exists(bl.BLPath)) << "reading must not create the file";
}

TEST_F(Settings, GarbageGivesTheDefaults) {
    QByteArray garbage;
    for (int i = 0; i < 4096; ++i) {
        // 7919 is odd, so the products run through all 256 byte values before repeating, starting
        // 0, 239, 222. The 4096 bytes hold each value 16 times, zero bytes and line ends included.
        garbage.append(static_cast<char>((i * 7919) % 256));
    }
    put(garbage);
    EXPECT_EQ(bl.BLLesen(), 1.5f);
    EXPECT_FALSE(bl.BLTon);
    bl.lesen();
    EXPECT_EQ(bl.BLPu[0], 0);
}

// One text for the key PRZ and the factor that reading has to return under the given language.
struct FactorCase {
    QLocale::Language language;
    const char* value; // nullptr: no key
    float expected;
};

class Factor : public testing::TestWithParam<FactorCase> {};

// The text is read in the locale's format, rounded to single precision and then checked against 1
// to 2, both ends included. Whatever fails on the way gives 1.5.
TEST_P(Factor, OnlyOneToTwoInTheLocalesFormatIsAccepted) {
    const FactorCase& c = GetParam();
    QTemporaryDir dir;
    scores::UnitBL bl(dir.path(), QLocale(c.language));
    if (c.value) {
        ASSERT_TRUE(plat::writeString(bl.BLPath, u"Setup", u"PRZ", QString::fromUtf8(c.value)));
    }
    // Exact comparison works because text and literal round to the same float: "1,2" becomes 1.2f.
    EXPECT_EQ(bl.BLLesen(), c.expected) << (c.value ? c.value : "(missing)");
}

constexpr auto de = QLocale::German;
constexpr auto en = QLocale::English;

// "1e300" fits a double but not a float, and "1e400" fits neither; both end at the default. The
// other language's decimal sign is refused and not read as a thousands mark: "1.2" in German gives
// neither 1.2 nor 12.
INSTANTIATE_TEST_SUITE_P(Cases, Factor,
                         testing::Values(FactorCase{de, nullptr, 1.5f}, FactorCase{de, "", 1.5f},
                                         FactorCase{de, "1", 1.0f}, FactorCase{de, "2", 2.0f},
                                         FactorCase{de, "1,0", 1.0f}, FactorCase{de, "1,2", 1.2f},
                                         FactorCase{de, "1,75", 1.75f},
                                         FactorCase{en, "1.75", 1.75f}, FactorCase{de, "0,9", 1.5f},
                                         FactorCase{de, "2,5", 1.5f}, FactorCase{de, "-1", 1.5f},
                                         FactorCase{de, "0,99999", 1.5f},
                                         // Single precision first, then the range: this is 2.0f.
                                         FactorCase{de, "2,00000001", 2.0f},
                                         FactorCase{de, "abc", 1.5f}, FactorCase{de, "nan", 1.5f},
                                         FactorCase{de, "inf", 1.5f}, FactorCase{de, "1e400", 1.5f},
                                         FactorCase{de, "1e300", 1.5f}, FactorCase{de, "1.2", 1.5f},
                                         FactorCase{en, "1,5", 1.5f},
                                         FactorCase{de, "  1,25  ", 1.25f}),
                         CaseName{});

struct TonCase {
    const char* value; // nullptr: no key
    bool on;
};

class Ton : public testing::TestWithParam<TonCase> {};

// "$1F" is hexadecimal for 31 and so on, "$0" is off. Text that is not a whole number to its end,
// such as "1x" or "1,0", counts as off.
TEST_P(Ton, AnyWholeNumberButZeroIsOn) {
    QTemporaryDir dir;
    scores::UnitBL bl(dir.path(), QLocale(QLocale::German));
    if (GetParam().value) {
        ASSERT_TRUE(
            plat::writeString(bl.BLPath, u"Setup", u"Ton", QString::fromUtf8(GetParam().value)));
    }
    // Starts from the opposite value, so that reading has to set the switch in both directions.
    bl.BLTon = !GetParam().on;
    bl.BLLesen();
    EXPECT_EQ(bl.BLTon, GetParam().on) << (GetParam().value ? GetParam().value : "(missing)");
}

INSTANTIATE_TEST_SUITE_P(Cases, Ton,
                         testing::Values(TonCase{nullptr, false}, TonCase{"1", true},
                                         TonCase{"5", true}, TonCase{"-1", true},
                                         TonCase{"$1F", true}, TonCase{"0", false},
                                         TonCase{"$0", false}, TonCase{"ja", false},
                                         TonCase{"", false}, TonCase{"1x", false},
                                         TonCase{"1,0", false}),
                         CaseName{});

// A whole factor is written without decimals, as "1". The second object works on the same file:
// its switch starts off, so it replaces both values where they stand and adds no further lines.
TEST_F(Settings, BLSchreibenWritesTheFactorInTheLocalesFormatAndTheSwitch) {
    bl.BLTon = true;
    bl.BLSchreiben(1.5f);
    EXPECT_EQ(fileBytes(bl.BLPath), "[Setup]\nPRZ=1,5\nTon=1\n");

    scores::UnitBL english(dir.path(), QLocale(QLocale::English));
    english.BLSchreiben(1.0f);
    EXPECT_EQ(fileBytes(bl.BLPath), "[Setup]\nPRZ=1\nTon=0\n");
}

// The float nearest to 1.2 is about 1.2000000476837. Written with 15 significant digits it becomes
// 1,20000004768372, which reads back as the same float. The file had no Ton, so the write adds it
// as 0.
TEST_F(Settings, AFactorReadAsSinglePrecisionIsWrittenBackWithAllItsDigits) {
    put("[Setup]\nPRZ=1,2\n");
    bl.BLSchreiben(bl.BLLesen());
    EXPECT_EQ(fileBytes(bl.BLPath), "[Setup]\nPRZ=1,20000004768372\nTon=0\n");
    EXPECT_EQ(bl.BLLesen(), 1.2f);
}

// 2,5 is read as 1.5 and written back as such. BLLesen() runs first, as the argument, and also
// takes over the switch, so Ton stays 1. The comment line and the list's keys keep their text and
// place.
TEST_F(Settings, AFactorOutOfRangeHealsOnTheNextWrite) {
    put("; mine\n[Setup]\nPRZ=2,5\nTon=1\nN0=Anna.....................\nP0=77\n");
    bl.BLSchreiben(bl.BLLesen());
    EXPECT_EQ(fileBytes(bl.BLPath),
              "; mine\n[Setup]\nPRZ=1,5\nTon=1\nN0=Anna.....................\nP0=77\n");
}

TEST_F(Settings, BLSchreibenWritesEvenWhenNothingChanged) {
    put("[Setup]\nPRZ=1,5\nTon=0\n");
    // The open handle keeps the old file within reach after its name has gone to the new one.
    QFile old(bl.BLPath);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    bl.BLSchreiben(bl.BLLesen());
    // The file we hold open was replaced by a new one.
    struct stat info {};
    ASSERT_EQ(fstat(old.handle(), &info), 0);
    // No name leads to the old file any more, so it was replaced and not rewritten in place.
    EXPECT_EQ(info.st_nlink, 0u);
    EXPECT_EQ(fileBytes(bl.BLPath), "[Setup]\nPRZ=1,5\nTon=0\n");
}

TEST_F(Settings, AFailedWriteReportsThePathAndKeepsTheKeysBeforeIt) {
    // Room for "PRZ" in a new file but not for "Ton" after it.
    const int result = testing_child::run([&] {
        // By default this signal ends the process when a file passes the size limit; ignored, the
        // write fails with an error instead.
        signal(SIGXFSZ, SIG_IGN);
        // The section line and "PRZ=1,5" take 8 bytes each with their line ends, 16 together.
        // "Ton=0" would bring the file to 22, past the limit of 20. The limit is set in the child
        // and so does not bind the other tests.
        const rlimit limit{20, 20};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            bl.BLSchreiben(1.5f);
        } catch (const plat::WriteError& e) {
            // 0 stands for the expected message, 2 for a different one and 1 for a write that
            // raised nothing.
            return QString::fromUtf8(e.what()) ==
                           QStringLiteral("In %1 kann nicht geschrieben werden").arg(bl.BLPath)
                       ? 0
                       : 2;
        }
        return 1;
    });
    EXPECT_EQ(result, 0);
    // Each key is a write of its own, so the first one remains complete when the second fails.
    EXPECT_EQ(fileBytes(bl.BLPath), "[Setup]\nPRZ=1,5\n");
}

TEST_F(Settings, AWriteIntoAReadOnlyFolderFailsAndLeavesTheOldFileWhole) {
    put("[Setup]\nPRZ=1,25\nTon=1\n");
    // Read-only itself too: a file the user may write is changed in place,
    // also when the tests run as that user.
    ASSERT_EQ(chmod(QFile::encodeName(bl.BLPath).constData(), 0444), 0);
    // Without write access to the folder no new file can take the old one's place.
    ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
    // Run without privileges, since root could write in spite of both modes.
    const int result = testing_child::runUnprivileged([&] {
        try {
            bl.BLSchreiben(2.0f);
        } catch (const plat::WriteError&) {
            return 0;
        }
        return 1;
    });
    // Opened again before the checks, so the temporary folder can be removed even when one fails.
    chmod(QFile::encodeName(dir.path()).constData(), 0755);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(fileBytes(bl.BLPath), "[Setup]\nPRZ=1,25\nTon=1\n");
}

struct ShapeCase {
    QString name;
    QString expected;
};

class Anpassen : public testing::TestWithParam<ShapeCase> {};

// Sizes count UTF-16 units, as QString does. A name is cut to 22 units and filled with dots to 25,
// so at least three dots close it.
TEST_P(Anpassen, GivesTwentyFiveUnitsEndingInDots) {
    const QString shaped = scores::UnitBL::anpassen(GetParam().name);
    EXPECT_EQ(shaped, GetParam().expected);
    EXPECT_EQ(shaped.size(), 25);
    EXPECT_TRUE(shaped.endsWith(u"..."));
}

// The longest name that is kept whole: 25 units less the three closing dots.
const QString a22(22, u'a');

// With 21 letters before it the emoji would take units 22 and 23; the cut after 22 would split it,
// so it is dropped and four dots fill up. After 20 letters it just fits. Shaping a shaped name
// changes nothing: "QVX-Software" has 12 units and gets 13 dots both times.
INSTANTIATE_TEST_SUITE_P(
    Cases, Anpassen,
    testing::Values(
        ShapeCase{u""_s, QString(25, u'.')},
        ShapeCase{u"QVX-Software"_s, u"QVX-Software............."_s},
        ShapeCase{a22, a22 + u"..."_s}, ShapeCase{a22 + u'b', a22 + u"..."_s},
        ShapeCase{u"abcdefghijklmnopqrstuvwxyz1234"_s, u"abcdefghijklmnopqrstuv..."_s},
        // Umlauts are one unit each.
        ShapeCase{u"J\u00FCrgen M\u00FCller"_s, u"J\u00FCrgen M\u00FCller............"_s},
        // An emoji is two units: one that would be cut in half goes whole.
        ShapeCase{QString(21, u'a') + u"\U0001F600b"_s, QString(21, u'a') + u"...."_s},
        ShapeCase{QString(20, u'a') + u"\U0001F600b"_s, QString(20, u'a') + u"\U0001F600..."_s},
        // A name already shaped keeps its form.
        ShapeCase{u"QVX-Software............."_s, u"QVX-Software............."_s}),
    CaseName{});

// Points are padded with zeros to four digits and longer numbers stay whole. The minus sign stands
// before the four digits and is not counted among them.
TEST(Anpassen, PlaceholderAndPoints) {
    EXPECT_EQ(scores::UnitBL::placeholderName(), u"QVX-Software............."_s);
    EXPECT_EQ(scores::UnitBL::pointsText(0), u"0000"_s);
    EXPECT_EQ(scores::UnitBL::pointsText(42), u"0042"_s);
    EXPECT_EQ(scores::UnitBL::pointsText(12345), u"12345"_s);
    EXPECT_EQ(scores::UnitBL::pointsText(-5), u"-0005"_s);
}

struct PointsCase {
    const char* value; // nullptr: no key
    qint32 points;
};

class Points : public testing::TestWithParam<PointsCase> {};

// One key, P3, is set and must land at index 3. The others are missing, and index 2 stands for
// them.
TEST_P(Points, ReadAsWholeNumbersOrZero) {
    QTemporaryDir dir;
    scores::UnitBL bl(dir.path());
    if (GetParam().value) {
        ASSERT_TRUE(
            plat::writeString(bl.BLPath, u"Setup", u"P3", QString::fromUtf8(GetParam().value)));
    }
    // A value that no case expects, so a place that reading skipped would show up.
    bl.BLPu.fill(-9);
    bl.lesen();
    EXPECT_EQ(bl.BLPu[3], GetParam().points) << (GetParam().value ? GetParam().value : "(missing)");
    EXPECT_EQ(bl.BLPu[2], 0);
}

// "$1F" and "0x1F" are both hexadecimal, 16 + 15 = 31. 99999999999 is beyond 2147483647, the
// largest qint32, and gives 0 instead of a cut-off number. Negative points are kept as they are.
INSTANTIATE_TEST_SUITE_P(Cases, Points,
                         testing::Values(PointsCase{nullptr, 0}, PointsCase{"42", 42},
                                         PointsCase{"  42  ", 42}, PointsCase{"-5", -5},
                                         PointsCase{"$1F", 31}, PointsCase{"0x1F", 31},
                                         PointsCase{"12x", 0}, PointsCase{"", 0},
                                         PointsCase{"99999999999", 0}, PointsCase{"1,5", 0}),
                         CaseName{});

// The list was never put on display here, so schreiben() has to leave the disk alone even though
// the points in memory have changed.
TEST_F(Settings, SchreibenWithoutADisplayWritesNothing) {
    bl.BLPu.fill(5);
    bl.schreiben();
    EXPECT_FALSE(QFile::exists(bl.BLPath));
}

} // namespace
