#pragma once
// Picture operations on plain QImages: the exact bilinear resampling of card
// pictures, flood filling, and tiling a canvas with a texture. None of them
// needs a widget, so the table and the high-score window share them.

#include "platform/elements.h"
#include "platform/tablescale.h"
#include "resources/resources.h"

#include <QImage>
#include <QPoint>
#include <QRgb>
#include <QSize>
#include <QStringView>
#include <algorithm>
#include <vector>

namespace plat {

// Resamples src into dst at dst's size, bilinear with the first and last
// pixels of both aligned, so corner pixels are copied unchanged. Both images
// become Format_RGB888. Steps and weights are single precision, each sum of
// four is formed in double precision and rounded to the nearest value, ties
// to even; a run gives the same bytes on every machine.
void ResampleBitmap(QImage& src, QImage& dst);
// The same without the vector path of ResampleBitmap and without its shortcut
// for equal sizes; tests hold the two against each other.
void ResampleBitmapPortable(QImage& src, QImage& dst);

// Every pixel of exactly the colour at start that is connected to start
// through its four direct neighbours takes the colour fill. The image becomes
// Format_RGB888. Returns the number of pixels changed.
qsizetype floodFill(QImage& image, QPoint start, QRgb fill);

// The top-left corners of the tiles that cover an area of the given size from
// its top-left corner with whole tiles: (area width div tile width + 1) times
// (area height div tile height + 1) of them, column by column. The last tile
// of a row or column may reach past the edge.
std::vector<QPoint> tilePositions(QSize area, QSize tile);

// Shows the picture resource w on img, made for the device pixels that
// tableSize (by default the picture's own size) covers on img's screen; at
// scale 1 the stored picture itself.
void showPicture(plat::ImageElement* img, QStringView w, QSize tableSize = {});

// Tiles the whole of cnv with tile, drawn opaque, pixel for pixel.
void hibild(QImage& cnv, const QImage& tile);

// Tiles cnv with the picture resource w. A canvas made for a screen of
// scale s is tiled with the texture drawn at s, so the texture keeps its size
// on screen and its detail. Returns false and leaves cnv as it was when there
// is no such picture.
inline bool hibild(QImage& cnv, QStringView w, double s = 1.0) {
    const QImage tile = res::bitmap(w, plat::deviceSize(res::bitmapSize(w), s));
    if (tile.isNull()) {
        return false;
    }
    hibild(cnv, tile);
    return true;
}

} // namespace plat
