#pragma once
// An element covered with one small picture repeated from its top-left
// corner, as a table is covered with its texture. Only the tile is kept: each
// paint repeats it over the region asked for, so no picture of the element's
// size is ever made, and a new tile costs one repaint.

#include "platform/elements.h"

#include <QImage>
#include <QPixmap>

namespace plat {

class TiledImage : public Element {
    Q_OBJECT
public:
    explicit TiledImage(QWidget* parent);

    // The tile; a tile with a device pixel ratio is repeated at its device
    // size. Until one is set the element shows its window's background colour.
    const QPixmap& tile() const { return tile_; }
    void setTile(const QImage& tile);
    void setTile(const QPixmap& tile);

    // What the element shows, made on request at its size: whole tiles from
    // the top-left corner, the last ones cut at the right and bottom edges.
    QImage picture() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap tile_;
};

} // namespace plat
