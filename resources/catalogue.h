#pragma once
// Every resource the executable carries, with the facts its users rely on:
// picture sizes and whether a picture is drawn colour-keyed, cursor hot
// spots, and the sound files' sizes, rates and lengths. The generator makes
// exactly these, the lookup finds exactly these.

#include <array>
#include <string_view>

namespace res {

struct PictureEntry {
    std::string_view name;
    int width = 0;
    int height = 0;
    // Drawn leaving out every pixel of the colour of its bottom-left pixel.
    bool keyed = false;
};

struct CursorEntry {
    std::string_view name;
    int hotX = 0;
    int hotY = 0;
};

struct SoundEntry {
    std::string_view name;
    int byteSize = 0; // of the whole RIFF file
    int sampleRate = 0;
    int lengthMs = 0; // of the sample data, to the nearest millisecond
};

inline constexpr int cursorSize = 32;

// The sizes of the program's icon, each drawn for its size; the desktop's
// icon theme takes the same pictures.
inline constexpr std::array<int, 7> iconSizes{16, 24, 32, 48, 64, 128, 256};

inline constexpr std::array<PictureEntry, 19> pictureTable{{
    {"obenm", 33, 60, false},     {"aus", 40, 40, true},        {"min", 40, 40, true},
    {"sym", 32, 32, false},       {"brett", 191, 109, true},    {"pfeil", 29, 27, true},
    {"pfeil2", 29, 27, true},     {"schrift", 166, 34, true},   {"txt", 629, 630, true},
    {"hinweis", 335, 200, false}, {"abbruch", 335, 200, false}, {"rahmen", 71, 96, true},
    {"hig", 80, 80, false},       {"grau", 80, 80, false},      {"higg", 80, 80, false},
    {"lsph", 40, 40, true},       {"lspo", 40, 40, true},       {"lspu", 40, 40, true},
    {"lspd", 40, 40, true},
}};

inline constexpr std::array<CursorEntry, 3> cursorTable{{
    {"blau", 0, 0},
    {"gelb", 0, 7},
    {"glass", 0, 0},
}};

inline constexpr std::array<SoundEntry, 11> soundTable{{
    {"anf", 2392, 16000, 73},
    {"arrow", 3522, 44100, 39},
    {"bite", 8588, 22050, 194},
    {"click", 750, 11025, 32},
    {"ende", 23012, 22050, 518},
    {"f3", 27460, 22050, 619},
    {"karten", 88094, 16000, 2752},
    {"los", 11928, 11025, 529},
    {"los2", 13756, 11025, 612},
    {"ut", 22540, 22050, 510},
    {"zsch", 3548, 8000, 219},
}};

} // namespace res
