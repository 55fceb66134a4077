/*
 * Builds a mono 16-bit WAVE file of a given byte size in memory, and works out how many samples a
 * catalogue entry needs. The header is appended in file order through put32 and put16, which write
 * the lowest byte first on any host. Bytes not needed for header and samples go to infoChunk.
 */
#include "resources/art/wave_file.h"

#include <cassert>
#include <cmath>
#include <cstdlib>

namespace res::art {

int sampleCount(const res::SoundEntry& entry) {
    const int plain = (entry.byteSize - plainHeaderSize) / 2;
    const double plainMs = 1000.0 * plain / entry.sampleRate;
    if (std::abs(plainMs - entry.lengthMs) <= 0.5) {
        return plain;
    }
    // For "ende", 11484 samples would last 520.8 ms, not 518, so the length decides: 11422
    // samples, which leaves 124 bytes for the info chunk.
    return static_cast<int>(std::lround(entry.lengthMs * entry.sampleRate / 1000.0));
}

namespace {

void put32(QByteArray& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.append(static_cast<char>((v >> (8 * i)) & 0xff));
    }
}

void put16(QByteArray& out, std::uint16_t v) {
    out.append(static_cast<char>(v & 0xff));
    out.append(static_cast<char>(v >> 8));
}

// A LIST/INFO chunk of exactly `size` bytes (even, at least
// smallestInfoChunk) holding the comment, cut or padded with zeros.
QByteArray infoChunk(int size, std::string_view comment) {
    const int textSize = size - smallestInfoChunk;
    QByteArray text(comment.data(), static_cast<qsizetype>(comment.size()));
    // Cutting one byte short leaves room for a closing zero.
    text = text.left(textSize - 1);
    text.append(QByteArray(textSize - text.size(), '\0'));
    QByteArray chunk("LIST");
    // A chunk's size field leaves out its own 8-byte header.
    put32(chunk, static_cast<std::uint32_t>(size - 8));
    chunk.append("INFOICMT");
    put32(chunk, static_cast<std::uint32_t>(textSize));
    chunk.append(text);
    return chunk;
}

} // namespace

QByteArray waveFile(const std::vector<std::int16_t>& samples, int sampleRate, int fileSize,
                    std::string_view comment) {
    const int dataSize = static_cast<int>(samples.size()) * 2;
    const int extra = fileSize - plainHeaderSize - dataSize;
    // A surplus of 1 to 19 bytes cannot hold a chunk, and a negative one means the samples do not
    // fit.
    assert(extra == 0 || (extra >= smallestInfoChunk && extra % 2 == 0));

    QByteArray out("RIFF");
    put32(out, static_cast<std::uint32_t>(fileSize - 8));
    out.append("WAVEfmt ");
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // one channel
    put32(out, static_cast<std::uint32_t>(sampleRate));
    put32(out, static_cast<std::uint32_t>(sampleRate * 2));
    put16(out, 2);  // bytes per sample frame
    put16(out, 16); // bits per sample
    if (extra > 0) {
        out.append(infoChunk(extra, comment));
    }
    out.append("data");
    put32(out, static_cast<std::uint32_t>(dataSize));
    for (const std::int16_t s : samples) {
        // The cast keeps the bit pattern: -2 becomes 0xfffe and is written as fe ff.
        put16(out, static_cast<std::uint16_t>(s));
    }
    assert(out.size() == fileSize);
    return out;
}

} // namespace res::art
