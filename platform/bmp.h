#pragma once
// The BMP files in which the card library hands over its pictures (see
// cardlib/skalo.h), read from a block of known length.
//
// The format, as read here (all numbers little-endian):
// - File header, 14 bytes: "BM"; the size of the whole file (u32); four
//   reserved bytes; the offset of the pixel rows from the file's start (u32).
// - Information header, its own size first (u32): 12 bytes (the old core
//   header: width and height as u16, planes u16, bit count u16), or 40 bytes
//   and more (width i32; height i32, negative for rows top-down; planes u16;
//   bit count u16; compression u32; image size u32; two resolutions i32;
//   colours used u32; colours important u32; from 52 bytes on the red, green
//   and blue masks, from 56 bytes the alpha mask).
// - Colour masks for compression 3 (bit fields) with a 40-byte header: three
//   u32 right after it.
// - The colour table for 1, 4 and 8 bits: "colours used" entries (all 2^bits
//   when 0) of blue, green, red and a fourth byte (three bytes each with the
//   core header).
// - Pixel rows from the offset on, each padded to a multiple of four bytes,
//   bottom row first unless the height is negative. 16 bits are 5-5-5 and 32
//   bits 8-8-8 (the top byte unused) unless masks say otherwise; 24 bits are
//   blue, green, red.
// Compressed rows (run lengths, embedded JPEG or PNG) are not read.

#include <QImage>

#include <cstddef>

namespace plat {

// Neither a file nor its picture (at three bytes a pixel) may be larger.
inline constexpr std::size_t maxBmpBytes = std::size_t{64} << 20;

// The picture of the BMP file that starts at data, in Format_RGB888. The file
// ends where its header says; null when that lies beyond size bytes, when
// the file or its picture exceeds maxBmpBytes, or when it is no BMP file of
// the kind described above, is cut short or names a colour it has not got.
QImage readBmp(const unsigned char* data, std::size_t size);

} // namespace plat
