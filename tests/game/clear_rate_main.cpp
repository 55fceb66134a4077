// Plays seeded deals with the automatic player and prints how many it clears.
#include "tests/game/table_fixture.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const int deals = argc > 1 ? std::atoi(argv[1]) : 10000;
    int cleared = 0;
    for (int seed = 0; seed < deals; ++seed) {
        gametest::Table tb(gametest::seeded(static_cast<std::uint32_t>(seed)), 1.5f, 1920, 1040);
        tb.start();
        cleared += gametest::playToEnd(tb);
    }
    std::printf("%d of %d deals cleared (%.2f %%)\n", cleared, deals,
                deals > 0 ? 100.0 * cleared / deals : 0.0);
    return 0;
}
