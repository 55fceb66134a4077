#pragma once
// The pointer ids the window registers at start-up and every window gives
// its elements.

namespace game {

// Pointer ids registered at start-up.
enum Cursor : int {
    noCursor = 0,     // screen-wide only: every element shows its own again
    busyCursor = 98,  // hourglass
    clickCursor = 99, // the element can be clicked
    idleCursor = 100, // the element cannot be clicked
};

} // namespace game
