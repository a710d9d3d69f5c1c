// The UCI protocol: options, positions with their move lists, searches and their reports.
#include "uci.h"

#include <atomic>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform.h"
#include "pocketknight/engine.h"
#include "port.h"
#include "time_budget.h"

#ifndef POCKETKNIGHT_VERSION
#define POCKETKNIGHT_VERSION "unknown"
#endif

void (*uci_wait_hook)() = nullptr;
void (*uci_search_hook)() = nullptr;

namespace {

// The options and their limits.
constexpr std::int32_t MOVE_OVERHEAD_DEFAULT = 30;
constexpr std::int32_t MOVE_OVERHEAD_MAX = 5000;
// Skill Level's top is full strength; below it, each step is an equal share of the levels' Elo range.
constexpr std::int32_t SKILL_LEVEL_MAX = 20;
constexpr std::int32_t SEED_MAX = INT32_MAX;
// The budget of a go that gives neither the mover's clock nor any other limit.
constexpr std::int32_t NO_LIMIT_BUDGET_MS = 100;
// How long a search runs before its progress lines name the root move it is on.
constexpr std::int32_t CURRMOVE_AFTER_MS = 3000;
// The deepest iteration a search with no depth given may reach.
constexpr std::int32_t SEARCH_DEPTH_MAX = ENGINE_DEPTH_LIMIT;
// A move list longer than the game record holds: once the game reaches HISTORY_LIMIT half-moves,
// only the latest HISTORY_KEPT stay recorded. The limit leaves a full-depth search room in the
// record; what is kept covers every repetition and the fifty-move count in any real game.
constexpr int HISTORY_LIMIT = ENGINE_PLY_LIMIT + 1 - 2 * ENGINE_DEPTH_LIMIT;
constexpr int HISTORY_KEPT = 256;
// The longest word quoted back in a message.
constexpr int QUOTE_MAX = 64;
// Room for one output line: an info line holds at most ENGINE_DEPTH_LIMIT moves of 6 characters.
constexpr int OUTPUT_CAPACITY = 512;

int own_book = 1;
int ponder_allowed = 0;  // the Ponder option: the GUI's to set; a search never depends on it
int analyse_mode = 0;    // UCI_AnalyseMode: the GUI analyses, so the book keeps out
std::int32_t move_overhead_ms = MOVE_OVERHEAD_DEFAULT;
// The strength options and MultiPV.
int limit_strength = 0;
std::int32_t uci_elo = ENGINE_ELO_MAX;
std::int32_t skill_level = SKILL_LEVEL_MAX;
std::int32_t level_seed = 0;  // 0: each game draws its own
std::int32_t multi_pv = 1;
// The seed drawn for the game under way, as the conversation begins and at each ucinewgame: what a
// Level Seed of 0 plays by.
std::uint32_t game_seed = 0;
char book_path[PLATFORM_PATH_CAPACITY];  // empty: the book beside the program
int book_is_open = 0;
int book_reported = 0;  // the missing book was reported once for the path set

// Whether the game so far started from the standard start position: only then may the book answer.
int game_from_start = 1;
// Whether the last position line was refused: go then gives no move of another position, only
// the null move, until a position is accepted.
int position_refused = 0;

// Between the input reader and the engine's thread. The go lines are numbered in the order they
// are read, from 1: how many were read, how many answered with bestmove, and the number of the
// latest go read before the last stop (or quit) and before the last ponderhit. A stop ends the
// searches read before it and not yet answered, never a later one, however the lines arrive.
std::atomic<int> gos_read{0};
std::atomic<int> gos_answered{0};
std::atomic<int> stopped_through{0};
std::atomic<int> ponderhit_through{0};
// The budget a ponderhit starts (-1: none), published by the engine's thread for its search.
std::atomic<std::int32_t> ponder_budget_ms{-1};

// The number of the go the engine's thread carries out (it carries them out in the order read),
// and what its search waits for, should it end by itself: set by the engine's thread only.
int search_number = 0;
int search_open_ended = 0;
int search_pondering = 0;

char output[OUTPUT_CAPACITY];
int output_length = 0;

// The info lines of the latest iteration the search of the go under way reported (its line 1 and
// those after it), to say again to a client that heard them before its ponderhit: python-chess,
// and lichess-bot through it, keep only what a pondering engine says after ponderhit. Whether
// the latest was printed once that ponderhit had been read.
char said[ENGINE_LINES_MAX][OUTPUT_CAPACITY];
int said_count = 0;
int said_after_hit = 0;

// Returns c in lower case (ASCII).
inline char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Returns 1 when [p, end) and s hold the same words, ignoring case and the width of blanks.
bool words_match(const char *p, const char *end, const char *s) {
    for (;;) {
        while (p < end && is_blank(*p)) ++p;
        while (is_blank(*s)) ++s;
        if (p == end || *s == '\0') return p == end && *s == '\0';
        while (p < end && !is_blank(*p) && *s != '\0' && !is_blank(*s)) {
            if (lower(*p) != lower(*s)) return false;
            ++p;
            ++s;
        }
        if ((p < end && !is_blank(*p)) || (*s != '\0' && !is_blank(*s))) return false;
    }
}

// Returns the length of [p, end) limited to QUOTE_MAX, for quoting it in a message.
int quoted(const char *p, const char *end) {
    std::ptrdiff_t n = end - p;
    return n > QUOTE_MAX ? QUOTE_MAX : static_cast<int>(n);
}

// Reads the word [p, end) as a decimal integer with an optional sign, saturated to the 32-bit
// range, into value; returns 0 (value untouched) when it is not one.
int read_number(const char *p, const char *end, std::int32_t *value) {
    std::int32_t n;
    if (read_integer(p, end, &n) != end) return 0;
    *value = n;
    return 1;
}

// Starts a new output line.
void output_start() { output_length = 0; }

// Appends printf-style text to the output line (silently cut at its capacity).
void output_add(const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
void output_add(const char *format, ...) {
    if (output_length >= OUTPUT_CAPACITY - 1) return;
    va_list args;
    va_start(args, format);
    int n =
        std::vsnprintf(output + output_length, static_cast<std::size_t>(OUTPUT_CAPACITY - output_length), format, args);
    va_end(args);
    if (n > 0) output_length += n;
    if (output_length > OUTPUT_CAPACITY - 1) output_length = OUTPUT_CAPACITY - 1;
}

// Prints the output line with its line end in one piece, so that a line from another thread
// (readyok) never lands inside it.
void output_send() { engine_print("%s\n", output); }

// Returns the UCI text of m (e2e4, e7e8q) in a buffer that the next call overwrites.
const char *uci_move_text(EngineMove m) { return engine_move_text(m, ENGINE_TEXT_UCI); }

// Returns the root move that the word [p, end) names in UCI form, or 0; the promotion piece must be named.
EngineMove root_move_named(const char *p, const char *end) {
    char word[6];
    std::ptrdiff_t n = end - p;
    if (n != 4 && n != 5) return 0;
    std::memcpy(word, p, static_cast<std::size_t>(n));
    word[n] = '\0';
    return engine_parse_move(word, ENGINE_TEXT_UCI);
}

// Forgets the oldest records of a game that has filled the record up to HISTORY_LIMIT, keeping
// the position and its latest HISTORY_KEPT half-moves; returns 1 when it did.
int make_room_in_history() { return engine_game_ply() >= HISTORY_LIMIT && engine_keep_latest_moves(HISTORY_KEPT); }

// Writes the path of the book in use into path (PLATFORM_PATH_CAPACITY bytes); returns 0 when unknown.
int current_book_path(char *path) {
    if (book_path[0] != '\0') {
        std::memcpy(path, book_path, sizeof book_path);
        return 1;
    }
    return platform_path_beside_executable("book.txt", path, PLATFORM_PATH_CAPACITY);
}

// Opens the book in use when it is not open yet; reports once when there is none.
void open_book() {
    if (book_is_open) return;
    char path[PLATFORM_PATH_CAPACITY];
    int known = current_book_path(path);
    book_is_open = known && engine_open_book(path);
    if (!book_is_open && !book_reported) {
        engine_print("info string no opening book at %s\n", known ? path : "(the program's directory is unknown)");
        book_reported = 1;
    }
}

// Closes the book, so that the next search plays without it.
void close_book() {
    engine_close_book();
    book_is_open = 0;
}

// Prints the identity, the options and uciok.
void handle_uci() {
    char path[PLATFORM_PATH_CAPACITY];
    engine_print("id name pocketknight %s\n", POCKETKNIGHT_VERSION);
    engine_print("id author the pocketknight developers\n");
    engine_print("option name OwnBook type check default true\n");
    engine_print("option name Ponder type check default false\n");
    engine_print("option name UCI_AnalyseMode type check default false\n");
    engine_print("option name BookFile type string default %s\n", current_book_path(path) ? path : "book.txt");
    engine_print("option name Move Overhead type spin default %d min 0 max %d\n", MOVE_OVERHEAD_DEFAULT,
                 MOVE_OVERHEAD_MAX);
    engine_print("option name MultiPV type spin default 1 min 1 max %d\n", ENGINE_LINES_MAX);
    engine_print("option name UCI_LimitStrength type check default false\n");
    engine_print("option name UCI_Elo type spin default %d min %d max %d\n", ENGINE_ELO_MAX, ENGINE_ELO_MIN,
                 ENGINE_ELO_MAX);
    engine_print("option name Skill Level type spin default %d min 0 max %d\n", SKILL_LEVEL_MAX, SKILL_LEVEL_MAX);
    engine_print("option name Level Seed type spin default 0 min 0 max %d\n", SEED_MAX);
    engine_print("uciok\n");
}

// Reads the value [p, end) of the spin option name into *option, limited to [low, high] (and says
// so when it was outside); a value that is no number is named and the option left as it was.
void set_spin(const char *name, const char *p, const char *end, std::int32_t low, std::int32_t high,
              std::int32_t *option) {
    std::int32_t value;
    if (!read_number(p, end, &value)) {
        engine_print("info string %s takes a number from %d to %d, not '%.*s'\n", name, low, high, quoted(p, end), p);
        return;
    }
    if (value < low || value > high) {
        value = value < low ? low : high;
        engine_print("info string %s set to %d, the nearest of %d to %d\n", name, value, low, high);
    }
    *option = value;
}

// Returns the Elo of the level in force (ENGINE_FULL_STRENGTH: none): UCI_Elo when UCI_LimitStrength is on
// (its top is full strength), else the Skill Level's share of the levels' range.
std::int32_t level_in_force() {
    if (limit_strength) return uci_elo >= ENGINE_ELO_MAX ? ENGINE_FULL_STRENGTH : uci_elo;
    if (skill_level >= SKILL_LEVEL_MAX) return ENGINE_FULL_STRENGTH;
    return ENGINE_ELO_MIN + (ENGINE_ELO_MAX - ENGINE_ELO_MIN) * skill_level / SKILL_LEVEL_MAX;
}

// Sets a check option from the value [value, value_end), true or false; reports any other value.
void set_check_option(int *option, const char *name, const char *value, const char *value_end) {
    if (words_match(value, value_end, "true")) {
        *option = 1;
    } else if (words_match(value, value_end, "false")) {
        *option = 0;
    } else {
        engine_print("info string %s takes true or false, not '%.*s'\n", name, quoted(value, value_end), value);
    }
}

// Sets one option: setoption name NAME [value VALUE].
void handle_setoption(const char *p) {
    p = skip_blanks(p);
    const char *e = word_end(p);
    if (!word_is(p, e, "name")) {
        engine_print("info string setoption needs: name NAME [value VALUE]\n");
        return;
    }
    // The name runs to the word "value"; the value is the rest of the line (a path may hold blanks).
    const char *name = skip_blanks(e);
    const char *name_end = name;
    const char *value = nullptr;
    for (const char *w = name; *w != '\0'; w = skip_blanks(word_end(w))) {
        if (word_is(w, word_end(w), "value")) {
            value = skip_blanks(word_end(w));
            break;
        }
        name_end = word_end(w);
    }
    const char *value_end = value;
    if (value != nullptr) {
        for (const char *v = value; *v != '\0'; ++v)
            if (!is_blank(*v)) value_end = v + 1;
    } else {
        value = value_end = "";
    }
    int value_length = static_cast<int>(value_end - value);

    if (words_match(name, name_end, "OwnBook")) {
        set_check_option(&own_book, "OwnBook", value, value_end);
    } else if (words_match(name, name_end, "Ponder")) {
        set_check_option(&ponder_allowed, "Ponder", value, value_end);
    } else if (words_match(name, name_end, "UCI_AnalyseMode")) {
        set_check_option(&analyse_mode, "UCI_AnalyseMode", value, value_end);
    } else if (words_match(name, name_end, "BookFile")) {
        if (value_length >= PLATFORM_PATH_CAPACITY) {
            engine_print("info string BookFile: the path is longer than %d characters\n", PLATFORM_PATH_CAPACITY - 1);
            return;
        }
        bool beside = value_length == 0 || words_match(value, value_end, "<default>");
        std::memcpy(book_path, value, beside ? 0 : static_cast<std::size_t>(value_length));
        book_path[beside ? 0 : value_length] = '\0';
        close_book();
        book_reported = 0;
        open_book();
    } else if (words_match(name, name_end, "Move Overhead")) {
        std::int32_t ms;
        if (!read_number(value, value_end, &ms)) {
            engine_print("info string Move Overhead takes a number of milliseconds, not '%.*s'\n",
                         quoted(value, value_end), value);
            return;
        }
        if (ms < 0 || ms > MOVE_OVERHEAD_MAX) {
            ms = ms < 0 ? 0 : MOVE_OVERHEAD_MAX;
            engine_print("info string Move Overhead set to %d, the nearest of 0 to %d\n", ms, MOVE_OVERHEAD_MAX);
        }
        move_overhead_ms = ms;
    } else if (words_match(name, name_end, "UCI_LimitStrength")) {
        set_check_option(&limit_strength, "UCI_LimitStrength", value, value_end);
    } else if (words_match(name, name_end, "UCI_Elo")) {
        set_spin("UCI_Elo", value, value_end, ENGINE_ELO_MIN, ENGINE_ELO_MAX, &uci_elo);
    } else if (words_match(name, name_end, "Skill Level")) {
        set_spin("Skill Level", value, value_end, 0, SKILL_LEVEL_MAX, &skill_level);
    } else if (words_match(name, name_end, "Level Seed")) {
        set_spin("Level Seed", value, value_end, 0, SEED_MAX, &level_seed);
    } else if (words_match(name, name_end, "MultiPV")) {
        set_spin("MultiPV", value, value_end, 1, ENGINE_LINES_MAX, &multi_pv);
    } else {
        engine_print("info string unknown option: %.*s\n", quoted(name, name_end), name);
    }
}

// Sets the position: position startpos | fen FIELDS [moves MOVE...]; reports a refused one and
// marks it refused, whatever part of it was read.
void handle_position(const char *p) {
    position_refused = 1;
    p = skip_blanks(p);
    const char *e = word_end(p);
    if (word_is(p, e, "startpos")) {
        engine_new_game();
        game_from_start = 1;
        p = skip_blanks(e);
    } else if (word_is(p, e, "fen")) {
        // The fields run to the word "moves"; the reader judges how many there are.
        char fen[2 * ENGINE_FEN_CAPACITY];
        int n = 0;
        p = skip_blanks(e);
        for (e = word_end(p); *p != '\0' && !word_is(p, e, "moves"); p = skip_blanks(e), e = word_end(p)) {
            int length = static_cast<int>(e - p);
            if (n + length + 1 >= static_cast<int>(sizeof fen)) {
                engine_print("info string bad FEN: longer than any position; position refused\n");
                return;
            }
            if (n > 0) fen[n++] = ' ';
            std::memcpy(fen + n, p, static_cast<std::size_t>(length));
            n += length;
        }
        fen[n] = '\0';
        int completed = 0;
        const char *error = engine_set_fen_or_placement(fen, &completed);
        if (error != nullptr) {
            engine_print("info string %s; position refused\n", error);
            return;
        }
        if (completed) engine_print("info string a placement-only FEN, taken as %s\n", engine_fen());
        game_from_start = 0;
    } else {
        engine_print("info string position needs startpos or fen, not '%.*s'; position refused\n", quoted(p, e), p);
        return;
    }

    e = word_end(p);
    if (*p == '\0') {
        position_refused = 0;
        return;
    }
    if (!word_is(p, e, "moves")) {
        engine_print("info string position: expected moves, not '%.*s'; position refused\n", quoted(p, e), p);
        return;
    }
    int forgot = 0;
    for (p = skip_blanks(e); *p != '\0'; p = skip_blanks(e)) {
        e = word_end(p);
        forgot |= make_room_in_history();
        EngineMove m = root_move_named(p, e);
        if (m == 0 || engine_play(m) == ENGINE_MOVE_REFUSED) {
            engine_print("info string %s move '%.*s'; position refused\n",
                         m == 0 ? "unreadable or impossible" : "illegal", quoted(p, e), p);
            return;
        }
    }
    position_refused = 0;
    if (forgot) engine_print("info string a long game: only its latest %d half-moves are recorded\n", HISTORY_KEPT);
}

// Appends the nodes searched, their rate and the milliseconds taken to the output line.
void add_counts(std::int32_t node_count_so_far, std::int32_t elapsed_ms) {
    std::uint32_t nodes = static_cast<std::uint32_t>(node_count_so_far);
    std::int32_t elapsed = elapsed_ms > 0 ? elapsed_ms : 0;
    std::uint64_t nps = std::uint64_t{nodes} * 1000u / static_cast<std::uint64_t>(elapsed > 0 ? elapsed : 1);
    output_add(" nodes %u nps %llu time %d", nodes, static_cast<unsigned long long>(nps), elapsed);
}

// Returns 1 when the ponderhit of the search under way has been read.
bool ponderhit_read() { return search_pondering && ponderhit_through >= search_number; }

// Says the lines of the latest iteration again, when the client heard them before its ponderhit.
void say_again_after_ponderhit() {
    if (said_after_hit || !ponderhit_read()) return;
    said_after_hit = 1;
    for (int k = 0; k < said_count; ++k) engine_print("%s\n", said[k]);
}

// Prints the report of one finished iteration as an info line, and keeps it to say again.
void report_iteration(void *, const EngineIteration *report) {
    // Read before printing: a ponderhit read by then was sent before the client heard this line.
    int after_hit = ponderhit_read();
    output_start();
    output_add("info depth %d ", report->depth);
    if (multi_pv > 1) output_add("multipv %d ", report->line);
    output_add("score ");
    std::int32_t plies = report->mate_plies;  // a mate in moves: the mating side's plies, and one more to mate
    if (plies != 0)
        output_add("mate %d", plies > 0 ? (plies + 1) / 2 : -(-plies / 2));
    else
        output_add("cp %d", report->score);
    add_counts(report->nodes, report->elapsed_ms);
    output_add(" pv");
    for (int j = 0; j < report->pv_length; ++j) output_add(" %s", uci_move_text(report->pv[j]));
    if (report->line == 1) said_count = 0;
    if (said_count < ENGINE_LINES_MAX) std::memcpy(said[said_count++], output, sizeof output);
    said_after_hit = after_hit;
    output_send();
}

// Prints the progress of a long search as an info line: the iteration under way and, once the
// search has run CURRMOVE_AFTER_MS, the root move it is on.
void report_progress(void *, const EngineProgress *report) {
    say_again_after_ponderhit();
    output_start();
    output_add("info depth %d", report->depth);
    if (report->elapsed_ms >= CURRMOVE_AFTER_MS && report->move != 0)
        output_add(" currmove %s currmovenumber %d", uci_move_text(report->move), report->move_number);
    add_counts(report->nodes, report->elapsed_ms);
    output_send();
}

// Ends the search of one go line with its bestmove. The search is counted answered first: a
// client may send its next go as soon as it reads bestmove, and a stop it sends after that go
// must find it pending.
void send_best_move(const char *move_text) {
    gos_answered.fetch_add(1);
    engine_print("bestmove %s\n", move_text);
}

// Gives the move of a go: with a book move one info line that says so, then bestmove and the
// reply the engine expects, when it has one (a client pondering searches that reply next).
void give_move(EngineMove m) {
    int from_book = engine_nodes() == 0;
    EngineMove reply = engine_expected_reply(m);
    char text[2][8];
    std::snprintf(text[0], sizeof text[0], "%s", uci_move_text(m));
    std::snprintf(text[1], sizeof text[1], "%s", reply != 0 ? uci_move_text(reply) : "");
    if (from_book)
        engine_print("info score cp 0 pv %s%s%s string book move\n", text[0], reply != 0 ? " " : "", text[1]);
    output_start();
    output_add("%s", text[0]);
    if (reply != 0) output_add(" ponder %s", text[1]);
    send_best_move(output);
}

// The budget a ponderhit starts for the search of the go line now carried out (-1: none), for
// search_started to publish.
std::int32_t pondered_budget_ms = -1;

// Publishes the ponder budget of the search that starts, its clock held, and starts the budget at
// once when its ponderhit was read already. The held clock is set up before the budget is
// published, and ponderhit is looked at after, so that a ponderhit the input reader takes in the
// meantime is never lost.
void search_started(void *) {
    if (uci_search_hook != nullptr) uci_search_hook();
    if (pondered_budget_ms < 0) return;
    ponder_budget_ms = pondered_budget_ms;
    if (ponderhit_through >= search_number) engine_start_clock(pondered_budget_ms);
}

// Returns a fresh seed for a game's level, 1 to SEED_MAX (a Level Seed that replays it): the
// clocks and where the stack lies, mixed, so that games and programs started apart differ.
std::uint32_t drawn_seed() {
    static std::uint32_t draws = 0;
    int here = 0;
    std::uint64_t x = (std::uint64_t{platform_tick()} << 32) ^ static_cast<std::uint64_t>(std::time(nullptr)) ^
                      reinterpret_cast<std::uintptr_t>(&here) ^ (std::uint64_t{++draws} * 0x9E3779B97F4A7C15u);
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
    x ^= x >> 31;
    return 1 + static_cast<std::uint32_t>(x % static_cast<std::uint32_t>(SEED_MAX));
}

// Notes whether the words of a go line ask for a search that waits for its stop or ponderhit.
void note_open_ended(const char *p) {
    search_open_ended = search_pondering = 0;
    for (p = skip_blanks(p); *p != '\0'; p = skip_blanks(word_end(p))) {
        const char *e = word_end(p);
        if (word_is(p, e, "infinite")) search_open_ended = 1;
        if (word_is(p, e, "ponder")) search_pondering = 1;
    }
}

// Holds the move of a go infinite or go ponder that has ended before its stop or ponderhit, as
// the protocol asks, when the program can wait; then says the latest lines again after a ponderhit.
void wait_for_release() {
    if ((search_open_ended || search_pondering) && !uci_search_released() && uci_wait_hook != nullptr) uci_wait_hook();
    say_again_after_ponderhit();
}

// Ends the go with move_text after its wait, if any.
void end_go(const char *move_text) {
    wait_for_release();
    search_open_ended = search_pondering = 0;
    send_best_move(move_text);
}

// Numbers the search of the go line now carried out and gives it the stop that was read for it.
// The request is cleared before the check: a stop for this search read in between sets it again,
// and one read for an earlier search can no longer come, since this go was read after it.
void begin_search_of_go() {
    engine_clear_stop();
    search_number += 1;
    if (stopped_through >= search_number) engine_stop();
}

// Reads the go command's limits, searches and prints bestmove.
void handle_go(const char *p) {
    begin_search_of_go();
    said_count = said_after_hit = 0;
    if (position_refused) {
        note_open_ended(p);
        engine_print("info string go: the last position was refused; no move until a position is accepted\n");
        end_go("0000");
        return;
    }

    // Step 1. The limits; a bad one is reported and left out.
    // Unset limits are INT32_MIN: a clock may be given below zero, when the interface runs late.
    constexpr std::int32_t UNSET = INT32_MIN;
    std::int32_t clock[2] = {UNSET, UNSET}, increment[2] = {0, 0};
    std::int32_t moves_to_go = 0, move_time = UNSET, depth = UNSET, nodes = UNSET, mate = UNSET;
    bool infinite = false, ponder = false;
    for (p = skip_blanks(p); *p != '\0'; p = skip_blanks(p)) {
        const char *e = word_end(p);
        const char *word = p;
        std::int32_t *target = nullptr;
        if (word_is(p, e, "wtime"))
            target = &clock[ENGINE_WHITE];
        else if (word_is(p, e, "btime"))
            target = &clock[ENGINE_BLACK];
        else if (word_is(p, e, "winc"))
            target = &increment[ENGINE_WHITE];
        else if (word_is(p, e, "binc"))
            target = &increment[ENGINE_BLACK];
        else if (word_is(p, e, "movestogo"))
            target = &moves_to_go;
        else if (word_is(p, e, "movetime"))
            target = &move_time;
        else if (word_is(p, e, "depth"))
            target = &depth;
        else if (word_is(p, e, "nodes"))
            target = &nodes;
        else if (word_is(p, e, "mate"))
            target = &mate;
        else if (word_is(p, e, "infinite"))
            infinite = true;
        else if (word_is(p, e, "ponder"))
            ponder = true;
        else if (word_is(p, e, "searchmoves")) {
            engine_print("info string searchmoves is not supported: every move is searched\n");
            while (root_move_named(skip_blanks(e), word_end(skip_blanks(e))) != 0) e = word_end(skip_blanks(e));
        } else {
            engine_print("info string go: unknown word '%.*s' left out\n", quoted(p, e), p);
        }
        p = e;
        if (target == nullptr) continue;
        const char *v = skip_blanks(e);
        const char *v_end = word_end(v);
        std::int32_t value;
        if (!read_number(v, v_end, &value)) {
            engine_print("info string go: %.*s needs a number, not '%.*s'; left out\n", quoted(word, e), word,
                         quoted(v, v_end), v);
            continue;
        }
        *target = value == UNSET ? UNSET + 1 : value;
        p = v_end;
    }

    search_open_ended = infinite;
    search_pondering = ponder;

    // Step 2. A position with no legal move has nothing to search; its score is said again after
    // a ponderhit, as a search's lines are.
    EngineMove legal[ENGINE_MOVE_LIST_CAPACITY];
    if (engine_legal_moves(legal) == 0) {
        std::snprintf(said[0], sizeof said[0], "info depth 0 score %s", engine_in_check() ? "mate 0" : "cp 0");
        said_count = 1;
        said_after_hit = ponderhit_read();
        engine_print("%s\n", said[0]);
        end_go("0000");
        return;
    }

    // Step 3. The budget: the clock's share, or movetime, less the overhead; the smaller of the two.
    std::int32_t budget = -1;
    int us = engine_side_to_move();
    if (clock[us] != UNSET) budget = time_budget_ms(clock[us], increment[us], moves_to_go, move_overhead_ms);
    if (move_time != UNSET) {
        std::int64_t t = std::int64_t{move_time} - move_overhead_ms;
        if (t < 0) t = 0;
        if (t > ENGINE_UNLIMITED_TIME_MS) t = ENGINE_UNLIMITED_TIME_MS;
        if (budget < 0 || t < budget) budget = static_cast<std::int32_t>(t);
    }
    if (budget > ENGINE_UNLIMITED_TIME_MS) budget = ENGINE_UNLIMITED_TIME_MS;
    if (budget < 0 && !infinite && depth == UNSET && nodes == UNSET && mate == UNSET) {
        // No limit at all, or only the other side's clock: a short search rather than one without end.
        budget = NO_LIMIT_BUDGET_MS;
        engine_print("info string go: no time for %s and no other limit; searching %d ms\n",
                     us == ENGINE_WHITE ? "white (wtime)" : "black (btime)", budget);
    }

    EngineSearch search = ENGINE_SEARCH_DEFAULTS;
    search.depth = SEARCH_DEPTH_MAX;
    if (depth != UNSET) search.depth = depth < 1 ? 1 : depth;
    if (mate != UNSET) {
        // A mate in n moves is 2n - 1 plies away; the search sees it one ply deeper, where no move is left.
        std::int64_t plies = 2 * static_cast<std::int64_t>(mate);
        if (plies < 1) plies = 1;
        if (plies < search.depth) search.depth = static_cast<std::int32_t>(plies);
    }
    search.nodes = nodes == UNSET ? 0u : (nodes < 1 ? 1u : static_cast<std::uint32_t>(nodes));
    search.time_ms = budget >= 0 ? budget : ENGINE_UNLIMITED_TIME_MS;

    // Step 4. The clock: held with no budget, or while pondering until ponderhit starts the budget
    // (search_started publishes it once the search's held clock is set up).
    search.clock_held = budget < 0 || ponder;
    pondered_budget_ms = ponder ? budget : -1;

    // Step 5. The book only for a game from the start position, with OwnBook, and only for a move
    // played on a clock (the mover's or movetime): never for analysis (UCI_AnalyseMode, infinite,
    // several lines) nor for a search bounded by depth, nodes or mate.
    bool played =
        (clock[us] != UNSET || move_time != UNSET) && !infinite && depth == UNSET && nodes == UNSET && mate == UNSET;
    if (own_book && game_from_start && played && !analyse_mode && multi_pv == 1)
        open_book();
    else
        close_book();

    // Step 6. The level and the lines, then the search, then the wait of an open-ended one that
    // ended by itself.
    std::int32_t elo = level_in_force();
    std::uint32_t seed = level_seed != 0 ? static_cast<std::uint32_t>(level_seed) : game_seed;
    if (elo != ENGINE_FULL_STRENGTH)
        engine_print("info string level %d Elo (%s), seed %u%s\n", elo, limit_strength ? "UCI_Elo" : "Skill Level",
                     seed, level_seed != 0 ? "" : ", drawn for this game");
    search.lines = multi_pv;
    search.elo = elo;
    search.seed = seed;
    constexpr EngineHooks hooks = {nullptr, &search_started, &report_iteration, &report_progress, 1};
    EngineMove m = engine_search(&search, &hooks);
    wait_for_release();

    if (m == 0) m = legal[0];
    ponder_budget_ms = -1;
    search_open_ended = search_pondering = 0;
    give_move(m);
}

}  // namespace

void uci_begin() {
    engine_init();
    game_from_start = 1;
    position_refused = 0;
    own_book = 1;
    ponder_allowed = 0;
    analyse_mode = 0;
    move_overhead_ms = MOVE_OVERHEAD_DEFAULT;
    limit_strength = 0;
    uci_elo = ENGINE_ELO_MAX;
    skill_level = SKILL_LEVEL_MAX;
    level_seed = 0;
    game_seed = drawn_seed();
    multi_pv = 1;
    book_path[0] = '\0';
    close_book();
    book_reported = 0;
    gos_read = gos_answered = stopped_through = ponderhit_through = 0;
    search_number = 0;
    ponder_budget_ms = -1;
    engine_clear_stop();
}

int uci_accept(const char *line) {
    const char *p = skip_blanks(line);
    const char *e = word_end(p);
    if (word_is(p, e, "go")) {
        gos_read.fetch_add(1);
        return UCI_QUEUED;
    }
    int read = gos_read;
    if (gos_answered >= read) return UCI_QUEUED;  // no search pending
    if (word_is(p, e, "isready")) {
        engine_print("readyok\n");
        return UCI_ANSWERED;
    }
    if (word_is(p, e, "stop") || word_is(p, e, "quit")) {
        stopped_through = read;
        engine_stop();  // the search running now was read before this line
        return word_is(p, e, "quit") ? UCI_QUEUED : UCI_ANSWERED;
    }
    if (word_is(p, e, "ponderhit")) {
        ponderhit_through = read;
        std::int32_t budget = ponder_budget_ms;
        if (budget >= 0) engine_start_clock(budget);
        return UCI_ANSWERED;
    }
    return UCI_QUEUED;
}

int uci_execute(const char *line) {
    const char *p = skip_blanks(line);
    const char *e = word_end(p);
    if (p == e) return 1;  // an empty line
    if (word_is(p, e, "go")) {
        handle_go(e);
    } else if (word_is(p, e, "uci")) {
        handle_uci();
    } else if (word_is(p, e, "isready")) {
        engine_print("readyok\n");
    } else if (word_is(p, e, "position")) {
        handle_position(e);
    } else if (word_is(p, e, "setoption")) {
        handle_setoption(e);
    } else if (word_is(p, e, "ucinewgame")) {
        engine_new_game();
        game_from_start = 1;
        game_seed = drawn_seed();
    } else if (word_is(p, e, "quit")) {
        close_book();
        return 0;
    } else if (word_is(p, e, "stop") || word_is(p, e, "ponderhit") || word_is(p, e, "debug") ||
               word_is(p, e, "register")) {
        // With no search running there is nothing to stop; debug output and registration do not exist.
    } else {
        engine_print("info string unknown command: %.*s\n", quoted(p, e), p);
    }
    return 1;
}

int uci_take_line(const char *line) { return uci_accept(line) == UCI_QUEUED ? uci_execute(line) : 1; }

int uci_search_released() {
    if (stopped_through >= search_number) return 1;
    return search_pondering && !search_open_ended && ponderhit_through >= search_number;
}

std::uint32_t uci_game_seed() { return game_seed; }

void uci_set_game_seed(std::uint32_t seed) {
    if (seed != 0) game_seed = seed;
}
