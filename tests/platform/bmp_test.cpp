// The BMP reader of the card pictures: every bit depth and header the card
// library may use, and every way a file can be broken, from small files
// built here.
#include "platform/bmp.h"
#include "tests/support/little_endian.h"

#include <QColor>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

using testing_support::put16;
using testing_support::put32;

// The test picture: red rising to the right, green downwards, blue where
// x + y is odd; paletted pictures use index (x + y) % colours instead.
QColor colourAt(int x, int y) {
    return QColor(x * 40 % 256, y * 50 % 256, (x + y) % 2 ? 200 : 0);
}

// The defaults make a complete 24-bit picture, so a case names only what differs from it.
struct PictureLayout {
    int width = 3;
    int height = 2;
    int bits = 24;
    std::uint32_t headerBytes = 40; // 12, 40, 56 or 124
    std::uint32_t compression = 0;
    std::vector<std::uint32_t> masks{}; // red, green, blue for compression 3
    bool topDown = false;
    int colours = 0; // "colours used"; 0 all
};

// Without a count the table is full: 2 colours for 1 bit, 16 for 4 and 256 for 8. Above 8 bits
// there is none.
int paletteSize(const PictureLayout& s) {
    return s.bits > 8 ? 0 : s.colours ? s.colours : 1 << s.bits;
}

// The factor 37 is odd, so red alone differs for all 256 indices and a wrong index shows.
QColor paletteColour(int i) {
    return QColor(i * 37 % 256, 255 - i * 11 % 256, i * 5 % 256);
}

// Puts each channel into the field its mask describes, keeping the top bits where the field is
// narrow. Red 40 under 0x7C00 becomes 40 >> 3 = 5, then 5 << 10 = 0x1400. In a ten-bit field the
// value moves up two bits instead.
std::uint32_t packed(const PictureLayout& s, QColor c) {
    const std::vector<std::uint32_t> m =
        !s.masks.empty() ? s.masks
        : s.bits == 16   ? std::vector<std::uint32_t>{0x7C00, 0x03E0, 0x001F}
                         : std::vector<std::uint32_t>{0xFF0000, 0x00FF00, 0x0000FF};
    std::uint32_t v = 0;
    const int channel[3] = {c.red(), c.green(), c.blue()};
    for (int k = 0; k < 3; ++k) {
        // The count of trailing zeros is undefined for 0, so an empty mask is given shift 0.
        const int shift = m[k] ? __builtin_ctz(m[k]) : 0;
        const int width = __builtin_popcount(m[k]);
        const std::uint32_t part = width >= 8 ? std::uint32_t(channel[k]) << (width - 8)
                                              : std::uint32_t(channel[k]) >> (8 - width);
        v |= (part << shift) & m[k];
    }
    return v;
}

Bytes row(const PictureLayout& s, int y) {
    // Rows are padded to whole groups of four bytes: 5 pixels of 24 bits are 15 bytes and take 16.
    const int stride = (s.width * s.bits + 31) / 32 * 4;
    Bytes out(static_cast<std::size_t>(stride), 0);
    for (int x = 0; x < s.width; ++x) {
        if (s.bits <= 8) {
            const int index = (x + y) % paletteSize(s);
            // The leftmost pixel takes the highest bits. At 4 bits, pixel 0 is shifted by 4 and
            // pixel 1 by 0 into the same byte, hence the or.
            out[static_cast<std::size_t>(x * s.bits / 8)] |=
                static_cast<unsigned char>(index << (8 - s.bits - x * s.bits % 8));
        } else if (s.bits == 24) {
            const QColor c = colourAt(x, y);
            out[std::size_t(x) * 3] = static_cast<unsigned char>(c.blue());
            out[std::size_t(x) * 3 + 1] = static_cast<unsigned char>(c.green());
            out[std::size_t(x) * 3 + 2] = static_cast<unsigned char>(c.red());
        } else {
            const std::uint32_t v = packed(s, colourAt(x, y));
            for (int b = 0; b < s.bits / 8; ++b) {
                out[std::size_t(x * s.bits / 8 + b)] = static_cast<unsigned char>(v >> (8 * b));
            }
        }
    }
    return out;
}

Bytes infoHeader(const PictureLayout& s, int stride) {
    Bytes out;
    put32(out, s.headerBytes);
    // The short header has 16-bit sizes and no room for compression, masks, a colour count or a
    // row order, so a layout using it must leave those at their defaults.
    if (s.headerBytes == 12) {
        put16(out, std::uint32_t(s.width));
        put16(out, std::uint32_t(s.height));
        put16(out, 1);
        put16(out, std::uint32_t(s.bits));
        return out;
    }
    put32(out, std::uint32_t(s.width));
    // A negative height marks rows stored from the top.
    put32(out, std::uint32_t(s.topDown ? -s.height : s.height));
    put16(out, 1);
    put16(out, std::uint32_t(s.bits));
    put32(out, s.compression);
    put32(out, std::uint32_t(stride * s.height));
    put32(out, 2835);
    put32(out, 2835);
    put32(out, std::uint32_t(s.colours));
    put32(out, 0);
    // Longer headers hold the masks within themselves, right after the first 40 bytes; with a
    // 40-byte header they follow it, as written below.
    for (std::size_t k = 0; k < 3 && s.headerBytes > 40; ++k) {
        put32(out, k < s.masks.size() ? s.masks[k] : 0);
    }
    // Pads a long header with zeros up to the length it claims. This comes before the masks are
    // appended, or they would be cut off again.
    out.resize(s.headerBytes, 0);
    if (s.headerBytes == 40 && s.compression == 3) {
        for (const std::uint32_t m : s.masks) {
            put32(out, m);
        }
    }
    return out;
}

Bytes build(const PictureLayout& s) {
    const int stride = (s.width * s.bits + 31) / 32 * 4;
    Bytes body = infoHeader(s, stride);
    for (int i = 0; i < paletteSize(s); ++i) {
        const QColor c = paletteColour(i);
        body.push_back(static_cast<unsigned char>(c.blue()));
        body.push_back(static_cast<unsigned char>(c.green()));
        body.push_back(static_cast<unsigned char>(c.red()));
        // Colour entries have a fourth byte except after the 12-byte header.
        if (s.headerBytes != 12) {
            body.push_back(0);
        }
    }
    // Taken before the rows are added, so it points at the first of them: 14 + 40 = 54 for the
    // default layout.
    const std::uint32_t offset = 14 + std::uint32_t(body.size());
    for (int r = 0; r < s.height; ++r) {
        // Files normally start with the bottom row; with a height of 3, the first row written is y
        // = 2.
        const int y = s.topDown ? r : s.height - 1 - r;
        const Bytes rowBytes = row(s, y);
        body.insert(body.end(), rowBytes.begin(), rowBytes.end());
    }
    Bytes file{'B', 'M'};
    put32(file, 14 + std::uint32_t(body.size()));
    put32(file, 0);
    put32(file, offset);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

QImage read(const Bytes& file) {
    return plat::readBmp(file.data(), file.size());
}

// What the reader should make of a picture written with layout s: bit fields
// narrower than 8 bits read back shifted, as written.
QColor expectedAt(const PictureLayout& s, int x, int y) {
    if (s.bits <= 8) {
        return paletteColour((x + y) % paletteSize(s));
    }
    const QColor c = colourAt(x, y);
    // Whole bytes per channel come back unchanged.
    if (s.bits == 24 || (s.bits == 32 && s.masks.empty())) {
        return c;
    }
    const std::vector<std::uint32_t> m =
        !s.masks.empty() ? s.masks : std::vector<std::uint32_t>{0x7C00, 0x03E0, 0x001F};
    int channel[3] = {c.red(), c.green(), c.blue()};
    for (int k = 0; k < 3; ++k) {
        const int width = __builtin_popcount(m[std::size_t(k)]);
        if (width < 8) {
            // Green 50 in a five-bit field is stored as 6 and comes back as 48; the reader is not
            // expected to stretch it over the full range.
            channel[k] = (channel[k] >> (8 - width)) << (8 - width);
        }
    }
    return QColor(channel[0], channel[1], channel[2]);
}

struct Good {
    const char* what;
    PictureLayout layout;
};

TEST(BmpReader, ReadsEveryBitDepthHeaderAndRowOrder) {
    // The widths leave rows that end inside a byte or need padding: 9 pixels of 1 bit use two
    // bytes of four, 5 pixels of 4 bits two and a half.
    const std::vector<Good> cases{
        {"1 bit", {.width = 9, .height = 3, .bits = 1}},
        {"4 bits", {.width = 5, .height = 2, .bits = 4}},
        {"8 bits, 7 colours", {.width = 6, .height = 3, .bits = 8, .colours = 7}},
        {"16 bits 5-5-5", {.width = 3, .height = 2, .bits = 16}},
        {"16 bits 5-6-5 fields",
         {.width = 3,
          .height = 2,
          .bits = 16,
          .compression = 3,
          .masks = {0xF800, 0x07E0, 0x001F}}},
        {"24 bits, odd width", {.width = 5, .height = 4, .bits = 24}},
        {"24 bits, top down", {.width = 2, .height = 3, .bits = 24, .topDown = true}},
        {"24 bits, core header", {.width = 3, .height = 2, .bits = 24, .headerBytes = 12}},
        {"8 bits, core header", {.width = 3, .height = 2, .bits = 8, .headerBytes = 12}},
        {"32 bits", {.width = 2, .height = 2, .bits = 32}},
        {"32 bits, fields in a 124-byte header",
         {.width = 2,
          .height = 2,
          .bits = 32,
          .headerBytes = 124,
          .compression = 3,
          .masks = {0x0000FF00, 0x00FF0000, 0xFF000000}}},
        {"32 bits, ten-bit fields",
         {.width = 2,
          .height = 2,
          .bits = 32,
          .compression = 3,
          .masks = {0x3FF00000, 0x000FFC00, 0x000003FF}}},
    };
    for (const Good& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage picture = read(build(c.layout));
        // Stops the test on a missing or wrongly sized picture, as the pixel loop below relies on
        // the size.
        ASSERT_EQ(picture.size(), QSize(c.layout.width, c.layout.height));
        EXPECT_EQ(picture.format(), QImage::Format_RGB888);
        for (int y = 0; y < c.layout.height; ++y) {
            for (int x = 0; x < c.layout.width; ++x) {
                EXPECT_EQ(picture.pixelColor(x, y), expectedAt(c.layout, x, y)) << x << "," << y;
            }
        }
    }
}

struct Broken {
    const char* what;
    // Changes the bytes of a good file in place. Offsets count from the start of the file: 2 its
    // size, 10 the start of the rows, 14 the header length, 18 the width, 22 the height, 28 the
    // bits and 30 the compression.
    std::function<void(Bytes&)> damage;
};

// Overwrites four bytes, low byte first, where put32 appends them; the block must reach at least
// to at + 4.
void set32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) {
        b[at + std::size_t(k)] = static_cast<unsigned char>(v >> (8 * k));
    }
}

TEST(BmpReader, GivesNoPictureForABrokenFile) {
    const std::vector<Broken> cases{
        {"not BM", [](Bytes& b) { b[1] = 'A'; }},
        {"file longer than the block", [](Bytes& b) { set32(b, 2, std::uint32_t(b.size()) + 1); }},
        {"block cut inside the rows", [](Bytes& b) { b.pop_back(); }},
        {"block cut inside the header", [](Bytes& b) { b.resize(30); }},
        {"block of the file header only", [](Bytes& b) { b.resize(14); }},
        {"file size below its header", [](Bytes& b) { set32(b, 2, 10); }},
        {"file rows cut short by its size",
         [](Bytes& b) { set32(b, 2, std::uint32_t(b.size()) - 1); }},
        {"file over 64 MiB", [](Bytes& b) { set32(b, 2, (64u << 20) + 1); }},
        {"pixel rows beyond the file", [](Bytes& b) { set32(b, 10, std::uint32_t(b.size())); }},
        {"header of 20 bytes", [](Bytes& b) { set32(b, 14, 20); }},
        {"header longer than the file", [](Bytes& b) { set32(b, 14, 0xFFFFFFF0u); }},
        {"width 0", [](Bytes& b) { set32(b, 18, 0); }},
        {"negative width", [](Bytes& b) { set32(b, 18, 0xFFFFFFFDu); }},
        {"height 0", [](Bytes& b) { set32(b, 22, 0); }},
        {"picture over 64 MiB",
         [](Bytes& b) {
             // 8000 x 3000 pixels of 3 bytes are 72,000,000 bytes, above the 67,108,864 of 64 MiB.
             set32(b, 18, 8000);
             set32(b, 22, 3000);
         }},
        {"2 bits a pixel", [](Bytes& b) { b[28] = 2; }},
        {"64 bits a pixel", [](Bytes& b) { b[28] = 64; }},
        {"run lengths", [](Bytes& b) { set32(b, 30, 1); }},
        {"bit fields for 24 bits", [](Bytes& b) { set32(b, 30, 3); }},
        {"embedded PNG", [](Bytes& b) { set32(b, 30, 5); }},
    };
    for (const Broken& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes file = build({.width = 3, .height = 2, .bits = 24});
        // Shows that the file is good before the damage, so a missing picture afterwards comes
        // from the damage alone.
        ASSERT_FALSE(read(file).isNull());
        c.damage(file);
        EXPECT_TRUE(read(file).isNull());
    }
}

TEST(BmpReader, APaletteIndexBeyondTheColoursGivesNoPicture) {
    // Two colours in the table, and index 2 in the second pixel.
    Bytes file = build({.width = 3, .height = 1, .bits = 8, .colours = 2});
    ASSERT_FALSE(read(file).isNull());
    // The only row is 3 pixel bytes and one of padding, so the second pixel is the third byte from
    // the end.
    file[file.size() - 4 + 1] = 2;
    EXPECT_TRUE(read(file).isNull());
    // A colour table cut short by the file.
    Bytes cut = build({.width = 3, .height = 1, .bits = 8});
    set32(cut, 46, 0); // all 256 colours, but only 1 K of table is there
    // Leaves 100 bytes of the table, 25 of its 256 entries.
    cut.resize(14 + 40 + 100);
    // The size in the file follows the cut, so that the two agree and the short table is still
    // there to be noticed.
    set32(cut, 2, std::uint32_t(cut.size()));
    EXPECT_TRUE(read(cut).isNull());
}

TEST(BmpReader, TheFileEndsWhereItsHeaderSays) {
    Bytes file = build({.width = 3, .height = 2, .bits = 24});
    const QImage picture = read(file);
    // The size field is not raised, so the added bytes lie outside the file and must not change
    // the picture.
    file.insert(file.end(), 100, 0x5A); // the rest of a larger block
    EXPECT_EQ(read(file), picture);
    EXPECT_TRUE(plat::readBmp(nullptr, 0).isNull());
}

} // namespace
