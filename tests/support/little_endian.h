#pragma once
// Little-endian numbers appended to a byte buffer (a std::vector of bytes or
// a QByteArray), for the tests that build RIFF WAVE and BMP files.

#include <cstdint>

namespace testing_support {

template <typename Bytes>
void put16(Bytes& out, std::uint32_t v) {
    using Byte = typename Bytes::value_type;
    out.push_back(static_cast<Byte>(v & 0xFF));
    out.push_back(static_cast<Byte>((v >> 8) & 0xFF));
}

template <typename Bytes>
void put32(Bytes& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

} // namespace testing_support
