#pragma once
// Reports in a program's error output that fail a soak run.

#include <QByteArray>
#include <QString>

namespace soak {

// The line of the first report of a sanitizer or of the table's own check
// in the error output, else "".
QString findReport(const QByteArray& errorOutput);

} // namespace soak
