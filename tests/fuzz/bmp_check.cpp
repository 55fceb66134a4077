#include "tests/fuzz/bmp_check.h"

#include "platform/bmp.h"

#include <vector>

namespace fuzzcheck {
namespace {

// The file's own length from its header, when it has one.
std::size_t claimedSize(const std::vector<unsigned char>& bytes) {
    if (bytes.size() < 6) {
        return 0;
    }
    return std::size_t(bytes[2]) | std::size_t(bytes[3]) << 8 | std::size_t(bytes[4]) << 16 |
           std::size_t(bytes[5]) << 24;
}

} // namespace

std::string checkBmp(const unsigned char* data, std::size_t size) {
    // Exactly sized copies, so that the address sanitizer sees a read past
    // the end.
    const std::vector<unsigned char> bytes(data, data + size);
    const QImage picture = plat::readBmp(bytes.data(), bytes.size());
    if (!picture.isNull()) {
        if (picture.format() != QImage::Format_RGB888) {
            return "a picture not in 24-bit colour";
        }
        const auto pixels = std::size_t(picture.width()) * std::size_t(picture.height());
        if (picture.width() < 1 || picture.height() < 1 || pixels * 3 > plat::maxBmpBytes) {
            return "a picture beyond the size limit";
        }
    }
    const std::size_t claimed = claimedSize(bytes);
    if (claimed > bytes.size()) {
        return {}; // a block shorter than its file: nothing more to hold it to
    }
    std::vector<unsigned char> longer = bytes;
    longer.insert(longer.end(), 16, 0xA5);
    if (plat::readBmp(longer.data(), longer.size()) != picture) {
        return "bytes after the file changed its picture";
    }
    if (!picture.isNull() && claimed > 0) {
        const std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + long(claimed) - 1);
        if (!plat::readBmp(cut.data(), cut.size()).isNull()) {
            return "a file cut short still gave a picture";
        }
    }
    return {};
}

} // namespace fuzzcheck
