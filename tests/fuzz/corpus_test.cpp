// Replays the committed fuzz corpus through the profile checks, so that every
// build, with any compiler, keeps the inputs the fuzzer once found telling.
#include "tests/fuzz/profile_check.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(ProfileCorpus, EveryInputKeepsTheProperties) {
    const QDir corpus(QStringLiteral(VORLO_FUZZ_CORPUS));
    const QStringList inputs = corpus.entryList(QDir::Files);
    ASSERT_FALSE(inputs.isEmpty()) << "no corpus in " << VORLO_FUZZ_CORPUS;
    for (const QString& name : inputs) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(fuzzcheck::checkProfileText(file.readAll()), "") << name.toStdString();
    }
}
