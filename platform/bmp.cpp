/*
 * Turns a BMP file held in memory into an RGB888 picture, in steps that each rely on the checks of
 * the one before. The header is read into a Layout, which is then checked and completed; the
 * colour table is loaded from the place it names, and the rows are decoded last. After the
 * signature and the stated size are checked, reads go through a view that ends where the file says
 * it ends. A failure in any step comes out as a null picture.
 */
#include "platform/bmp.h"

#include "platform/little_endian.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <vector>

namespace plat {
namespace {

constexpr std::size_t fileHeaderBytes = 14;
constexpr std::uint32_t coreHeaderBytes = 12;
constexpr std::uint32_t infoHeaderBytes = 40;
constexpr std::uint32_t uncompressed = 0;
constexpr std::uint32_t bitFields = 3;

// One colour channel of a bit field: where it lies and how wide it is.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int width = 0;

    Channel() = default;
    // An empty mask gets shift 0, because countr_zero(0) is 32 and shifting a 32-bit value by 32
    // is undefined. Its width is 0, so the channel reads as 0.
    explicit Channel(std::uint32_t m)
        : mask(m)
        , shift(m == 0 ? 0 : std::countr_zero(m))
        , width(std::popcount(m)) {}
    // The channel widened or narrowed to eight bits: shifted, as 5-bit
    // channels read 0..248.
    unsigned char of(std::uint32_t pixel) const {
        // With mask 0x7C00 (shift 10, width 5) the pixel 0x7FFF gives 31, and 31 << 3 is 248. A
        // channel ten bits wide drops its two lowest bits instead: 1023 >> 2 is 255.
        const std::uint32_t v = (pixel & mask) >> shift;
        return static_cast<unsigned char>(width >= 8 ? v >> (width - 8) : v << (8 - width));
    }
};

// What the decoding needs to know of the file. The sizes are 64 bits wide so that negating a
// height and multiplying cannot overflow. paletteEntries holds the header's own number until
// readLayout() limits it.
struct Layout {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool topDown = false;
    int bits = 0;
    std::uint32_t compression = uncompressed;
    std::array<Channel, 3> rgb{}; // red, green, blue
    std::size_t paletteAt = 0;
    std::size_t paletteEntries = 0;
    std::size_t entryBytes = 4;
    std::size_t pixelsAt = 0;
};

// Leaves paletteEntries at 0, which readLayout() takes as the full table, and keeps the defaults
// for compression and row order, as this header has no fields for them.
bool readCoreHeader(const LittleEndianBytes& file, Layout& l) {
    const auto w = file.u16(fileHeaderBytes + 4);
    const auto h = file.u16(fileHeaderBytes + 6);
    const auto bits = file.u16(fileHeaderBytes + 10);
    if (!w || !h || !bits) {
        return false;
    }
    l.width = *w;
    l.height = *h;
    l.bits = *bits;
    l.entryBytes = 3;
    l.paletteAt = fileHeaderBytes + coreHeaderBytes;
    return true;
}

bool readMasks(const LittleEndianBytes& file, std::size_t at, Layout& l) {
    const auto r = file.u32(at);
    const auto g = file.u32(at + 4);
    const auto b = file.u32(at + 8);
    if (!r || !g || !b) {
        return false;
    }
    l.rgb = {Channel(*r), Channel(*g), Channel(*b)};
    return true;
}

bool readInfoHeader(const LittleEndianBytes& file, std::uint32_t headerBytes, Layout& l) {
    const std::size_t h = fileHeaderBytes;
    const auto w = file.u32(h + 4);
    const auto height = file.u32(h + 8);
    const auto bits = file.u16(h + 14);
    const auto compression = file.u32(h + 16);
    const auto used = file.u32(h + 32);
    if (!w || !height || !bits || !compression || !used) {
        return false;
    }
    l.width = static_cast<std::int32_t>(*w);
    // Widened before the sign is turned: the lowest 32-bit value, -2147483648, has no positive
    // counterpart in 32 bits.
    const std::int64_t signedHeight = static_cast<std::int32_t>(*height);
    l.topDown = signedHeight < 0;
    l.height = l.topDown ? -signedHeight : signedHeight;
    l.bits = *bits;
    l.compression = *compression;
    l.paletteEntries = *used;
    l.paletteAt = h + headerBytes;
    if (l.compression == bitFields) {
        // A 40-byte header keeps its masks after it, a longer one inside.
        const std::size_t masksAt = headerBytes == infoHeaderBytes ? l.paletteAt : h + 40;
        // The masks start at byte 54 either way (14 + 40). Only after a 40-byte header do they
        // push the colour table back, from 54 to 66.
        if (headerBytes == infoHeaderBytes) {
            l.paletteAt += 12;
        }
        return readMasks(file, masksAt, l);
    }
    return true;
}

// Lets through only the depths that decodeRow() can read, and fills in the masks of uncompressed
// 16 and 32 bit files. With bit fields the masks that readInfoHeader() stored stay, so the header
// must be read first.
bool defaultMasks(Layout& l) {
    if (l.compression == bitFields) {
        return l.bits == 16 || l.bits == 32;
    }
    if (l.compression != uncompressed) {
        return false;
    }
    if (l.bits == 16) {
        l.rgb = {Channel(0x7C00), Channel(0x03E0), Channel(0x001F)};
    } else if (l.bits == 32) {
        l.rgb = {Channel(0xFF0000), Channel(0x00FF00), Channel(0x0000FF)};
    }
    return l.bits == 1 || l.bits == 4 || l.bits == 8 || l.bits == 16 || l.bits == 24 ||
           l.bits == 32;
}

std::optional<Layout> readLayout(const LittleEndianBytes& file) {
    Layout l;
    const auto offset = file.u32(10);
    const auto headerBytes = file.u32(fileHeaderBytes);
    if (!offset || !headerBytes) {
        return std::nullopt;
    }
    const bool read = *headerBytes == coreHeaderBytes ? readCoreHeader(file, l)
                      : *headerBytes >= infoHeaderBytes && file.holds(fileHeaderBytes, *headerBytes)
                          ? readInfoHeader(file, *headerBytes, l)
                          : false;
    // Sizes above 0 make the unsigned casts below exact. At their largest, (2^31 - 1) * 2^31 * 3
    // still fits in 64 bits, so the comparison with the limit cannot be fooled by a wrap.
    if (!read || !defaultMasks(l) || l.width <= 0 || l.height <= 0) {
        return std::nullopt;
    }
    // The picture at three bytes a pixel stays within the limit, and so does
    // every product below.
    if (static_cast<std::uint64_t>(l.width) * static_cast<std::uint64_t>(l.height) * 3 >
        maxBmpBytes) {
        return std::nullopt;
    }
    if (l.bits <= 8) {
        const std::size_t all = std::size_t{1} << l.bits;
        // With 4 bits, 0 and 1000 stated colours both give 16 entries, while 10 stay 10; a pixel
        // naming entry 12 then makes decodeRow() fail.
        l.paletteEntries = l.paletteEntries == 0 ? all : std::min(l.paletteEntries, all);
    } else {
        // Deeper pictures may state a number of colours too, but their pixels hold the colours
        // themselves, so no table is read.
        l.paletteEntries = 0;
    }
    l.pixelsAt = *offset;
    return l;
}

using Palette = std::vector<std::array<unsigned char, 3>>; // red, green, blue

std::optional<Palette> readPalette(const LittleEndianBytes& file, const Layout& l) {
    // Checks the whole table at once, so the loop below can take its pointers without looking
    // again.
    if (!file.holds(l.paletteAt, std::uint64_t(l.paletteEntries) * l.entryBytes)) {
        return std::nullopt;
    }
    Palette palette(l.paletteEntries);
    for (std::size_t i = 0; i < l.paletteEntries; ++i) {
        const unsigned char* e = file.at(l.paletteAt + i * l.entryBytes);
        // Entries are stored blue first. A fourth byte, where entryBytes is 4, is stepped over.
        palette[i] = {e[2], e[1], e[0]};
    }
    return palette;
}

// One row of the file into one row of the picture; false when a pixel names
// a colour the table has not got.
bool decodeRow(const unsigned char* in, unsigned char* out, const Layout& l,
               const Palette& palette) {
    for (std::int64_t x = 0; x < l.width; ++x, out += 3) {
        if (l.bits <= 8) {
            const std::int64_t bit = x * l.bits;
            // The leftmost pixel lies in the highest bits of a byte. With 4 bits, pixel 2 starts
            // at bit 8 and gets shift 4, the upper half of byte 1; pixel 3 starts at bit 12 and
            // gets shift 0, the lower half.
            const int shift = 8 - l.bits - static_cast<int>(bit % 8);
            const std::size_t index = (in[bit / 8] >> shift) & ((1u << l.bits) - 1);
            if (index >= palette.size()) {
                return false;
            }
            std::copy(palette[index].begin(), palette[index].end(), out);
        } else if (l.bits == 24) {
            const unsigned char* p = in + x * 3;
            out[0] = p[2];
            out[1] = p[1];
            out[2] = p[0];
        } else {
            const unsigned char* p = in + x * (l.bits / 8);
            // Only 16 and 32 bits get here. The bytes are put together lowest first, so the masks
            // apply whatever the byte order of the machine.
            std::uint32_t pixel = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
            if (l.bits == 32) {
                pixel |= std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
            }
            for (int c = 0; c < 3; ++c) {
                out[c] = l.rgb[static_cast<std::size_t>(c)].of(pixel);
            }
        }
    }
    return true;
}

QImage decode(const LittleEndianBytes& file, const Layout& l, const Palette& palette) {
    // Rounds a row up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 is
    // 4 words, so 16 bytes for 15 bytes of colour.
    const std::uint64_t stride = (std::uint64_t(l.width) * std::uint64_t(l.bits) + 31) / 32 * 4;
    // Covers all rows including their padding; decodeRow() reads through a bare pointer and relies
    // on this.
    if (!file.holds(l.pixelsAt, stride * std::uint64_t(l.height))) {
        return {}; // cut short
    }
    QImage picture(static_cast<int>(l.width), static_cast<int>(l.height), QImage::Format_RGB888);
    if (picture.isNull()) {
        return {};
    }
    for (std::int64_t row = 0; row < l.height; ++row) {
        const std::int64_t y = l.topDown ? row : l.height - 1 - row;
        const unsigned char* in = file.at(l.pixelsAt + static_cast<std::size_t>(row * stride));
        if (!decodeRow(in, picture.scanLine(static_cast<int>(y)), l, palette)) {
            return {};
        }
    }
    return picture;
}

} // namespace

QImage readBmp(const unsigned char* data, std::size_t size) {
    // The length is tested before the two letters are read, so a shorter block is never touched.
    if (data == nullptr || size < fileHeaderBytes || data[0] != 'B' || data[1] != 'M') {
        return {};
    }
    const auto fileBytes = LittleEndianBytes(data, size).u32(2);
    if (!fileBytes || *fileBytes < fileHeaderBytes || *fileBytes > size ||
        *fileBytes > maxBmpBytes) {
        return {};
    }
    // Ends at the stated size, not at the block's, so bytes that follow the file in the block
    // cannot count as part of it.
    const LittleEndianBytes file(data, *fileBytes);
    const std::optional<Layout> layout = readLayout(file);
    if (!layout) {
        return {};
    }
    const std::optional<Palette> palette = readPalette(file, *layout);
    return palette ? decode(file, *layout, *palette) : QImage();
}

} // namespace plat
