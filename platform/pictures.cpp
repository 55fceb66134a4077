#include "platform/pictures.h"

#include <QPainter>
#include <array>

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
// no fraction bits, so the addition itself rounds in the FPU's default mode.
inline int roundHalfEven(double v) {
    constexpr double magic = 6755399441055744.0;
    return static_cast<int>((v + magic) - magic);
}

} // namespace

void ResampleBitmap(QImage& src, QImage& dst) {
    toRgb888(src);
    toRgb888(dst);
    if (src.isNull() || dst.isNull()) {
        return;
    }
    const std::vector<Tap> cols = taps(src.width() - 1, dst.width() - 1, bytesPerPixel);
    const std::vector<Tap> rows = taps(src.height() - 1, dst.height() - 1, 1);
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
                dz[k] = static_cast<uchar>(roundHalfEven(sum));
            }
            dz += bytesPerPixel;
        }
    }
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
