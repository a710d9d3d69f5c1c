// Strength levels: limits on the search, a seeded choice among the best root lines, an overlook now and then.
//
// A level weakens the way a player of its rating does. It sees less: its search stops at a depth
// and a number of nodes, so the deeper tactics are beyond it. It is content with less: of its best
// few root moves it plays one within a margin of the best score, the better ones likelier, so its
// moves stay plausible and its mistakes are the small ones that add up. And now and then it
// overlooks: that move it searches half as deep and accepts twice the margin, which is where the
// occasional missed tactic comes from. Every choice comes from a number drawn from the seed and the
// position, so the same level, position and seed always give the same move.
#include "search/strength.h"

#include "board/position.h"
#include "search/alphabeta.h"

const std::int32_t strength_level_elo[STRENGTH_LEVEL_COUNT] = {600, 800, 1000, 1200, 1400, 1600, 1700, 1800};

namespace {

// One named level's limits; overlook is the chance, in thousandths, that a move is an overlook.
struct LevelRow {
    std::int32_t depth;
    std::int32_t nodes;
    std::int32_t think_ms;
    std::int32_t lines;
    std::int32_t margin;
    std::int32_t overlook;
};

// The last row is full strength's, which the driver plays as it is (one line, to its own depth);
// the row is what an Elo between the last two named levels draws near to.
constexpr LevelRow LEVEL_ROWS[STRENGTH_LEVEL_COUNT] = {
    {2, 20000, 150, 6, 190, 240},   // 600
    {2, 30000, 200, 5, 120, 200},   // 800
    {3, 150000, 250, 5, 120, 200},  // 1000
    {3, 150000, 300, 4, 70, 120},   // 1200
    {4, 400000, 400, 3, 60, 150},   // 1400
    {5, 1000000, 500, 3, 40, 120},  // 1600
    {5, 1000000, 700, 2, 20, 50},   // 1700
    {6, 2000000, 1000, 1, 0, 0},    // 1800, full strength
};

constexpr bool rows_within_lines_max() {
    for (const LevelRow &row : LEVEL_ROWS)
        if (row.lines > STRENGTH_LINES_MAX) return false;
    return true;
}
static_assert(rows_within_lines_max());

// Returns x mixed into h (the finaliser of a 32-bit hash: every bit of x reaches every bit of h).
std::uint32_t mix(std::uint32_t h, std::uint32_t x) {
    h ^= x + 0x9e3779b9u + (h << 6) + (h >> 2);
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

// Returns a digest of the game position (pieces, side to move, castling rights, en-passant
// square, the fifty-move count) that is the same in every run: the Zobrist keys are drawn afresh
// each time. With the count in it, a position that comes back draws afresh, so that a level does
// not walk into a repetition for want of another choice.
std::uint32_t position_digest() {
    std::uint32_t h = 0x2545f491u;
    for (int sq = 0; sq < 64; ++sq)
        if (board_color[sq] != EMPTY)
            h = mix(h, static_cast<std::uint32_t>(sq << 8 | board_color[sq] << 4 | board_piece[sq]));
    h = mix(h, static_cast<std::uint32_t>(side_to_move << 16 | castle_rights << 8 | (ep_square & 0xff)));
    return mix(h, static_cast<std::uint32_t>(halfmove_clock));
}

// Returns a + (b - a) * t / 256.
std::int32_t between(std::int32_t a, std::int32_t b, std::int32_t t) { return a + (b - a) * t / 256; }

}  // namespace

StrengthPlan strength_limits(std::int32_t elo) {
    // The two named levels around elo, and how far elo lies from the lower one (of 256).
    int i = 0;
    while (i + 2 < STRENGTH_LEVEL_COUNT && elo >= strength_level_elo[i + 1]) ++i;
    const LevelRow &a = LEVEL_ROWS[i], &b = LEVEL_ROWS[i + 1];
    std::int32_t low = strength_level_elo[i], high = strength_level_elo[i + 1];
    std::int32_t t = elo <= low ? 0 : elo >= high ? 256 : (elo - low) * 256 / (high - low);
    StrengthPlan plan;
    plan.depth = between(a.depth, b.depth, t);
    plan.nodes = static_cast<std::uint32_t>(between(a.nodes / 64, b.nodes / 64, t) * 64);
    plan.think_ms = between(a.think_ms, b.think_ms, t);
    plan.lines = between(a.lines, b.lines, t);
    plan.margin = between(a.margin, b.margin, t);
    plan.overlook = between(a.overlook, b.overlook, t);
    plan.draw = 0;
    return plan;
}

StrengthPlan strength_plan(std::int32_t elo, std::uint32_t seed) {
    // One draw for the overlook, one for the choice among the lines.
    StrengthPlan plan = strength_limits(elo);
    std::uint32_t h = mix(position_digest(), seed);
    if (static_cast<std::int32_t>(h % 1000) < plan.overlook) {
        plan.depth = plan.depth > 1 ? plan.depth / 2 : 1;
        plan.nodes /= 2;
        plan.margin *= 2;
    }
    plan.draw = mix(h, 0x5bd1e995u);
    return plan;
}

int strength_choose_line(const StrengthPlan &plan, const std::int32_t *scores, int count) {
    // Each line within the margin weighs the margin it leaves unspent, plus a floor, so the best
    // line is likeliest and the worst one allowed still has a chance.
    std::int32_t weight[STRENGTH_LINES_MAX];
    std::int32_t total = 0;
    std::int32_t best = scores[0];
    if (count > STRENGTH_LINES_MAX) count = STRENGTH_LINES_MAX;
    for (int k = 0; k < count; ++k) {
        std::int32_t loss = best - scores[k];
        bool allowed = loss <= plan.margin && !(best >= -MATE_BOUND && scores[k] < -MATE_BOUND);
        weight[k] = allowed ? plan.margin - loss + plan.margin / 3 + 1 : 0;
        total += weight[k];
    }
    std::int32_t pick = static_cast<std::int32_t>(plan.draw % static_cast<std::uint32_t>(total));
    for (int k = 0; k < count; ++k) {
        if (pick < weight[k]) return k;
        pick -= weight[k];
    }
    return 0;
}
