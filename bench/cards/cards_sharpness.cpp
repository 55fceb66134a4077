// For each size the card library could draw at, how far the table's pictures
// (bilinear resampling to the scaled card size) lie from the same cards drawn
// directly at that size: the mean absolute difference per colour byte over
// all 53 pictures, for scale factors from 1.0 to 2.0. Smaller is sharper.
#include "cardlib/cardart.h"
#include "game/sizes.h"
#include "platform/pictures.h"
#include "table/cardpictures.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

namespace {

QImage drawn(int index, QSize size) {
    if (index == 0) {
        return cardlib::drawBack(size);
    }
    const cardlib::Face face{static_cast<cardlib::Suit>((index - 1) / 13 + 1),
                             (index - 1) % 13 + 1};
    return cardlib::drawFace(face, size);
}

double meanDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    long long sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 3; ++i) {
            sum += std::abs(int(p[i]) - int(q[i]));
        }
    }
    return double(sum) / (double(x.width()) * x.height() * 3);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const float factors[] = {1.0f, 1.25f, 1.5f, 1.75f, 2.0f};
    const QSize sources[] = {{71, 96}, {106, 144}, {142, 192}, {213, 288}, {284, 384}};
    std::printf("drawn at   ");
    for (float f : factors) {
        std::printf("  f=%.2f", double(f));
    }
    std::printf("    mean\n");
    for (const QSize source : sources) {
        std::printf("%4d x %3d ", source.width(), source.height());
        double total = 0;
        for (float f : factors) {
            const QSize target = table::cardPictureSize(game::breit, game::hoch, f);
            double sum = 0;
            for (int i = 0; i < 53; ++i) {
                QImage src = drawn(i, source);
                QImage dst(target, QImage::Format_RGB888);
                plat::ResampleBitmap(src, dst);
                sum += meanDifference(dst, drawn(i, target));
            }
            std::printf("  %6.2f", sum / 53);
            total += sum / 53;
        }
        std::printf("  %6.2f\n", total / 5);
    }
    return 0;
}
