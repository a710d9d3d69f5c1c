// The perft table, perft.epd beside this file, read once for the quick and the deep tests.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct PerftPosition {
    std::string name;
    std::string fen;
    std::vector<std::uint64_t> leaves;  // leaves[d - 1] is the count at depth d
};

// Returns the positions of perft.epd: one "name;FEN;counts" line each, '#' lines left out.
inline std::vector<PerftPosition> read_perft_table() {
    std::vector<PerftPosition> table;
    std::ifstream in(POCKETKNIGHT_SOURCE_DIR "/tests/board/perft.epd");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t a = line.find(';'), b = line.find(';', a + 1);
        PerftPosition p{line.substr(0, a), line.substr(a + 1, b - a - 1), {}};
        std::istringstream counts(line.substr(b + 1));
        for (std::uint64_t n; counts >> n;) p.leaves.push_back(n);
        table.push_back(p);
    }
    return table;
}

inline const std::vector<PerftPosition> perft_positions = read_perft_table();

// The table's size, asserted so that a shortened, emptied or unread table fails.
constexpr std::size_t PERFT_POSITION_COUNT = 9;
