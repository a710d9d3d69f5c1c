// The search driver: book probe, iterative deepening of one line or several, a level's choice,
// progress reports and the time-out exit.
//
// Several lines come from the one root search: each iteration finds the best line, then the best
// of the moves left (the root of alpha_beta leaves out those already found), and so on, each with
// a full window, so that every line's score is exact. A level then plays one of the lines of the
// last finished iteration. One line at full strength is the plain iterative deepening.
#include "search/driver.h"

#include <cstring>

#include "board/gameend.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "book/book.h"
#include "eval/evaluate.h"
#include "platform/platform.h"
#include "search/alphabeta.h"

static_assert(STRENGTH_LINES_MAX <= LINES_CAPACITY);

// The shared library's loops play one line at full strength and ask for no progress reports; its
// build of this file (POCKETKNIGHT_LOOPS_ONLY) leaves several lines, the levels and the progress
// reports out, to keep within its 64 KiB.
#if POCKETKNIGHT_LOOPS_ONLY
constexpr bool LINES_AND_LEVELS = false;
#else
constexpr bool LINES_AND_LEVELS = true;
#endif

SearchState search_state;
std::int32_t iteration_depth;
Move finished_line[2];

namespace {

// The score below every line's: a root search that returns it found no move left.
constexpr std::int32_t NO_LINE = -MATE_SCORE - 1;

// One set of root lines: their iteration's depth, each line's score and principal variation, best first.
struct LineSet {
    int count;
    std::int32_t depth;
    std::int32_t score[LINES_CAPACITY];
    std::int32_t length[LINES_CAPACITY];
    Move pv[LINES_CAPACITY][PLY_CAPACITY];
};

// The lines of the iteration under way, and those of the last one finished.
LineSet current;
LineSet finished;

// How many lines of the iteration under way are found.
int found_now = 0;

// The hooks of the search under way, for its progress reports and a level's choice.
const EngineHooks *progress_hooks = nullptr;

// Which line of the last finished iteration a level plays.
int chosen = 0;

// Returns 1 when a strength level plays the search under way.
inline bool levelled() { return LINES_AND_LEVELS && search_state.levelled; }

// Returns how many lines each iteration of the search under way finds.
inline int lines_found() { return LINES_AND_LEVELS ? search_state.lines_found : 1; }

// Returns 1 when the search under way keeps its lines, to search several or to let a level choose.
inline bool keeps_lines() { return lines_found() > 1 || levelled(); }

// Sets the stop tick budget_ms from the tick now, within a level's thinking time.
void set_stop_tick(std::uint32_t now, std::int32_t budget_ms) {
    if (levelled() && search_state.plan.think_ms < budget_ms) budget_ms = search_state.plan.think_ms;
    search_clock.stop_ms.store(static_cast<std::int32_t>(now + static_cast<std::uint32_t>(budget_ms)),
                               std::memory_order_relaxed);
}

// Tells the hooks of a finished iteration of depth: line (from 1) scored score with its principal
// variation pv of pv_length moves.
void report_line(const EngineHooks &hooks, std::int32_t line, std::int32_t depth, std::int32_t score, const Move *pv,
                 std::int32_t pv_length) {
    if (line == 1) {
        finished_line[0] = pv_length > 0 ? pv[0] : 0;
        finished_line[1] = pv_length > 1 ? pv[1] : 0;
    }
    if (hooks.iteration == nullptr) return;
    EngineIteration report;
    report.line = line;
    report.depth = depth;
    report.score = score;
    report.mate_plies = !is_mate_score(score) ? 0 : score > 0 ? MATE_SCORE - score : -(MATE_SCORE + score);
    report.nodes = node_count;
    report.elapsed_ms =
        hooks.timed ? static_cast<std::int32_t>(platform_tick() - static_cast<std::uint32_t>(search_state.start_ms))
                    : -1;
    report.pv = pv;
    report.pv_length = pv_length;
    hooks.iteration(hooks.context, &report);
}

// Reports the search's progress at the tick now, from the clock poll, and sets the next report's tick.
void report_progress(std::uint32_t now) {
    search_progress_ms = static_cast<std::int32_t>(now + static_cast<std::uint32_t>(SEARCH_PROGRESS_INTERVAL_MS));
    EngineProgress report;
    report.depth = iteration_depth;
    report.nodes = node_count;
    report.elapsed_ms = static_cast<std::int32_t>(now - static_cast<std::uint32_t>(search_state.start_ms));
    // The root move is the one recorded where the game stood at the root.
    report.move = search_ply > 0 ? game_history[game_ply - search_ply].move : 0;
    report.move_number = 0;
    for (int i = ply_first_move[0]; i < ply_first_move[1] && report.move != 0; ++i)
        if (move_stack[i].move == report.move) report.move_number = i - ply_first_move[0] + 1;
    progress_hooks->progress(progress_hooks->context, &report);
}

// Stores pv_table[0], the line just found, as line k of the iteration under way.
void keep_line(int k, std::int32_t score) {
    current.score[k] = score;
    current.length[k] = pv_length[0];
    std::memcpy(current.pv[k], pv_table[0], sizeof current.pv[k]);
    root_excluded[k] = pv_table[0][0];
}

// Puts line k of the last finished iteration into pv_table[0] for the search of line k to follow
// (its first move cleared when there is no such line, or when it starts a line already found, so
// that the search follows nothing).
void follow_line(int k) {
    std::memcpy(pv_table[0], finished.pv[k], sizeof pv_table[0]);
    pv_length[0] = finished.length[k];
    root_excluded_count = k;
    if (k >= finished.count) {
        pv_table[0][0] = 0;
        return;
    }
    for (int j = 0; j < k; ++j)
        if (root_excluded[j] == pv_table[0][0]) pv_table[0][0] = 0;
}

// Returns 1 when the side to move is mated.
bool mated_now() {
    if (!in_check(side_to_move)) return false;
    generate_moves();
    return first_legal_move() == 0;
}

// What a root move does at once, as a level's choice tests it: nothing of note, it mates, or it
// lets the opponent mate with the reply.
enum MateInOne { NO_MATE_IN_ONE, MATES, ALLOWS_MATE };

// Returns what root move m (legal) does at once: it is made, and the replies to it are tried.
MateInOne mate_in_one(Move m) {
    make_move(m);
    MateInOne test = NO_MATE_IN_ONE;
    if (mated_now()) {
        test = MATES;
    } else {
        generate_moves();
        for (int i = ply_first_move[search_ply]; i < ply_first_move[search_ply + 1] && test == NO_MATE_IN_ONE; ++i) {
            if (!make_move(move_stack[i].move)) continue;
            if (mated_now()) test = ALLOWS_MATE;
            unmake_move();
        }
    }
    unmake_move();
    return test;
}

// Leaves move m alone in pv_table[0].
void play_move(Move m) {
    pv_table[0][0] = m;
    pv_length[0] = 1;
}

// Returns the finished line a level plays, or -1 when it plays a move of the root list outside
// its lines, left in pv_table[0] (or, with no lines and no move of note, pv_table[0] as it is).
// The search may stop before it sees a reply that mates, so the level's choice tests each move
// for that itself: a move that mates at once is played, and a move after which the opponent mates
// at once is no choice while another move avoids that.
int level_line() {
    std::int32_t scores[LINES_CAPACITY];
    int line_of[LINES_CAPACITY];
    int kept = 0;
    for (int k = 0; k < finished.count; ++k) {
        MateInOne test = mate_in_one(finished.pv[k][0]);
        if (test == MATES) return k;
        if (test == NO_MATE_IN_ONE) {
            scores[kept] = finished.score[k];
            line_of[kept++] = k;
        }
    }
    // The root list afresh (a search stopped at its first node may have left none): a mate at
    // once outside the lines, or when every line lets one in, the first move that does not.
    search_ply = 0;
    generate_moves();
    Move safe = 0;
    for (int i = ply_first_move[0]; i < ply_first_move[1]; ++i) {
        Move m = move_stack[i].move;
        if (!is_legal_move(m)) continue;
        MateInOne test = mate_in_one(m);
        if (test == MATES) {
            play_move(m);
            return -1;
        }
        if (test == NO_MATE_IN_ONE && safe == 0 && kept == 0) safe = m;
    }
    if (kept > 0) return line_of[strength_choose_line(search_state.plan, scores, kept)];
    if (safe != 0) play_move(safe);
    if (safe != 0 || finished.count == 0) return -1;
    return strength_choose_line(search_state.plan, finished.score, finished.count);  // every move lets a mate in
}

// Leaves the move to play in pv_table[0]: the level's choice among the finished lines, or the best.
void play_finished() {
    int k = levelled() ? level_line() : 0;
    chosen = k;
    if (k < 0) return;  // a move outside the lines, which level_line left in pv_table[0]
    std::memcpy(pv_table[0], finished.pv[k], sizeof pv_table[0]);
    pv_length[0] = finished.length[k];
}

// Reports a level's choice once more as the last finished iteration's lines, the chosen line
// first and then the others best first, as many as the caller asked for: a client takes the
// last line 1 as the score of the move played.
void report_choice() {
    if (!levelled() || finished.count == 0 || chosen < 0) return;
    int shown = search_state.lines_reported < finished.count ? search_state.lines_reported : finished.count;
    for (int line = 0, next = 0; line < shown; ++line) {
        int k = chosen;
        if (line > 0) {
            if (next == chosen) ++next;
            k = next++;
        }
        report_line(*progress_hooks, line + 1, finished.depth, finished.score[k], finished.pv[k], finished.length[k]);
    }
}

// Sets up the search that request asks for, from the tick now: its state, its clock and its
// first iteration's tables, so that nothing of an earlier search is left to read.
void start_search(const EngineSearch &request, const EngineHooks &hooks, std::uint32_t now) {
    SearchState &state = search_state;
    state.request = request;
    state.start_ms = static_cast<std::int32_t>(now);
    state.levelled = LINES_AND_LEVELS && request.elo != ENGINE_FULL_STRENGTH && request.elo < ENGINE_ELO_MAX;
    state.lines_reported = !LINES_AND_LEVELS || request.lines < 1 ? 1
                           : request.lines > LINES_CAPACITY       ? LINES_CAPACITY
                                                                  : request.lines;
    state.lines_found = state.lines_reported;
    state.last_depth = request.depth;
    search_clock.node_limit = request.nodes;
    if (levelled()) {
        state.plan = strength_plan(request.elo, request.seed);
        if (state.plan.lines > state.lines_found) state.lines_found = state.plan.lines;
        if (state.plan.depth < state.last_depth) state.last_depth = state.plan.depth;
        if (request.nodes == 0 || state.plan.nodes < request.nodes) search_clock.node_limit = state.plan.nodes;
    }
    search_clock.held.store(request.clock_held ? 1 : 0, std::memory_order_release);
    set_stop_tick(now, request.time_ms);

    search_ply = 0;
    node_count = 0;
    first_root_move_done = 0;
    finished_line[0] = finished_line[1] = 0;
    root_excluded_count = 0;
    found_now = 0;
    if (keeps_lines()) {
        std::memset(&current, 0, sizeof current);
        std::memset(&finished, 0, sizeof finished);
    }
    std::memset(pv_table, 0, sizeof pv_table);
    std::memset(history_scores, 0, sizeof history_scores);
    progress_hooks = &hooks;
    search_progress_hook = LINES_AND_LEVELS && hooks.progress != nullptr ? &report_progress : nullptr;
    search_progress_ms = static_cast<std::int32_t>(now + static_cast<std::uint32_t>(SEARCH_PROGRESS_INTERVAL_MS));
}

// Runs the iterations until the last depth or a mate: each finds its lines one by one, and
// reports those the caller asked for as it finds them.
void deepen(const EngineHooks &hooks) {
    const SearchState &state = search_state;
    // d + 1 and a check extension must not overflow.
    for (std::int32_t d = 1; d <= state.last_depth && d < INT32_MAX; ++d) {
        iteration_depth = d;
        std::int32_t best = 0;
        for (found_now = 0; found_now < lines_found(); ++found_now) {
            const int k = found_now;
            // One line follows the last iteration's line, which pv_table[0] still holds.
            if (keeps_lines()) follow_line(k);
            pv_follow = 1;
            // The lines a level weighs but nobody sees need no exact score below its margin.
            std::int32_t floor = k == 0 ? -MATE_SCORE : NO_LINE;
            if (k >= state.lines_reported && levelled()) floor = best - state.plan.margin - 1;
            std::int32_t score = alpha_beta(floor, MATE_SCORE, d);
            if (k > 0 && score == floor) break;
            if (k == 0) best = score;
            if (!keeps_lines()) {
                report_line(hooks, 1, d, score, pv_table[0], pv_length[0]);
                continue;
            }
            keep_line(k, score);
            if (k < state.lines_reported) report_line(hooks, k + 1, d, score, current.pv[k], current.length[k]);
        }
        root_excluded_count = 0;
        if (keeps_lines()) {
            current.count = found_now;
            current.depth = d;
            finished = current;
        }
        if (is_mate_score(best)) break;
    }
    if (keeps_lines()) play_finished();
    report_choice();
}

// After a time-out, with the position restored: a level, whose choice must not depend on how far
// the iteration got, chooses among the lines of the last finished iteration (of the iteration under
// way before the first one finished); else the best line of the iteration under way when it was
// found, or what the search of it left.
void settle() {
    root_excluded_count = 0;
    if (!keeps_lines()) return;  // one line: the search of it left its best move so far
    if (levelled()) {
        // Before its first iteration finished, a level has the lines found so far to choose from.
        if (finished.count == 0) {
            finished = current;
            finished.count = found_now;
        }
        play_finished();
        report_choice();
    } else if (found_now > 0) {
        std::memcpy(pv_table[0], current.pv[0], sizeof pv_table[0]);
        pv_length[0] = current.length[0];
    }
}

}  // namespace

void forget_searches() {
    std::memset(&current, 0, sizeof current);
    std::memset(&finished, 0, sizeof finished);
    std::memset(pv_table, 0, sizeof pv_table);
    std::memset(pv_length, 0, sizeof pv_length);
    std::memset(history_scores, 0, sizeof history_scores);
    finished_line[0] = finished_line[1] = 0;
    node_count = 0;
    clear_pawn_table();
}

void schedule_stop(std::int32_t budget_ms) {
    set_stop_tick(platform_tick(), budget_ms);
    search_clock.held.store(0, std::memory_order_release);  // after the tick: the poll reads held first
}

void find_best_move(const EngineSearch &request, const EngineHooks &hooks) {
    // Step 1. The book answers first.
    std::int32_t book_move = book_choose_move();
    pv_table[0][0] = static_cast<Move>(book_move);
    if (book_move != -1) return;

    // Step 2. The time-out lands here (from the clock poll deep in the tree, with the moves
    // of the abandoned line still on the board): take them back and keep the best move so far.
    search_aborted = 0;
    if (setjmp(abort_context) != 0) {
        while (search_ply > 0) unmake_move();
        search_progress_hook = nullptr;
        settle();
        // A search stopped before any root move raised alpha still plays a legal move: the first
        // root move searched to its end, or else the first legal one of the root list.
        if (pv_table[0][0] == 0) pv_table[0][0] = first_root_move_done;
        if (pv_table[0][0] == 0) pv_table[0][0] = first_legal_move();
        return;
    }

    // Step 3. A fresh search.
    start_search(request, hooks, platform_tick());
    if (hooks.started != nullptr) hooks.started(hooks.context);

    // Step 4. Iterative deepening.
    deepen(hooks);
    search_progress_hook = nullptr;
}
