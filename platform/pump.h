#pragma once
// Waits that keep the windows alive: every event is handled as it arrives,
// and between events the thread sleeps in the event dispatcher, so a wait
// costs almost no processor time.

#include <chrono>
#include <functional>

namespace plat {

// A wait without a time limit: only `stop` or a quit ends it.
inline constexpr std::chrono::milliseconds noTimeLimit = std::chrono::milliseconds::max();

// The one way the program handles events outside the event loop. Handles
// pending events at least once (a duration of 0 does just that), then goes
// on handling events as they arrive until `duration` has passed on the
// monotonic clock, or until `stop` (checked after every round of events)
// returns true, or until the application is asked to quit while the wait
// runs. Returns true when the full time has passed.
bool pumpFor(std::chrono::milliseconds duration, const std::function<bool()>& stop = {});

} // namespace plat
