#pragma once
// Start-up work that the window needs but that does not need the window,
// started early on worker threads so that it overlaps the program's own
// start-up instead of waiting for its turn on the GUI thread, and what the
// start-up leaves behind handed back.

#include "platform/workers.h"

namespace plat {

// Loads the system's font configuration (fontconfig's, parsing its files
// takes most of filling Qt's font database where fonts are few) on a worker
// thread. It needs no application object, so it loads while that is made.
// Where fontconfig is not Qt's font source it does nothing.
void loadFontConfigurationAhead();
// Waits for that, should it still run: called before the first text is
// measured, as Qt loading the configuration meanwhile would load all of it a
// second time.
void waitForFontConfiguration();

// Connects to the session bus on a worker thread, where one runs. Qt's
// accessibility bridge connects there as the first window is shown, and the
// GUI thread waits for that connection; started early, that wait overlaps the
// start-up. A bus that has to be started first (autolaunch, where no bus is
// named) is left to Qt. Does not wait for the connection when it goes.
void connectSessionBusAhead();

// The worker threads serve the start-up: the program's own end with their
// jobs, Qt's (which converts large pictures) once idle for workerIdleLimit
// ms, and what each kept for itself (its stack, its caches) goes with it.
// They share a few of the allocator's arenas instead of keeping one each,
// whose unused remains would stay with the process; and what is freed at the
// end of an arena goes back beyond allocatorTrimBytes, where the allocator
// would otherwise keep up to twice the largest block it ever mapped (a
// full-screen picture) at the end of each. Call it before any other thread
// starts.
inline constexpr int workerIdleLimit = 500;
inline constexpr int allocatorArenas = 4;
inline constexpr int allocatorTrimBytes = 128 * 1024;
void letIdleWorkersEnd();

// Hands memory that the start-up has freed back to the system; called once
// the start-up work is over, as the allocator keeps it otherwise.
void returnFreedMemory();

} // namespace plat
