#include "game/slide.h"

#include <cassert>
#include <cmath>

namespace game {
namespace {

float stepOf(int distance, std::uint32_t ps) {
    auto s = static_cast<float>(static_cast<double>(distance) / static_cast<double>(ps));
    // Every axis that has to move moves at least one pixel per step.
    if (s > -1.0f && s < 0.0f) {
        s = -1.0f;
    } else if (s > 0.0f && s < 1.0f) {
        s = 1.0f;
    }
    return s;
}

// One step along one axis from the current integer position, ties to even;
// an overshoot is set back onto the target.
int stepAxis(int pos, int target, float step) {
    if (pos == target || step == 0.0f) {
        return target; // an axis moved by someone else mid-slide is put back at once
    }
    int next = static_cast<int>(std::nearbyint(static_cast<double>(pos) + step));
    if ((step < 0 && next < target) || (step > 0 && next > target)) {
        next = target;
    }
    return next;
}

} // namespace

void rutsch(TableOps& ops, Element e, Point wohin, std::uint32_t ps,
            const std::function<bool()>& running, const std::function<bool()>& abandoned) {
    assert(ps > 0);
    auto gone = [&] { return abandoned && abandoned(); };
    if (!running() || gone()) {
        return;
    }
    const float stepw = stepOf(wohin.x - ops.left(e), ps);
    const float steps = stepOf(wohin.y - ops.top(e), ps);
    do {
        const int x = ops.left(e);
        if (x != wohin.x) {
            ops.setLeft(e, stepAxis(x, wohin.x, stepw));
        }
        const int y = ops.top(e);
        if (y != wohin.y) {
            ops.setTop(e, stepAxis(y, wohin.y, steps));
        }
        ops.pumpUntil(ops.tickCount() + ps,
                      [&] { return ops.terminating() || !running() || gone(); });
        if (gone()) {
            return;
        }
    } while (ops.left(e) != wohin.x || ops.top(e) != wohin.y);
}

void pause(TableOps& ops, std::uint32_t c) {
    ops.pumpUntil(ops.tickCount() + c, [] { return false; });
}

} // namespace game
