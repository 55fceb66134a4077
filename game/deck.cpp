/*
 * Builds card codes, reads their values back, and derives each pyramid slot's covering slots from
 * its row and place.
 */
#include "game/deck.h"

namespace game {

std::string cardCode(int suit, int value) {
    static constexpr char hex[] = "0123456789ABCDEF";
    return {static_cast<char>('0' + suit), hex[value & 15]};
}

int codeValue(const std::string& code) {
    if (code.size() < 2) {
        return 0;
    }
    const char c = code[1];
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return 0;
}

SlotPlace slotPlace(int slot) {
    int first = 0;
    // Slot 9 skips the seven slots of the bottom row and lands in row 6, place 2.
    for (int row = waag; row >= 1; --row) {
        if (slot < first + row) {
            return {row, slot - first};
        }
        first += row;
    }
    return {0, 0};
}

Links coverLinks(int slot) {
    const auto [row, place] = slotPlace(slot);
    if (row < 2) {
        return {kein, kein};
    }
    const int f = slot - place + row; // first slot of the row above
    // For slot 9, f is 13, so slots 14 and 15 cover it; a row's end slots have one cover.
    return {place > 0 ? f + place - 1 : kein, place < row - 1 ? f + place : kein};
}

void dazu(aoi& arr, Element v) {
    arr.push_back(v);
}

void weg(aoi& arr) {
    // pop_back on an empty vector is undefined.
    if (!arr.empty()) {
        arr.pop_back();
    }
}

} // namespace game
