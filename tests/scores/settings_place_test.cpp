// Where the settings file lies in each layout: beside the executable where
// the user may write there, else in the user's settings folder, made on the
// first write for the user alone.
#include "platform/profile.h"
#include "platform/userfiles.h"
#include "scores/UnitBL.h"
#include "scores/settings_place.h"
#include "tests/support/case_name.h"
#include "tests/support/child_process.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Gives the permission bits without the file type, and 0 when the path cannot be examined, so a
// missing folder fails a comparison with 0700.
unsigned modeOf(const QString& path) {
    struct stat info {};
    return stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A failed ASSERT leaves just this helper, not the test that called it. The same holds for the two
// helpers below.
void setMode(const QString& path, unsigned mode) {
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

// Makes the child's user the owner, so that the owner bits of the mode decide what the child may
// do.
void giveToNobody(const QString& path) {
    ASSERT_EQ(chown(QFile::encodeName(path).constData(), testing_child::unprivilegedUser(),
                    testing_child::unprivilegedGroup()),
              0)
        << path.toStdString();
}

// The file is closed, and its buffer written out, as the object goes at the end, so the bytes are
// in place on return.
void put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The program's folder as a player meets it, seen by an ordinary user.
enum class Folder { Writable, ReadOnly };
// IsAFolder is a folder bearing the settings file's name, which can never be opened for writing.
enum class File { None, Writable, ReadOnly, IsAFolder };

struct PlaceCase {
    // Printed when the case fails.
    const char* what;
    Folder folder;
    File file;
    bool hasConfig; // whether the user has a settings folder
    bool beside;    // expected: the file stays beside the executable
};

// Builds one layout per case in a temporary folder. The choice itself is made in a child process
// without privileges, because root passes the permission checks that these cases rest on.
class Place : public testing::TestWithParam<PlaceCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        setMode(root.path(), 0755); // nobody must reach the folders inside
        ASSERT_TRUE(QDir(root.path()).mkdir("program"));
    }
    // Runs before the members are destroyed: in a folder left at 0555 the temporary folder could
    // not delete the file inside.
    void TearDown() override { setMode(program, 0755); }

    QTemporaryDir root;
    QString program = root.filePath("program");
    // Just a path; no test here makes this folder, so the choice cannot depend on its being there.
    QString config = root.filePath("home/.config");
};

TEST_P(Place, BesideTheExecutableWhereTheUserMayWriteThere) {
    const PlaceCase& c = GetParam();
    const QString file = program + "/BL13~.ini";
    if (c.file == File::IsAFolder) {
        ASSERT_TRUE(QDir().mkdir(file));
    } else if (c.file != File::None) {
        put(file, "[Setup]\nTon=1\n");
        giveToNobody(file);
        // The file now belongs to the child's user, so 0644 lets that user write and 0444 does
        // not.
        setMode(file, c.file == File::Writable ? 0644 : 0444);
    }
    if (c.folder == Folder::Writable) {
        // Write access comes from ownership here; in the other branch the missing write bits keep
        // the child out.
        giveToNobody(program);
    } else {
        setMode(program, 0555);
    }
    // An empty string stands for a user without a settings folder.
    const QString userConfig = c.hasConfig ? config : QString();
    const QString expected = c.beside ? program + u'/' : config + "/vorlo/";
    const int result = testing_child::runUnprivileged([&] {
        const scores::SettingsPlace place = scores::chooseSettingsPlace(program, userConfig);
        // The comparison is made in the child and comes back as a number: 0 when both the folder
        // and the flag are right. The flag asks for the folder to be made, which applies only to
        // the place in the settings folder.
        return place.folder == expected && place.makeFolder == !c.beside ? 0 : 1;
    });
    EXPECT_EQ(result, 0) << c.what;
}

// The file stays beside the executable when the folder or the file itself can be written. A
// read-only file or a folder under its name does not count. In the last case neither can be
// written, but with nowhere else to go the place stays beside the executable.
INSTANTIATE_TEST_SUITE_P(
    Layouts, Place,
    testing::Values(
        PlaceCase{"a portable folder", Folder::Writable, File::None, true, true},
        PlaceCase{"a portable folder with its file", Folder::Writable, File::Writable, true, true},
        PlaceCase{"the user's file in a read-only install", Folder::ReadOnly, File::Writable, true,
                  true},
        PlaceCase{"a read-only install", Folder::ReadOnly, File::None, true, false},
        PlaceCase{"a read-only file in a read-only install", Folder::ReadOnly, File::ReadOnly, true,
                  false},
        PlaceCase{"a folder in the file's place", Folder::ReadOnly, File::IsAFolder, true, false},
        PlaceCase{"no settings folder to go to", Folder::ReadOnly, File::None, false, true}),
    CaseName{});

struct ConfigCase {
    const char* configHome;
    const char* home;
    const char* expected;
};

class ConfigFolder : public testing::TestWithParam<ConfigCase> {};

// An absolute first path wins and loses its final slash. Otherwise "/.config" is added to an
// absolute home, so "conf" with "/home/a" gives "/home/a/.config". When neither is absolute, as
// with "conf" and "home", the result is empty.
TEST_P(ConfigFolder, OnlyAbsolutePathsCount) {
    const ConfigCase& c = GetParam();
    EXPECT_EQ(plat::configFolderFrom(QString::fromUtf8(c.configHome), QString::fromUtf8(c.home)),
              QString::fromUtf8(c.expected))
        << c.configHome << " | " << c.home;
}

INSTANTIATE_TEST_SUITE_P(Values, ConfigFolder,
                         testing::Values(ConfigCase{"/x/conf", "/home/a", "/x/conf"},
                                         ConfigCase{"/x/conf/", "/home/a", "/x/conf"},
                                         ConfigCase{"", "/home/a", "/home/a/.config"},
                                         ConfigCase{"conf", "/home/a", "/home/a/.config"},
                                         ConfigCase{"", "/home/a/", "/home/a/.config"},
                                         ConfigCase{"", "", ""}, ConfigCase{"conf", "home", ""}),
                         CaseName{});

TEST(PrivateFolder, MissingFoldersAreMadeForTheOwnerAloneExistingOnesKeepTheirMode) {
    QTemporaryDir root;
    setMode(root.path(), 0755);
    // With the mask at 0 the folders show the mode the function itself asked for; a usual mask
    // could hide one that is too wide.
    const mode_t old = umask(0);
    const bool made = plat::makePrivateFolder(root.filePath("home/.config/vorlo"));
    // Put back before the ASSERT, which may leave the test and would carry the open mask into
    // later ones.
    umask(old);
    ASSERT_TRUE(made);
    EXPECT_EQ(modeOf(root.filePath("home")), 0700u);
    EXPECT_EQ(modeOf(root.filePath("home/.config")), 0700u);
    EXPECT_EQ(modeOf(root.filePath("home/.config/vorlo")), 0700u);
    // A folder that already exists counts as success, and its 0755 is not tightened.
    EXPECT_TRUE(plat::makePrivateFolder(root.path()));
    EXPECT_EQ(modeOf(root.path()), 0755u);
    put(root.filePath("file"), "x");
    // A plain file in the middle of the path cannot hold a folder, so the call reports failure.
    EXPECT_FALSE(plat::makePrivateFolder(root.filePath("file/vorlo")));
}

// The whole run of an installed game: nothing in the program's folder, the
// settings and the list in the user's own folder.
class ConfigPlace : public testing::Test {
protected:
    // The order counts: folder is built from home, and bl from folder.
    QTemporaryDir home;
    QString folder = home.filePath(".config/vorlo/");
    scores::UnitBL bl{scores::SettingsPlace{folder, true}, QLocale(QLocale::German)};
};

// Reading falls back to 1.5 and leaves the disk alone. The first write then makes both missing
// levels with mode 0700 and stores the values, and a second object reads them back.
TEST_F(ConfigPlace, TheFirstWriteMakesThePrivateFolderAndFillsTheFile) {
    EXPECT_EQ(bl.BLPath, folder + "BL13~.ini");
    EXPECT_EQ(bl.BLLesen(), 1.5f);
    EXPECT_FALSE(QFileInfo::exists(folder)) << "reading must not make the folder";
    bl.BLTon = true;
    // 1.25 is exact in binary, so it becomes "1,25" without further digits and compares equal
    // after reading.
    bl.BLSchreiben(1.25f);
    EXPECT_EQ(modeOf(home.filePath(".config")), 0700u);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(plat::readString(bl.BLPath, u"Setup", u"PRZ", {}), u"1,25"_s);
    EXPECT_EQ(plat::readString(bl.BLPath, u"Setup", u"Ton", {}), u"1"_s);
    scores::UnitBL again{scores::SettingsPlace{folder, true}, QLocale(QLocale::German)};
    EXPECT_EQ(again.BLLesen(), 1.25f);
    EXPECT_TRUE(again.BLTon);
}

TEST_F(ConfigPlace, AFolderThatCannotBeMadeFailsTheWriteNamingTheFile) {
    // Others may now pass through the folder, but nobody without privileges can make ".config" in
    // it. With the temporary folder's own mode the child could not even enter.
    setMode(home.path(), 0555);
    const int result = testing_child::runUnprivileged([&] {
        try {
            bl.BLSchreiben(1.5f);
        } catch (const plat::WriteError& e) {
            // 0 means the error named the settings file, 2 that it named another path, and 1 that
            // no error came at all.
            return e.path() == bl.BLPath ? 0 : 2;
        }
        return 1;
    });
    // Restored before the checks, so that the temporary folder can be removed whatever they find.
    setMode(home.path(), 0700);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(QFileInfo::exists(folder));
}

} // namespace
