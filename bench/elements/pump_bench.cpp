// What a pumping wait costs: the wall time is the wait itself, the CPU time
// is what the waiting thread spends (it should stay near zero), once idle and
// once with a 60 Hz timer firing during the wait as a slide's repaints would.
#include "platform/pump.h"

#include <QCoreApplication>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

void BM_Pause250Idle(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(plat::pumpFor(std::chrono::milliseconds(250)));
    }
}
BENCHMARK(BM_Pause250Idle)->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_Pause250WithTicks(benchmark::State& state) {
    QTimer ticker;
    int ticks = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(16);
    for (auto _ : state) {
        benchmark::DoNotOptimize(plat::pumpFor(std::chrono::milliseconds(250)));
    }
    state.counters["ticks"] = benchmark::Counter(ticks, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Pause250WithTicks)->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
