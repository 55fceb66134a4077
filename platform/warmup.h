#pragma once
// Start-up work that the window needs but that does not need the window,
// started early on worker threads so that it overlaps the program's own
// start-up instead of waiting for its turn on the GUI thread.

#include <QStringList>

namespace plat {

// Reads the system's font configuration (fontconfig) on a worker thread.
// Needs no application object, so it can start before the window system is
// reached; Qt's font database, filled later, finds the configuration loaded.
void loadFontConfigurationAhead();

// Fills Qt's font database on a worker thread and resolves the families
// once, so that the first text the GUI thread measures does not wait for
// either. Needs the application object.
void fillFontDatabaseAhead(const QStringList& families);

} // namespace plat
