/*
 * Finds the marker that occurs earliest in the output, whatever its place in the list, and returns
 * the whole line around it.
 */
#include "tests/soak/reports.h"

namespace soak {

QString findReport(const QByteArray& errorOutput) {
    static const char* const markers[] = {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                                          "runtime error:", "broken table state"};
    qsizetype first = -1;
    for (const char* marker : markers) {
        const qsizetype at = errorOutput.indexOf(marker);
        if (at >= 0 && (first < 0 || at < first)) {
            first = at;
        }
    }
    if (first < 0) {
        return {};
    }
    // With no newline before the marker, lastIndexOf() gives -1 and the line starts at 0.
    const qsizetype start = errorOutput.lastIndexOf('\n', first) + 1;
    const qsizetype end = errorOutput.indexOf('\n', first);
    return QString::fromLocal8Bit(errorOutput.mid(start, end < 0 ? -1 : end - start));
}

} // namespace soak
