// A stand-in card library for the loader's failure cases. Its pictures are
// tiny BMP files in whatever bit depth a test asks for; fake_behave picks the
// behaviour per card code. Built once with holkarte and once without it.
#include "tests/support/little_endian.h"
#include "tests/table/fake_behaviour.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::map<std::u16string, int>& behaviours() {
    static std::map<std::u16string, int> table;
    return table;
}

struct Rgb {
    uint8_t r, g, b;
};

// The test pattern of the small pictures: white where x + y is even, blue
// elsewhere; both survive every bit depth unchanged.
constexpr Rgb white{255, 255, 255};
constexpr Rgb blue{0, 0, 255};

using testing_support::put16;
using testing_support::put32;

std::vector<uint8_t> bmp(int w, int h, int bits, Rgb (*pixel)(int, int, const void*),
                         const void* arg) {
    const bool paletted = bits <= 8;
    const int colours = paletted ? (1 << bits) : 0;
    const int stride = ((w * bits + 31) / 32) * 4;
    const uint32_t offset = 14 + 40 + 4 * uint32_t(colours);
    const uint32_t size = offset + uint32_t(stride * h);
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, size);
    put32(out, 0);
    put32(out, offset);
    put32(out, 40);
    put32(out, uint32_t(w));
    put32(out, uint32_t(h));
    put16(out, 1);
    put16(out, uint16_t(bits));
    put32(out, 0); // uncompressed
    put32(out, uint32_t(stride * h));
    put32(out, 2835);
    put32(out, 2835);
    put32(out, uint32_t(colours));
    put32(out, 0);
    for (int i = 0; i < colours; ++i) {
        // Index 0 white, index 1 blue, the rest grey.
        const Rgb c = i == 0 ? white : i == 1 ? blue : Rgb{128, 128, 128};
        out.insert(out.end(), {c.b, c.g, c.r, 0});
    }
    for (int y = h - 1; y >= 0; --y) {
        std::vector<uint8_t> row(size_t(stride), 0);
        for (int x = 0; x < w; ++x) {
            const Rgb c = pixel(x, y, arg);
            const int index = (c.b == 255 && c.r == 0) ? 1 : 0;
            switch (bits) {
            case 1:
                row[size_t(x / 8)] |= uint8_t(index << (7 - x % 8));
                break;
            case 8:
                row[size_t(x)] = uint8_t(index);
                break;
            case 16: {
                const uint16_t v = uint16_t((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3));
                row[size_t(2 * x)] = uint8_t(v);
                row[size_t(2 * x + 1)] = uint8_t(v >> 8);
                break;
            }
            default: {
                const size_t at = size_t(x * bits / 8);
                row[at] = c.b;
                row[at + 1] = c.g;
                row[at + 2] = c.r;
                break;
            }
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

Rgb pattern(int x, int y, const void*) {
    return (x + y) % 2 == 0 ? white : blue;
}

// A card-like picture: green outside, a one-pixel frame in the code's colour.
Rgb card(int x, int y, const void* arg) {
    const Rgb own = *static_cast<const Rgb*>(arg);
    const bool corner = (x < 2 || x > 68) && (y < 2 || y > 93);
    if (corner) {
        return {0, 160, 0};
    }
    return (x == 0 || y == 0 || x == 70 || y == 95) ? Rgb{0, 0, 0} : own;
}

unsigned char* toBlock(const std::vector<uint8_t>& file) {
    auto* block = static_cast<unsigned char*>(std::malloc(file.size()));
    std::memcpy(block, file.data(), file.size());
    return block;
}

} // namespace

FAKE_EXPORT void fake_behave(const char16_t* code, int behaviour) {
    behaviours()[code] = behaviour;
}

FAKE_EXPORT void fake_reset() {
    behaviours().clear();
}

// The variant without holkarte exports the same function under another name.
#ifdef FAKE_WITHOUT_HOLKARTE
#define PICTURE_FUNCTION holkarte_unused
#else
#define PICTURE_FUNCTION holkarte
#endif

FAKE_EXPORT unsigned char* PICTURE_FUNCTION(const char16_t* code) {
    const std::u16string key(code);
    const auto found = behaviours().find(key);
    const int behaviour = found == behaviours().end() ? Card : found->second;
    switch (behaviour) {
    case Null:
        return nullptr;
    case OneByOne:
        return toBlock(bmp(1, 1, 24, pattern, nullptr));
    case TwoByOne:
        return toBlock(bmp(2, 1, 24, pattern, nullptr));
    case NotBmp:
        return toBlock({'P', 'K', 3, 4, 0, 0, 0, 0});
    case Bits1:
        return toBlock(bmp(5, 4, 1, pattern, nullptr));
    case Bits8:
        return toBlock(bmp(5, 4, 8, pattern, nullptr));
    case Bits16:
        return toBlock(bmp(5, 4, 16, pattern, nullptr));
    case Bits24:
        return toBlock(bmp(5, 4, 24, pattern, nullptr));
    case Bits32:
        return toBlock(bmp(5, 4, 32, pattern, nullptr));
    case TwoByTwo:
        return toBlock(bmp(2, 2, 24, pattern, nullptr));
    default: {
        // The code's two characters as its colour, so every code looks different.
        const Rgb own{uint8_t(key.size() > 0 ? key[0] * 40 : 0),
                      uint8_t(key.size() > 1 ? key[1] * 3 : 0), 90};
        return toBlock(bmp(71, 96, 24, card, &own));
    }
    }
}
