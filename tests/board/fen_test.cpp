// The FEN reader of the tools and tests: what it accepts, and malformed text refused with a reason.
#include <gtest/gtest.h>

#include <random>

#include "board_support.h"
#include "perft_positions.h"

namespace {

using FenReader = BoardTest;

TEST_F(FenReader, ReadsThePublishedPositionsBackToTheSameText) {
    for (const PerftPosition &p : perft_positions) {
        ASSERT_EQ(set_position_from_fen(p.fen), "") << p.name;
        const std::string fen = p.fen;
        // The writer knows no move number: it writes 1, so compare the first five fields.
        EXPECT_EQ(position_to_fen().substr(0, position_to_fen().rfind(' ')), fen.substr(0, fen.rfind(' ')));
        EXPECT_EQ(game_ply, 0);
        EXPECT_EQ(search_ply, 0);
        std::uint32_t key = position_key;
        compute_position_key();
        EXPECT_EQ(key, position_key) << p.name;
    }
}

TEST_F(FenReader, AcceptsFourFieldsAndReadsTheClockAndTheEnPassantSquare) {
    ASSERT_EQ(set_position_from_fen("4k3/8/8/8/8/8/8/4K3 b - -"), "");
    EXPECT_EQ(side_to_move, BLACK);
    EXPECT_EQ(opponent_side, WHITE);
    EXPECT_EQ(halfmove_clock, 0);
    ASSERT_EQ(set_position_from_fen("rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3"), "");
    EXPECT_EQ(ep_square, 19);
    ASSERT_EQ(set_position_from_fen("4k3/8/8/8/8/8/8/R3K2R w KQ - 37 80"), "");
    EXPECT_EQ(castle_rights, CASTLE_WHITE_KING | CASTLE_WHITE_QUEEN);
    EXPECT_EQ(halfmove_clock, 37);
    // Text, not rules: a side not to move in check is read (the perft tool refuses it itself).
    EXPECT_EQ(set_position_from_fen("4k3/8/8/8/8/8/4R3/4K3 w - - 0 1"), "");
}

struct BadFen {
    const char *fen;
    const char *reason;
};

const BadFen bad_fens[] = {
    {"", "a FEN has 4 to 6 fields separated by blanks"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", "a FEN has 4 to 6 fields separated by blanks"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 x", "a FEN has 4 to 6 fields separated by blanks"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1", "the board must have 8 ranks of 8 squares"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq - 0 1", "the board has more than 8 ranks"},
    {"rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "a rank does not hold exactly 8 squares"},
    {"rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "a rank does not hold exactly 8 squares"},
    {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "unknown piece letter '9'"},
    {"rnbqkbnr/pppppppp/8/8/4X3/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "unknown piece letter 'X'"},
    {"4k3/8/8/8/8/8/8/8 w - - 0 1", "each side needs exactly one king"},
    {"4k3/8/8/8/8/8/8/3KK3 w - - 0 1", "each side needs exactly one king"},
    {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "a pawn stands on the first or last rank"},
    {"4k3/8/8/8/8/8/8/p3K3 w - - 0 1", "a pawn stands on the first or last rank"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", "the side to move must be w or b"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR W KQkq - 0 1", "the side to move must be w or b"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkx - 0 1", "castling rights must be - or a subset of KQkq"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KK - 0 1", "castling rights must be - or a subset of KQkq"},
    {"4k3/8/8/8/8/8/8/4K2R w Q - 0 1", "a castling right needs its king and rook on their starting squares"},
    {"3k3r/8/8/8/8/8/8/4K3 w k - 0 1", "a castling right needs its king and rook on their starting squares"},
    {"4k3/8/8/8/8/8/8/4K3 w - e9 0 1", "the en-passant square must be - or a square like e3"},
    {"4k3/8/8/8/8/8/8/4K3 w - e6 0 1", "the en-passant square does not follow a double pawn step"},
    {"4k3/8/8/4p3/8/8/8/4K3 w - e3 0 1", "the en-passant square does not follow a double pawn step"},
    {"4k3/8/8/8/4P3/8/8/4K3 w - e3 0 1", "the en-passant square does not follow a double pawn step"},
    {"4k3/8/8/8/8/8/8/4K3 w - - x 1", "the half-move clock must be a small whole number"},
    {"4k3/8/8/8/8/8/8/4K3 w - - -1 1", "the half-move clock must be a small whole number"},
    {"4k3/8/8/8/8/8/8/4K3 w - - 99999 1", "the half-move clock must be a small whole number"},
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1.5", "the move number must be a whole number"},
};

TEST_F(FenReader, RefusesMalformedTextWithItsReasonAndLeavesThePositionAlone) {
    for (const BadFen &bad : bad_fens) {
        set_fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
        const BoardState before = BoardState::now();
        EXPECT_EQ(set_position_from_fen(bad.fen), bad.reason) << bad.fen;
        EXPECT_TRUE(BoardState::now() == before) << bad.fen;
    }
}

TEST_F(FenReader, SurvivesMangledText) {
    // Random cuts, swaps and stray bytes in good FEN text: every result is either accepted with a
    // consistent position or refused with a reason (the sanitizer build catches any overrun).
    std::mt19937 random(12345);
    const std::string alphabet = "pnbrqkPNBRQK12345678/ -wbKQkqa9e3x\t\xff";
    for (int trial = 0; trial < 4000; ++trial) {
        std::string fen = perft_positions[trial % perft_positions.size()].fen;
        for (int edits = 1 + static_cast<int>(random() % 4); edits > 0; --edits) {
            const std::size_t at = random() % (fen.size() + 1);
            switch (random() % 3) {
            case 0: fen.insert(at, 1, alphabet[random() % alphabet.size()]); break;
            case 1:
                if (at < fen.size()) fen.erase(at, 1);
                break;
            default:
                if (at < fen.size()) fen[at] = alphabet[random() % alphabet.size()];
                break;
            }
        }
        if (set_position_from_fen(fen).empty()) {
            std::uint32_t key = position_key;
            compute_position_key();
            ASSERT_EQ(key, position_key) << fen;
            ASSERT_EQ(find_king(WHITE) >= 0 && find_king(BLACK) >= 0, true) << fen;
        }
    }
}

}  // namespace
