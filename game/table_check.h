#pragma once
// The whole-state check of a table: every card in exactly one place, each
// pile list matching the cards lying there, lock counts matching what still
// covers each card. It reads the table only through TableOps, so the test
// table and the real window are held to the same rules.

#include "game/spiel.h"

#include <string>

namespace game {

// True when no action runs and a dealt game is on: then every card must lie
// where the lists and counts say.
bool atRest(const Spiel& g);

// What is wrong with the table, or "". Without strict only what holds in the
// middle of any action is checked (the deal order is a permutation, no card
// is twice in a list, the score is not negative, the selection count is in
// range).
std::string checkTable(const Spiel& g, bool strict);

// Flags, counters, lists and every card element's place, one block of text
// for a report of a broken check.
std::string describeTable(const Spiel& g);

} // namespace game
