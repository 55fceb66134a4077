#pragma once
// Little-endian numbers at an offset of a block of known length, as the
// files the program reads from outside store them (RIFF WAVE, BMP). A read
// past the block's end gives nothing.

#include <QByteArrayView>
#include <QtEndian>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace plat {

class LittleEndianBytes {
public:
    LittleEndianBytes(const unsigned char* data, std::size_t size)
        : data_(data)
        , size_(size) {}
    explicit LittleEndianBytes(QByteArrayView bytes)
        : LittleEndianBytes(reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<std::size_t>(bytes.size())) {}

    std::size_t size() const { return size_; }
    const unsigned char* at(std::size_t offset) const { return data_ + offset; }
    bool holds(std::uint64_t offset, std::uint64_t length) const {
        return offset <= size_ && length <= size_ - offset;
    }
    std::optional<std::uint32_t> u32(std::size_t offset) const {
        if (!holds(offset, 4)) {
            return std::nullopt;
        }
        return qFromLittleEndian<std::uint32_t>(data_ + offset);
    }
    std::optional<std::uint16_t> u16(std::size_t offset) const {
        if (!holds(offset, 2)) {
            return std::nullopt;
        }
        return qFromLittleEndian<std::uint16_t>(data_ + offset);
    }

private:
    const unsigned char* data_;
    std::size_t size_;
};

} // namespace plat
