// What the rules cost on their own, without painting: a whole game dealt and
// played to its end on the test table, and one slide of a card.
#include "game/slide.h"
#include "tests/game/table_fixture.h"

#include <benchmark/benchmark.h>

namespace {

void WholeGame(benchmark::State& state) {
    std::uint32_t seed = 0;
    for (auto _ : state) {
        gametest::Table tb(gametest::seeded(seed++), 1.5f, 1920, 1040);
        tb.start();
        benchmark::DoNotOptimize(gametest::playToEnd(tb));
    }
}
BENCHMARK(WholeGame);

void SlideOfACard(benchmark::State& state) {
    gametest::FakeTable t(1.5f, 1920, 1040);
    const game::Element card = game::cardElement(0);
    bool away = false;
    for (auto _ : state) {
        game::rutsch(t, card, {away ? 0 : 1800, away ? 0 : 700}, 15, [] { return true; });
        away = !away;
    }
}
BENCHMARK(SlideOfACard);

} // namespace

BENCHMARK_MAIN();
