/*
 * Looks up the effective user's account name and reads a version stamp out of a file's raw bytes.
 * For the version, the file is mapped and searched for a marker, and each hit goes to a strict
 * parser until one passes; the short form is then cut from that result. Failures come back as an
 * empty string or nullopt, and no state is kept between calls.
 */
#include "platform/system.h"

#include <QByteArrayView>
#include <QFile>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace plat {

QString userName() {
    // sysconf gives -1 when the system states no limit, hence the fallback size.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size <= 0) {
        size = 16384;
    }
    std::vector<char> buffer(static_cast<std::size_t>(size));
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry can yield 0 with found left null, so both are checked. pw_name
    // points into buffer and must be converted before buffer goes.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_name == nullptr) {
        return {};
    }
    return QString::fromLocal8Bit(found->pw_name);
}

namespace {

// Parses "a.b.c.d" followed by NUL at the start of text.
std::optional<FileVersion> parseRecord(QByteArrayView text) {
    unsigned parts[4] = {};
    qsizetype at = 0;
    for (int i = 0; i < 4; ++i) {
        qsizetype digits = 0;
        unsigned value = 0;
        // The five-digit cap keeps value from overflowing; a sixth digit, as in 123456, is left
        // for the separator check to refuse.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 5) {
            value = value * 10 + unsigned(text[at] - '0');
            ++at;
            ++digits;
        }
        if (digits == 0 || value > 0xFFFF || at >= text.size()) {
            return std::nullopt;
        }
        const char next = text[at++];
        if (next != (i < 3 ? '.' : '\0')) {
            return std::nullopt;
        }
        parts[i] = value;
    }
    return FileVersion{parts[0], parts[1], parts[2], parts[3]};
}

} // namespace

std::optional<FileVersion> fileVersion(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0) {
        return std::nullopt;
    }
    // The mapping ends when file is destroyed, so only parsed numbers leave this function.
    const uchar* data = file.map(0, file.size());
    if (data == nullptr) {
        return std::nullopt;
    }
    const QByteArrayView all(reinterpret_cast<const char*>(data), file.size());
    // This function's own copy of the marker is followed by a NUL, not by
    // digits, so every hit is checked.
    static constexpr QByteArrayView marker("VORLO-FILEVERSION:");
    for (qsizetype at = all.indexOf(marker); at >= 0; at = all.indexOf(marker, at + 1)) {
        if (auto version = parseRecord(all.sliced(at + marker.size()))) {
            return version;
        }
    }
    return std::nullopt;
}

QString GetmyVersion(const QString& fileName) {
    const auto version = fileVersion(fileName);
    if (!version) {
        return {};
    }
    const QString full = QStringLiteral("%1.%2.%3.%4")
                             .arg(version->major)
                             .arg(version->minor)
                             .arg(version->release)
                             .arg(version->build);
    return full.left(3);
}

} // namespace plat
