// The engine's interface to the web page: plain C functions over the core's one game, text passed
// through two fixed buffers in the module's memory, and each finished search iteration handed to
// the page through an imported function.
#include "platform_wasm.h"
#include "pocketknight/engine.h"
#include "time_budget.h"

#define PK_EXPORT(name) extern "C" __attribute__((export_name(#name)))

// Called once per finished iteration: depth, score (centipawns, side to move), nodes so far,
// milliseconds since the search began and the principal variation as coordinate moves.
extern "C" __attribute__((import_module("pocketknight"), import_name("iteration"))) void page_iteration(
    int depth, int score, int nodes, int elapsed_ms, const char *pv);

namespace {

constexpr int TEXT_CAPACITY = 8192;
constexpr int BOOK_CAPACITY = 256 * 1024;

char text_in[TEXT_CAPACITY];
char text_out[TEXT_CAPACITY];
int text_out_length;
char book_buffer[BOOK_CAPACITY];

// Appends text to the output buffer, cut short when it is full.
void out_append(const char *text) {
    while (*text != '\0' && text_out_length < TEXT_CAPACITY - 1) text_out[text_out_length++] = *text++;
    text_out[text_out_length] = '\0';
}

// Empties the output buffer.
void out_clear() {
    text_out_length = 0;
    text_out[0] = '\0';
}

// Hands a finished iteration to the page, its principal variation as coordinate moves.
void report_iteration(void *, const EngineIteration *report) {
    char pv[ENGINE_DEPTH_LIMIT * 7 + 1];
    int n = 0;
    for (int i = 0; i < report->pv_length; ++i) {
        if (i > 0) pv[n++] = ' ';
        for (const char *c = engine_move_text(report->pv[i], ENGINE_TEXT_COORDINATES); *c != '\0'; ++c) pv[n++] = *c;
    }
    pv[n] = '\0';
    page_iteration(report->depth, report->score, report->nodes, report->elapsed_ms, pv);
}

constexpr EngineHooks PAGE_SEARCH = {nullptr, nullptr, report_iteration, nullptr, 1};

// The search the page asks for: a depth, a time, a level.
EngineSearch page_search = ENGINE_SEARCH_DEFAULTS;

// Returns 1 when the game can record no further move.
bool game_is_full() { return engine_game_ply() >= ENGINE_PLY_LIMIT; }

// Returns 1 when m is a legal move of the game position.
bool is_legal(EngineMove m) {
    EngineMove moves[ENGINE_MOVE_LIST_CAPACITY];
    int count = engine_legal_moves(moves);
    for (int i = 0; i < count; ++i)
        if (moves[i] == m) return true;
    return false;
}

// Appends "coordinates san" of m, a legal move of the game position, to the output buffer.
void out_move(EngineMove m) {
    out_append(engine_move_text(m, ENGINE_TEXT_UCI));
    out_append(" ");
    out_append(engine_move_text(m, ENGINE_TEXT_SAN));
}

}  // namespace

// Returns the buffer the page writes its text argument into (NUL-terminated).
PK_EXPORT(pk_text_in) char *pk_text_in() { return text_in; }

// Returns the buffer that holds a function's text result (NUL-terminated).
PK_EXPORT(pk_text_out) const char *pk_text_out() { return text_out; }

// Returns the capacity of both text buffers.
PK_EXPORT(pk_text_capacity) int pk_text_capacity() { return TEXT_CAPACITY; }

// Returns the buffer the page copies the opening book's text into, and its capacity.
PK_EXPORT(pk_book_buffer) char *pk_book_buffer() { return book_buffer; }
PK_EXPORT(pk_book_capacity) int pk_book_capacity() { return BOOK_CAPACITY; }

// Sets up the engine and a new game: keys, the start position, a depth-4 search, no book.
PK_EXPORT(pk_init) void pk_init() {
    engine_init();
    page_search = ENGINE_SEARCH_DEFAULTS;
    page_search.depth = 4;
}

// Starts a new game from the start position.
PK_EXPORT(pk_new_game) void pk_new_game() { engine_new_game(); }

// Starts a new game from the FEN position in the input buffer, or from its board field alone;
// returns 1, with the completed FEN in the output buffer when only the board was given (else
// nothing), or 0 with the reason in the output buffer and the game unchanged.
PK_EXPORT(pk_set_fen) int pk_set_fen() {
    out_clear();
    int completed = 0;
    const char *error = engine_set_fen_or_placement(text_in, &completed);
    if (error != nullptr) {
        out_append(error);
        return 0;
    }
    if (completed) out_append(engine_fen());
    return 1;
}

// Writes the FEN of the current position into the output buffer.
PK_EXPORT(pk_fen) void pk_fen() {
    out_clear();
    out_append(engine_fen());
}

// Uses the first `length` bytes of the book buffer as the opening book, or no book for 0.
PK_EXPORT(pk_set_book) void pk_set_book(int length) {
    engine_close_book();
    if (length <= 0 || length > BOOK_CAPACITY) {
        platform_set_book_text(nullptr, 0);
        return;
    }
    platform_set_book_text(book_buffer, length);
    engine_open_book(nullptr);
}

// Plays the move in the input buffer (e2e4, e7e8q or SAN); returns 1 with "coordinates san" in
// the output buffer, or 0 with the game unchanged when it is not a legal move.
PK_EXPORT(pk_play) int pk_play() {
    out_clear();
    if (game_is_full()) return 0;
    EngineMove m = engine_parse_move(text_in, ENGINE_TEXT_ANY);
    if (m == 0) return 0;
    out_move(m);
    if (engine_play(m) == ENGINE_MOVE_REFUSED) {
        out_clear();
        return 0;
    }
    return 1;
}

// Takes back the last move of the game; returns 0 when there is none.
PK_EXPORT(pk_undo) int pk_undo() { return engine_take_back(); }

// Writes every legal move as "coordinates san", separated by ';', into the output buffer;
// returns how many there are.
PK_EXPORT(pk_legal_moves) int pk_legal_moves() {
    out_clear();
    EngineMove moves[ENGINE_MOVE_LIST_CAPACITY];
    int count = engine_legal_moves(moves);
    for (int i = 0; i < count; ++i) {
        if (i > 0) out_append(";");
        out_move(moves[i]);
    }
    return count;
}

// Writes the position into the output buffer: 64 squares from a8 to h1 ('.' empty, PNBRQK white,
// pnbrqk black), then the side to move (w or b) and '+' when its king is in check, else '-'.
PK_EXPORT(pk_position) void pk_position() {
    out_clear();
    for (int s = 0; s < 64; ++s) text_out[text_out_length++] = engine_square(s);
    text_out[text_out_length++] = engine_side_to_move() == ENGINE_WHITE ? 'w' : 'b';
    text_out[text_out_length++] = engine_in_check() ? '+' : '-';
    text_out[text_out_length] = '\0';
}

// Returns how the game has ended: 0 not yet, 1 White mates, 2 Black mates, 3 stalemate,
// 4 repetition, 5 fifty-move rule, 6 insufficient material (the codes of engine_result).
PK_EXPORT(pk_game_end) int pk_game_end() { return engine_result(ENGINE_RULES_WITH_MATERIAL); }

// Returns 1 when White (color 0) or Black (1) cannot mate by any series of legal moves: the draw
// when the other side's flag falls.
PK_EXPORT(pk_side_cannot_mate) int pk_side_cannot_mate(int color) {
    return engine_side_cannot_mate(color == 0 ? ENGINE_WHITE : ENGINE_BLACK);
}

// Returns the milliseconds to think on a clock of remaining_ms with increment_ms a move, by the
// UCI program's rule, with overhead_ms of lag kept back per move.
PK_EXPORT(pk_time_budget) int pk_time_budget(int remaining_ms, int increment_ms, int overhead_ms) {
    return time_budget_ms(remaining_ms, increment_ms, 0, overhead_ms);
}

// Writes the SAN of the coordinate moves in the input buffer, played from the current position,
// into the output buffer, separated by blanks; stops at the first move that is not legal.
PK_EXPORT(pk_line_san) void pk_line_san() {
    out_clear();
    char word[8];
    int played = 0;
    const char *p = text_in;
    for (;;) {
        while (*p == ' ') ++p;
        int n = 0;
        while (*p != '\0' && *p != ' ' && n < 7) word[n++] = *p++;
        word[n] = '\0';
        if (n == 0) break;
        EngineMove m = engine_parse_move(word, ENGINE_TEXT_COORDINATES);
        if (m == 0 || !is_legal(m) || game_is_full()) break;
        if (played > 0) out_append(" ");
        out_append(engine_move_text(m, ENGINE_TEXT_SAN));
        engine_play(m);
        ++played;
    }
    while (played-- > 0) engine_take_back();
}

// Sets the strength level of the searches that follow: elo a level's Elo (ENGINE_ELO_MIN to
// ENGINE_ELO_MAX, clamped; ENGINE_ELO_MAX is full strength), or ENGINE_FULL_STRENGTH (0) for the
// full search; seed chooses among a level's moves, the same level, position and seed always giving
// the same move. One line always.
PK_EXPORT(pk_set_level) void pk_set_level(int elo, int seed) {
    page_search.lines = 1;
    page_search.elo = elo;
    page_search.seed = static_cast<std::uint32_t>(seed);
}

// Sets the node limit of the searches that follow: a search stops at its first clock poll (every
// 256 nodes) at or past `nodes`, and reports only the iterations it finished; 0 for none. A
// search under a node limit alone gives the same result on every machine.
PK_EXPORT(pk_set_node_limit) void pk_set_node_limit(int nodes) {
    page_search.nodes = nodes > 0 ? static_cast<std::uint32_t>(nodes) : 0u;
}

// Returns the Elo of named level i, weakest first (the last full strength), or 0 past the last.
PK_EXPORT(pk_level_elo) int pk_level_elo(int i) { return engine_level_elo(i); }

// Searches the current position to `depth` plies (1 to 32), within time_ms milliseconds when it
// is positive, and at a level within the level's own limits too; reports each iteration to the
// page and writes the move in coordinates into the output buffer. Returns 2 for a book move, 1
// for a searched one, 0 for none.
PK_EXPORT(pk_search) int pk_search(int depth, int time_ms) {
    out_clear();
    page_search.depth = depth < 1 ? 1 : depth > ENGINE_DEPTH_LIMIT ? ENGINE_DEPTH_LIMIT : depth;
    page_search.time_ms = time_ms > 0 ? time_ms : ENGINE_UNLIMITED_TIME_MS;
    EngineMove m = engine_search(&page_search, &PAGE_SEARCH);
    if (m == 0) return 0;
    out_append(engine_move_text(m, ENGINE_TEXT_UCI));
    return engine_nodes() == 0 ? 2 : 1;
}

// Returns the nodes the last search visited.
PK_EXPORT(pk_nodes) int pk_nodes() { return engine_nodes(); }

// Returns the score of a mate in no moves; a score of the iteration hook past pk_mate_bound either
// way is a mate, pk_mate_score less the plies to it.
PK_EXPORT(pk_mate_score) int pk_mate_score() { return ENGINE_MATE_SCORE; }
PK_EXPORT(pk_mate_bound) int pk_mate_bound() { return ENGINE_MATE_BOUND; }
