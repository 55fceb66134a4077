// The 52 faces of a game start at the three main scale factors, split into
// the library call, the four corner fills and the resampling; and the exact
// resampling against QImage::scaled with Qt::SmoothTransformation.
#include "cardlib/skalo.h"
#include "game/sizes.h"
#include "platform/pictures.h"
#include "table/cardpictures.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>

namespace {

table::CardLibrary* library = nullptr;

std::vector<QString> faceCodes() {
    std::vector<QString> codes = table::allCardCodes();
    codes.erase(codes.begin()); // the back is fetched once, not per game
    return codes;
}

float factorOf(const benchmark::State& state) {
    return float(state.range(0)) / 100.0f;
}

void BM_GameStart_LibraryCall(benchmark::State& state) {
    const std::vector<QString> codes = faceCodes();
    for (auto _ : state) {
        for (const QString& code : codes) {
            benchmark::DoNotOptimize(library->holen(code));
        }
    }
    state.SetItemsProcessed(state.iterations() * qint64(codes.size()));
}

void BM_GameStart_CornerFills(benchmark::State& state) {
    std::vector<QImage> pictures;
    for (const QString& code : faceCodes()) {
        pictures.push_back(library->holen(code));
    }
    std::vector<QImage> work(pictures.size());
    for (auto _ : state) {
        state.PauseTiming();
        for (size_t i = 0; i < pictures.size(); ++i) {
            work[i] = pictures[i].copy();
        }
        state.ResumeTiming();
        for (QImage& picture : work) {
            table::keyCorners(picture);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * qint64(pictures.size()));
}

void BM_GameStart_Resampling(benchmark::State& state) {
    const QSize size = table::cardPictureSize(game::breit, game::hoch, factorOf(state));
    std::vector<QImage> keyed;
    for (const QString& code : faceCodes()) {
        keyed.push_back(library->holen(code));
        table::keyCorners(keyed.back());
    }
    std::vector<QImage> out(keyed.size(), QImage(size, QImage::Format_RGB888));
    for (auto _ : state) {
        for (size_t i = 0; i < keyed.size(); ++i) {
            plat::ResampleBitmap(keyed[i], out[i]);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * qint64(keyed.size()));
}

void BM_GameStart_Whole(benchmark::State& state) {
    const std::vector<QString> codes = faceCodes();
    const float f = factorOf(state);
    for (auto _ : state) {
        for (const QString& code : codes) {
            benchmark::DoNotOptimize(library->bilder(code, game::breit, game::hoch, 1, f));
        }
    }
    state.SetItemsProcessed(state.iterations() * qint64(codes.size()));
}

// The 52 faces of a game start at faktor 1.5 for a screen of scale s (in
// hundredths): drawn by the library at s times its size, keyed, and reduced
// by the exact resampling to the device size of the card.
void BM_GameStart_AtScale(benchmark::State& state) {
    const std::vector<QString> codes = faceCodes();
    const double s = double(state.range(0)) / 100.0;
    for (auto _ : state) {
        for (const QString& code : codes) {
            benchmark::DoNotOptimize(library->bilder(code, game::breit, game::hoch, 1, 1.5f, s));
        }
    }
    state.SetItemsProcessed(state.iterations() * qint64(codes.size()));
}

// The same with Qt's smooth scaling in place of the exact resampling.
void BM_GameStart_AtScale_QtSmooth(benchmark::State& state) {
    const std::vector<QString> codes = faceCodes();
    const double s = double(state.range(0)) / 100.0;
    const QSize drawn(int(std::lround(cardlib::skaloWidth * s)),
                      int(std::lround(cardlib::skaloHeight * s)));
    const QSize face = table::cardPictureSize(game::breit, game::hoch, 1.5f) * s;
    for (auto _ : state) {
        for (const QString& code : codes) {
            QImage picture = library->holen(code, drawn);
            table::keyCorners(picture);
            benchmark::DoNotOptimize(
                picture.scaled(face, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
    }
    state.SetItemsProcessed(state.iterations() * qint64(codes.size()));
}

// One picture as the library gives it, resampled to the table's size.
QImage sample() {
    QImage picture = library->holen(u"3C");
    table::keyCorners(picture);
    return picture;
}

void BM_Resample_Exact(benchmark::State& state) {
    QImage src = sample();
    QImage dst(table::cardPictureSize(game::breit, game::hoch, factorOf(state)),
               QImage::Format_RGB888);
    for (auto _ : state) {
        plat::ResampleBitmap(src, dst);
        benchmark::ClobberMemory();
    }
}

void BM_Resample_QtSmooth_Rgb888(benchmark::State& state) {
    const QImage src = sample();
    const QSize size = table::cardPictureSize(game::breit, game::hoch, factorOf(state));
    for (auto _ : state) {
        benchmark::DoNotOptimize(src.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
}

// Qt's fastest case: a 32-bit source, scaled without a format conversion.
void BM_Resample_QtSmooth_Rgb32(benchmark::State& state) {
    const QImage src = sample().convertToFormat(QImage::Format_RGB32);
    const QSize size = table::cardPictureSize(game::breit, game::hoch, factorOf(state));
    for (auto _ : state) {
        benchmark::DoNotOptimize(src.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
}

// Scale factors in hundredths.
void factors(benchmark::internal::Benchmark* b) {
    b->Arg(100)->Arg(150)->Arg(200)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_GameStart_LibraryCall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameStart_CornerFills)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameStart_Resampling)->Apply(factors);
BENCHMARK(BM_GameStart_Whole)->Apply(factors);
BENCHMARK(BM_GameStart_AtScale)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameStart_AtScale_QtSmooth)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resample_Exact)->Apply(factors);
BENCHMARK(BM_Resample_QtSmooth_Rgb888)->Apply(factors);
BENCHMARK(BM_Resample_QtSmooth_Rgb32)->Apply(factors);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    table::CardLibrary lib;
    if (!lib.laden(table::cardLibraryPath())) {
        std::fprintf(stderr, "The card library %s cannot be used\n",
                     qPrintable(table::cardLibraryPath()));
        return 1;
    }
    library = &lib;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
