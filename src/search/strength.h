// Strength levels: how a level below full strength limits its search and picks its move.
#pragma once

#include <cstdint>

#include "pocketknight/engine.h"

// The named levels, weakest first: the Elo each was measured at (see docs/strength.md), from
// STRENGTH_ELO_MIN to STRENGTH_ELO_MAX, the last full strength. An Elo between two of them gets
// limits between theirs.
constexpr int STRENGTH_LEVEL_COUNT = ENGINE_LEVEL_COUNT;
extern const std::int32_t strength_level_elo[STRENGTH_LEVEL_COUNT];
constexpr std::int32_t STRENGTH_ELO_MIN = ENGINE_ELO_MIN;
constexpr std::int32_t STRENGTH_ELO_MAX = ENGINE_ELO_MAX;
// The most lines a level weighs at the root.
constexpr int STRENGTH_LINES_MAX = 6;

// What a level does with one move: how deep and how many nodes it searches, the longest it
// thinks, how many root lines it weighs, the most (in centipawns) it will give away from the best
// line's score, its chance in thousandths of overlooking, and the seeded number that picks among
// the lines.
struct StrengthPlan {
    std::int32_t depth;
    std::uint32_t nodes;
    std::int32_t think_ms;
    int lines;
    std::int32_t margin;
    std::int32_t overlook;
    std::uint32_t draw;
};

// Returns the limits of the level at elo (clamped to the levels' range), between those of the
// named levels around it, before any draw (draw 0).
StrengthPlan strength_limits(std::int32_t elo);

// Plans the move of the game position at elo under seed: the same level, position and seed give
// the same plan. Now and then (more often at weak levels) the plan overlooks: it searches half as
// deep with half the nodes and accepts twice the margin, the way a player misses a reply.
StrengthPlan strength_plan(std::int32_t elo, std::uint32_t seed);

// Returns which of count lines (scores best first) the plan plays: one of those within its margin
// of the best, the better ones likelier, never a line whose score falls to a mate against unless
// every line does.
int strength_choose_line(const StrengthPlan &plan, const std::int32_t *scores, int count);
