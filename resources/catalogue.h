#pragma once
// Every resource the executable carries, with the facts its users rely on:
// picture sizes and whether a picture is drawn colour-keyed, cursor hot
// spots, and the sound files' sizes, rates and lengths. The generator makes
// exactly these, the lookup finds exactly these.

#include "game/sizes.h"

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

// A picture the table lays out, at the size the layout takes it at.
constexpr PictureEntry laidOut(std::string_view name, game::Size size, bool keyed) {
    return {name, size.width, size.height, keyed};
}

// The notices and the textures are not laid out by the rules; their sizes are
// said here alone.
inline constexpr int noticeWidth = 335;
inline constexpr int noticeHeight = 200;
inline constexpr int textureSide = 80;

namespace picture = game::picture;
inline constexpr std::array<PictureEntry, 19> pictureTable{{
    laidOut("obenm", picture::obenm, false),
    laidOut("aus", picture::aus, true),
    laidOut("min", picture::min, true),
    laidOut("sym", picture::sym, false),
    laidOut("brett", picture::brett, true),
    laidOut("pfeil", picture::pfeil, true),
    laidOut("pfeil2", picture::pfeil, true),
    laidOut("schrift", picture::schrift, true),
    laidOut("txt", picture::txt, true),
    {"hinweis", noticeWidth, noticeHeight, false},
    {"abbruch", noticeWidth, noticeHeight, false},
    laidOut("rahmen", picture::rahmen, true),
    {"hig", textureSide, textureSide, false},
    {"grau", textureSide, textureSide, false},
    {"higg", textureSide, textureSide, false},
    laidOut("lsph", picture::lsp, true),
    laidOut("lspo", picture::lsp, true),
    laidOut("lspu", picture::lsp, true),
    laidOut("lspd", picture::lsp, true),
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
