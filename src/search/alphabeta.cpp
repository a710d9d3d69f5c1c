// Alpha-beta with quiescence: negamax, fail-hard, lazily ordered moves.
#include "search/alphabeta.h"

#include <climits>

#include "board/gameend.h"
#include "board/makemove.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "platform/platform.h"
#include "search/move_picker.h"

Move pv_table[PLY_CAPACITY][PLY_CAPACITY];
std::int32_t pv_length[PLY_CAPACITY];
int pv_follow;
std::int32_t node_count;
constinit SearchClock search_clock;
void (*search_progress_hook)(std::uint32_t now);
std::int32_t search_progress_ms;
int search_aborted;
std::jmp_buf abort_context;
Move first_root_move_done;
Move root_excluded[LINES_CAPACITY];
int root_excluded_count;

namespace {

constexpr int PLY_LIMIT = PLY_CAPACITY - 2;
constexpr int GAME_LIMIT = GAME_HISTORY_CAPACITY - 2;
constexpr std::int32_t FIFTY_MOVE_LIMIT = 100;

// Counts the node and, every 256 nodes, reports progress when it is due, and leaves the search
// through abort_context when time is up, a stop was requested or the node limit is reached.
inline void poll_time() {
    node_count = static_cast<std::int32_t>(static_cast<std::uint32_t>(node_count) + 1u);  // wraps, never overflows
    if ((node_count & 255) != 0) return;
    std::uint32_t now = platform_tick();
    if (search_progress_hook != nullptr &&
        static_cast<std::int32_t>(now - static_cast<std::uint32_t>(search_progress_ms)) >= 0)
        search_progress_hook(now);
    // The held flag is read first (acquire), so that a stop tick moved before its release is seen.
    bool timed = search_clock.held.load(std::memory_order_acquire) == 0;
    std::uint32_t stop = static_cast<std::uint32_t>(search_clock.stop_ms.load(std::memory_order_relaxed));
    bool out_of_time = timed && static_cast<std::int32_t>(now - stop) >= 0;  // wrap-safe
    bool out_of_nodes =
        search_clock.node_limit != 0 && static_cast<std::uint32_t>(node_count) >= search_clock.node_limit;
    if (out_of_time || out_of_nodes || search_clock.stop_request.load(std::memory_order_relaxed) != 0) {
        search_aborted = 1;
        std::longjmp(abort_context, 1);  // lands in find_best_move, which takes back the moves still made
    }
}

// Returns 1 when the node may not be expanded: too deep in the tree or too long a game.
inline bool at_search_limit(int p) { return p > PLY_LIMIT || game_ply > GAME_LIMIT; }

// Returns 1 when the ply's list filled the move stack to its end, so moves may be missing.
inline bool list_truncated(int p) { return ply_first_move[p + 1] >= MOVE_STACK_CAPACITY; }

// History counters stop here, so that the principal-variation bonus can never overflow a score.
constexpr std::int32_t HISTORY_MAX = INT_MAX - PV_BONUS;

// Credits m, which raised alpha depth plies from the horizon, in the history counters; inline in
// the search, where it runs for every move that raises alpha.
inline void add_history(Move m, std::int32_t depth) {
    std::int32_t &history = history_scores[move_from(m)][move_to(m)];
    history = history > HISTORY_MAX - depth ? HISTORY_MAX : history + depth;
}

// Copies the child's line behind move m into row p of the principal variation.
inline void update_pv(int p, Move m) {
    pv_table[p][p] = m;
    for (int j = p + 1; j < pv_length[p + 1]; ++j) pv_table[p][j] = pv_table[p + 1][j];
    pv_length[p] = pv_length[p + 1];
}

// Returns 1 when m is one of the root moves left out; out of line, so that the search's loop,
// which asks only at the root of a search of several lines, stays as small as without it.
[[gnu::noinline]] bool excluded_at_root(Move m) {
    for (int k = 0; k < root_excluded_count; ++k)
        if (root_excluded[k] == m) return true;
    return false;
}

}  // namespace

void boost_pv_move() {
    pv_follow = 0;
    Move target = pv_table[0][search_ply];
    for (int i = ply_first_move[search_ply]; i < ply_first_move[search_ply + 1]; ++i) {
        if (move_stack[i].move == target) {
            pv_follow = 1;
            move_stack[i].score += PV_BONUS;
            return;
        }
    }
}

std::int32_t alpha_beta(std::int32_t alpha, std::int32_t beta, std::int32_t depth) {
    // Step 1. The horizon: the quiescence node counts itself.
    if (depth == 0) return quiescence(alpha, beta);

    // Step 2. Count the node and poll the clock.
    poll_time();
    int p = search_ply;
    pv_length[p] = p;

    // Step 3. Draws and limits: any repetition below the root, then the caps.
    if (p != 0 && count_repetitions() != 0) return 0;
    if (at_search_limit(p)) return evaluate();

    // Step 4. Check extension.
    int checked = in_check(side_to_move);
    if (checked) ++depth;

    // Step 5. Moves, the previous principal-variation move first.
    generate_moves();
    if (list_truncated(p)) return evaluate();
    if (pv_follow) boost_pv_move();

    int legal = 0;
    RunPicker picker;
    for (int i = ply_first_move[p]; i < ply_first_move[p + 1]; ++i) {
        picker.pick(move_stack + i, move_stack + ply_first_move[p + 1]);
        Move m = move_stack[i].move;
        if (p == 0 && root_excluded_count != 0 && excluded_at_root(m)) continue;
        if (!make_search_move(m, checked)) continue;
        legal = 1;
        std::int32_t x = -alpha_beta(-beta, -alpha, depth - 1);
        unmake_move();
        if (p == 0 && first_root_move_done == 0) first_root_move_done = m;
        if (x <= alpha) continue;
        // Step 6. History credit comes before the cutoff test, so a refutation is credited too.
        add_history(m, depth);
        if (x >= beta) return beta;
        alpha = x;
        update_pv(p, m);
    }

    // Step 7. Mate, stalemate and the fifty-move rule; a root whose moves left are none has no line.
    if (!legal) return p == 0 && root_excluded_count != 0 ? alpha : checked ? p - MATE_SCORE : 0;
    if (halfmove_clock >= FIFTY_MOVE_LIMIT) return 0;
    return alpha;
}

namespace {

// Returns the score of a quiescence node whose stand-pat score did not reach beta, alpha already
// raised to it: its captures and promotions searched. Out of line, so that the nodes that stand pat,
// most of them, save few registers.
[[gnu::noinline]] std::int32_t search_captures(std::int32_t alpha, std::int32_t beta) {
    const int p = search_ply;
    generate_captures();
    if (list_truncated(p)) return alpha;
    if (pv_follow) boost_pv_move();

    for (int i = ply_first_move[p]; i < ply_first_move[p + 1]; ++i) {
        pick_move(move_stack + i, move_stack + ply_first_move[p + 1]);
        Move m = move_stack[i].move;
        if (!make_move(m)) continue;
        std::int32_t x = -quiescence(-beta, -alpha);
        unmake_move();
        if (x > alpha) {
            if (x >= beta) return beta;
            alpha = x;
            update_pv(p, m);
        }
    }
    return alpha;
}

}  // namespace

std::int32_t quiescence(std::int32_t alpha, std::int32_t beta) {
    poll_time();
    int p = search_ply;
    pv_length[p] = p;
    if (at_search_limit(p)) return evaluate();

    // Stand pat.
    std::int32_t x = evaluate();
    if (x >= beta) return beta;
    return search_captures(x > alpha ? x : alpha, beta);
}
