/*
 * Checks the account name against the passwd database, and the version lookup against small files
 * written to a temporary directory. The version tests feed raw bytes through one fixture, whose
 * helper returns the path that the lookup then reads.
 */
#include "platform/system.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {

TEST(UserName, IsTheEffectiveUsersAccountName) {
    // Under sudo the effective user is root, so root is the name expected.
    const passwd* pw = ::getpwuid(::geteuid());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(plat::userName(), QString::fromLocal8Bit(pw->pw_name));
}

class VersionFile : public testing::Test {
protected:
    QString write(const QByteArray& content) {
        const QString path = dir_.filePath(QStringLiteral("f%1").arg(++count_));
        QFile f(path);
        // EXPECT, because ASSERT needs a function returning void.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        // Leaving the scope closes f, which flushes the bytes before the caller reads them.
        return path;
    }
    QTemporaryDir dir_;
    int count_ = 0;
};

TEST_F(VersionFile, LabelTextIsTheFirstThreeCharacters) {
    struct Case {
        QByteArray content;
        QString expected;
    };
    const Case cases[] = {
        {QByteArray("\x7f"
                    "ELF...VORLO-FILEVERSION:1.0.0.0\0tail",
                    36),
         QStringLiteral("1.0")},
        {QByteArray("VORLO-FILEVERSION:12.3.0.0\0", 27), QStringLiteral("12.")},
        {QByteArray("VORLO-FILEVERSION:\0VORLO-FILEVERSION:2.5.1.7\0", 46), QStringLiteral("2.5")},
        {QByteArray("no record here"), QString()},
        {QByteArray("VORLO-FILEVERSION:1.2.3\0", 24), QString()},
        {QByteArray("VORLO-FILEVERSION:1.2.3.70000\0", 30), QString()},
        {QByteArray(), QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::GetmyVersion(write(c.content)), c.expected) << c.content.constData();
    }
}

TEST_F(VersionFile, MissingFileHasNoVersion) {
    EXPECT_FALSE(plat::fileVersion(dir_.filePath(QStringLiteral("absent"))).has_value());
    EXPECT_EQ(plat::GetmyVersion(dir_.filePath(QStringLiteral("absent"))), QString());
}

TEST_F(VersionFile, ReadsAllFourParts) {
    const auto v = plat::fileVersion(write(QByteArray("xxVORLO-FILEVERSION:4.31.2.65535\0", 33)));
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->major, 4u);
    EXPECT_EQ(v->minor, 31u);
    EXPECT_EQ(v->release, 2u);
    EXPECT_EQ(v->build, 65535u);
}

} // namespace
