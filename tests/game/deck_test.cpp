/*
 * Checks the parts the rules are built from, apart from play: binding cards to codes and values,
 * shuffling, list handling, the test for a game without moves, and the rounding of scaled sizes.
 * karten() puts the deck in order and zufall() permutes it, so the shuffle tests call them in that
 * order. The test of prf() sets the game's fields through state() instead of playing up to each
 * situation.
 */
#include "game/deck.h"
#include "game/layout.h"
#include "tests/game/table_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gametest {
namespace {

using game::Element;

// Position k holds suit k div 13 + 1 and value k mod 13 + 1, the value written as one hexadecimal
// digit: 22 gives suit 2 and value 10, hence "2A".
TEST(Deck, KartenBindsCodesValuesAndTags) {
    Table tb;
    tb.g.karten();
    struct Case {
        int k;
        const char* code;
        int value;
    };
    for (const Case c : {Case{0, "11", 1}, Case{12, "1D", 13}, Case{13, "21", 1},
                         Case{51, "4D", 13}, Case{22, "2A", 10}}) {
        EXPECT_EQ(tb.t.el(tb.at(c.k)).code, c.code) << c.k;
        EXPECT_EQ(tb.g.kart(c.k).h, c.value) << c.k;
        EXPECT_EQ(tb.t.tag(tb.at(c.k)), c.k);
    }
}

TEST(Deck, KartenRebindsAShuffledArrayInOrder) {
    Table tb(seeded(7));
    tb.g.karten();
    tb.g.zufall();
    tb.g.karten();
    for (int k = 0; k < game::cardCount; ++k) {
        EXPECT_EQ(tb.t.tag(tb.at(k)), k);
        EXPECT_EQ(tb.g.kart(k).h, game::valueOf(k));
    }
}

TEST(Deck, ShuffleIsAPermutationAndUniform) {
    // Where identity 0 lands, over many shuffles: every position about
    // equally often (a biased swap range shows as a skew of many sigma).
    constexpr int rounds = 52 * 400;
    std::array<int, game::cardCount> landed{};
    Table tb(seeded(1234));
    for (int r = 0; r < rounds; ++r) {
        // Each round starts from the ordered deck; shuffling the last round's result again would
        // blur a biased swap into an even spread.
        tb.g.karten();
        tb.g.zufall();
        std::array<int, game::cardCount> seen{};
        for (int pos = 0; pos < game::cardCount; ++pos) {
            const int id = tb.t.tag(tb.at(pos));
            ++seen[static_cast<std::size_t>(id)];
            if (id == 0) {
                ++landed[static_cast<std::size_t>(pos)];
            }
            ASSERT_EQ(tb.g.lage(tb.at(pos)), pos);
        }
        for (const int s : seen) {
            ASSERT_EQ(s, 1);
        }
    }
    const double mean = rounds / 52.0;
    // With 20800 rounds the mean is 400 and sigma about 19.8, so a position's count may stray by
    // just under 100.
    const double sigma = std::sqrt(mean * (1 - 1 / 52.0));
    for (int pos = 0; pos < game::cardCount; ++pos) {
        EXPECT_LT(std::abs(landed[static_cast<std::size_t>(pos)] - mean), 5 * sigma) << pos;
    }
}

TEST(Deck, ListOperations) {
    game::aoi list;
    game::weg(list); // empty: nothing
    EXPECT_TRUE(list.empty());
    game::dazu(list, game::cardElement(3));
    game::weg(list);
    EXPECT_TRUE(list.empty());
    game::dazu(list, game::cardElement(1));
    game::dazu(list, game::cardElement(2));
    const game::aoi before = list;
    game::dazu(list, game::cardElement(9));
    game::weg(list);
    EXPECT_EQ(list, before);
}

// True means that no move is left. That holds when rest is 0, or when aoil is empty and Ja is
// false.
TEST(Deck, Prf) {
    Table tb;
    auto& g = tb.g;
    tb.state().rest() = 0;
    game::dazu(tb.state().aoil(), game::cardElement(40));
    EXPECT_TRUE(g.prf()) << "an empty pyramid ends all moves, piles or not";
    tb.state().rest() = 5;
    EXPECT_FALSE(g.prf());
    tb.state().aoil().clear();
    tb.state().Ja() = true;
    EXPECT_FALSE(g.prf()) << "a removal since the redeal keeps the game open";
    tb.state().Ja() = false;
    EXPECT_TRUE(g.prf());
}

// Sizes are rounded to the nearest whole number, halves to the even one: 71 * 1.7 = 120.7 gives
// 121. cut() drops the fraction and gives 120, so the two are not interchangeable.
TEST(Deck, GeometryFromFaktor) {
    struct Case {
        float f;
        int breitf, hochf, ab, oben, inset;
    };
    for (const Case c : {Case{1.0f, 71, 96, 20, 540, 6}, Case{1.5f, 106, 144, 30, 525, 9},
                         Case{2.0f, 142, 192, 40, 510, 12}, Case{1.7f, 121, 163, 34, 519, 10},
                         Case{1.75f, 124, 168, 35, 518, 10}}) {
        const game::TableGeometry geo(c.f);
        EXPECT_EQ(geo.breitf, c.breitf) << c.f;
        EXPECT_EQ(geo.hochf, c.hochf) << c.f;
        EXPECT_EQ(geo.ab, c.ab) << c.f;
        EXPECT_EQ(geo.oben, c.oben) << c.f;
        EXPECT_EQ(geo.pileInset(), c.inset) << c.f;
    }
    EXPECT_EQ(game::scaled(71, 1.5f), 106);  // 106.5 to even
    EXPECT_EQ(game::scaled(109, 1.5f), 164); // 163.5 to even
    EXPECT_EQ(game::cut(71, 1.7f), 120);
}

// The second character is read as a hexadecimal digit, so D is 13; a code too short to have one
// yields 0.
TEST(Deck, CodeValues) {
    EXPECT_EQ(game::cardCode(4, 10), "4A");
    EXPECT_EQ(game::codeValue("3D"), 13);
    EXPECT_EQ(game::codeValue("29"), 9);
    EXPECT_EQ(game::codeValue("2"), 0);
}

} // namespace
} // namespace gametest
