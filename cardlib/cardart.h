#pragma once
// The drawing of the card pictures, at any size; the library's entry point
// draws them at its one size.

#include <QImage>
#include <QSize>
#include <optional>

namespace cardlib {

enum class Suit { Clubs = 1, Spades, Hearts, Diamonds };

struct Face {
    Suit suit = Suit::Clubs;
    int value = 1; // 1 ace .. 10, 11 jack, 12 queen, 13 king
};

// A face for a card code ("1".."4" then "1".."D"), nothing for the back or an
// unknown code.
std::optional<Face> faceOf(const char16_t* code);
bool isBackCode(const char16_t* code);

// Opaque pictures in Format_RGB32; outside the card's rounded outline lies the
// plain background colour.
QImage drawFace(Face face, QSize size);
QImage drawBack(QSize size);

// Close to the outline's colour, so the antialiased rim blends into the outline.
inline constexpr unsigned backgroundRgb = 0x303848;

// The back's field, its lattice and its frame, and the red suits: the
// program's icon shows the same cards.
inline constexpr unsigned backFieldRgb = 0x1a347c;   // 26, 52, 124
inline constexpr unsigned backLatticeRgb = 0xc8aa50; // 200, 170, 80
inline constexpr unsigned backFrameRgb = 0xf0dc96;   // 240, 220, 150
inline constexpr unsigned redSuitRgb = 0xc8161e;     // 200, 22, 30

} // namespace cardlib
