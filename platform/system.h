#pragma once
// What the program asks of the operating system about itself and its user.

#include <QString>

#include <optional>

namespace plat {

// The account name of the effective user; empty when it cannot be read.
QString userName();

// A file version: major, minor, release, build.
struct FileVersion {
    unsigned major = 0;
    unsigned minor = 0;
    unsigned release = 0;
    unsigned build = 0;
};

// The version record embedded in an executable: the text
// "VORLO-FILEVERSION:" followed by four decimal numbers joined by full stops
// and a NUL (app/version_record.cpp puts it into the program). nullopt when
// the file cannot be read or carries no such record.
std::optional<FileVersion> fileVersion(const QString& fileName);

// The first three characters of "major.minor.release.build" of the named
// file's version; empty when it has none. For version 1.0.0.0: "1.0".
QString GetmyVersion(const QString& fileName);

} // namespace plat
