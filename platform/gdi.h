#pragma once
// Drawing primitives whose results the windows' pictures rely on to the
// pixel: a two-colour vertical gradient fill and a formatted text call with
// its format flags.

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <cstdint>

namespace plat {

// --- Gradient fill ---------------------------------------------------------

// One gradient vertex: a colour component c (0..255) is stored as c * 256.
struct TriVertex {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint16_t red = 0;
    std::uint16_t green = 0;
    std::uint16_t blue = 0;
    std::uint16_t alpha = 0;
};

// A rectangle between two vertices, given by their indices.
struct GradientRect {
    std::uint32_t upperLeft = 0;
    std::uint32_t lowerRight = 1;
};

inline constexpr std::uint32_t GRADIENT_FILL_RECT_H = 0;
inline constexpr std::uint32_t GRADIENT_FILL_RECT_V = 1;

// Fills each rectangle from its upper-left vertex to its lower-right vertex,
// right and bottom edges excluded, with a linear gradient between the two
// vertex colours: top to bottom in mode GRADIENT_FILL_RECT_V, left to right
// in GRADIENT_FILL_RECT_H. The first and last row (column) carry the two
// vertex colours exactly. Returns false, drawing nothing, for an unknown mode
// or a vertex index out of range.
bool gdiGradientFill(QPainter& dc, const TriVertex* vertices, std::uint32_t vertexCount,
                     const GradientRect* rects, std::uint32_t rectCount, std::uint32_t mode);

// --- Transparent copies ---

// A copy of picture in which every pixel of the colour `key` (alpha
// ignored) is left out; the other pixels keep their alpha.
QImage withoutColour(const QImage& picture, QRgb key);

// --- Text ------------------------------------------------------------------

inline constexpr unsigned DT_LEFT = 0x0;
inline constexpr unsigned DT_CENTER = 0x1;
inline constexpr unsigned DT_RIGHT = 0x2;
inline constexpr unsigned DT_VCENTER = 0x4;
inline constexpr unsigned DT_BOTTOM = 0x8;
inline constexpr unsigned DT_WORDBREAK = 0x10;
inline constexpr unsigned DT_SINGLELINE = 0x20;
inline constexpr unsigned DT_CALCRECT = 0x400;
inline constexpr unsigned DT_NOCLIP = 0x100;
inline constexpr unsigned DT_NOPREFIX = 0x800;

// Draws text into rect with the painter's font and pen colour and no
// background; returns the height of the drawn text in pixels.
//  DT_CENTER / DT_RIGHT: each line centred / right-aligned, else left-aligned.
//  DT_SINGLELINE: one line; line breaks are left out. DT_VCENTER and
//    DT_BOTTOM place that line vertically and need DT_SINGLELINE.
//  Otherwise lines break at "\n" (a "\r" before it is dropped) and, with
//    DT_WORDBREAK, between words where a line is wider than rect.
//  DT_NOCLIP: nothing is clipped to rect (only to the device).
//  Without DT_NOPREFIX "&x" draws x underlined, "&&" draws one "&" and a
//    lone "&" at the end draws nothing.
//  DT_CALCRECT: draws nothing and sets rect's width and height to the
//    extent of the text as it would be laid out.
int drawText(QPainter& dc, const QString& text, QRect& rect, unsigned format);

} // namespace plat
