/*
 * Turns a card code into an allocated block holding a BMP picture. holkarte forwards to
 * holkartegross with the standard size, which checks code, application and size before drawing,
 * then tries the back code ahead of the faces. Both pictures end in toMallocBmp, whose null result
 * goes straight to the caller.
 */
#include "cardlib/skalo.h"

#include "cardlib/cardart.h"

#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>

namespace {

// Stores the lowest byte first whatever the machine's own byte order: 54 in four bytes becomes 54,
// 0, 0, 0.
void putLe(unsigned char* at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        at[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

// A 24-bit BMP file written straight from the pixels: the 14-byte file
// header, the 40-byte information header, then the rows bottom up, each
// padded to a multiple of four bytes.
unsigned char* toMallocBmp(const QImage& drawn) {
    if (drawn.isNull()) {
        return nullptr;
    }
    // The row loop reads pixels as 32-bit QRgb values, so the format must be fixed first.
    const QImage picture = drawn.convertToFormat(QImage::Format_RGB32);
    constexpr std::uint32_t headers = 14 + 40;
    const auto width = static_cast<std::uint32_t>(picture.width());
    const auto height = static_cast<std::uint32_t>(picture.height());
    // Rounds up to a multiple of four: width 142 gives 426 + 3 = 429, cut to 428.
    const std::uint32_t rowBytes = (width * 3 + 3) & ~3u;
    const std::uint32_t fileBytes = headers + rowBytes * height;
    // Zeroed memory supplies the row padding and the header fields not written below.
    auto* block = static_cast<unsigned char*>(std::calloc(fileBytes, 1));
    if (block == nullptr) {
        return nullptr;
    }
    block[0] = 'B';
    block[1] = 'M';
    putLe(block + 2, fileBytes, 4);
    putLe(block + 10, headers, 4);
    putLe(block + 14, 40, 4);
    putLe(block + 18, width, 4);
    putLe(block + 22, height, 4);
    putLe(block + 26, 1, 2);  // planes
    putLe(block + 28, 24, 2); // bits per pixel
    putLe(block + 34, rowBytes * height, 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(picture.constScanLine(int(y)));
        unsigned char* to = block + headers + (height - 1 - y) * rowBytes;
        for (std::uint32_t x = 0; x < width; ++x, to += 3) {
            to[0] = static_cast<unsigned char>(qBlue(from[x]));
            to[1] = static_cast<unsigned char>(qGreen(from[x]));
            to[2] = static_cast<unsigned char>(qRed(from[x]));
        }
    }
    return block;
}

} // namespace

extern "C" unsigned char* holkarte(const char16_t* code) {
    return holkartegross(code, cardlib::skaloWidth, cardlib::skaloHeight);
}

extern "C" unsigned char* holkartegross(const char16_t* code, int width, int height) {
    // Fonts and the painting engine need a running GUI application.
    if (code == nullptr ||
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return nullptr;
    }
    // The upper bound also keeps the byte counts within 32 bits: 4096 x 4096 needs about 50
    // million.
    if (width < 2 || height < 2 || width > cardlib::skaloMaxSide ||
        height > cardlib::skaloMaxSide) {
        return nullptr;
    }
    const QSize size(width, height);
    if (cardlib::isBackCode(code)) {
        return toMallocBmp(cardlib::drawBack(size));
    }
    const std::optional<cardlib::Face> face = cardlib::faceOf(code);
    return face ? toMallocBmp(cardlib::drawFace(*face, size)) : nullptr;
}
