// libFuzzer target: any bytes as a settings file.
#include "tests/fuzz/profile_check.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string failure = fuzzcheck::checkProfileText(
        QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        // libFuzzer takes the abort for a crash and keeps the input; a plain return would count
        // the run as passed.
        std::abort();
    }
    return 0;
}
