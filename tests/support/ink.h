#pragma once
// Where drawing landed on a white picture: the bounding box of every pixel
// that is not white.
#include <QImage>
#include <QRect>

inline QRect inkBox(const QImage& img) {
    QRect box;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (img.pixel(x, y) != qRgb(255, 255, 255)) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}
