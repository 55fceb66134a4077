/*
 * Puts the generated resources together for looking and listening: one sheet with a table scene
 * and the single images, and one WAV with the sounds in a row. contactSheet draws the scene,
 * collects the items and places them before it creates the sheet, whose height depends on the
 * layout. soundReel synthesises each sound, reads the samples back from its WAV bytes, brings them
 * to a common rate and joins them with pauses. Both walk the catalogue's tables, so a new entry
 * there appears without a change here.
 */
#include "resources/art/preview.h"

#include "game/sizes.h"
#include "resources/art/art.h"
#include "resources/art/icon.h"
#include "resources/art/paint_tools.h"
#include "resources/art/wave_file.h"
#include "resources/catalogue.h"

#include <QPainter>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace res::art {

namespace {

QString nameOf(std::string_view name) {
    // A string_view need not end in a zero byte, so the length is passed along.
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// A picture with its key colour turned transparent, as the table shows it.
QImage withoutKey(const QImage& picture) {
    // This format has an alpha channel and one QRgb per pixel, which the row-wise replace below
    // relies on.
    QImage result = picture.convertToFormat(QImage::Format_ARGB32);
    // The key is read from the bottom left corner, so both key colours work without being named.
    // That corner must lie outside the shape, or the shape's own colour would vanish wherever it
    // occurs.
    const QRgb key = result.pixel(0, result.height() - 1);
    for (int y = 0; y < result.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(result.scanLine(y));
        std::replace(row, row + result.width(), key, qRgba(0, 0, 0, 0));
    }
    return result;
}

void checkerboard(QPainter& p, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); y += 8) {
        for (int x = area.left(); x <= area.right(); x += 8) {
            // Cells are counted from the area's own corner, so each picture starts on a light one.
            // Those at the right and bottom are trimmed: a width of 20 gives 8, 8 and 4.
            const bool dark = ((x - area.left()) / 8 + (y - area.top()) / 8) % 2 == 1;
            p.fillRect(QRect(x, y, 8, 8).intersected(area),
                       dark ? QColor(150, 150, 150) : QColor(200, 200, 200));
        }
    }
}

struct Item {
    QString label;
    QImage image;
    bool transparent;
};

std::vector<Item> sheetItems() {
    std::vector<Item> items;
    for (const res::PictureEntry& e : res::pictureTable) {
        const QImage picture = drawPicture(e.name);
        // A picture without a key must not go through withoutKey, which would make its corner
        // colour transparent.
        items.push_back({nameOf(e.name), e.keyed ? withoutKey(picture) : picture, e.keyed});
    }
    for (const res::CursorEntry& e : res::cursorTable) {
        items.push_back({nameOf(e.name) + QStringLiteral(" (cursor)"), drawCursor(e.name), true});
    }
    for (const int size : res::iconSizes) {
        items.push_back({QStringLiteral("icon"), drawIcon(size), true});
    }
    return items;
}

// A piece of the table as the window puts it together: the title strip with
// its emblem, lettering and buttons over the tiled background, the board with
// its arrow, and a selection frame on a plain white card.
QImage tableScene(int width) {
    constexpr int height = 300;
    QImage scene(width, height, QImage::Format_RGB888);
    QPainter p(&scene);
    prepare(p);
    const QImage tile = drawPicture("hig");
    // The tile's own size is the step, so "hig" has to be a real picture: with a height of 0 the
    // loop would not advance.
    for (int y = 0; y < height; y += tile.height()) {
        for (int x = 0; x < width; x += tile.width()) {
            p.drawImage(x, y, tile);
        }
    }
    const QImage strip = drawPicture("obenm");
    // Stretching the strip sideways changes nothing in its look, as each of its rows has a single
    // colour.
    p.drawImage(QRect(0, 0, width, strip.height()), strip);
    p.drawImage(game::emblemLeft, game::emblemTop, drawPicture("sym"));
    const QImage lettering = withoutKey(drawPicture("schrift"));
    p.drawImage((width - lettering.width()) / 2, game::letteringTop, lettering);
    constexpr int buttonTop = game::titleButtonTop;
    // The buttons are placed from the right edge, 45 pixels apart, which leaves 5 between buttons
    // 40 wide.
    p.drawImage(width - 50, buttonTop, withoutKey(drawPicture("aus")));
    p.drawImage(width - 95, buttonTop, withoutKey(drawPicture("min")));
    p.drawImage(width - 140, buttonTop, withoutKey(drawPicture("lsph")));

    const QImage board = withoutKey(drawPicture("brett"));
    const QPoint boardAt((width - board.width()) / 2, height - board.height() - 30);
    p.drawImage(boardAt, board);
    const QImage arrow = withoutKey(drawPicture("pfeil"));
    p.drawImage(boardAt + QPoint((board.width() - arrow.width()) / 2,
                                 (board.height() - arrow.height()) / 2),
                arrow);
    const QRect card(boardAt.x() - 160, boardAt.y() + game::boardPileInset, game::breit,
                     game::hoch);
    p.setPen(QColor(120, 120, 120));
    p.setBrush(Qt::white);
    // The half-pixel inset puts the one-pixel outline on whole pixels, inside the card's
    // rectangle.
    p.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    p.drawImage(card.topLeft(), withoutKey(drawPicture("rahmen")));
    p.end();
    return scene;
}

} // namespace

QImage contactSheet() {
    constexpr int sheetWidth = 1460;
    constexpr int gap = 16;
    constexpr int labelHeight = 22;
    const std::vector<Item> items = sheetItems();

    // Flow the items into rows, then paint.
    const QImage scene = tableScene(sheetWidth - 2 * gap);
    std::vector<QPoint> places;
    int x = gap;
    int y = gap + scene.height() + gap;
    int rowHeight = 0;
    for (const Item& item : items) {
        // A picture that would pass the right margin opens a new row, below the tallest picture of
        // the current one and its label.
        if (x + item.image.width() > sheetWidth - gap) {
            x = gap;
            y += rowHeight + labelHeight + gap;
            rowHeight = 0;
        }
        places.emplace_back(x, y);
        // A narrow picture still takes 120 pixels, to give its label room.
        x += std::max(item.image.width(), 120) + gap;
        rowHeight = std::max(rowHeight, item.image.height());
    }
    // After the loop y is the top of the last row, so that row's height, a label and the margin
    // complete the sheet.
    QImage sheet(sheetWidth, y + rowHeight + labelHeight + gap, QImage::Format_RGB888);
    sheet.fill(QColor(58, 58, 64));
    QPainter p(&sheet);
    prepare(p);
    p.setFont(sansFont(13, true));
    p.drawImage(gap, gap, scene);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        const QRect area(places[i], item.image.size());
        if (item.transparent) {
            checkerboard(p, area);
        }
        p.drawImage(area.topLeft(), item.image);
        p.setPen(QColor(230, 230, 236));
        // bottom() is the last row inside the area, so the label starts after two free rows.
        p.drawText(
            QRect(area.left(), area.bottom() + 3, std::max(area.width(), 120), labelHeight - 4),
            Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("%1  %2×%3")
                .arg(item.label)
                .arg(item.image.width())
                .arg(item.image.height()));
    }
    p.end();
    return sheet;
}

namespace {

constexpr int reelRate = 44100;

// The 16-bit samples of one of our own files, read from its data chunk.
std::vector<double> samplesOf(const QByteArray& wave) {
    // Skips the RIFF mark, the file length and the WAVE mark, 4 bytes each; the first chunk
    // follows.
    qsizetype at = 12;
    while (at + 8 <= wave.size()) {
        const auto size = qFromLittleEndian<quint32>(wave.constData() + at + 4);
        if (wave.mid(at, 4) == "data") {
            std::vector<double> out(size / 2);
            for (std::size_t i = 0; i < out.size(); ++i) {
                // The values keep their 16-bit scale and are not brought to -1..1, so soundReel
                // only has to round them at the end.
                out[i] = qFromLittleEndian<qint16>(wave.constData() + at + 8 +
                                                   2 * static_cast<qsizetype>(i));
            }
            return out;
        }
        // A chunk of odd length is followed by a padding byte: 5 bytes of content take 8 + 5 + 1 =
        // 14.
        at += 8 + size + (size % 2);
    }
    return {};
}

// Band-limited resampling (Lanczos-windowed sinc), so a sound of a low rate
// plays at the reel's rate without the mirror images a straight line between
// samples would add.
void appendResampled(std::vector<double>& reel, const std::vector<double>& source, int rate) {
    constexpr int taps = 12;
    const double step = static_cast<double>(rate) / reelRate;
    // Below 1 only for a source faster than the reel. At 88200 it is 0.5, which removes the
    // frequencies that the reel's rate cannot hold.
    const double cutoff = std::min(1.0, 1.0 / step);
    const auto sinc = [](double x) {
        // At 0 the quotient would be 0 / 0; its limit there is 1.
        return std::abs(x) < 1e-9 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
    };
    // At 22050 the step is 0.5, so 1000 samples become 2000.
    const auto count = static_cast<std::size_t>(static_cast<double>(source.size()) / step);
    for (std::size_t k = 0; k < count; ++k) {
        const double pos = static_cast<double>(k) * step;
        const auto centre = static_cast<long>(std::floor(pos));
        double sum = 0;
        // Takes 24 samples around the position, whose distances stay within 12, where the window
        // sinc(d / taps) reaches 0. With a cutoff of 1, a position exactly on a sample returns
        // that sample, as the sinc is 0 at the others.
        for (long i = centre - taps + 1; i <= centre + taps; ++i) {
            if (i < 0 || i >= static_cast<long>(source.size())) {
                // Neighbours beyond either end count as silence.
                continue;
            }
            const double d = pos - static_cast<double>(i);
            sum += source[static_cast<std::size_t>(i)] * cutoff * sinc(cutoff * d) * sinc(d / taps);
        }
        reel.push_back(sum);
    }
}

} // namespace

QByteArray soundReel() {
    std::vector<double> reel;
    const auto pause = [&reel](double seconds) {
        // Zeros at the reel's rate, so 0.4 seconds are 17640 of them.
        reel.insert(reel.end(), static_cast<std::size_t>(seconds * reelRate), 0.0);
    };
    pause(0.2);
    for (const res::SoundEntry& e : res::soundTable) {
        const std::vector<double> samples = samplesOf(synthesiseWave(e.name));
        // Two copies follow each other without a pause, so the join of its end and its start can
        // be heard.
        const int repeats = e.name == "karten" ? 2 : 1;
        for (int r = 0; r < repeats; ++r) {
            appendResampled(reel, samples, e.sampleRate);
        }
        pause(0.4);
    }
    std::vector<std::int16_t> out(reel.size());
    std::transform(reel.begin(), reel.end(), out.begin(), [](double s) {
        // Interpolation can overshoot the highest source sample. 33000 is held at 32767, where the
        // cast alone would turn it into a negative value. The bounds are long to match lround.
        return static_cast<std::int16_t>(std::clamp(std::lround(s), -32767L, 32767L));
    });
    return waveFile(out, reelRate, plainHeaderSize + 2 * static_cast<int>(out.size()), {});
}

} // namespace res::art
