/* pocketknight's engine API: everything a front end (a protocol loop, a page, an embedding
 * program) needs, in plain C types, and nothing of the engine's insides.
 *
 * The engine holds one game: set it up (new, FEN), play and take back moves, ask what it is
 * (legal moves, squares, check, result), read and write move text, and search it. A search takes
 * one EngineSearch record (its limits and how it plays) and tells an EngineHooks record of its
 * iterations; the same game record, search record and seed always give the same search.
 * Everything runs on the calling thread, but for engine_stop, engine_clear_stop and
 * engine_start_clock, which another thread may call while a search runs. The engine allocates
 * nothing. Compiles as C and as C++. */
#ifndef POCKETKNIGHT_ENGINE_H
#define POCKETKNIGHT_ENGINE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A move of the game position; 0 is no move. Its bits are the engine's own: read and write it
 * as text. */
typedef uint32_t EngineMove;

enum {
    ENGINE_PLY_LIMIT = 1023,         /* the most half-moves a game records */
    ENGINE_DEPTH_LIMIT = 32,         /* the deepest iteration a search reaches */
    ENGINE_FEN_CAPACITY = 96,        /* room for the longest FEN text and its NUL */
    ENGINE_MOVE_LIST_CAPACITY = 256, /* room for the legal moves of any position */
    ENGINE_LINES_MAX = 8             /* the most best lines a search reports */
};

/* The sides; ENGINE_NEITHER is neither side. */
enum { ENGINE_WHITE = 0, ENGINE_BLACK = 1, ENGINE_NEITHER = 2 };

/* What the game position's result is (ENGINE_GOES_ON and up), or what playing a move did
 * (below 0). */
enum {
    ENGINE_GAME_FULL = -3,    /* the game records no further move */
    ENGINE_NO_MOVE = -2,      /* the engine found no move to play */
    ENGINE_MOVE_REFUSED = -1, /* no move, or the rules refuse it */
    ENGINE_GOES_ON = 0,
    ENGINE_WHITE_MATES = 1,
    ENGINE_BLACK_MATES = 2,
    ENGINE_STALEMATE = 3,
    ENGINE_DRAW_BY_REPETITION = 4,
    ENGINE_DRAW_BY_FIFTY_MOVES = 5,
    ENGINE_DRAW_BY_INSUFFICIENT_MATERIAL = 6 /* only when engine_result is asked for it */
};

/* Which rules engine_result applies: the library's own loops (mate, stalemate, repetition, the
 * fifty-move rule), or those and a draw when neither side can mate by any series of moves. */
enum { ENGINE_RULES_LOOPS = 0, ENGINE_RULES_WITH_MATERIAL = 1 };

/* How move text is read and written.
 * ENGINE_TEXT_COORDINATES: e2e4, e7e8=q when written; when read, squares then an optional
 *   promotion letter of either case, with or without '=' (a queen when none), the rest ignored.
 * ENGINE_TEXT_UCI: e2e4, e7e8q, and when read exactly that: the promotion piece must be named.
 * ENGINE_TEXT_SAN: Nf3, exd6, O-O, b8=N, Qh5#; read with or without check marks and annotations.
 * ENGINE_TEXT_ANY (reading only): the whole text as coordinates, or else SAN. */
enum { ENGINE_TEXT_COORDINATES = 0, ENGINE_TEXT_UCI = 1, ENGINE_TEXT_SAN = 2, ENGINE_TEXT_ANY = 3 };

/* Scores are centipawns for the side to move; a mate n plies away scores ENGINE_MATE_SCORE - n
 * for the side that mates, and every score past ENGINE_MATE_BOUND either way is a mate. */
enum { ENGINE_MATE_SCORE = 10000, ENGINE_MATE_BOUND = 9000 };

/* A time budget that never runs out. */
#define ENGINE_UNLIMITED_TIME_MS 33554432

/* The strength levels: ENGINE_FULL_STRENGTH, or an Elo from ENGINE_ELO_MIN to ENGINE_ELO_MAX
 * (clamped); ENGINE_LEVEL_COUNT levels are named (engine_level_elo), and an Elo between two of
 * them plays between them. ENGINE_ELO_MAX, the last named level, is full strength. */
enum { ENGINE_FULL_STRENGTH = 0, ENGINE_ELO_MIN = 600, ENGINE_ELO_MAX = 1800, ENGINE_LEVEL_COUNT = 8 };

/* One search: its limits and how it plays. Start from ENGINE_SEARCH_DEFAULTS and set what is
 * wanted; a limit not wanted keeps its default. */
typedef struct EngineSearch {
    int32_t depth;      /* the deepest iteration, 1 to ENGINE_DEPTH_LIMIT */
    int32_t time_ms;    /* the budget from the start of the search, 0 to ENGINE_UNLIMITED_TIME_MS */
    uint32_t nodes;     /* stop at the first clock poll at or past this many nodes; 0 for none */
    int32_t clock_held; /* nonzero: the budget does not run until engine_start_clock */
    int32_t lines;      /* how many best lines are reported, 1 to ENGINE_LINES_MAX */
    int32_t elo;        /* the strength level, or ENGINE_FULL_STRENGTH */
    uint32_t seed;      /* chooses among a level's moves */
} EngineSearch;
#define ENGINE_SEARCH_DEFAULTS \
    { ENGINE_DEPTH_LIMIT, ENGINE_UNLIMITED_TIME_MS, 0, 0, 1, ENGINE_FULL_STRENGTH, 0 }

/* One finished iteration of one line (numbered from 1, best first): its depth, its score, the
 * plies to a mate in it (positive when the side to move mates, negative when it is mated, 0 when
 * the score is no mate), the nodes searched so far, the milliseconds since the search began (-1
 * unless the hooks are timed) and its principal variation, valid during the call. */
typedef struct EngineIteration {
    int32_t line;
    int32_t depth;
    int32_t score;
    int32_t mate_plies;
    int32_t nodes;
    int32_t elapsed_ms;
    const EngineMove *pv;
    int32_t pv_length;
} EngineIteration;

/* A search under way: the iteration, the nodes so far, the milliseconds since it began, and the
 * root move being searched (0 before the first) with its place in the order tried, from 1. */
typedef struct EngineProgress {
    int32_t depth;
    int32_t nodes;
    int32_t elapsed_ms;
    EngineMove move;
    int32_t move_number;
} EngineProgress;

/* What the caller hears of a search; any hook may be null, and none changes what is searched.
 * started runs once when a search (not a book move) begins, on the searching thread, after the
 * search's clock is set up; iteration after every finished iteration of every line and, at a
 * level, once more for the lines of the last finished iteration with the line it plays as line 1
 * (the others after it, best first); progress about once a second while it runs. Only timed
 * hooks get elapsed times: each costs a clock read. context is handed back to every hook. */
typedef struct EngineHooks {
    void *context;
    void (*started)(void *context);
    void (*iteration)(void *context, const EngineIteration *report);
    void (*progress)(void *context, const EngineProgress *report);
    int32_t timed;
} EngineHooks;

/* Sets up the engine once: fresh hash keys and a new game; an open book stays open. */
void engine_init(void);

/* Starts a new game from the start position, and forgets everything earlier searches left. */
void engine_new_game(void);

/* Starts a new game from FEN text; returns null, or a message naming the bad field, and then
 * the game is unchanged. */
const char *engine_set_fen(const char *fen);

/* Starts a new game as engine_set_fen does, or from the board field alone (as other tools
 * accept it), completed as White to move, every castling right whose king and rook stand on
 * their first squares, no en-passant square, half-move clock 0 and move 1; *completed is 1 when
 * the text was such a board field, else 0. */
const char *engine_set_fen_or_placement(const char *fen, int *completed);

/* Returns the FEN text of the game position (move number 1), in a buffer the next call
 * overwrites. */
const char *engine_fen(void);

/* Returns the move of the game position that text names in notation (an ENGINE_TEXT_ code), or
 * 0. Coordinates and UCI text name any move of the side to move's list, which engine_play may
 * still refuse; SAN and ENGINE_TEXT_ANY name legal moves only. */
EngineMove engine_parse_move(const char *text, int notation);

/* Returns the text of m, a move of the game position, in notation (not ENGINE_TEXT_ANY), in a
 * buffer the next call overwrites. */
const char *engine_move_text(EngineMove m, int notation);

/* Writes the legal moves of the game position into moves (room for ENGINE_MOVE_LIST_CAPACITY)
 * in the order the engine generates them; returns how many there are. */
int engine_legal_moves(EngineMove *moves);

/* Plays m in the game; returns the result the game now has, or ENGINE_MOVE_REFUSED when m is 0,
 * the game is full or the rules refuse m. */
int engine_play(EngineMove m);

/* Takes back the last move of the game; returns 0 when there is none. */
int engine_take_back(void);

/* Forgets all but the latest kept records of the game, the position unchanged (the result then
 * sees no repetition of what was forgotten); returns 1 when it forgot any. */
int engine_keep_latest_moves(int kept);

/* Returns how many half-moves the game has recorded (at most ENGINE_PLY_LIMIT). */
int engine_game_ply(void);

/* Returns the side to move, ENGINE_WHITE or ENGINE_BLACK. */
int engine_side_to_move(void);

/* Gives the move to color in the game position, as an interface's white or black command does:
 * a stale en-passant square is dropped. */
void engine_set_side_to_move(int color);

/* Returns what stands on square (0 = a8 ... 63 = h1): PNBRQK white, pnbrqk black, '.' none. */
char engine_square(int square);

/* Returns 1 when the side to move is in check. */
int engine_in_check(void);

/* Returns the result of the game position under rules (an ENGINE_RULES_ code). */
int engine_result(int rules);

/* Returns 1 when color cannot mate by any series of legal moves: what decides a flag fall. */
int engine_side_cannot_mate(int color);

/* Opens the book at path, or beside the host program when path is null; returns 0 when there
 * is none. The book answers the searches that follow, while the game is in its first plies. */
int engine_open_book(const char *path);

/* Closes the book: the searches that follow play without it. */
void engine_close_book(void);

/* Searches the game position (the book answers first, when one is open) and returns the move
 * found, 0 when there is none; the game is unchanged. The result depends only on the game
 * record, *search and, at a level, its seed. */
EngineMove engine_search(const EngineSearch *search, const EngineHooks *hooks);

/* Searches as engine_search does and plays the move found, left in *move; returns what
 * engine_play returned, or ENGINE_GAME_FULL (no search) or ENGINE_NO_MOVE. */
int engine_play_turn(const EngineSearch *search, const EngineHooks *hooks, EngineMove *move);

/* Returns the reply the engine expects to m, the move the last search returned, in the game
 * position it searched (ask before the game changes): the second move of m's line, or after a
 * book move the book's likeliest reply; 0 when it expects none. */
EngineMove engine_expected_reply(EngineMove m);

/* Returns the nodes the last search visited: 0 when the book answered it. */
int32_t engine_nodes(void);

/* Asks the running search to stop at its next clock poll; the request stands, also for the
 * searches that follow, until engine_clear_stop. From any thread. */
void engine_stop(void);
void engine_clear_stop(void);

/* Starts the budget of a held search afresh: it stops budget_ms from now. From any thread. */
void engine_start_clock(int32_t budget_ms);

/* Returns the Elo of named level i (0 to ENGINE_LEVEL_COUNT - 1, weakest first), or
 * ENGINE_FULL_STRENGTH for any other i. */
int32_t engine_level_elo(int i);

#ifdef __cplusplus
}
#endif

#endif
