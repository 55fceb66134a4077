// A writable settings file in a folder that may not be written (the user's
// own file in a read-only install): it is rewritten in place, since it
// cannot be replaced, and a kill in the middle still leaves every key whole.
#include "platform/profile.h"
#include "tests/support/case_name.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <random>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using testing_support::fileBytes;

ino_t inodeOf(const QString& path) {
    struct stat info {};
    return stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// A folder nobody may write, holding a file that belongs to nobody.
class ReadOnlyFolder : public testing::Test {
protected:
    void put(const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        ASSERT_EQ(chown(QFile::encodeName(path).constData(), testing_child::unprivilegedUser(),
                        testing_child::unprivilegedGroup()),
                  0);
        ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
    }
    void TearDown() override { chmod(QFile::encodeName(dir.path()).constData(), 0755); }

    QTemporaryDir dir;
    QString path = dir.filePath("BL13~.ini");
};

struct InPlaceCase {
    const char* what;
    QByteArray before;
    const char* key;
    QString value;
};

class InPlace : public ReadOnlyFolder, public testing::WithParamInterface<InPlaceCase> {};

TEST_P(InPlace, TheFileIsRewrittenWhereItLies) {
    const InPlaceCase& c = GetParam();
    put(c.before);
    const ino_t before = inodeOf(path);
    const int result = testing_child::runUnprivileged([&] {
        return plat::writeString(path, u"Setup", QString::fromLatin1(c.key), c.value) ? 0 : 1;
    });
    EXPECT_EQ(result, 0) << c.what;
    EXPECT_EQ(fileBytes(path),
              plat::replaceValue(c.before, u"Setup", QString::fromLatin1(c.key), c.value))
        << c.what;
    EXPECT_EQ(inodeOf(path), before) << c.what;
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"BL13~.ini"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InPlace,
    testing::Values(
        InPlaceCase{"a longer value", "[Setup]\nPRZ=2\nTon=0\n", "PRZ", u"1,20000004768372"_s},
        InPlaceCase{"a shorter value leaves no old tail", "[Setup]\nPRZ=1,20000004768372\nTon=0\n",
                    "PRZ", u"2"_s},
        InPlaceCase{"the same value", "[Setup]\nTon=1\n", "Ton", u"1"_s},
        InPlaceCase{"a new key", "; mine\n[Setup]\nPRZ=2\n\n[Other]\nx=1\n", "Ton", u"1"_s},
        InPlaceCase{"a new section", "[Other]\nx=1", "Ton", u"0"_s},
        InPlaceCase{"an empty file", "", "Ton", u"1"_s}),
    CaseName{});

TEST_F(ReadOnlyFolder, AFileTheUserMayNotWriteStaysAsItWas) {
    put("[Setup]\nTon=1\n");
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0444), 0);
    const int result = testing_child::runUnprivileged(
        [&] { return plat::writeString(path, u"Setup", u"Ton", u"0") ? 1 : 0; });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(fileBytes(path), "[Setup]\nTon=1\n");
}

// As for a replaced file: a writer killed at random moments leaves every key
// with its old or its new value, the values growing and shrinking in turn.
TEST_F(ReadOnlyFolder, AKilledWriterLeavesEveryKeyOldOrNew) {
    const QStringList keys = {"N0", "P0", "N1", "P1"};
    auto valueOf = [](int round, const QString& key) {
        return QStringLiteral("%1-%2-%3").arg(key).arg(round).arg(QString(round % 3 * 20, u'x'));
    };
    std::mt19937 random(54321);
    int caught = 0; // attempts killed after the first write
    for (int attempt = 0; attempt < 15; ++attempt) {
        chmod(QFile::encodeName(dir.path()).constData(), 0755);
        put("[Setup]\n");
        const pid_t writer = testing_child::start([&] {
            if (!testing_child::becomeUnprivileged()) {
                return;
            }
            for (int round = 0;; ++round) {
                for (const QString& key : keys) {
                    plat::writeString(path, u"Setup", key, valueOf(round, key));
                }
            }
        });
        ASSERT_GT(writer, 0);
        // A loaded machine may start the child late: the random moment counts
        // from its first write, not from the fork.
        for (int waited = 0; fileBytes(path) == "[Setup]\n" && waited < 10000; ++waited) {
            usleep(1000);
        }
        usleep(std::uniform_int_distribution<useconds_t>(2000, 30000)(random));
        testing_child::kill(writer);

        const QByteArray content = fileBytes(path);
        ASSERT_TRUE(content.startsWith("[Setup]\n")) << content.toStdString();
        int written = 0;
        for (const QString& key : keys) {
            const std::optional<QString> value = plat::findValue(content, u"Setup", key);
            if (!value) {
                continue; // not yet written in round 0
            }
            ++written;
            const int round = value->section(u'-', 1, 1).toInt();
            EXPECT_EQ(*value, valueOf(round, key)) << content.toStdString();
        }
        caught += written > 0 ? 1 : 0;
    }
    EXPECT_GT(caught, 0) << "no writer lived to write";
}

} // namespace
