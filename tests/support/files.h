#pragma once
// What a file holds, for tests that check what was written.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace testing_support {

// The file's bytes; empty when it is missing or cannot be read.
inline QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace testing_support
