#include "platform/tiled_image.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>

namespace plat {

namespace {

void paintTiles(QPainter& painter, const QRect& area, const QPixmap& tile, const QColor& none) {
    if (tile.isNull()) {
        painter.fillRect(area, none);
        return;
    }
    // The offset into the tile at the area's corner keeps the tiles aligned
    // to the element's own top-left corner.
    const QSizeF size = tile.deviceIndependentSize();
    painter.drawTiledPixmap(
        area, tile, QPointF(std::fmod(area.x(), size.width()), std::fmod(area.y(), size.height())));
}

} // namespace

TiledImage::TiledImage(QWidget* parent)
    : Element(parent) {
    // Every pixel is painted, so nothing under the element is.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TiledImage::setTile(const QImage& tile) {
    setTile(QPixmap::fromImage(tile));
}

void TiledImage::setTile(const QPixmap& tile) {
    tile_ = tile;
    update();
}

QImage TiledImage::picture() const {
    const qreal ratio = tile_.isNull() ? 1.0 : tile_.devicePixelRatio();
    QImage shown(size() * ratio, QImage::Format_RGB32);
    shown.setDevicePixelRatio(ratio);
    QPainter painter(&shown);
    paintTiles(painter, rect(), tile_, palette().color(QPalette::Window));
    return shown;
}

void TiledImage::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    paintTiles(painter, event->rect(), tile_, palette().color(QPalette::Window));
}

} // namespace plat
