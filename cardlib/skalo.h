#pragma once
// The card library Skalo: one picture per card, drawn on request.
//
// Calling convention of holkarte
//
//   unsigned char* holkarte(const char16_t* code);
//
// code: a NUL-terminated UTF-16 string of two characters, the suit digit
//   "1" to "4" (1 clubs, 2 spades, 3 hearts, 4 diamonds) followed by the value
//   as one upper-case hexadecimal digit "1" to "D" (1 ace, 2 to 10, 11 jack,
//   12 queen, 13 king); "01" asks for the card back.
//
// Result: a block from malloc holding one complete BMP file: the 14-byte file
//   header ("BM", then the size of the whole file in bytes as an unsigned
//   32-bit little-endian number), the 40-byte information header with the
//   width, the height and the bit count, the pixel rows. The block passes to
//   the caller, who releases it with free(); the library keeps nothing of it.
//   Every picture has the same size (skaloWidth x skaloHeight); the card has
//   rounded corners, so each of the four corner pixels lies in a plain
//   background outside the card.
//
// Null: the code is not one of the 53 above, the argument is null, no Qt GUI
//   application runs in the calling process (the library draws with Qt Gui and
//   its fonts), or memory ran out. It may be called from several threads at
//   once: each call draws into a picture of its own.

#include "game/sizes.h"

#include <cstdint>

#if defined(_WIN32)
#define SKALO_EXPORT __declspec(dllexport)
#else
#define SKALO_EXPORT __attribute__((visibility("default")))
#endif

// Twice the table's card size (game/sizes.h), so the program's bilinear
// scaling to 1.0 to 2.0 times that size always reduces (or keeps) and never
// enlarges.
namespace cardlib {
inline constexpr int skaloWidth = 2 * game::breit;
inline constexpr int skaloHeight = 2 * game::hoch;
// The largest side holkartegross draws.
inline constexpr int skaloMaxSide = 4096;
} // namespace cardlib

extern "C" SKALO_EXPORT unsigned char* holkarte(const char16_t* code);

// The same picture drawn at width x height pixels, for screens of another
// density: the program asks for it at its scale times skaloWidth x
// skaloHeight, so its own scaling reduces by the same ratio everywhere.
// Null also for a size outside 2 .. skaloMaxSide on either side.
extern "C" SKALO_EXPORT unsigned char* holkartegross(const char16_t* code, int width, int height);
