#pragma once
// The generator's three makers. Everything is computed from code, the same
// bytes on every run: pictures with QPainter, sounds by synthesis.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <string_view>

namespace res::art {

// A picture of the catalogue in its size, 24-bit; null for an unknown name.
QImage drawPicture(std::string_view name);
// The same picture drawn at another size (for a screen of another density):
// drawn anew in its own coordinates scaled to the size, not resampled.
QImage drawPicture(std::string_view name, QSize size);

// A 32x32 pointer shape with alpha; null for an unknown name.
QImage drawCursor(std::string_view name);
// The same shape drawn on a square of `side` pixels.
QImage drawCursor(std::string_view name, int side);

// The complete RIFF WAVE file of a sound; empty for an unknown name.
QByteArray synthesiseWave(std::string_view name);

} // namespace res::art
