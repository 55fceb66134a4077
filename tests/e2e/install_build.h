#pragma once
// This build installed as a player installs it, into a prefix of the test's.

#include <QByteArray>
#include <QString>

namespace e2e {

// Installs this build into prefix by its own install rules (cmake
// --install, the game's component); true when that succeeded. log gets
// what the install printed.
bool installBuild(const QString& prefix, QByteArray& log);

} // namespace e2e
