#pragma once
// Start-up work that the window needs but that does not need the window,
// started early on worker threads so that it overlaps the program's own
// start-up instead of waiting for its turn on the GUI thread.

#include "platform/workers.h"

#include <QStringList>

namespace plat {

// Loads the system's font configuration (fontconfig's, parsing its files
// takes most of filling Qt's font database where fonts are few) on a worker
// thread. It needs no application object, so it loads while that is made;
// Qt's font database then finds it loaded. Where fontconfig is not Qt's
// font source it does nothing.
void loadFontConfigurationAhead();

// Fills Qt's font database (which loads the system's font configuration
// first, or waits for loadFontConfigurationAhead to have done so) and
// resolves the families once, on a worker thread, so that the first text the
// GUI thread measures does not wait for any of it. One job, as two threads
// loading the configuration at once would each load all of it. Needs the
// application object. Waits for that work, should it still run, when it
// goes.
class FontsAhead {
public:
    explicit FontsAhead(const QStringList& families);
    ~FontsAhead();
    FontsAhead(const FontsAhead&) = delete;
    FontsAhead& operator=(const FontsAhead&) = delete;

private:
    Background<bool> fonts_;
};

// Connects to the session bus on a worker thread, where one runs. Qt's
// accessibility bridge connects there as the first window is shown, and the
// GUI thread waits for that connection; started early, that wait overlaps the
// start-up. A bus that has to be started first (autolaunch, where no bus is
// named) is left to Qt. Does not wait for the connection when it goes.
void connectSessionBusAhead();

// The worker threads serve the start-up: once idle for workerIdleLimit ms
// they end, and what each kept for itself (its stack, its font caches) goes
// with it. They share a few of the allocator's arenas instead of keeping one
// each, whose unused remains would stay with the process; and what is freed
// at the end of an arena goes back beyond allocatorTrimBytes, where the
// allocator would otherwise keep up to twice the largest block it ever
// mapped (a full-screen picture) at the end of each. Call it before any
// other thread starts.
inline constexpr int workerIdleLimit = 500;
inline constexpr int allocatorArenas = 4;
inline constexpr int allocatorTrimBytes = 128 * 1024;
void letIdleWorkersEnd();

// Hands memory that the start-up has freed back to the system; called once
// the start-up work is over, as the allocator keeps it otherwise.
void returnFreedMemory();

} // namespace plat
