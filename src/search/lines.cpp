// Searches of several root lines: each iteration finds the best line, then the best of the moves
// left, and so on, each with a full window, so that every line's score is exact.
#include "search/lines.h"

#include <cstring>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "search/alphabeta.h"
#include "search/driver.h"
#include "search/strength.h"

namespace {

constexpr int LINES_CAPACITY = LINES_MAX > STRENGTH_LINES_MAX ? LINES_MAX : STRENGTH_LINES_MAX;
// What search_root returns when no move is left to search.
constexpr std::int32_t NO_LINE = -MATE_SCORE - 1;

// The configuration: lines reported, the level (0: none) and its seed.
int lines_reported = 1;
std::int32_t level_elo = 0;
std::uint32_t level_seed = 0;

// One set of root lines: each line's score and principal variation, best first.
struct LineSet {
    int count;
    std::int32_t score[LINES_CAPACITY];
    std::int32_t length[LINES_CAPACITY];
    Move pv[LINES_CAPACITY][PLY_CAPACITY];
};

// The lines of the iteration under way, and those of the last one finished.
LineSet current;
LineSet finished;

// The search under way: its plan, whether a level plays it, and the node limit it replaced.
StrengthPlan plan;
bool levelled = false;
std::uint32_t saved_node_limit = 0;
// How many lines of the iteration under way are found.
int found_now = 0;

// Returns 1 when m starts one of the first `count` lines of the iteration under way.
bool among_lines(Move m, int count) {
    for (int k = 0; k < count; ++k)
        if (current.pv[k][0] == m) return true;
    return false;
}

// Returns the exact score of the best root move outside the first `excluded` lines of the
// iteration under way, searched depth plies deep, its line left in pv_table[0]; floor when no
// legal move left scores above floor. The root of alpha_beta, with moves left out and no beta.
std::int32_t search_root(std::int32_t depth, int excluded, std::int32_t floor) {
    std::int32_t alpha = floor;
    pv_length[0] = 0;
    int checked = in_check(side_to_move);
    if (checked) ++depth;
    generate_moves();
    if (pv_follow) boost_pv_move();
    for (int i = ply_first_move[0]; i < ply_first_move[1]; ++i) {
        pick_next_move(i);
        Move m = move_stack[i].move;
        if (among_lines(m, excluded) || !make_search_move(m, checked)) continue;
        std::int32_t x = -alpha_beta(-MATE_SCORE, -alpha, depth - 1);
        unmake_move();
        if (first_root_move_done == 0) first_root_move_done = m;
        if (x <= alpha) continue;
        add_history(m, depth);
        alpha = x;
        update_pv(0, m);
    }
    return alpha;
}

// Stores pv_table[0], the line just found, as line k of the iteration under way.
void keep_line(int k, std::int32_t score) {
    current.score[k] = score;
    current.length[k] = pv_length[0];
    std::memcpy(current.pv[k], pv_table[0], sizeof current.pv[k]);
}

// Puts line k of set into pv_table[0] for the search to follow (its first move cleared when it
// starts a line already found, so the search follows nothing).
void follow_line(const LineSet &set, int k, int found) {
    std::memcpy(pv_table[0], set.pv[k], sizeof pv_table[0]);
    pv_length[0] = set.length[k];
    if (k >= set.count || among_lines(pv_table[0][0], found)) pv_table[0][0] = 0;
}

// Leaves the move to play in pv_table[0]: the level's choice among the finished lines, or the best.
void play_finished() {
    int k = levelled ? strength_choose_line(plan, finished.score, finished.count) : 0;
    std::memcpy(pv_table[0], finished.pv[k], sizeof pv_table[0]);
    pv_length[0] = finished.length[k];
}

// Runs the iterations: every line of each depth, reported as it is found.
void deepen(const SearchHooks &hooks) {
    // Step 1. The limits of a level, within those of the caller.
    levelled = level_elo != 0;
    saved_node_limit = search_node_limit;
    int wanted = lines_reported;
    std::int32_t last_depth = depth_limit;
    if (levelled) {
        plan = strength_plan(level_elo, level_seed);
        if (plan.lines > wanted) wanted = plan.lines;
        if (plan.depth < last_depth) last_depth = plan.depth;
        if (search_node_limit == 0 || plan.nodes < search_node_limit) search_node_limit = plan.nodes;
        std::int32_t stop = search_start_ms + plan.think_ms;
        if (static_cast<std::int32_t>(static_cast<std::uint32_t>(stop) - static_cast<std::uint32_t>(search_stop_ms)) <
            0)
            search_stop_ms = stop;
    }
    current.count = finished.count = found_now = 0;

    // Step 2. Iterative deepening, each iteration line by line, until the depth limit or a mate.
    for (std::int32_t d = 1; d <= last_depth && d < INT32_MAX; ++d) {
        iteration_depth = d;
        for (found_now = 0; found_now < wanted; ++found_now) {
            follow_line(finished, found_now, found_now);
            pv_follow = 1;
            // The lines a level weighs but nobody sees need no exact score below its margin.
            std::int32_t floor = NO_LINE;
            if (found_now >= lines_reported && levelled) floor = current.score[0] - plan.margin - 1;
            std::int32_t score = search_root(d, found_now, floor);
            if (score == floor) break;
            keep_line(found_now, score);
            if (found_now < lines_reported)
                report_line(hooks, found_now + 1, d, score, current.pv[found_now], current.length[found_now]);
        }
        current.count = found_now;
        finished = current;
        if (current.score[0] > MATE_BOUND || current.score[0] < -MATE_BOUND) break;
    }
    play_finished();
    search_node_limit = saved_node_limit;
}

// After a time-out: the best line of the iteration under way when it was found, as the one-line
// search keeps it, else what the search of it left; a level, whose choice must not depend on how
// far the iteration got, chooses among the lines of the last finished one, when there is one.
void settle() {
    search_node_limit = saved_node_limit;
    if (levelled && finished.count > 0) {
        play_finished();
    } else if (found_now > 0) {
        std::memcpy(pv_table[0], current.pv[0], sizeof pv_table[0]);
        pv_length[0] = current.length[0];
    }
}

constexpr DeepeningMethod LINES_METHOD = {&deepen, &settle};

}  // namespace

void lines_configure(int lines, std::int32_t elo, std::uint32_t seed) {
    lines_reported = lines < 1 ? 1 : lines > LINES_MAX ? LINES_MAX : lines;
    level_elo = elo == 0                 ? 0
                : elo < STRENGTH_ELO_MIN ? STRENGTH_ELO_MIN
                : elo > STRENGTH_ELO_MAX ? STRENGTH_ELO_MAX
                                         : elo;
    level_seed = seed;
    deepening_method = lines_reported == 1 && level_elo == 0 ? nullptr : &LINES_METHOD;
}
