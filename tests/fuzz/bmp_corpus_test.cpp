// Replays the committed corpus of the card pictures' fuzzer through the BMP
// reader's checks, so that every build keeps the inputs it once found.
#include "platform/bmp.h"
#include "tests/fuzz/bmp_check.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(BmpCorpus, EveryInputKeepsTheProperties) {
    const QDir corpus(QStringLiteral(VORLO_BMP_CORPUS));
    const QStringList inputs = corpus.entryList(QDir::Files);
    ASSERT_FALSE(inputs.isEmpty()) << "no corpus in " << VORLO_BMP_CORPUS;
    int pictures = 0;
    for (const QString& name : inputs) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = file.readAll();
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
        EXPECT_EQ(fuzzcheck::checkBmp(data, std::size_t(bytes.size())), "") << name.toStdString();
        pictures += !plat::readBmp(data, std::size_t(bytes.size())).isNull();
    }
    // The corpus holds readable pictures as well as broken ones.
    EXPECT_GT(pictures, 0);
    EXPECT_LT(pictures, inputs.size());
}
