// How long the table takes to paint one frame of a slide: a card moved one
// step over the dealt pyramid, then the whole window painted off screen, as
// the window system would ask for the changed region and more. And the whole
// dealt table painted at 1080p and 4K, and the switch of its background
// between the active and the inactive texture.
#include "platform/soundplayer.h"
#include "scores/UnitBL.h"
#include "table/Unit1.h"
#include "table/sound.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

class Silent : public plat::SoundOutput {
public:
    void play(std::shared_ptr<const plat::WaveClip>, plat::PlayMode) override {}
    void stop() override {}
};

struct Table {
    QTemporaryDir dir;
    scores::UnitBL bl{dir.path(), QLocale::c()};
    Silent output;
    table::SoundEffects sounds{output, [] { return false; },
                               [](QStringView) { return QByteArray(); }};
    table::TForm1 form{1.5f, bl, sounds};

    explicit Table(QSize size = {1920, 1040}) {
        form.resize(size);
        // The pyramid as dealt, and the stock.
        for (int i = 0; i < game::cardCount; ++i) {
            const game::Element card = game::cardElement(i);
            const std::string code{'1', "123456789ABCD"[i % 13]};
            form.bilder(card, code, game::breit, game::hoch, 1);
            form.setVisible(card, true);
            const int row = i < 7 ? 0 : i < 13 ? 1 : i < 18 ? 2 : i < 22 ? 3 : 4;
            form.setLeft(card, 600 + (i % 7) * 136 + row * 68);
            form.setTop(card, 525 - row * 70);
        }
    }
};

void BM_SlideFrame(benchmark::State& state) {
    Table t;
    QImage frame(t.form.size(), QImage::Format_RGB32);
    const game::Element moving = game::cardElement(51);
    int x = 0;
    for (auto _ : state) {
        x = (x + 7) % 1800;
        t.form.setLeft(moving, x);
        QPainter p(&frame);
        t.form.render(&p);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_SlideFrame)->Unit(benchmark::kMillisecond);

// Only the region a step of 7 pixels changes: the card's old and new place.
void BM_SlideStepRegion(benchmark::State& state) {
    Table t;
    QImage frame(t.form.size(), QImage::Format_RGB32);
    const game::Element moving = game::cardElement(51);
    int x = 0;
    for (auto _ : state) {
        const QRect before = t.form.element(moving)->geometry();
        x = (x + 7) % 1800;
        t.form.setLeft(moving, x);
        const QRegion changed = QRegion(before) + t.form.element(moving)->geometry();
        QPainter p(&frame);
        t.form.render(&p, changed.boundingRect().topLeft(), changed);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_SlideStepRegion)->Unit(benchmark::kMicrosecond);

QSize sizeOf(const benchmark::State& state) {
    return {int(state.range(0)), int(state.range(1))};
}

// The whole window of a dealt table, as after an expose or an activation.
void BM_WholeTable(benchmark::State& state) {
    Table t(sizeOf(state));
    QImage frame(t.form.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&frame);
        t.form.render(&p);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_WholeTable)->Args({1920, 1040})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

// Leaving and coming back: the background's texture swapped each way, without
// the repaint that follows (BM_WholeTable).
void BM_ActivationChange(benchmark::State& state) {
    Table t(sizeOf(state));
    for (auto _ : state) {
        t.form.mdactivate();
        t.form.mactivate();
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_ActivationChange)
    ->Args({1920, 1040})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
