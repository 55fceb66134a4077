/*
 * Supplies the random sources that fix a deal and a simple player that carries a game to its end.
 * A deal is fixed by working out beforehand which swaps the shuffle must make and handing out
 * their offsets one by one. The player reads the free cards off the table after each move and acts
 * through clicks, so it takes the same way through the game as a mouse.
 */
#include "tests/game/table_fixture.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

namespace gametest {

using game::Element;

game::Spiel::Zufall dealing(const std::map<int, int>& identityAt) {
    // -1 marks a position left open, which gets the lowest identity not yet used. The identities
    // given must differ from each other, as each one is looked up once below.
    std::vector<int> want(game::cardCount, -1);
    std::vector<bool> used(game::cardCount, false);
    for (const auto& [pos, id] : identityAt) {
        want[static_cast<std::size_t>(pos)] = id;
        used[static_cast<std::size_t>(id)] = true;
    }
    int next = 0;
    for (int& w : want) {
        if (w >= 0) {
            continue;
        }
        while (used[static_cast<std::size_t>(next)]) {
            ++next;
        }
        w = next;
        used[static_cast<std::size_t>(next)] = true;
    }
    // After karten element k shows identity k, so the swaps are fixed.
    std::vector<int> offsets;
    std::vector<int> cur(game::cardCount);
    std::iota(cur.begin(), cur.end(), 0);
    for (std::size_t i = 0; i < cur.size(); ++i) {
        // Replays the shuffle on cur. If position 0 wants identity 12, the offset is 12 and
        // identity 0 moves to place 12; position 1 then wants 0, finds it there and gets offset
        // 11.
        const auto j = static_cast<std::size_t>(
            std::find(cur.begin() + static_cast<long>(i), cur.end(), want[i]) - cur.begin());
        std::swap(cur[i], cur[j]);
        offsets.push_back(static_cast<int>(j - i));
    }
    // Shared, so that copies of the generator go on in one sequence. It starts again after
    // cardCount calls and ignores the range it is asked for.
    auto state = std::make_shared<std::pair<std::vector<int>, std::size_t>>(offsets, 0);
    return [state](int) {
        auto& [offs, k] = *state;
        const int o = offs[k % offs.size()];
        ++k;
        return o;
    };
}

game::Spiel::Zufall seeded(std::uint32_t seed) {
    auto rng = std::make_shared<std::mt19937>(seed);
    return [rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(*rng); };
}

namespace {

// A card taken off the table keeps its deal position but not its place, so the place on the table
// tells whether it is still there.
bool lies(const Table& tb, int pos) {
    const game::Point p = tb.g.geometrie().slot(pos, tb.t.clientWidth());
    return tb.t.left(tb.at(pos)) == p.x && tb.t.top(tb.at(pos)) == p.y;
}

// Of each pile only the last card can be played. The pyramid cards come first, an order playToEnd
// relies on.
std::vector<Element> freeCards(const Table& tb) {
    std::vector<Element> free;
    for (int pos = 0; pos < game::pyramidCards; ++pos) {
        if (lies(tb, pos) && tb.g.kart(tb.t.tag(tb.at(pos))).gsp == 0) {
            free.push_back(tb.at(pos));
        }
    }
    if (!tb.g.aoil().empty()) {
        free.push_back(tb.g.aoil().back());
    }
    if (!tb.g.aoir().empty()) {
        free.push_back(tb.g.aoir().back());
    }
    return free;
}

} // namespace

bool playToEnd(Table& tb, const std::function<void()>& afterMove) {
    auto h = [&](Element e) { return tb.g.kart(tb.t.tag(e)).h; };
    // The limit on moves ends the loop even if the game never stops running.
    for (int moves = 0; tb.g.lauf() && moves < 5000; ++moves) {
        if (tb.g.da() != 0) {
            tb.t.click({1, tb.t.height() - 1}); // the empty table ends a selection
        }
        const auto free = freeCards(tb);
        // Free cards come pyramid first, so the first pair found clears the
        // pyramid where it can.
        std::optional<std::pair<Element, Element>> pair;
        std::optional<Element> king;
        for (std::size_t i = 0; i < free.size() && !king && !pair; ++i) {
            if (h(free[i]) == 13) {
                king = free[i];
                break;
            }
            for (std::size_t j = i + 1; j < free.size(); ++j) {
                if (h(free[i]) + h(free[j]) == 13) {
                    pair = std::pair{free[i], free[j]};
                    break;
                }
            }
        }
        if (king) {
            tb.t.clickElement(*king);
        } else if (pair) {
            tb.t.clickElement(pair->first);
            // Takes the first pair without looking ahead, so false as the result does not prove
            // that the deal cannot be won.
            tb.t.clickElement(pair->second);
        } else if (tb.t.visible(Element::pfeil)) {
            tb.turn();
        } else if (tb.t.visible(Element::pfeil2)) {
            tb.redeal();
        } else {
            break;
        }
        if (afterMove) {
            afterMove();
        }
    }
    return tb.g.rest() == 0;
}

} // namespace gametest
