#pragma once
// The properties the BMP reader keeps for any bytes: it never reads past the
// block, a picture it gives is whole and within the size limit, the file ends
// where its header says (bytes after it change nothing), and a file cut short
// of that gives no picture.

#include <cstddef>
#include <string>

namespace fuzzcheck {

// An empty text when every property holds, else what broke.
std::string checkBmp(const unsigned char* data, std::size_t size);

} // namespace fuzzcheck
