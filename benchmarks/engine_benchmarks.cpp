// Micro-benchmarks of move generation, make/unmake, evaluation and the attack test on a few
// positions, so that later work can see where the time of a search goes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "eval/evaluate.h"

namespace {

struct NamedPosition {
    const char *name;
    const char *fen;
};

const NamedPosition positions[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
    {"bench", "1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1 w - - 0 1"},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
    {"endgame", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"},
};
constexpr int POSITION_COUNT = sizeof positions / sizeof positions[0];

// Sets the position of the benchmark's argument and names the run after it.
void set_position(benchmark::State &state) {
    const NamedPosition &p = positions[state.range(0)];
    if (const char *error = set_position_from_fen(p.fen)) {
        std::fprintf(stderr, "%s: %s\n", p.name, error);
        std::abort();
    }
    state.SetLabel(p.name);
}

// Runs the benchmark once for every position.
void each_position(benchmark::internal::Benchmark *b) {
    for (int i = 0; i < POSITION_COUNT; ++i) b->Arg(i);
}

void BM_GenerateMoves(benchmark::State &state) {
    set_position(state);
    for (auto _ : state) {
        generate_moves();
        benchmark::DoNotOptimize(ply_first_move[1]);
    }
}
BENCHMARK(BM_GenerateMoves)->Apply(each_position);

void BM_GenerateCaptures(benchmark::State &state) {
    set_position(state);
    for (auto _ : state) {
        generate_captures();
        benchmark::DoNotOptimize(ply_first_move[1]);
    }
}
BENCHMARK(BM_GenerateCaptures)->Apply(each_position);

// Makes and takes back every pseudo-legal move of the position once per iteration.
void BM_MakeUnmake(benchmark::State &state) {
    set_position(state);
    generate_moves();
    int count = ply_first_move[1];
    for (auto _ : state) {
        for (int i = 0; i < count; ++i)
            if (make_move(move_stack[i].move)) unmake_move();
        benchmark::DoNotOptimize(position_key);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_MakeUnmake)->Apply(each_position);

// Evaluates one position again and again: the pawn terms come from evaluate's pawn cache.
void BM_Evaluate(benchmark::State &state) {
    set_position(state);
    for (auto _ : state) benchmark::DoNotOptimize(evaluate());
}
BENCHMARK(BM_Evaluate)->Apply(each_position);

// Plays a pawn move, evaluates, takes it back and evaluates again, so that each call sees other
// pawns than the call before; subtract BM_MakeUnmake's cost of one move to get two full evaluations.
void BM_EvaluatePawnsMoved(benchmark::State &state) {
    set_position(state);
    generate_moves();
    Move pawn_move = 0;
    for (int i = 0; i < ply_first_move[1] && pawn_move == 0; ++i)
        if ((move_flags(move_stack[i].move) & MOVE_PAWN) && make_move(move_stack[i].move)) {
            unmake_move();
            pawn_move = move_stack[i].move;
        }
    if (pawn_move == 0) {
        state.SkipWithError("no legal pawn move");
        return;
    }
    for (auto _ : state) {
        make_move(pawn_move);
        benchmark::DoNotOptimize(evaluate());
        unmake_move();
        benchmark::DoNotOptimize(evaluate());
    }
}
BENCHMARK(BM_EvaluatePawnsMoved)->Apply(each_position);

// Asks whether each of the 64 squares is attacked by each colour.
void BM_SquareAttacked(benchmark::State &state) {
    set_position(state);
    for (auto _ : state) {
        int attacked = 0;
        for (int s = 0; s < 64; ++s) attacked += square_attacked(s, WHITE) + square_attacked(s, BLACK);
        benchmark::DoNotOptimize(attacked);
    }
    state.SetItemsProcessed(state.iterations() * 128);
}
BENCHMARK(BM_SquareAttacked)->Apply(each_position);

// Counts the leaves of the legal move tree depth plies deep.
std::uint64_t perft(int depth) {
    if (depth == 0) return 1;
    generate_moves();
    int first = ply_first_move[search_ply], end = ply_first_move[search_ply + 1];
    std::uint64_t leaves = 0;
    for (int i = first; i < end; ++i) {
        if (!make_move(move_stack[i].move)) continue;
        leaves += perft(depth - 1);
        unmake_move();
    }
    return leaves;
}

void BM_Perft3(benchmark::State &state) {
    set_position(state);
    std::uint64_t leaves = 0;
    for (auto _ : state) benchmark::DoNotOptimize(leaves = perft(3));
    state.counters["leaves"] = static_cast<double>(leaves);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(leaves));
}
BENCHMARK(BM_Perft3)->Apply(each_position)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
