#include "platform/pictures.h"

#include "platform/tablescale.h"

#include <QPainter>
#include <array>
#include <cstring>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace plat {
namespace {

constexpr int bytesPerPixel = 3;

void toRgb888(QImage& image) {
    if (image.format() != QImage::Format_RGB888) {
        image.convertTo(QImage::Format_RGB888);
    }
}

// Where one destination column (or row) takes its two source neighbours from
// and with which weights.
struct Tap {
    int near = 0;   // first neighbour (bytes for columns, rows for rows)
    int far = 0;    // second neighbour; equals near when frac is 0
    float frac = 0; // weight of far
    float rest = 1; // weight of near, 1 - frac
};

std::vector<Tap> taps(int srcLast, int dstLast, int scale) {
    std::vector<Tap> out(static_cast<size_t>(dstLast) + 1);
    // A one-pixel destination has no last pixel to align: it takes the first.
    const double step = dstLast > 0 ? static_cast<double>(srcLast) / dstLast : 0.0;
    for (int i = 0; i <= dstLast; ++i) {
        const float pos = static_cast<float>(step * i);
        const int whole = static_cast<int>(pos);
        Tap& t = out[static_cast<size_t>(i)];
        t.frac = pos - static_cast<float>(whole);
        t.near = scale * whole;
        t.far = t.frac > 0 ? t.near + scale : t.near;
        t.rest = 1.0f - t.frac;
    }
    return out;
}

// Nearest integer, ties to even, for 0 <= v < 2^51: adding 1.5 * 2^52 leaves
// no fraction bits, so the addition itself rounds in the default mode.
constexpr double roundingMagic = 6755399441055744.0;

void copyRows(const QImage& src, QImage& dst) {
    const qsizetype rowBytes = qsizetype(dst.width()) * bytesPerPixel;
    for (int y = 0; y < dst.height(); ++y) {
        std::copy_n(src.constScanLine(y), rowBytes, dst.scanLine(y));
    }
}

void resampleRows(const QImage& src, QImage& dst, const std::vector<Tap>& cols,
                  const std::vector<Tap>& rows) {
    for (int Y = 0; Y < dst.height(); ++Y) {
        const Tap& ty = rows[static_cast<size_t>(Y)];
        const uchar* sz1 = src.constScanLine(ty.near);
        const uchar* sz2 = src.constScanLine(ty.far);
        uchar* dz = dst.scanLine(Y);
        const float yy = ty.frac;
        const float myy = ty.rest;
        for (const Tap& tx : cols) {
            const float xxyy = tx.rest * myy;
            const float xmy = tx.frac * myy;
            const float mxy = tx.rest * yy;
            const float xy = tx.frac * yy;
            const int xs1 = tx.near;
            const int xs2 = tx.far;
            for (int k = 0; k < bytesPerPixel; ++k) {
                const double sum = double(sz1[xs1 + k]) * xxyy + double(sz1[xs2 + k]) * xmy +
                                   double(sz2[xs1 + k]) * mxy + double(sz2[xs2 + k]) * xy;
                dz[k] = static_cast<uchar>(static_cast<int>((sum + roundingMagic) - roundingMagic));
            }
            dz += bytesPerPixel;
        }
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
#define VORLO_RESAMPLE_AVX2 1

// One pixel's three bytes as three doubles and a fourth lane that is never
// used. Where a fourth byte is known to lie inside the picture's memory, one
// load takes all four; the last pixel of a picture may end its memory.
template <bool FourByteLoads>
__attribute__((target("avx2"), always_inline)) inline __m256d widen(const uchar* pixel) {
    __m128i bytes;
    if constexpr (FourByteLoads) {
        bytes = _mm_loadu_si32(pixel);
    } else {
        bytes = _mm_cvtsi32_si128(int(pixel[0] | pixel[1] << 8 | pixel[2] << 16));
    }
    return _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(bytes));
}

struct ColumnTaps {
    std::vector<int> near, far; // in bytes
    std::vector<float> weights; // rest, frac for each column
};

// One destination row with one pixel in the four lanes of a vector of doubles.
// Each lane does exactly the scalar loop's IEEE operations in its order (no
// fused multiply-add), so the bytes agree with resampleRows.
template <bool FourByteLoads>
__attribute__((target("avx2"))) void blendRowAvx2(const uchar* sz1, const uchar* sz2,
                                                  const ColumnTaps& t, const Tap& ty, uchar* dz) {
    const __m256d magic = _mm256_set1_pd(roundingMagic);
    const __m128 ys = _mm_setr_ps(ty.rest, ty.rest, ty.frac, ty.frac);
    const size_t count = t.near.size();
    for (size_t X = 0; X < count; ++X, dz += bytesPerPixel) {
        // (rest, frac, rest, frac) * (myy, myy, yy, yy): xxyy, xmy, mxy, xy.
        // The two float weights travel as one 64-bit lane; copied, not cast,
        // so no float is read through a double pointer.
        double pair;
        std::memcpy(&pair, &t.weights[2 * X], sizeof pair);
        const __m128 xs = _mm_castpd_ps(_mm_set1_pd(pair));
        const __m256d w = _mm256_cvtps_pd(_mm_mul_ps(xs, ys));
        const int n = t.near[X];
        const int f = t.far[X];
        __m256d sum = _mm256_mul_pd(widen<FourByteLoads>(sz1 + n), _mm256_permute4x64_pd(w, 0x00));
        sum = _mm256_add_pd(
            sum, _mm256_mul_pd(widen<FourByteLoads>(sz1 + f), _mm256_permute4x64_pd(w, 0x55)));
        sum = _mm256_add_pd(
            sum, _mm256_mul_pd(widen<FourByteLoads>(sz2 + n), _mm256_permute4x64_pd(w, 0xAA)));
        sum = _mm256_add_pd(
            sum, _mm256_mul_pd(widen<FourByteLoads>(sz2 + f), _mm256_permute4x64_pd(w, 0xFF)));
        const __m128i ints = _mm256_cvttpd_epi32(_mm256_sub_pd(_mm256_add_pd(sum, magic), magic));
        const __m128i bytes = _mm_packus_epi16(_mm_packus_epi32(ints, ints), ints);
        if (X + 1 < count) {
            _mm_storeu_si32(dz, bytes); // the fourth byte is the next pixel's
        } else {
            const quint32 pixel = quint32(_mm_cvtsi128_si32(bytes));
            std::memcpy(dz, &pixel, bytesPerPixel);
        }
    }
}

__attribute__((target("avx2"))) void resampleRowsAvx2(const QImage& src, QImage& dst,
                                                      const std::vector<Tap>& cols,
                                                      const std::vector<Tap>& rows) {
    ColumnTaps t;
    for (const Tap& c : cols) {
        t.near.push_back(c.near);
        t.far.push_back(c.far);
        t.weights.push_back(c.rest);
        t.weights.push_back(c.frac);
    }
    // Only the last row of a picture without row padding has no byte after
    // its last pixel.
    const bool padded = src.bytesPerLine() > qsizetype(src.width()) * bytesPerPixel;
    const int lastRow = src.height() - 1;
    for (int Y = 0; Y < dst.height(); ++Y) {
        const Tap& ty = rows[static_cast<size_t>(Y)];
        const uchar* sz1 = src.constScanLine(ty.near);
        const uchar* sz2 = src.constScanLine(ty.far);
        if (padded || ty.far < lastRow) {
            blendRowAvx2<true>(sz1, sz2, t, ty, dst.scanLine(Y));
        } else {
            blendRowAvx2<false>(sz1, sz2, t, ty, dst.scanLine(Y));
        }
    }
}
#endif

} // namespace

void ResampleBitmapPortable(QImage& src, QImage& dst) {
    toRgb888(src);
    toRgb888(dst);
    if (src.isNull() || dst.isNull()) {
        return;
    }
    resampleRows(src, dst, taps(src.width() - 1, dst.width() - 1, bytesPerPixel),
                 taps(src.height() - 1, dst.height() - 1, 1));
}

void ResampleBitmap(QImage& src, QImage& dst) {
    toRgb888(src);
    toRgb888(dst);
    if (src.isNull() || dst.isNull()) {
        return;
    }
    if (src.size() == dst.size()) {
        // Every weight but one is 0 and that one is 1: a plain copy.
        copyRows(src, dst);
        return;
    }
    const std::vector<Tap> cols = taps(src.width() - 1, dst.width() - 1, bytesPerPixel);
    const std::vector<Tap> rows = taps(src.height() - 1, dst.height() - 1, 1);
#ifdef VORLO_RESAMPLE_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        resampleRowsAvx2(src, dst, cols, rows);
        return;
    }
#endif
    resampleRows(src, dst, cols, rows);
}

qsizetype floodFill(QImage& image, QPoint start, QRgb fill) {
    if (!image.rect().contains(start)) {
        return 0;
    }
    toRgb888(image);
    using Pixel = std::array<uchar, bytesPerPixel>;
    const auto at = [&](int x, int y) {
        return image.scanLine(y) + static_cast<qsizetype>(x) * bytesPerPixel;
    };
    const uchar* seed = at(start.x(), start.y());
    const Pixel target{seed[0], seed[1], seed[2]};
    const Pixel with{static_cast<uchar>(qRed(fill)), static_cast<uchar>(qGreen(fill)),
                     static_cast<uchar>(qBlue(fill))};
    if (target == with) {
        return 0;
    }
    const auto matches = [&](int x, int y) {
        const uchar* p = at(x, y);
        return p[0] == target[0] && p[1] == target[1] && p[2] == target[2];
    };
    const int w = image.width();
    const int h = image.height();
    qsizetype changed = 0;
    std::vector<QPoint> seeds{start};
    while (!seeds.empty()) {
        const QPoint p = seeds.back();
        seeds.pop_back();
        const int y = p.y();
        if (!matches(p.x(), y)) {
            continue;
        }
        int left = p.x();
        while (left > 0 && matches(left - 1, y)) {
            --left;
        }
        int right = p.x();
        while (right + 1 < w && matches(right + 1, y)) {
            ++right;
        }
        for (int x = left; x <= right; ++x) {
            std::copy(with.begin(), with.end(), at(x, y));
        }
        changed += right - left + 1;
        // One seed per run of matching pixels in the rows above and below.
        for (const int ny : {y - 1, y + 1}) {
            if (ny < 0 || ny >= h) {
                continue;
            }
            bool inRun = false;
            for (int x = left; x <= right; ++x) {
                const bool m = matches(x, ny);
                if (m && !inRun) {
                    seeds.emplace_back(x, ny);
                }
                inRun = m;
            }
        }
    }
    return changed;
}

std::vector<QPoint> tilePositions(QSize area, QSize tile) {
    std::vector<QPoint> out;
    if (tile.width() <= 0 || tile.height() <= 0 || area.width() < 0 || area.height() < 0) {
        return out;
    }
    const int columns = area.width() / tile.width() + 1;
    const int rows = area.height() / tile.height() + 1;
    out.reserve(static_cast<size_t>(columns) * static_cast<size_t>(rows));
    for (int X = 0; X < columns; ++X) {
        for (int Y = 0; Y < rows; ++Y) {
            out.emplace_back(tile.width() * X, tile.height() * Y);
        }
    }
    return out;
}

void showPicture(plat::ImageElement* img, QStringView w, QSize tableSize) {
    const QSize own = res::bitmapSize(w);
    img->showPicture(
        tableSize.isEmpty() ? own : tableSize,
        [name = w.toString()](QSize device, double) { return res::bitmap(name, device); }, own);
}

void hibild(QImage& cnv, const QImage& tile) {
    if (cnv.isNull() || tile.isNull()) {
        return;
    }
    QPainter painter(&cnv);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QPoint& at : tilePositions(cnv.size(), tile.size())) {
        painter.drawImage(at, tile);
    }
}

} // namespace plat
