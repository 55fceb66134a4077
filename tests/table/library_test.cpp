// Loading the card library and reading its pictures, with stand-in libraries
// that fail in the ways a broken or foreign library can.
#include "table/cardpictures.h"
#include "tests/table/fake_behaviour.h"

#include <QDir>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// Holds the stand-in library loaded and steers what it answers per code.
class FakeCards {
public:
    FakeCards() {
        lib = dlopen(FAKE_CARDS_PATH, RTLD_NOW);
        EXPECT_NE(lib, nullptr) << dlerror();
        behave = reinterpret_cast<BehaveFn>(dlsym(lib, "fake_behave"));
        reset = reinterpret_cast<ResetFn>(dlsym(lib, "fake_reset"));
        reset();
    }
    ~FakeCards() {
        reset();
        dlclose(lib);
    }
    void set(const char16_t* code, int behaviour) { behave(code, behaviour); }

private:
    using BehaveFn = void (*)(const char16_t*, int);
    using ResetFn = void (*)();
    void* lib = nullptr;
    BehaveFn behave = nullptr;
    ResetFn reset = nullptr;
};

bool isLoadedInProcess(const char* path) {
    void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) {
        dlclose(handle);
    }
    return handle != nullptr;
}

QColor at(const QImage& image, int x, int y) {
    return image.pixelColor(x, y);
}

// The small pictures of the stand-in: white where x + y is even, else blue;
// full is what a channel at its highest reads as.
void expectPattern(const QImage& picture, QSize size, int full) {
    ASSERT_EQ(picture.size(), size);
    EXPECT_EQ(picture.format(), QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QColor want = (x + y) % 2 == 0 ? QColor(full, full, full) : QColor(0, 0, full);
            EXPECT_EQ(at(picture, x, y), want) << x << "," << y;
        }
    }
}

struct Refusal {
    const char* what;
    QString path;
    const char16_t* code; // the code that misbehaves, if any
    int behaviour;
};

TEST(CardLibraryLoading, RefusesALibraryThatCannotServeTheWholeDeck) {
    const QString fake = QStringLiteral(FAKE_CARDS_PATH);
    const std::vector<Refusal> cases{
        {"missing file", QStringLiteral("/nonexistent/folder/libSkalo.so"), nullptr, Card},
        {"relative path", QDir::current().relativeFilePath(QStringLiteral(SKALO_PATH)), nullptr,
         Card},
        {"without holkarte", QStringLiteral(FAKE_WITHOUT_HOLKARTE_PATH), nullptr, Card},
        {"no picture for a face", fake, u"2B", Null},
        {"back of one pixel", fake, u"01", OneByOne},
        {"face one pixel high", fake, u"11", TwoByOne},
        {"not a picture", fake, u"4D", NotBmp},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        FakeCards steer;
        if (c.code != nullptr) {
            steer.set(c.code, c.behaviour);
        }
        table::CardLibrary lib;
        EXPECT_FALSE(lib.laden(c.path));
        EXPECT_FALSE(lib.isUsable());
        EXPECT_TRUE(lib.bilder(u"11", 71, 96, 1, 1.0f).isNull());
        EXPECT_TRUE(lib.holen(u"01").isNull());
    }
}

struct TwoSteps {
    const char* what;
    const char16_t* code; // the code that misbehaves, if any
    int behaviour;
    bool opened;  // the library and its back are usable
    bool checked; // and so is every face
};

// Opening takes the back alone; a face the library cannot draw refuses it
// once the deck is checked, which asking for a face does first. Started
// ahead or not, the outcome is the same.
TEST(CardLibraryLoading, OpensWithTheBackAndRefusesABadFaceWhenTheDeckIsChecked) {
    const QString fake = QStringLiteral(FAKE_CARDS_PATH);
    const std::vector<TwoSteps> cases{
        {"whole deck", nullptr, Card, true, true},
        {"no picture for a face", u"2B", Null, true, false},
        {"not a picture for a face", u"4D", NotBmp, true, false},
        {"back of one pixel", u"01", OneByOne, false, false},
    };
    for (const bool ahead : {false, true}) {
        for (const TwoSteps& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (ahead ? ", ahead" : ""));
            FakeCards steer;
            if (c.code != nullptr) {
                steer.set(c.code, c.behaviour);
            }
            if (ahead) {
                table::CardLibrary::loadAhead(fake);
            }
            table::CardLibrary lib;
            EXPECT_EQ(lib.open(fake), c.opened);
            EXPECT_EQ(lib.holen(u"01").isNull(), !c.opened);
            EXPECT_EQ(lib.holen(u"3C").isNull(), !c.checked) << "a face checks the deck";
            EXPECT_EQ(lib.checkDeck(), c.checked);
            EXPECT_EQ(lib.isUsable(), c.checked);
            EXPECT_EQ(lib.checkDeck(), c.checked) << "checked once";
        }
    }
}

// Unloading while the faces may still be asked for waits for that, so the
// library is not taken away under it; a later load starts afresh.
TEST(CardLibraryLoading, UnloadingRightAfterOpeningIsSafe) {
    FakeCards steer;
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        if (i % 2 == 1) {
            table::CardLibrary::loadAhead(QStringLiteral(FAKE_CARDS_PATH));
        }
        table::CardLibrary lib;
        ASSERT_TRUE(lib.open(QStringLiteral(FAKE_CARDS_PATH)));
        EXPECT_TRUE(lib.entladen());
        EXPECT_FALSE(lib.checkDeck());
        EXPECT_FALSE(lib.isUsable());
    }
    table::CardLibrary lib;
    ASSERT_TRUE(lib.laden(QStringLiteral(FAKE_CARDS_PATH)));
    EXPECT_EQ(lib.holen(u"4D").size(), QSize(71, 96));
}

TEST(CardLibraryLoading, LibraryWithoutHolkarteStaysLoadedUntilUnloaded) {
    table::CardLibrary lib;
    EXPECT_FALSE(lib.laden(QStringLiteral(FAKE_WITHOUT_HOLKARTE_PATH)));
    EXPECT_TRUE(isLoadedInProcess(FAKE_WITHOUT_HOLKARTE_PATH));
    // Whether the loader then really drops the file is its own affair (the
    // sanitizers keep modules resident); the release itself must succeed.
    EXPECT_TRUE(lib.entladen());
    EXPECT_FALSE(lib.entladen());
}

TEST(CardLibraryLoading, UnloadingReportsWhetherALibraryWasUnloaded) {
    table::CardLibrary never;
    EXPECT_FALSE(never.entladen());

    table::CardLibrary lib;
    ASSERT_TRUE(lib.laden(QStringLiteral(SKALO_PATH)));
    EXPECT_TRUE(lib.isUsable());
    EXPECT_TRUE(lib.entladen());
    EXPECT_FALSE(lib.isUsable());
    EXPECT_FALSE(lib.entladen());
    EXPECT_TRUE(lib.bilder(u"11", 71, 96, 1, 1.0f).isNull());
}

TEST(CardLibraryLoading, TheLibraryPathLiesBesideTheProgram) {
    const QString path = table::cardLibraryPath();
    EXPECT_TRUE(QDir::isAbsolutePath(path));
    EXPECT_TRUE(path.endsWith(QStringLiteral("/libSkalo.so")));
    EXPECT_TRUE(
        QStringLiteral(SKALO_PATH).endsWith(QString::fromLatin1(table::cardLibraryFileName)));
}

struct Answer {
    const char* what;
    int behaviour;
    QSize size; // empty: the picture is refused
    int full = 255;
};

TEST(CardPictures, ReadsEveryUsualBitDepthAndStandsInForUnusablePictures) {
    const std::vector<Answer> cases{
        {"1 bit", Bits1, {5, 4}},
        {"8 bits", Bits8, {5, 4}},
        {"16 bits", Bits16, {5, 4}, 248}, // five bits a channel, read by shifting
        {"24 bits", Bits24, {5, 4}},
        {"32 bits", Bits32, {5, 4}},
        {"smallest usable", TwoByTwo, {2, 2}},
        {"no picture", Null, {}},
        {"one pixel", OneByOne, {}},
        {"one pixel high", TwoByOne, {}},
        {"not a picture", NotBmp, {}},
    };
    FakeCards steer;
    table::CardLibrary lib;
    ASSERT_TRUE(lib.laden(QStringLiteral(FAKE_CARDS_PATH)));
    const QImage fromLoading = lib.holen(u"3C");
    ASSERT_EQ(fromLoading.size(), QSize(71, 96));
    for (const Answer& c : cases) {
        SCOPED_TRACE(c.what);
        steer.set(u"3C", c.behaviour);
        const QImage picture = lib.holen(u"3C");
        if (c.size.isEmpty()) {
            EXPECT_EQ(picture, fromLoading);
        } else {
            expectPattern(picture, c.size, c.full);
        }
        steer.set(u"3C", Card); // the next case starts from the usual picture
        EXPECT_EQ(lib.holen(u"3C"), fromLoading);
    }
}

TEST(CardPictures, AMissingPictureFallsBackToTheLastUsableOneOfThatCode) {
    FakeCards steer;
    table::CardLibrary lib;
    ASSERT_TRUE(lib.laden(QStringLiteral(FAKE_CARDS_PATH)));
    const QImage before = lib.bilder(u"2A", 71, 96, 1, 1.5f);
    steer.set(u"2A", Bits8);
    const QImage changed = lib.bilder(u"2A", 71, 96, 1, 1.5f);
    steer.set(u"2A", Null);
    EXPECT_EQ(lib.bilder(u"2A", 71, 96, 1, 1.5f), changed);
    EXPECT_NE(changed, before);
    // Other codes are untouched by the miss.
    EXPECT_EQ(lib.holen(u"2B").size(), QSize(71, 96));
}

// The stand-ins are kept as loaded until they are packed after the start;
// a miss gives the same picture before, during and after the packing, and a
// picture the library drew anew while the packing ran is not undone by it.
TEST(CardPictures, PackingTheStandInsKeepsTheLastUsablePictureOfEachCode) {
    FakeCards steer;
    table::CardLibrary lib;
    ASSERT_TRUE(lib.laden(QStringLiteral(FAKE_CARDS_PATH)));
    const QImage fromLoading = lib.holen(u"3C");
    const QImage otherFromLoading = lib.holen(u"4D");
    steer.set(u"3C", Null);
    steer.set(u"4D", Null);
    EXPECT_EQ(lib.holen(u"3C"), fromLoading);

    lib.packStandInsAhead();
    steer.set(u"4D", Bits8);
    const QImage drawnMeanwhile = lib.holen(u"4D");
    ASSERT_NE(drawnMeanwhile, otherFromLoading);
    steer.set(u"4D", Null);
    EXPECT_EQ(lib.holen(u"3C"), fromLoading) << "while packing";
    lib.takePackedStandIns();
    lib.takePackedStandIns(); // nothing more to take

    EXPECT_EQ(lib.holen(u"3C"), fromLoading) << "packed";
    EXPECT_EQ(lib.holen(u"4D"), drawnMeanwhile);
    EXPECT_EQ(lib.holen(u"2A").size(), QSize(71, 96));
    // A new load starts again from pictures as loaded.
    lib.packStandInsAhead();
    steer.set(u"3C", Card);
    steer.set(u"4D", Card);
    ASSERT_TRUE(lib.laden(QStringLiteral(FAKE_CARDS_PATH)));
    lib.takePackedStandIns();
    steer.set(u"3C", Null);
    EXPECT_EQ(lib.holen(u"3C"), fromLoading) << "after a new load";
}

TEST(CardPictures, BilderKeysTheCornersAndScalesToTheTruncatedSize) {
    FakeCards steer;
    table::CardLibrary lib;
    ASSERT_TRUE(lib.laden(QStringLiteral(FAKE_CARDS_PATH)));
    const QColor key = QColor::fromRgb(table::cornerKeyColour);
    const QImage ten = lib.bilder(u"1A", 71, 96, 1, 1.0f);
    ASSERT_EQ(ten.size(), QSize(71, 96));
    for (const QPoint corner : {QPoint(0, 0), QPoint(70, 0), QPoint(0, 95), QPoint(70, 95),
                                QPoint(1, 1), QPoint(69, 94)}) {
        EXPECT_EQ(at(ten, corner.x(), corner.y()), key);
    }
    EXPECT_EQ(at(ten, 2, 0), QColor(Qt::black)); // the frame stays
    EXPECT_EQ(at(ten, 35, 48), lib.holen(u"1A").pixelColor(35, 48));

    // r = 0 always gives the back, whatever code comes with it.
    EXPECT_EQ(lib.bilder(u"1A", 71, 96, 0, 1.0f).pixelColor(35, 48),
              lib.holen(u"01").pixelColor(35, 48));

    const struct {
        float faktor;
        QSize size;
    } sizes[] = {{1.0f, {71, 96}}, {1.5f, {106, 144}}, {1.7f, {120, 163}}, {2.0f, {142, 192}}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.faktor);
        EXPECT_EQ(table::cardPictureSize(71, 96, s.faktor), s.size);
        const QImage scaled = lib.bilder(u"4D", 71, 96, 1, s.faktor);
        ASSERT_EQ(scaled.size(), s.size);
        EXPECT_EQ(at(scaled, 0, s.size.height() - 1), key);
    }
}

} // namespace
