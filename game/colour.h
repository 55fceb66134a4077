#pragma once
// The program's one colour type and the colours the rules give the table.

#include <cstdint>

namespace game {

// 24-bit $BBGGRR values, red in the lowest byte. The platform layer also
// names the desktop's system colours in this type (high byte $FF).
using Colour = std::uint32_t;

// --- start button and score -------------------------------------------------
inline constexpr Colour frb1 = 16751001; // $FF9999 start button: a game can start
inline constexpr Colour frb2 = 10066431; // $9999FF start button during a game
inline constexpr Colour frb3 = 15357000; // $EA5448 start button after a game
inline constexpr Colour grn = 8454016;   // $80FF80 score after a gain
inline constexpr Colour colr = 8421631;  // $8080FF score after a penalty
inline constexpr Colour gelb = 65535;    // $00FFFF resting score and clock colour

} // namespace game
