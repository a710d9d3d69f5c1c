// The position model: the reference generator's stepping frame, the castling masks and what enters the key.
#include <gtest/gtest.h>

#include "board_support.h"

namespace {

using Position = BoardTest;

TEST(PositionGeometry, EveryListedStepLandsOnItsSquareOrOnOffBoardWhenItLeavesTheBoard) {
    for (int piece = KNIGHT; piece <= KING; ++piece) {
        for (int k = 0; k < piece_direction_count[piece]; ++k) {
            const int d = piece_directions[piece][k];
            const int column_step = ((d % 10) + 15) % 10 - 5, row_step = (d - column_step) / 10;
            for (int s = 0; s < 64; ++s) {
                const int row = s / 8 + row_step, column = s % 8 + column_step;
                const bool on_board = row >= 0 && row < 8 && column >= 0 && column < 8;
                EXPECT_EQ(frame_to_square[square_to_frame[s] + d], on_board ? row * 8 + column : OFF_BOARD)
                    << "piece " << piece << " step " << d << " from square " << s;
            }
        }
    }
    int off_board_cells = 0;
    for (int cell = 0; cell < 120; ++cell) off_board_cells += frame_to_square[cell] == OFF_BOARD;
    EXPECT_EQ(off_board_cells, 56);
}

TEST(PositionGeometry, CastleKeepMasksRemoveExactlyTheRightsOfTheSquaresTouched) {
    const struct {
        int from, to, rights_left;
    } cases[] = {
        {60, 62, CASTLE_BLACK_KING | CASTLE_BLACK_QUEEN},        // e1g1: both white rights go, black keeps both
        {60, 58, CASTLE_BLACK_KING | CASTLE_BLACK_QUEEN},        // e1c1
        {4, 6, CASTLE_WHITE_KING | CASTLE_WHITE_QUEEN},          // e8g8
        {63, 62, 15 & ~CASTLE_WHITE_KING},                       // the h1 rook moves
        {56, 57, 15 & ~CASTLE_WHITE_QUEEN},                      // the a1 rook moves
        {14, 7, 15 & ~CASTLE_BLACK_KING},                        // something captures on h8
        {49, 0, 15 & ~CASTLE_BLACK_QUEEN},                       // something captures on a8
        {0, 63, 15 & ~CASTLE_BLACK_QUEEN & ~CASTLE_WHITE_KING},  // a8 takes h1
        {52, 36, 15},                                            // e2e4 touches no right
    };
    for (const auto &c : cases)
        EXPECT_EQ(15 & castle_keep_mask.of[c.from] & castle_keep_mask.of[c.to], c.rights_left) << c.from << "-" << c.to;
}

TEST_F(Position, StartKeyIsTheXorOfItsThirtyTwoPieceKeysAlone) {
    std::uint32_t expected = 0;
    int pieces = 0;
    for (int s = 0; s < 64; ++s) {
        if (start_colors[s] == EMPTY) continue;
        expected ^= piece_keys[start_colors[s]][start_pieces[s]][s];
        ++pieces;
    }
    EXPECT_EQ(pieces, 32);
    EXPECT_EQ(position_key, expected);
    EXPECT_EQ(side_to_move, WHITE);
    EXPECT_EQ(castle_rights, 15);
    EXPECT_EQ(ep_square, NO_SQUARE);
}

TEST_F(Position, SideAndEnPassantEnterTheKeyButCastlingRightsDoNot) {
    set_fen("r3k2r/8/8/8/4P3/8/8/R3K2R b KQkq e3 0 1");  // no black pawn can take on e3
    const std::uint32_t with_ep = position_key;
    ep_square = NO_SQUARE;
    compute_position_key();
    EXPECT_EQ(with_ep ^ position_key, ep_keys[44]);

    const std::uint32_t black_to_move = position_key;
    side_to_move = WHITE;
    opponent_side = BLACK;
    compute_position_key();
    EXPECT_EQ(black_to_move ^ position_key, side_key);

    const std::uint32_t all_rights = position_key;
    castle_rights = 0;
    halfmove_clock = 42;
    compute_position_key();
    EXPECT_EQ(position_key, all_rights);
}

TEST_F(Position, ResetPositionRestoresTheStartAfterAGame) {
    const BoardState start = BoardState::now();
    play("e2e4 d7d5 e4d5 g8f6 f1b5 c7c6 g1f3 c6b5 e1g1");
    reset_position();
    EXPECT_TRUE(BoardState::now() == start);
    EXPECT_EQ(ply_first_move[0], 0);
}

TEST_F(Position, PositionOkFindsEachKindOfDisagreement) {
    // Each case breaks one thing in the start position that make_move, unmake_move or a front end
    // could get wrong, the kept state rebuilt where the case is about the board; the check must see it.
    const struct {
        const char *what;
        void (*spoil)();
    } cases[] = {
        {"a piece in the other colour", [] { board_color[51] = BLACK; }},  // d2: the sets still say White
        {"another piece on a square", [] { board_piece[51] = KNIGHT; }},
        {"a colour without a piece", [] { board_piece[51] = EMPTY; }},
        {"a piece without a colour", [] { board_color[51] = EMPTY; }},
        {"a colour out of range", [] { board_color[51] = 3; }},
        {"a piece out of range", [] { board_piece[51] = 7; }},
        {"a stray square bit", [] { color_squares[WHITE] |= std::uint64_t{1} << 35; }},
        {"a stray piece bit", [] { piece_squares[BLACK][QUEEN] |= std::uint64_t{1} << 35; }},
        {"a king square out of date", [] { king_square[BLACK] = 3; }},
        {"the opponent equal to the side to move", [] { opponent_side = WHITE; }},
        {"the side to move outside the key", [] { side_to_move = BLACK, opponent_side = WHITE; }},
        {"an en-passant square outside the key", [] { ep_square = 44; }},
        {"non-pawn material out of step", [] { non_pawn_material[WHITE] += 300; }},
        {"a piece-square sum out of step", [] { piece_square_sum[BLACK] -= 5; }},
        {"a key with a stray bit", [] { position_key ^= 1u << 17; }},
        {"a side to move out of range", [] { side_to_move = 2, opponent_side = 3; }},
        {"castling rights out of range", [] { castle_rights = 16; }},
        {"a castling right without its rook",
         [] { board_color[63] = board_piece[63] = EMPTY, compute_position_key(); }},
        {"a castling right without its king", [] { board_color[4] = board_piece[4] = EMPTY, compute_position_key(); }},
        {"a negative half-move clock", [] { halfmove_clock = -1; }},
        // e2e4 played and the turn given back to White, the key rebuilt: the square is on the wrong row.
        {"an en-passant square for the wrong side",
         [] {
             board_color[52] = board_piece[52] = EMPTY, board_color[36] = WHITE, board_piece[36] = PAWN;
             ep_square = 44, compute_position_key();
         }},
        {"an en-passant square with no pawn in front",
         [] { side_to_move = BLACK, opponent_side = WHITE, ep_square = 44, compute_position_key(); }},
    };
    ASSERT_EQ(position_ok(), 1);
    for (const auto &c : cases) {
        reset_position();
        c.spoil();
        EXPECT_EQ(position_ok(), 0) << c.what;
    }
    reset_position();
}

}  // namespace
