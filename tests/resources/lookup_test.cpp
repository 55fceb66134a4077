// Finding resources by name: any case, only the catalogue's names, each kind
// under its own lookup, and the compiled data equal to what the generator's
// code makes now.
#include "resources/art/art.h"
#include "resources/catalogue.h"
#include "resources/resources.h"

#include <gtest/gtest.h>

namespace {

QString nameOf(std::string_view name) {
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

TEST(ResourceLookup, NamesMatchRegardlessOfCase) {
    for (const QString& name :
         {QStringLiteral("OBENM"), QStringLiteral("Txt"), QStringLiteral("lSpD")}) {
        EXPECT_FALSE(res::bitmap(name).isNull()) << name.toStdString();
    }
    EXPECT_FALSE(res::cursor(u"GLASS").image.isNull());
    EXPECT_EQ(res::cursor(u"Gelb").hotSpot, QPoint(0, 7));
    EXPECT_EQ(res::wave(u"Karten"), res::wave(u"karten"));
    EXPECT_FALSE(res::wave(u"LOS2").isEmpty());
}

TEST(ResourceLookup, UnknownNamesFindNothing) {
    const QString names[] = {QString(),
                             QStringLiteral("nope"),
                             QStringLiteral("anf.wav"),
                             QStringLiteral("hig "),
                             QStringLiteral("../bitmap/hig"),
                             QStringLiteral("bitmap/hig"),
                             QStringLiteral("lsp"),
                             QStringLiteral("los3")};
    for (const QString& name : names) {
        EXPECT_TRUE(res::bitmap(name).isNull()) << name.toStdString();
        EXPECT_TRUE(res::cursor(name).image.isNull()) << name.toStdString();
        EXPECT_TRUE(res::wave(name).isEmpty()) << name.toStdString();
    }
}

TEST(ResourceLookup, EachKindHasItsOwnNames) {
    EXPECT_TRUE(res::bitmap(u"anf").isNull());
    EXPECT_TRUE(res::bitmap(u"blau").isNull());
    EXPECT_TRUE(res::wave(u"hig").isEmpty());
    EXPECT_TRUE(res::cursor(u"rahmen").image.isNull());
    // "abbruch" is a picture, not a sound or a cursor.
    EXPECT_FALSE(res::bitmap(u"ABBRUCH").isNull());
    EXPECT_TRUE(res::wave(u"abbruch").isEmpty());
}

// The generator is deterministic and the compiled data is its output: what
// its code makes now, in this process, equals what the build compiled in.
TEST(ResourceLookup, CompiledDataIsWhatTheGeneratorMakes) {
    for (const res::PictureEntry& e : res::pictureTable) {
        const QImage made = res::art::drawPicture(e.name).convertToFormat(QImage::Format_RGB888);
        EXPECT_EQ(made, res::bitmap(nameOf(e.name))) << e.name;
        EXPECT_EQ(made, res::art::drawPicture(e.name).convertToFormat(QImage::Format_RGB888))
            << e.name;
    }
    for (const res::CursorEntry& e : res::cursorTable) {
        EXPECT_EQ(res::art::drawCursor(e.name).convertToFormat(QImage::Format_ARGB32),
                  res::cursor(nameOf(e.name)).image)
            << e.name;
    }
    for (const res::SoundEntry& e : res::soundTable) {
        EXPECT_EQ(res::art::synthesiseWave(e.name), res::wave(nameOf(e.name))) << e.name;
    }
}

} // namespace
