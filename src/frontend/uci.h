// The UCI protocol: lines in, replies out through the host port.
//
// Two threads may share it. The input reader hands every line to uci_accept as it arrives:
// isready, stop and ponderhit are answered there at once, also while a search runs; every other
// line goes, in order, to uci_execute on the engine's thread, where go searches until it ends.
// With one thread, uci_take_line does both.
#pragma once

#include <cstdint>

// What uci_accept returns.
constexpr int UCI_ANSWERED = 0;  // the line was dealt with; nothing more to do
constexpr int UCI_QUEUED = 1;    // the line is for uci_execute, after the lines before it

// Called on the engine's thread when an open-ended search (go infinite, go ponder) ends before
// stop or ponderhit; returns once uci_search_released() holds. Null: the move is given at once.
extern void (*uci_wait_hook)();

// Called on the engine's thread as the search of a go begins (not a book move's), once every
// line the go printed before it is out. Null: nothing.
extern void (*uci_search_hook)();

// Sets up the engine for a conversation: fresh keys, the start position, the default options.
void uci_begin();

// Takes a line as it arrives, on the input reader's thread; returns UCI_ANSWERED or UCI_QUEUED.
int uci_accept(const char *line);

// Carries out one queued line on the engine's thread; returns 0 after quit, else 1.
int uci_execute(const char *line);

// Accepts a line and, when it is queued, carries it out; returns 0 after quit, else 1.
int uci_take_line(const char *line);

// Returns 1 when the search that is running may give its move: stop, quit or (pondering) ponderhit came.
int uci_search_released();

// The seed a Level Seed of 0 plays the game under way by: drawn as the conversation begins and at
// each ucinewgame. Setting it (not to 0) carries a game over to another copy of the engine.
std::uint32_t uci_game_seed();
void uci_set_game_seed(std::uint32_t seed);
