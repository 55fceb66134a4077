#pragma once
// The program's one colour type and its named colours.

#include <cstdint>

namespace game {

// 24-bit $BBGGRR values, red in the lowest byte. The platform layer also
// names the desktop's system colours in this type (high byte $FF).
using Colour = std::uint32_t;

// --- the rules: start button and score --------------------------------------
inline constexpr Colour frb1 = 16751001; // $FF9999 start button: a game can start
inline constexpr Colour frb2 = 10066431; // $9999FF start button during a game
inline constexpr Colour frb3 = 15357000; // $EA5448 start button after a game
inline constexpr Colour grn = 8454016;   // $80FF80 score after a gain
inline constexpr Colour colr = 8421631;  // $8080FF score after a penalty
inline constexpr Colour gelb = 65535;    // $00FFFF resting score and clock colour

// --- the table's labels -----------------------------------------------------
inline constexpr Colour punkteFarbe = 7468283;   // $71F4FB face of the score
inline constexpr Colour wertFarbe = 8454143;     // $80FFFF face of the pair value and clock
inline constexpr Colour hintFarbe = 15126973;    // $E6D1BD the hint line
inline constexpr Colour versionFarbe = 13737611; // $D19E8B the version line

// --- the push buttons -------------------------------------------------------
inline constexpr Colour rahmenFarbe = 3257087; // $31B2FF hover frame of every button
inline constexpr Colour knopfSchrift =
    16777214; // $FFFFFE words on the table's and the list's buttons
inline constexpr Colour hellsteFarbe =
    16777200;                              // $FFFFF0 the lightest text, shadow and ring of a button
inline constexpr Colour okFarbe = 8421631; // $8080FF the notice's OK button
inline constexpr Colour okSchrift = 16776701;       // $FFFDFD its words
inline constexpr Colour leerenFarbe = 16403454;     // $FA4BFE "Liste leeren"
inline constexpr Colour schliessenFarbe = 15357000; // $EA5448 "Schließen"

} // namespace game
