#pragma once
// Writing the sound files: RIFF WAVE with one PCM format chunk (mono,
// 16 bits, little-endian) and the sample data. A file that must be larger
// than those two chunks carries a LIST/INFO chunk with a comment, placed
// before the data, that makes up the difference.

#include "resources/catalogue.h"

#include <QByteArray>
#include <cstdint>
#include <string_view>
#include <vector>

namespace res::art {

inline constexpr int plainHeaderSize = 44;
// The smallest LIST chunk: its header, "INFO", one empty sub-chunk.
inline constexpr int smallestInfoChunk = 20;

// How many samples a sound of the catalogue holds: what fills its file after
// a plain header when that matches its length, else its length in samples.
int sampleCount(const res::SoundEntry& entry);

// The file of `samples` at `sampleRate`, exactly `fileSize` bytes long.
QByteArray waveFile(const std::vector<std::int16_t>& samples, int sampleRate, int fileSize,
                    std::string_view comment);

} // namespace res::art
