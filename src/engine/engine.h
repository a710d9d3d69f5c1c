// The engine as every front end uses it: one game (new, from FEN text, its moves played and
// taken back as text), its legal moves, its result, and searches under limits with a report per
// iteration and a stop. A front end includes this header, the host port and the platform, and
// nothing else of the core; the types it passes (Move, IterationReport, SearchHooks), the result
// codes and the score and time constants (MATE_SCORE, MATE_BOUND, UNLIMITED_TIME_MS) come from
// the headers below, which own them.
#pragma once

#include <cstdint>

#include "board/gameend.h"
#include "search/driver.h"
#include "search/lines.h"
#include "search/strength.h"

// The game record: ENGINE_HISTORY_CAPACITY records, of which a game uses at most
// ENGINE_PLY_LIMIT (one always stays free for the result's trial move).
constexpr int ENGINE_HISTORY_CAPACITY = 1024;
constexpr int ENGINE_PLY_LIMIT = ENGINE_HISTORY_CAPACITY - 1;
// The deepest iteration a search can reach.
constexpr int ENGINE_DEPTH_LIMIT = 32;
// Room for the longest text engine_fen writes, and its NUL.
constexpr int ENGINE_FEN_CAPACITY = 96;
// The sides, as engine_side_to_move gives them; ENGINE_NEITHER is neither side.
constexpr int ENGINE_WHITE = 0;
constexpr int ENGINE_BLACK = 1;
constexpr int ENGINE_NEITHER = 2;

// What engine_play_move, engine_play_text and engine_play_turn return besides a result of
// board/gameend.h (GAME_GOES_ON and up): the move was refused, the engine found no move, the
// game is full.
constexpr int GAME_MOVE_REFUSED = -1;
constexpr int GAME_NO_MOVE = -2;
constexpr int GAME_FULL = -3;

// How move text is read and written.
// MOVE_TEXT_COORDINATES: e2e4, e7e8=q when written; when read, squares then an optional
//   promotion letter of either case, with or without '=' (a queen when none), the rest ignored.
// MOVE_TEXT_UCI: e2e4, e7e8q, and when read exactly that: the promotion piece must be named.
// MOVE_TEXT_SAN: Nf3, exd6, O-O, b8=N, Qh5#; read with or without check marks and annotations.
// MOVE_TEXT_ANY (reading only): the whole text as coordinates, or else SAN.
constexpr int MOVE_TEXT_COORDINATES = 0;
constexpr int MOVE_TEXT_UCI = 1;
constexpr int MOVE_TEXT_SAN = 2;
constexpr int MOVE_TEXT_ANY = 3;

// The limits of the searches that follow; a limit not wanted is left at its ENGINE_NO_LIMITS
// value. Fields may be added here (a strength level, several variations): start from
// ENGINE_NO_LIMITS and set what is wanted.
struct EngineLimits {
    std::int32_t depth;    // the deepest iteration, 1 to ENGINE_DEPTH_LIMIT
    std::int32_t time_ms;  // the budget from the start of the search; UNLIMITED_TIME_MS for none
    std::uint32_t nodes;   // stop at the first clock poll at or past this many nodes; 0 for none
    int clock_held;        // nonzero: the budget does not run until engine_start_clock (infinite, ponder)
};
constexpr EngineLimits ENGINE_NO_LIMITS = {ENGINE_DEPTH_LIMIT, UNLIMITED_TIME_MS, 0, 0};

// How the searches that follow play: `lines` best lines reported (1 to ENGINE_LINES_MAX), at the
// strength level of elo (ENGINE_FULL_STRENGTH, or ENGINE_ELO_MIN to ENGINE_ELO_MAX, clamped), seed
// choosing among a level's moves. One line at full strength is the one-line search exactly.
// There are ENGINE_LEVEL_COUNT named levels (engine_level_elo); an Elo between two of them plays
// between them.
struct EnginePlay {
    int lines;
    std::int32_t elo;
    std::uint32_t seed;
};
constexpr int ENGINE_LINES_MAX = LINES_MAX;
constexpr std::int32_t ENGINE_FULL_STRENGTH = 0;
constexpr std::int32_t ENGINE_ELO_MIN = STRENGTH_ELO_MIN;
constexpr std::int32_t ENGINE_ELO_MAX = STRENGTH_ELO_MAX;
constexpr int ENGINE_LEVEL_COUNT = STRENGTH_LEVEL_COUNT;
constexpr EnginePlay ENGINE_FULL_PLAY = {1, ENGINE_FULL_STRENGTH, 0};

// Sets up the engine once: fresh hash keys, a new game, ENGINE_NO_LIMITS and ENGINE_FULL_PLAY (a
// front end sets its own before it searches); an open book stays open.
void engine_init();

// Starts a new game from the start position.
void engine_new_game();

// Starts a new game from the position of FEN text; returns null, or the reader's message naming
// the bad field, and then the game is unchanged.
const char *engine_set_fen(const char *fen);

// Starts a new game as engine_set_fen does, or from the board field alone (a placement-only FEN,
// as other tools accept it), completed as White to move, with every castling right whose king
// and rook stand on their starting squares, no en-passant square, half-move clock 0 and move 1;
// *completed is 1 when the text was such a placement and was read, else 0.
const char *engine_set_fen_or_placement(const char *fen, int *completed);

// Returns the FEN text of the game position (move number 1) in a buffer the next call overwrites.
const char *engine_fen();

// The notations one by one, as engine_parse_move and engine_move_text below call them. Each is
// a function of its own so that a program links only the notations it uses: the shared library's
// loops read and write coordinates only, and leave the rest out.
Move engine_parse_coordinates(const char *text);
Move engine_parse_uci(const char *text);
Move engine_parse_san(const char *text);
Move engine_parse_any(const char *text);
const char *engine_coordinates_text(Move m);
const char *engine_uci_text(Move m);
const char *engine_san_text(Move m);

// Returns the move of the game position that text names in notation (a MOVE_TEXT_ code), or 0.
// Coordinates and UCI text name any move of the side to move's list, which engine_play_move may
// still refuse as illegal; SAN and MOVE_TEXT_ANY name legal moves only.
inline Move engine_parse_move(const char *text, int notation) {
    switch (notation) {
    case MOVE_TEXT_COORDINATES: return engine_parse_coordinates(text);
    case MOVE_TEXT_UCI: return engine_parse_uci(text);
    case MOVE_TEXT_SAN: return engine_parse_san(text);
    default: return engine_parse_any(text);
    }
}

// Returns the text of m, a move of the game position, in notation (not MOVE_TEXT_ANY), in a
// buffer of that notation that the next call for it overwrites.
inline const char *engine_move_text(Move m, int notation) {
    switch (notation) {
    case MOVE_TEXT_UCI: return engine_uci_text(m);
    case MOVE_TEXT_SAN: return engine_san_text(m);
    default: return engine_coordinates_text(m);
    }
}

// Returns 1 when m is a legal move of the game position, else 0.
int engine_is_legal(Move m);

// Returns the first legal move of the game position, or 0 when there is none.
Move engine_first_legal_move();

// Writes the legal moves of the game position into moves (room for ENGINE_MOVE_LIST_CAPACITY),
// in the order the generator lists them; returns how many there are.
constexpr int ENGINE_MOVE_LIST_CAPACITY = 256;
int engine_legal_moves(Move *moves);

// Plays m in the game; returns the result the game now has (GAME_GOES_ON when it goes on), or
// GAME_MOVE_REFUSED when m is 0, the game is full or the rules refuse m.
int engine_play_move(Move m);

// Plays the move that text names in notation; returns what engine_play_move returns, or
// GAME_MOVE_REFUSED when the text names no move.
inline int engine_play_text(const char *text, int notation) {
    return engine_play_move(engine_parse_move(text, notation));
}

// Takes back the last move of the game; returns 0 when there is none.
int engine_take_back();

// Forgets all but the latest `kept` records of the game, the position unchanged (the result then
// sees no repetition of what was forgotten); returns 1 when it forgot any.
int engine_keep_latest_moves(int kept);

// Returns how many half-moves the game has recorded.
int engine_game_ply();

// Returns 1 when the game can record no further move.
int engine_game_is_full();

// Returns the side to move, ENGINE_WHITE or ENGINE_BLACK.
int engine_side_to_move();

// Gives the move to color (ENGINE_WHITE or ENGINE_BLACK) in the game position, as an interface's
// white or black command does: a stale en-passant square is dropped.
void engine_set_side_to_move(int color);

// Returns 1 when the side to move is in check.
int engine_in_check();

// Returns what stands on square (0 = a8 ... 63 = h1): PNBRQK white, pnbrqk black, '.' none.
char engine_square_letter(int square);

// Returns the result of the game position: GAME_GOES_ON or a result of board/gameend.h.
int engine_result();

// Returns engine_result(), or GAME_DRAW_BY_INSUFFICIENT_MATERIAL when the game would go on but
// neither side can mate by any series of legal moves (the console and XBoard loops never ask).
int engine_result_with_material();

// Returns 1 when color (ENGINE_WHITE or ENGINE_BLACK) cannot mate by any series of legal moves:
// what decides a flag fall.
int engine_side_cannot_mate(int color);

// Opens the book beside the host program, or the one at path; returns 0 when there is none.
int engine_open_book();
int engine_open_book_file(const char *path);

// Closes the book: the searches that follow play without it.
void engine_close_book();

// Sets the limits of the searches that follow.
void engine_set_limits(const EngineLimits &limits);

// Sets how the searches that follow play (engine_init sets ENGINE_FULL_PLAY). The static engine
// library and the page carry it; the shared library, whose loops play at full strength, does not.
void engine_set_play(const EnginePlay &play);

// Returns the Elo of named level i (0 to ENGINE_LEVEL_COUNT - 1, weakest first), or
// ENGINE_FULL_STRENGTH for any other i.
std::int32_t engine_level_elo(int i);

// Sets a budget of ms milliseconds per move (none below 0, at most the 32-bit range) and the
// deepest depth; no node limit.
void engine_limit_by_time(long long ms);

// Sets a depth limit (clamped to the 32-bit range) with no budget and no node limit.
void engine_limit_by_depth(long long depth);

// Searches the game position under the limits (the book answers first, when one is open) and
// returns the move found, 0 when none; the game is unchanged. hooks hear of the iterations.
Move engine_search(const SearchHooks &hooks);

// Searches as engine_search does and plays the move found, left in *move; returns what
// engine_play_move returned, or GAME_FULL (no search) or GAME_NO_MOVE (the search found none).
int engine_play_turn(const SearchHooks &hooks, Move *move);

// Searches as engine_search does, and hooks.progress (when not null) hears of the search about
// once a second while it runs.
Move engine_search_reporting_progress(const SearchHooks &hooks);

// Returns the reply the engine expects to m, the move the last engine_search returned, in the
// game position it searched (call it before the game changes): the second move of m's line, or
// after a book move the book's likeliest reply; 0 when it expects none.
Move engine_expected_reply(Move m);

// Returns the nodes the last search visited: 0 when the book answered it.
std::int32_t engine_nodes();

// Asks the running search to stop at its next clock poll, from any thread; the request stands
// until engine_clear_stop.
void engine_stop();
void engine_clear_stop();

// Holds the budget of the running search (nonzero) or lets it run again, from any thread.
void engine_hold_clock(int held);

// Starts the budget of a held search afresh: it stops budget_ms from now; from any thread.
void engine_start_clock(std::int32_t budget_ms);

// Returns value limited to the 32-bit signed range.
int clamp_to_int32(long long value);
