// Setting the engine's position from FEN text (tools and tests only; the engine has no FEN command).
#pragma once

#include <string>

// Sets the global position from fen (game_ply and search_ply 0, no history); returns an empty
// string, or a message saying what is wrong, and then the position is unchanged. It reads the
// text, not the rules: a side not to move that is in check is accepted (stress tests use such).
std::string set_position_from_fen(const std::string &fen);

// Returns the FEN text of the global position (move counters 0 and 1 when unknown).
std::string position_to_fen();
