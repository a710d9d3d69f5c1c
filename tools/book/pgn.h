// Reading PGN games and replaying their moves with the engine's own rules, for the book builder.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "board/movegen.h"

// One game of a PGN text, replayed from the standard start position.
struct PgnGame {
    int number = 0;  // 1-based position of the game in its text
    int line = 0;    // line of the text on which the game begins
    std::vector<std::pair<std::string, std::string>> tags;
    std::vector<std::string> moves;  // main-line moves as format_move writes them (e2e4, e7e8=q)
    std::string result;              // the game-termination marker, empty when the text has none
    std::string error;               // why the game cannot be used; empty when every move replayed legally
    std::string offending_text;      // the move or text that caused the error
    int error_line = 0;              // line of the offending text
};

// Returns the legal move of the current position that the SAN text names (check and mate signs and
// annotations allowed), or 0 with the reason in *error ("unreadable move", "illegal move", "ambiguous move").
Move find_san_move(std::string_view san, std::string *error);

// Reads every game of text (tag pairs, movetext with comments, variations, NAGs, move numbers and
// results), replays its main line with the engine's rules and calls visit with it; returns the game count.
int read_pgn_games(std::string_view text, const std::function<void(const PgnGame &)> &visit);
