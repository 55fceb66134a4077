// One paint of the main window's start button: the face composed off-screen
// with its gradient and shadowed text, then copied with white left out.
#include "controls/FarbButton.h"

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

void BM_PaintStartButton(benchmark::State& state) {
    QWidget window;
    controls::TFarbButton button(&window);
    button.resize(140, 50);
    button.setFont(plat::pixelFont(QStringLiteral("Arial"), 21, true));
    button.setFontColour(16777214);
    button.setschrift({QStringLiteral("Start")});
    QImage target(140, 50, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter canvas(&target);
        button.Paint(canvas);
        benchmark::DoNotOptimize(target.bits());
    }
}
BENCHMARK(BM_PaintStartButton)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
