// What a frame costs at each kind of scale s = d x k: the dealt table painted
// whole, and the region one slide step changes, at s = 1 (1920 x 1080),
// s = 2 (3840 x 2160 at a desktop scale d of 2) and s < 1 (1366 x 738,
// shrunk to fit). d is the platform's own, so it is fixed per process: the
// program runs itself once more with --dpr=2 for the 4K figures.
//
// A slide step waits 15 ms after it moves its card (the step count of a turn
// or a removal); the counter idle_share is the part of that wait the step's
// repaint leaves free.
#include "game/layout.h"
#include "game/sizes.h"
#include "platform/soundplayer.h"
#include "platform/tablescale.h"
#include "scores/UnitBL.h"
#include "table/Unit1.h"
#include "table/sound.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <memory>

namespace {

class Silent : public plat::SoundOutput {
public:
    void play(std::shared_ptr<const plat::WaveClip>, plat::PlayMode) override {}
    void stop() override {}
};

// The table on a work area of logical pixels, shrunk as the program would
// shrink it, with the pyramid and the stock dealt.
struct Table {
    QTemporaryDir dir;
    scores::UnitBL bl{dir.path(), QLocale::c()};
    Silent output;
    table::SoundEffects sounds{output, [] { return false; },
                               [](QStringView) { return QByteArray(); }};
    std::unique_ptr<table::TForm1> form;

    explicit Table(QSize work) {
        plat::setTableShrink(game::shrinkFor(work.width(), work.height(), 1.5f));
        form = std::make_unique<table::TForm1>(1.5f, bl, sounds);
        form->resize(work);
        const game::TableLayout l =
            game::layOut(plat::toTable(work.width()), plat::toTable(work.height()), 1.5f);
        for (int i = 0; i < game::cardCount; ++i) {
            const game::Element card = game::cardElement(i);
            std::string code = "1";
            code += "123456789ABCD"[i % 13];
            form->bilder(card, code, game::breit, game::hoch, 1);
            form->setVisible(card, true);
            const game::Point at = i < game::pyramidCards ? l.pyramid[size_t(i)] : l.stelle;
            form->setLeft(card, at.x);
            form->setTop(card, at.y);
        }
    }
    ~Table() { plat::setTableShrink(1.0); }
    // An image of the window's device pixels.
    QImage frame() const {
        const qreal d = form->devicePixelRatioF();
        QImage image(form->size() * d, QImage::Format_RGB32);
        image.setDevicePixelRatio(d);
        return image;
    }
};

QSize workArea(const benchmark::State& state) {
    return {int(state.range(0)), int(state.range(1))};
}

void BM_Frame(benchmark::State& state) {
    Table t(workArea(state));
    QImage frame = t.frame();
    for (auto _ : state) {
        QPainter p(&frame);
        t.form->render(&p);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["s"] = t.form->devicePixelRatioF() * plat::tableShrink();
}

// The card the stock shows slides 7 table pixels a step, as a turn moves it;
// only the region of its old and new place is painted again.
void BM_SlideStep(benchmark::State& state) {
    Table t(workArea(state));
    QImage frame = t.frame();
    const game::Element moving = game::cardElement(game::cardCount - 1);
    const int start = t.form->left(moving);
    int x = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        const QRect before = t.form->element(moving)->QWidget::geometry();
        x = (x + 7) % 400;
        t.form->setLeft(moving, start + x);
        const QRegion changed = QRegion(before) + t.form->element(moving)->QWidget::geometry();
        QPainter p(&frame);
        t.form->render(&p, changed.boundingRect().topLeft(), changed);
        benchmark::DoNotOptimize(frame.constBits());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    const double perStep = seconds / double(state.iterations());
    state.counters["s"] = t.form->devicePixelRatioF() * plat::tableShrink();
    state.counters["idle_share"] = 1.0 - perStep / 0.015;
}

bool denseRun = false;

void registerAll() {
    const std::vector<std::vector<int64_t>> areas =
        denseRun ? std::vector<std::vector<int64_t>>{{1920, 1080}} // 3840 x 2160 at d = 2
                 : std::vector<std::vector<int64_t>>{{1920, 1080}, {1366, 738}};
    for (const auto& a : areas) {
        const std::string name = denseRun ? "/3840x2160@2" : "";
        benchmark::RegisterBenchmark(("BM_Frame" + name).c_str(), BM_Frame)
            ->Args(a)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_SlideStep" + name).c_str(), BM_SlideStep)
            ->Args(a)
            ->Unit(benchmark::kMicrosecond);
    }
}

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    for (auto it = args.begin(); it != args.end(); ++it) {
        if (std::strcmp(*it, "--dpr=2") == 0) {
            denseRun = true;
            args.erase(it);
            break;
        }
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (denseRun) {
        qputenv("QT_SCALE_FACTOR", "2");
    }
    int count = int(args.size());
    QApplication app(count, args.data());
    benchmark::Initialize(&count, args.data());
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!denseRun) {
        // The same at d = 2, with the same benchmark options.
        QStringList again{QStringLiteral("--dpr=2")};
        for (int i = 1; i < count; ++i) {
            again << QString::fromLocal8Bit(args[size_t(i)]);
        }
        return QProcess::execute(QCoreApplication::applicationFilePath(), again);
    }
    return 0;
}
