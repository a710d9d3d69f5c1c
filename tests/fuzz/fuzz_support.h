// What the fuzz targets share: a quiet host, a clock that always runs out, a scratch book
// directory and a game chosen by the input's bytes.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// A print_formatted callback: formats the engine's output and shows it on standard output only
// when POCKETKNIGHT_FUZZ_ECHO is set, to study a corpus entry.
std::int32_t print_maybe_echoed(void *context, const char *format, va_list args);

// Aborts unless the game state a conversation left is sound: the game ply within the record, no
// search under way and the kept state in step with the board.
void check_game_state_sound();

// Makes the engine's output go nowhere (formatted all the same, so bad formats still show).
void install_quiet_host();

// Installs a tick that advances by more than half the current time budget at every read,
// so that a search runs out of time at its second clock poll whatever budget it was given.
void install_racing_clock();

// Returns a fresh directory (ending in '/') for book.txt, the same one for the whole run.
const std::string &scratch_directory();

// Writes size bytes of data as book.txt in the scratch directory.
void write_book(const std::uint8_t *data, std::size_t size);

// Sets up the start position and plays one legal move per byte, the byte choosing among the
// legal moves; returns the number of bytes used (the first byte says how many plies follow).
std::size_t play_game_from_bytes(const std::uint8_t *data, std::size_t size, int max_plies);

// Aborts when the root move list is not the one generate_moves gives for the position.
void check_root_list_is_fresh();

}  // namespace fuzz
