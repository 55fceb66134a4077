// The generator as the build runs it: a second run into an empty folder
// writes exactly the files the build compiled in, byte for byte.
#include "resources/catalogue.h"
#include "tests/support/files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QStringList filesUnder(const QString& root) {
    QStringList files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << QDir(root).relativeFilePath(it.next());
    }
    files.sort();
    return files;
}

using testing_support::fileBytes;

TEST(Generator, ReproducesTheBuiltFilesExactly) {
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    QProcess generator;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    generator.setProcessEnvironment(env);
    generator.start(QStringLiteral(VORLO_RESGEN), {out.path()});
    ASSERT_TRUE(generator.waitForStarted(10000));
    if (!generator.waitForFinished(60000)) {
        generator.kill();
        generator.waitForFinished(5000);
        FAIL() << "the generator did not finish";
    }
    ASSERT_EQ(generator.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();

    const QString built = QStringLiteral(VORLO_GENERATED_DIR);
    const QStringList files = filesUnder(out.path());
    ASSERT_EQ(files, filesUnder(built));
    // Every picture, cursor and sound, each icon size and the scalable icon,
    // the resource list and the two previews.
    const auto expected = res::pictureTable.size() + res::cursorTable.size() +
                          res::soundTable.size() + res::iconSizes.size() + 1 + 3;
    EXPECT_EQ(static_cast<std::size_t>(files.size()), expected);
    for (const QString& file : files) {
        EXPECT_EQ(fileBytes(out.filePath(file)), fileBytes(built + QLatin1Char('/') + file))
            << file.toStdString();
    }
}

} // namespace
