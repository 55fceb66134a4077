#pragma once
// What a settings file must look like after any end of the program.

#include <QByteArray>
#include <QString>

namespace soak {

// "" when the text parses as the program writes it: only sections, keys and
// blank lines; "PRZ" a number from 1 to 2 and "Ton" 0 or 1 in "Setup"; the
// score list either absent or complete, with names of 25 characters and the
// points best first. Else what is wrong.
QString checkSettingsText(const QByteArray& text);

// The same for the file; a missing file is wrong too, since every end of the
// program writes it.
QString checkSettings(const QString& path);

} // namespace soak
