// The card library itself: what holkarte answers, and what its pictures show.
#include "cardlib/skalo.h"
#include "table/cardpictures.h"

#include <QSet>
#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <queue>
#include <thread>

namespace {

using THOL = unsigned char* (*)(const char16_t*);

class Skalo : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(direct, nullptr) << dlerror();
        holkarte = reinterpret_cast<THOL>(dlsym(direct, "holkarte"));
        ASSERT_NE(holkarte, nullptr);
        ASSERT_TRUE(cards.laden(QStringLiteral(SKALO_PATH)));
    }

    void TearDown() override {
        if (direct != nullptr) {
            dlclose(direct);
        }
    }

    void* direct = dlopen(SKALO_PATH, RTLD_NOW);
    THOL holkarte = nullptr;
    table::CardLibrary cards;
};

bool isRedInk(QColor c) {
    return c.red() > 150 && c.green() < 90 && c.blue() < 90;
}
bool isBlackInk(QColor c) {
    return c.red() < 50 && c.green() < 50 && c.blue() < 50;
}

// Connected areas of ink of more than a few pixels: each pip and each glyph of
// the corner indices is one.
int inkAreas(const QImage& picture, bool (*ink)(QColor)) {
    const int w = picture.width();
    const int h = picture.height();
    std::vector<char> seen(size_t(w * h), 0);
    int areas = 0;
    for (int y0 = 0; y0 < h; ++y0) {
        for (int x0 = 0; x0 < w; ++x0) {
            if (seen[size_t(y0 * w + x0)] || !ink(picture.pixelColor(x0, y0))) {
                continue;
            }
            int size = 0;
            std::queue<QPoint> todo;
            todo.emplace(x0, y0);
            seen[size_t(y0 * w + x0)] = 1;
            while (!todo.empty()) {
                const QPoint p = todo.front();
                todo.pop();
                ++size;
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint q = p + d;
                    if (q.x() < 0 || q.y() < 0 || q.x() >= w || q.y() >= h ||
                        seen[size_t(q.y() * w + q.x())] || !ink(picture.pixelColor(q))) {
                        continue;
                    }
                    seen[size_t(q.y() * w + q.x())] = 1;
                    todo.push(q);
                }
            }
            areas += size >= 20 ? 1 : 0; // not antialiased scraps of serifs
        }
    }
    return areas;
}

TEST_F(Skalo, AnswersOnlyTheFiftyThreeCodes) {
    const char16_t* unknown[] = {u"",   u"0", u"00", u"02",  u"10",  u"1E", u"1a",
                                 u"50", u"1", u" 1", u"111", u"01 ", u"A1"};
    for (const char16_t* code : unknown) {
        SCOPED_TRACE(QString::fromUtf16(code).toStdString());
        EXPECT_EQ(holkarte(code), nullptr);
    }
    EXPECT_EQ(holkarte(nullptr), nullptr);

    unsigned char* block = holkarte(u"3C");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0], 'B');
    EXPECT_EQ(block[1], 'M');
    std::free(block); // the convention: the caller frees with free()
}

TEST_F(Skalo, EveryPictureHasItsSizePlainCornersAndItsOwnLook) {
    std::vector<QImage> seen;
    for (const QString& code : table::allCardCodes()) {
        SCOPED_TRACE(code.toStdString());
        const QImage picture = cards.holen(code);
        ASSERT_EQ(picture.size(), QSize(cardlib::skaloWidth, cardlib::skaloHeight));
        const QColor corner = picture.pixelColor(0, 0);
        EXPECT_EQ(picture.pixelColor(cardlib::skaloWidth - 1, 0), corner);
        EXPECT_EQ(picture.pixelColor(0, cardlib::skaloHeight - 1), corner);
        EXPECT_EQ(picture.pixelColor(cardlib::skaloWidth - 1, cardlib::skaloHeight - 1), corner);
        // The outline runs along the edges, so the card itself reaches them.
        EXPECT_NE(picture.pixelColor(cardlib::skaloWidth / 2, 0), corner);
        EXPECT_NE(picture.pixelColor(0, cardlib::skaloHeight / 2), corner);
        for (const QImage& other : seen) {
            EXPECT_NE(picture, other);
        }
        seen.push_back(picture);
    }
}

TEST_F(Skalo, NumberCardsShowTheirPipsAndIndicesInTheSuitColour) {
    // Suits 1 and 2 are black (clubs, spades), 3 and 4 red (hearts, diamonds).
    for (int suit = 1; suit <= 4; ++suit) {
        const bool red = suit >= 3;
        for (int value = 1; value <= 10; ++value) {
            const QString code = QString::number(suit) + QString::number(value, 16).toUpper();
            SCOPED_TRACE(code.toStdString());
            const QImage picture = cards.holen(code);
            const auto ink = red ? isRedInk : isBlackInk;
            const int indexGlyphs = value == 10 ? 2 : 1;
            // The pips, each index's value and its small suit symbol, twice.
            const int pips = value == 1 ? 1 : value;
            EXPECT_EQ(inkAreas(picture, ink), pips + 2 * indexGlyphs + 2);
            EXPECT_EQ(inkAreas(picture, red ? isBlackInk : isRedInk), 0);
        }
    }
}

TEST_F(Skalo, CourtCardsArePicturesNotLetters) {
    for (const char16_t* code : {u"1B", u"2C", u"3D", u"4B"}) {
        SCOPED_TRACE(QString::fromUtf16(code).toStdString());
        const QImage picture = cards.holen(QStringView(code));
        // Many colours inside the court frame: robe, skin, gold, trim.
        QSet<QRgb> colours;
        for (int y = 30; y < cardlib::skaloHeight - 30; y += 2) {
            for (int x = 35; x < cardlib::skaloWidth - 35; x += 2) {
                colours.insert(picture.pixel(x, y));
            }
        }
        EXPECT_GT(colours.size(), 60);
        // Printed double-ended: the picture turned half round looks the same
        // everywhere but in a few antialiased pixels.
        const QImage turned = picture.mirrored(true, true);
        int differing = 0;
        for (int y = 0; y < cardlib::skaloHeight; ++y) {
            for (int x = 0; x < cardlib::skaloWidth; ++x) {
                const QColor a = picture.pixelColor(x, y);
                const QColor b = turned.pixelColor(x, y);
                differing += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) > 60;
            }
        }
        EXPECT_LT(differing, cardlib::skaloWidth * cardlib::skaloHeight / 50);
    }
}

// The loader asks for all pictures side by side on worker threads: threads
// that start drawing at the same moment get exactly the pictures one thread
// gets alone.
TEST_F(Skalo, DrawsTheSamePicturesFromSeveralThreadsAtOnce) {
    const std::vector<QString> codes = table::allCardCodes();
    const auto file = [this](const QString& code) {
        const std::u16string text = code.toStdU16String();
        unsigned char* block = holkarte(text.c_str());
        if (block == nullptr) {
            return QByteArray();
        }
        const quint32 size = quint32(block[2]) | quint32(block[3]) << 8 | quint32(block[4]) << 16 |
                             quint32(block[5]) << 24;
        QByteArray bytes(reinterpret_cast<const char*>(block), qsizetype(size));
        std::free(block);
        return bytes;
    };
    std::vector<QByteArray> alone;
    for (const QString& code : codes) {
        alone.push_back(file(code));
        ASSERT_FALSE(alone.back().isEmpty()) << code.toStdString();
    }
    constexpr size_t threadCount = 8;
    std::vector<std::vector<QByteArray>> drawn(threadCount, std::vector<QByteArray>(codes.size()));
    std::atomic<size_t> ready = 0;
    std::vector<std::thread> threads;
    for (size_t t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            ++ready;
            while (ready < threadCount) {
            }
            // Each thread in another order, so different cards meet.
            for (size_t n = 0; n < codes.size(); ++n) {
                const size_t i = (n + t * 7) % codes.size();
                drawn[t][i] = file(codes[i]);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (size_t t = 0; t < threadCount; ++t) {
        for (size_t i = 0; i < codes.size(); ++i) {
            EXPECT_EQ(drawn[t][i], alone[i]) << "thread " << t << ", " << codes[i].toStdString();
        }
    }
}

TEST_F(Skalo, DrawsAnySizeWithinItsLimitsForDenserScreens) {
    using THOLGROSS = unsigned char* (*)(const char16_t*, int, int);
    const auto gross = reinterpret_cast<THOLGROSS>(dlsym(direct, "holkartegross"));
    ASSERT_NE(gross, nullptr);
    struct Case {
        int width, height;
        bool drawn;
    };
    for (const Case c :
         {Case{284, 384, true}, Case{99, 135, true}, Case{2, 2, true}, Case{1, 96, false},
          Case{71, 0, false}, Case{cardlib::skaloMaxSide + 1, 96, false}}) {
        unsigned char* block = gross(u"4D", c.width, c.height);
        EXPECT_EQ(block != nullptr, c.drawn) << c.width << "x" << c.height;
        if (block != nullptr) {
            QImage picture;
            const quint32 bytes = quint32(block[2]) | quint32(block[3]) << 8 |
                                  quint32(block[4]) << 16 | quint32(block[5]) << 24;
            EXPECT_TRUE(picture.loadFromData(block, int(bytes), "BMP"));
            EXPECT_EQ(picture.size(), QSize(c.width, c.height));
        }
        std::free(block);
    }
    EXPECT_EQ(gross(nullptr, 142, 192), nullptr);
    EXPECT_EQ(gross(u"5A", 142, 192), nullptr);
}

TEST_F(Skalo, CardPicturesForADenserScreenAreDrawnAtItsScaleThenReduced) {
    // At s = 1 nothing changes; at other scales the face has the device size
    // of the card, its corners keyed, and it is no enlargement of the face
    // for s = 1 but the library's drawing.
    EXPECT_EQ(cards.bilder(u"2C", 71, 96, 1, 1.5f, 1.0), cards.bilder(u"2C", 71, 96, 1, 1.5f));
    const struct {
        double s;
        QSize size;
    } scales[] = {{2.0, {212, 288}}, {1.5, {159, 216}}, {47.0 / 64, {78, 106}}};
    const QColor key = QColor::fromRgb(table::cornerKeyColour);
    for (const auto& c : scales) {
        SCOPED_TRACE(c.s);
        const QImage face = cards.bilder(u"2C", 71, 96, 1, 1.5f, c.s);
        ASSERT_EQ(face.size(), c.size);
        EXPECT_EQ(face.pixelColor(0, face.height() - 1), key);
        EXPECT_EQ(face.pixelColor(face.width() - 1, 0), key);
    }
    // Against the library's drawing at exactly that size, the face made for
    // the scale is much closer than the s = 1 face enlarged.
    const QImage twice = cards.bilder(u"2C", 71, 96, 1, 1.5f, 2.0);
    const QImage enlarged =
        cards.bilder(u"2C", 71, 96, 1, 1.5f)
            .scaled(twice.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(twice.format());
    const QImage direct = cards.holen(u"2C", twice.size());
    const auto difference = [&direct](const QImage& face) {
        double sum = 0;
        for (int y = 0; y < face.height(); ++y) {
            for (int x = 0; x < face.width(); ++x) {
                const QColor a = face.pixelColor(x, y), b = direct.pixelColor(x, y);
                sum += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                       std::abs(a.blue() - b.blue());
            }
        }
        return sum / (3.0 * face.width() * face.height());
    };
    EXPECT_LT(2 * difference(twice), difference(enlarged));
}

} // namespace
