#pragma once
// Small WAVE files made on the spot, for tests that need sounds of a known
// content and length: the one writer of them.

#include "tests/support/little_endian.h"

#include <QByteArray>

#include <cmath>
#include <cstdint>
#include <vector>

namespace testwave {

using testing_support::put16;
using testing_support::put32;

inline QByteArray chunk(const char* id, const QByteArray& body) {
    QByteArray out(id, 4);
    put32(out, quint32(body.size()));
    out += body;
    if (body.size() % 2 == 1) {
        out.append('\0');
    }
    return out;
}

inline QByteArray fmtBody(int rate, int channels, int bits, quint16 tag = 1) {
    QByteArray body;
    put16(body, tag);
    put16(body, quint16(channels));
    put32(body, quint32(rate));
    put32(body, quint32(rate * channels * bits / 8));
    put16(body, quint16(channels * bits / 8));
    put16(body, quint16(bits));
    return body;
}

inline QByteArray riff(const QByteArray& chunks) {
    QByteArray out("RIFF");
    put32(out, quint32(chunks.size() + 4));
    return out + "WAVE" + chunks;
}

inline QByteArray wave(int rate, int channels, int bits, const QByteArray& pcm) {
    return riff(chunk("fmt ", fmtBody(rate, channels, bits)) + chunk("data", pcm));
}

// 16-bit samples as little-endian bytes.
inline QByteArray pcm16(const std::vector<int16_t>& samples) {
    QByteArray out;
    for (int16_t s : samples) {
        put16(out, quint16(s));
    }
    return out;
}

// A sine tone; every sample non-zero, so silence never hides inside it.
inline std::vector<int16_t> tone(int rate, int ms, double hz, double amplitude = 12000) {
    std::vector<int16_t> out(size_t(rate) * size_t(ms) / 1000);
    for (size_t i = 0; i < out.size(); ++i) {
        const double v = amplitude * std::sin(2 * M_PI * hz * double(i) / rate);
        out[i] = int16_t(v >= 0 ? std::max(1.0, v) : std::min(-1.0, v));
    }
    return out;
}

// Samples that never repeat within the clip, so any shift or gap shows.
inline std::vector<int16_t> ramp(size_t count) {
    std::vector<int16_t> out(count);
    for (size_t i = 0; i < count; ++i) {
        out[i] = int16_t(1 + (i * 7) % 30000);
    }
    return out;
}

} // namespace testwave
