// pocketknight-perft FEN DEPTH [--divide] [--check] [--progress]: counts the leaves of the legal move
// tree with the engine's own move generation, make_move and unmake_move; at the last ply it counts
// the legal moves without walking into them. The count is the last line of standard output;
// --divide first prints one "move: leaves" line per legal root move; --check verifies every
// make/unmake on the way, the last ply's included. Time and speed go to standard error, and so does
// progress: once a walk has taken a second (at once with --progress), one "move: leaves  (k/n)"
// line per root move done.
//
// Exit status: 0 counted, 1 a check fault or a count that ran out of room, 2 bad arguments or FEN.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/movetext.h"
#include "board/position.h"
#include "perft/perft_walk.h"

namespace {

// Prints the usage line and returns the exit status of bad arguments.
int usage(const char *problem) {
    if (problem != nullptr) std::fprintf(stderr, "pocketknight-perft: %s\n", problem);
    std::fprintf(stderr,
                 "usage: pocketknight-perft FEN DEPTH [--divide] [--check] [--progress]\n"
                 "  FEN    the position, quoted as one argument (or its fields as separate arguments)\n"
                 "  DEPTH  plies to walk, 0 to %d\n",
                 PERFT_MAX_DEPTH);
    return 2;
}

// Returns the depth text as a number, or -1 when it is not a whole number in range.
int parse_depth(const char *text) {
    if (*text == '\0' || std::strlen(text) > 2) return -1;
    int depth = 0;
    for (const char *c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return -1;
        depth = depth * 10 + (*c - '0');
    }
    return depth <= PERFT_MAX_DEPTH ? depth : -1;
}

}  // namespace

int main(int argc, char **argv) {
    bool divide = false, check = false, progress = false;
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--divide") == 0)
            divide = true;
        else if (std::strcmp(argv[i], "--check") == 0)
            check = true;
        else if (std::strcmp(argv[i], "--progress") == 0)
            progress = true;
        else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return usage(nullptr), 0;
        else if (argv[i][0] == '-' && argv[i][1] == '-')
            return usage((std::string("unknown option ") + argv[i]).c_str());
        else
            words.push_back(argv[i]);
    }
    if (words.size() < 2) return usage("a FEN and a depth are needed");
    const int depth = parse_depth(words.back().c_str());
    if (depth < 0)
        return usage(("the depth must be a whole number from 0 to " + std::to_string(PERFT_MAX_DEPTH) + ", not \"" +
                      words.back() + "\"")
                         .c_str());
    std::string fen = words[0];
    for (std::size_t i = 1; i + 1 < words.size(); ++i) fen += " " + words[i];

    init_zobrist_keys();
    // The engine's reader also refuses a king that could be taken: its tree would count king captures.
    if (const char *error = set_position_from_fen(fen.c_str())) {
        const std::string shown = fen.size() > 100 ? fen.substr(0, 100) + "..." : fen;
        std::fprintf(stderr, "pocketknight-perft: \"%s\": %s\n", shown.c_str(), error);
        return 2;
    }

    // Progress lines wait until the walk has taken a second, then come all at once and as each root
    // move is done, so that a quick count prints none.
    const std::uint64_t root_moves = depth > 1 ? perft_walk(1, false).leaves : 0;
    std::uint64_t done = 0;
    std::vector<std::string> waiting;
    const auto start = std::chrono::steady_clock::now();
    const PerftRootReport report = [&](Move m, std::uint64_t leaves) {
        if (divide) std::printf("%s: %" PRIu64 "\n", format_move(m), leaves);
        if (root_moves == 0) return;
        char line[64];
        std::snprintf(line, sizeof line, "%s: %" PRIu64 "  (%" PRIu64 "/%" PRIu64 ")\n", format_move(m), leaves, ++done,
                      root_moves);
        waiting.emplace_back(line);
        if (!progress && std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) return;
        if (divide) std::fflush(stdout);
        for (const std::string &w : waiting) std::fputs(w.c_str(), stderr);
        waiting.clear();
    };
    const PerftResult result = perft_walk(depth, check, report);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    if (!result.fault.empty()) {
        std::fprintf(stderr, "pocketknight-perft: check failed: %s\n", result.fault.c_str());
        return 1;
    }
    std::printf("%" PRIu64 "\n", result.leaves);
    std::fflush(stdout);
    std::fprintf(stderr, "depth %d: %" PRIu64 " leaves in %.3f s, %.0f nodes per second\n", depth, result.leaves,
                 seconds, seconds > 0 ? static_cast<double>(result.leaves) / seconds : 0.0);
    if (result.out_of_room) {
        std::fprintf(stderr,
                     "pocketknight-perft: the move lists or the game history ran out of room; "
                     "the count may be short\n");
        return 1;
    }
    return 0;
}
