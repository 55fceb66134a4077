#pragma once

#include "game/table_ops.h"

#include <cstdint>
#include <functional>

namespace game {

// Slides element e to wohin in steps of 1/ps of the distance, waiting ps ms
// and handling events after every step. Moves nothing when running() is
// false at the call; once it turns false (or the application quits) the
// remaining steps follow without waiting. abandoned() (optional) stops the
// slide where it is: the element no longer belongs to the game that moved it.
void rutsch(TableOps& ops, Element e, Point wohin, std::uint32_t ps,
            const std::function<bool()>& running, const std::function<bool()>& abandoned = {});

// Waits at least c ms, handling events meanwhile.
void pause(TableOps& ops, std::uint32_t c);

} // namespace game
