// The engine's interface to the web page: plain C functions over the core's one game, text passed
// through two fixed buffers in the module's memory, and each finished search iteration handed to
// the page through an imported function.
#include <cstring>

#include "board/fen.h"
#include "board/gameend.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "board/position.h"
#include "book/book.h"
#include "game/game.h"
#include "platform/platform_wasm.h"
#include "search/alphabeta.h"
#include "search/driver.h"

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
void report_iteration(const IterationReport &report) {
    char pv[PLY_CAPACITY * 7 + 1];
    int n = 0;
    for (int i = 0; i < report.pv_length; ++i) {
        if (i > 0) pv[n++] = ' ';
        for (const char *c = format_move(report.pv[i]); *c != '\0'; ++c) pv[n++] = *c;
    }
    pv[n] = '\0';
    page_iteration(report.depth, report.score, report.nodes, report.elapsed_ms, pv);
}

constexpr SearchHooks PAGE_SEARCH = {nullptr, report_iteration, true};

// Returns true when root move i is legal.
bool root_move_legal(int i) {
    if (!make_move(move_stack[i].move)) return false;
    unmake_move();
    return true;
}

// Returns true when the side to move has a legal move; generates at the current ply.
bool side_has_legal_move() {
    generate_moves();
    for (int i = ply_first_move[search_ply]; i < ply_first_move[search_ply + 1]; ++i) {
        if (make_move(move_stack[i].move)) {
            unmake_move();
            return true;
        }
    }
    return false;
}

// Writes the standard algebraic notation of legal root move i into san (16 bytes).
void format_san(int i, char *san) {
    Move m = move_stack[i].move;
    int from = move_from(m), to = move_to(m), flags = move_flags(m);
    int piece = board_piece[from];
    int n = 0;
    if (flags & MOVE_CASTLE) {
        const char *text = (to % 8) == 6 ? "O-O" : "O-O-O";
        while (*text != '\0') san[n++] = *text++;
    } else {
        bool capture = (flags & (MOVE_CAPTURE | MOVE_EN_PASSANT)) != 0;
        if (piece == PAWN) {
            if (capture) san[n++] = static_cast<char>('a' + from % 8);
        } else {
            san[n++] = piece_letters[piece];
            // Another legal move of the same kind of piece to the same square calls for its file,
            // its rank, or both.
            bool rival = false, same_file = false, same_rank = false;
            for (int j = 0; j < ply_first_move[1]; ++j) {
                Move other = move_stack[j].move;
                int other_from = move_from(other);
                if (j == i || move_to(other) != to || other_from == from || board_piece[other_from] != piece) continue;
                if (!root_move_legal(j)) continue;
                rival = true;
                if (other_from % 8 == from % 8) same_file = true;
                if (other_from / 8 == from / 8) same_rank = true;
            }
            if (rival && (!same_file || same_rank)) san[n++] = static_cast<char>('a' + from % 8);
            if (rival && same_file) san[n++] = static_cast<char>('0' + 8 - from / 8);
        }
        if (capture) san[n++] = 'x';
        san[n++] = static_cast<char>('a' + to % 8);
        san[n++] = static_cast<char>('0' + 8 - to / 8);
        if (flags & MOVE_PROMOTION) {
            san[n++] = '=';
            san[n++] = piece_letters[move_promotion(m)];
        }
    }
    // Check and mate, found by playing the move.
    if (make_move(m)) {
        if (in_check(side_to_move)) san[n++] = side_has_legal_move() ? '+' : '#';
        unmake_move();
    }
    san[n] = '\0';
}

// Copies text without check marks and annotations, reading a castling zero as the letter O.
void normalise_san(const char *text, char *out, int capacity) {
    int n = 0;
    for (; *text != '\0' && *text != ' ' && n < capacity - 1; ++text) {
        char c = *text;
        if (c == '+' || c == '#' || c == '!' || c == '?') continue;
        out[n++] = c == '0' ? 'O' : c;
    }
    out[n] = '\0';
}

// Returns the root index of the legal move that text names in coordinates or SAN, or -1.
int find_move(const char *text) {
    std::int32_t index = parse_move_text(text);
    if (index >= 0) {
        // Coordinates: the whole text is the move, with at most a promotion letter after it.
        std::size_t length = std::strlen(text);
        bool plain = length == 4 || (length == 5 && std::strchr("nbrqNBRQ", text[4]) != nullptr) ||
                     (length == 6 && text[4] == '=' && std::strchr("nbrqNBRQ", text[5]) != nullptr);
        if (plain && root_move_legal(index)) return index;
    }
    char wanted[16], san[16], candidate[16];
    normalise_san(text, wanted, sizeof wanted);
    if (wanted[0] == '\0') return -1;
    for (int i = 0; i < ply_first_move[1]; ++i) {
        if (!root_move_legal(i)) continue;
        format_san(i, san);
        normalise_san(san, candidate, sizeof candidate);
        if (std::strcmp(candidate, wanted) == 0) return i;
    }
    return -1;
}

// Appends the coordinates of m as the page writes them: e2e4, e7e8q.
void out_coordinates(Move m) {
    char text[8];
    int n = 0;
    for (const char *c = format_move(m); *c != '\0'; ++c)
        if (*c != '=') text[n++] = *c;
    text[n] = '\0';
    out_append(text);
}

// Appends "coordinates san" of root move i to the output buffer.
void out_move(int i) {
    char san[16];
    format_san(i, san);
    out_coordinates(move_stack[i].move);
    out_append(" ");
    out_append(san);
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
    init_zobrist_keys();
    start_new_game();
    limit_by_depth(4);
}

// Starts a new game from the start position.
PK_EXPORT(pk_new_game) void pk_new_game() { start_new_game(); }

// Starts a new game from the FEN position in the input buffer; returns 1, or 0 with the reason in
// the output buffer and the game unchanged.
PK_EXPORT(pk_set_fen) int pk_set_fen() {
    out_clear();
    const char *error = start_game_from_fen(text_in);
    if (error != nullptr) out_append(error);
    return error == nullptr;
}

// Writes the FEN of the current position into the output buffer.
PK_EXPORT(pk_fen) void pk_fen() {
    out_clear();
    out_append(position_to_fen());
}

// Uses the first `length` bytes of the book buffer as the opening book, or no book for 0.
PK_EXPORT(pk_set_book) void pk_set_book(int length) {
    book_close();
    if (length <= 0 || length > BOOK_CAPACITY) {
        platform_set_book_text(nullptr, 0);
        return;
    }
    platform_set_book_text(book_buffer, length);
    book_open();
}

// Plays the move in the input buffer (e2e4, e7e8q or SAN); returns 1 with "coordinates san" in
// the output buffer, or 0 with the game unchanged when it is not a legal move.
PK_EXPORT(pk_play) int pk_play() {
    out_clear();
    if (game_is_full()) return 0;
    int index = find_move(text_in);
    if (index < 0) return 0;
    out_move(index);
    if (play_game_move(move_stack[index].move) == GAME_MOVE_REFUSED) {
        out_clear();
        return 0;
    }
    return 1;
}

// Takes back the last move of the game; returns 0 when there is none.
PK_EXPORT(pk_undo) int pk_undo() {
    if (game_ply == 0) return 0;
    unmake_move();
    refresh_root_moves();
    return 1;
}

// Writes every legal move as "coordinates san", separated by ';', into the output buffer;
// returns how many there are.
PK_EXPORT(pk_legal_moves) int pk_legal_moves() {
    out_clear();
    int count = 0;
    for (int i = 0; i < ply_first_move[1]; ++i) {
        if (!root_move_legal(i)) continue;
        if (count++ > 0) out_append(";");
        out_move(i);
    }
    return count;
}

// Writes the position into the output buffer: 64 squares from a8 to h1 ('.' empty, PNBRQK white,
// pnbrqk black), then the side to move (w or b) and '+' when its king is in check, else '-'.
PK_EXPORT(pk_position) void pk_position() {
    out_clear();
    for (int s = 0; s < 64; ++s) {
        char c = '.';
        if (board_color[s] == WHITE) c = piece_letters[board_piece[s]];
        if (board_color[s] == BLACK) c = static_cast<char>(piece_letters[board_piece[s]] + 32);
        text_out[text_out_length++] = c;
    }
    text_out[text_out_length++] = side_to_move == WHITE ? 'w' : 'b';
    text_out[text_out_length++] = in_check(side_to_move) ? '+' : '-';
    text_out[text_out_length] = '\0';
}

// Returns how the game has ended: 0 not yet, 1 White mates, 2 Black mates, 3 stalemate,
// 4 repetition, 5 fifty-move rule (the codes of board/gameend.h).
PK_EXPORT(pk_game_end) int pk_game_end() { return game_result(); }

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
        std::int32_t index = parse_move_text(word);
        if (index < 0 || !root_move_legal(index) || game_ply >= GAME_HISTORY_CAPACITY - 1) break;
        char san[16];
        format_san(index, san);
        if (played > 0) out_append(" ");
        out_append(san);
        make_move(move_stack[index].move);
        refresh_root_moves();
        ++played;
    }
    while (played-- > 0) unmake_move();
    refresh_root_moves();
}

// Searches the current position to `depth` plies, or for time_ms milliseconds when it is
// positive (depth then at most 32); reports each iteration to the page and writes the move in
// coordinates into the output buffer. Returns 2 for a book move, 1 for a searched one, 0 for none.
PK_EXPORT(pk_search) int pk_search(int depth, int time_ms) {
    out_clear();
    if (time_ms > 0) {
        limit_by_time(time_ms);
    } else {
        limit_by_depth(depth < 1 ? 1 : depth);
    }
    node_count = 0;  // stays 0 when the book answers
    find_best_move(PAGE_SEARCH);
    refresh_root_moves();
    Move m = pv_table[0][0];
    if (m == 0) return 0;
    out_coordinates(m);
    return node_count == 0 ? 2 : 1;
}

// Returns the nodes the last search visited.
PK_EXPORT(pk_nodes) int pk_nodes() { return node_count; }
