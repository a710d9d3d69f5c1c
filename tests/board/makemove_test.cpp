// Making and taking back moves: castling rules, en passant, promotion, the state words, refusals
// that change nothing, and a side without a king.
#include <gtest/gtest.h>

#include "board_support.h"

namespace {

using MakeMove = BoardTest;

// Returns the rook's from- and to-square of the castling whose king lands on king_to.
std::pair<int, int> castling_rook(int king_to) {
    // Squares count from a8 = 0 to h1 = 63, so 62 is g1 and its rook goes from h1 (63) to f1 (61).
    // The default stands for c8 (2), with the rook going from a8 (0) to d8 (3). Any other square
    // would get that answer too, so pass only a castling destination.
    switch (king_to) {
    case 62: return {63, 61};
    case 58: return {56, 59};
    case 6: return {7, 5};
    default: return {0, 3};
    }
}

// The generator lists castling on the rights alone, so the refused cases also find their move in
// the root list. Refusal therefore has to come from make_move, which must look at the squares
// between king and rook and at the king's start, transit and landing squares.
TEST_F(MakeMove, CastlingIsRefusedOutOfThroughAndIntoCheckAndOverOccupiedSquares) {
    const struct {
        const char *fen, *move;
        // The value make_move must return: 1 when the move is made, 0 when it is refused.
        int legal;
        const char *why;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", 1, "nothing in the way"},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", 1, "nothing in the way"},
        {"4k3/4r3/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", 0, "out of check"},
        {"4k3/4r3/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", 0, "out of check"},
        {"4k3/8/b7/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", 0, "through an attacked f1"},
        {"4k3/8/b7/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", 1, "the bishop covers f1, not c1 or d1"},
        {"4k3/8/8/8/8/8/6p1/R3K2R w KQ - 0 1", "e1g1", 0, "a pawn covers f1"},
        {"4k1r1/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", 0, "into an attacked g1"},
        {"4k2r/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", 1, "only the rook on h1 is attacked"},
        {"1r2k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", 1, "b1 attacked but empty"},
        {"2r1k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", 0, "into an attacked c1"},
        {"3rk3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", 0, "through an attacked d1"},
        {"4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", "e1c1", 0, "b1 occupied"},
        {"4k3/8/8/8/8/8/8/R1B1K2R w KQ - 0 1", "e1c1", 0, "c1 occupied"},
        {"4k3/8/8/8/8/8/8/R2QK2R w KQ - 0 1", "e1c1", 0, "d1 occupied"},
        {"4k3/8/8/8/8/8/8/R3KB1R w KQ - 0 1", "e1g1", 0, "f1 occupied"},
        {"4k3/8/8/8/8/8/8/R3K1nR w KQ - 0 1", "e1g1", 0, "g1 occupied by an enemy piece"},
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8g8", 1, "nothing in the way"},
        {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8c8", 1, "nothing in the way"},
        {"r3k2r/8/8/8/8/B7/8/4K3 b kq - 0 1", "e8g8", 0, "through an attacked f8"},
        {"r3k2r/8/8/8/8/8/8/1R2K3 b kq - 0 1", "e8c8", 1, "b8 attacked but empty"},
        {"r3k2r/8/8/8/8/8/8/3RK3 b kq - 0 1", "e8c8", 0, "through an attacked d8"},
        {"rn2k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8c8", 0, "b8 occupied"},
        {"r3k2r/8/8/8/8/8/8/4K1R1 b kq - 0 1", "e8g8", 0, "into an attacked g8"},
    };
    for (const auto &c : cases) {
        set_fen(c.fen);
        const Move m = root_move(c.move);
        ASSERT_NE(m, 0u) << c.fen << " " << c.move;
        EXPECT_EQ(move_flags(m), MOVE_CASTLE);
        // Taken after the list is generated, so a later difference can only come from make_move or
        // unmake_move.
        const BoardState before = BoardState::now();
        ASSERT_EQ(make_move(m), c.legal) << c.fen << " " << c.move << ": " << c.why;
        // A refused move leaves nothing to take back. Calling unmake_move here would undo a move
        // that was never made, so the loop goes on to the next case.
        if (!c.legal) {
            EXPECT_TRUE(BoardState::now() == before) << c.why << ": a refused castling changed the position";
            continue;
        }
        const int king_to = move_to(m);
        const auto [rook_from, rook_to] = castling_rook(king_to);
        // The mover comes from the snapshot because make_move has already passed the turn to the
        // other side.
        const int mover = before.side;
        EXPECT_EQ(board_piece[king_to], KING);
        EXPECT_EQ(board_color[king_to], mover);
        EXPECT_EQ(board_piece[rook_to], ROOK);
        EXPECT_EQ(board_color[rook_to], mover);
        EXPECT_EQ(board_color[rook_from], EMPTY);
        EXPECT_EQ(board_color[move_from(m)], EMPTY);
        // White's two rights are bits 1 and 2 (mask 3), black's are 4 and 8 (mask 12). Castling
        // spends both rights of the mover, not just the one for the side it castled on.
        EXPECT_EQ(castle_rights & (mover == WHITE ? 3 : 12), 0);
        // make_move advances game_ply, so the record of the move just made sits one below it.
        // Castling takes nothing, and the record must say so or the take-back would put a piece on
        // the king's landing square.
        EXPECT_EQ(game_history[game_ply - 1].captured_piece, EMPTY);
        unmake_move();
        EXPECT_TRUE(BoardState::now() == before) << c.move << ": unmake did not put king and rook back";
    }
}

// Each case compares what make_move leaves behind with expected values, with a recomputation from
// the board and with the undo record, then takes the move back.
TEST_F(MakeMove, StateWordsAfterEachKindOfMoveAndUnmakeRestoresThem) {
    // The clock starts at 7 so that a counted move (8) and a reset (0) cannot be confused. All
    // four rights are set, so a lost bit shows, and the en-passant square d6 is set, so a move
    // that fails to clear it shows as well.
    const char *const rich = "r3k2r/1P6/8/3pP3/n7/8/8/R3K2R w KQkq d6 7 20";
    const struct {
        const char *fen, *move;
        // Rights are a sum of bits: white king side 1, white queen side 2, black king side 4,
        // black queen side 8. For h1h8 both king-side rights go, 15 - 1 - 4 = 10. The square after
        // e2e4 is e3, row 5 and file 4, so 5 * 8 + 4 = 44.
        int rights, ep, clock;
    } cases[] = {
        {nullptr, "e2e4", 15, 44, 0},  // a double step sets the square even with no pawn to take
        {nullptr, "g1f3", 15, NO_SQUARE, 1}, {"4k3/3p4/8/8/8/8/8/4K3 b - - 3 9", "d7d5", 0, 19, 0},
        {rich, "e1g1", 12, NO_SQUARE, 8},  // castling is a reversible move
        {rich, "e1f1", 12, NO_SQUARE, 8},    {rich, "a1b1", 13, NO_SQUARE, 8},
        {rich, "a1a4", 13, NO_SQUARE, 0},   // a capture
        {rich, "h1h8", 10, NO_SQUARE, 0},   // takes the rook in its corner: black's king side goes too
        {rich, "b7a8=n", 7, NO_SQUARE, 0},  // promotes by taking the a8 rook
        {rich, "b7b8=q", 15, NO_SQUARE, 0},  {rich, "e5e6", 15, NO_SQUARE, 0},
        {rich, "e5d6", 15, NO_SQUARE, 0},  // en passant
    };
    for (const auto &c : cases) {
        // A null fen means the start position. reset_position is followed by an explicit
        // generate_moves because root_move needs a list to search.
        if (c.fen == nullptr) {
            reset_position();
            generate_moves();
        } else {
            set_fen(c.fen);
        }
        const Move m = root_move(c.move);
        ASSERT_NE(m, 0u) << c.move;
        const BoardState before = BoardState::now();
        const int material_before[2] = {non_pawn_material[WHITE], non_pawn_material[BLACK]};
        ASSERT_EQ(make_move(m), 1) << c.move;
        // Copied before compute_position_key runs, so that the totals left by make_move are held
        // against those standing after the recomputation.
        const int material_kept[2] = {non_pawn_material[WHITE], non_pawn_material[BLACK]};
        EXPECT_EQ(castle_rights, c.rights) << c.move;
        EXPECT_EQ(ep_square, c.ep) << c.move;
        EXPECT_EQ(halfmove_clock, c.clock) << c.move;
        EXPECT_EQ(game_ply, before.game + 1);
        EXPECT_EQ(search_ply, before.search + 1);
        // compute_position_key writes its result into position_key, so the key make_move produced
        // must be saved first. Equality shows that the key updated by the move matches one built
        // from the whole position.
        const std::uint32_t key = position_key;
        compute_position_key();
        EXPECT_EQ(key, position_key) << c.move;
        EXPECT_EQ(material_kept[WHITE], non_pawn_material[WHITE]) << c.move;
        EXPECT_EQ(material_kept[BLACK], non_pawn_material[BLACK]) << c.move;
        // The record holds the state from before the move, which is what unmake_move needs:
        // rights, en-passant square and clock cannot be worked out backwards from the new
        // position.
        const UndoRecord &r = game_history[game_ply - 1];
        EXPECT_EQ(r.move, m);
        EXPECT_EQ(r.castle_rights, before.rights);
        EXPECT_EQ(r.ep_square, before.ep);
        EXPECT_EQ(r.halfmove_clock, before.clock);
        EXPECT_EQ(r.position_key, before.key);
        unmake_move();
        EXPECT_TRUE(BoardState::now() == before) << c.move;
        EXPECT_EQ(non_pawn_material[WHITE], material_before[WHITE]) << c.move;
        EXPECT_EQ(non_pawn_material[BLACK], material_before[BLACK]) << c.move;
    }
}

TEST_F(MakeMove, EnPassantTakesThePawnBehindAndUnmakeGivesItBack) {
    play("e2e4 g8f6");
    EXPECT_EQ(ep_square, NO_SQUARE);  // the knight move cleared e3
    play("e4e5 d7d5");
    ASSERT_EQ(ep_square, 19);
    // Clearing the square and recomputing gives the key of the same board without en passant. The
    // XOR of both keys cancels all they share and must leave just the term for square 19 (d6).
    const std::uint32_t with_ep = position_key;
    ep_square = NO_SQUARE;
    compute_position_key();
    EXPECT_EQ(with_ep ^ position_key, ep_keys[19]);
    // Square and key are put back by hand, together, so that the capture below starts from the
    // position the moves led to.
    ep_square = 19;
    position_key = with_ep;

    const Move ep = root_move("e5d6");
    ASSERT_EQ(move_flags(ep), MOVE_PAWN | MOVE_EN_PASSANT | MOVE_CAPTURE);
    const BoardState before = BoardState::now();
    ASSERT_EQ(make_move(ep), 1);
    // The victim is not on the destination: white lands on 19 and the black pawn stood one row
    // behind, at 19 + 8 = 27. Colour and piece arrays must both be cleared.
    EXPECT_EQ(board_color[27], EMPTY);  // d5
    EXPECT_EQ(board_piece[27], EMPTY);
    EXPECT_EQ(board_color[19], WHITE);
    EXPECT_EQ(board_piece[19], PAWN);
    // The destination was empty, so the record names no victim. The pawn that reappears on d5
    // after unmake_move therefore cannot come from captured_piece.
    EXPECT_EQ(game_history[game_ply - 1].captured_piece, EMPTY);
    unmake_move();
    EXPECT_TRUE(BoardState::now() == before);
    EXPECT_EQ(board_color[27], BLACK);
    EXPECT_EQ(board_piece[27], PAWN);
}

TEST_F(MakeMove, PromotionByCaptureRecordsTheVictimAndUnmakePutsThePawnBack) {
    // The pawn stands on b7 (9) and the rook on a8 (0). Black's only right depends on that rook,
    // so taking it must bring castle_rights down to 0.
    set_fen("r3k3/1P6/8/8/8/8/8/4K3 w q - 0 1");
    const BoardState before = BoardState::now();
    ASSERT_EQ(make_move(root_move("b7a8=r")), 1);
    EXPECT_EQ(board_piece[0], ROOK);
    EXPECT_EQ(board_color[0], WHITE);
    EXPECT_EQ(board_color[9], EMPTY);
    EXPECT_EQ(game_history[0].captured_piece, ROOK);
    EXPECT_EQ(castle_rights, 0);
    unmake_move();
    EXPECT_TRUE(BoardState::now() == before);
    // The take-back must return a pawn to b7, not the rook it became on a8.
    EXPECT_EQ(board_piece[9], PAWN);
    EXPECT_EQ(board_color[0], BLACK);
}

// The generator lists moves without testing the own king, so make_move must catch these and
// restore everything. In the en-passant case both pawns, d5 and e5, leave the fifth rank in one
// move, which opens it from the rook on h5 to the king on a5.
TEST_F(MakeMove, AMoveThatLeavesTheOwnKingAttackedIsRefusedWithNothingChanged) {
    const struct {
        const char *fen, *move;
    } cases[] = {
        {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3"},  // the knight is pinned
        {"4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", "e1d1"},    // the king steps into the rook's file
        {"8/8/8/K2pP2r/8/8/8/7k w - d6 0 1", "e5d6"},   // en passant would open the rank to the rook
        {"4k3/4r3/8/8/8/8/8/R3K3 w - - 0 1", "a1a2"},   // the king stays in check
    };
    for (const auto &c : cases) {
        set_fen(c.fen);
        const Move m = root_move(c.move);
        ASSERT_NE(m, 0u) << c.fen << " " << c.move;
        const BoardState before = BoardState::now();
        EXPECT_EQ(make_move(m), 0) << c.fen << " " << c.move;
        EXPECT_TRUE(BoardState::now() == before) << c.fen << " " << c.move;
    }
}

// In the first case the king is on e1 (60), the knight on e2 (52) and the rook on e7 (12). When
// the knight leaves, the scan from 60 in steps of -8 passes 52 and meets the rook, so the move is
// refused.
TEST_F(MakeMove, OutOfCheckOnlyTheLineThroughTheMovedPieceIsTestedAndAgreesWithTheFullTest) {
    // White to move and not in check; make_search_move(m, 0) tests only the king's line through m's
    // from-square, make_move every attacker.
    const struct {
        const char *fen, *move;
        int legal;
        const char *why;
    } cases[] = {
        {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3", 0, "knight pinned on the file, toward lower squares"},
        {"4K3/4N3/8/8/8/8/8/4r2k w - - 0 1", "e7c6", 0, "knight pinned on the file, toward higher squares"},
        {"4k3/8/8/b7/8/8/3P4/4K3 w - - 0 1", "d2d3", 0, "pawn pinned on the diagonal"},
        {"4k3/8/8/8/8/8/8/r2BK3 w - - 0 1", "d1e2", 0, "bishop pinned on the rank"},
        {"4k3/8/8/8/8/8/8/K2B3r w - - 0 1", "d1e2", 0, "bishop pinned on the rank, toward higher squares"},
        {"4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1", "e2e5", 1, "rook moves along the pin line"},
        {"4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1", "e2e7", 1, "rook takes the pinner"},
        {"4k3/4r3/8/8/4B3/8/4N3/4K3 w - - 0 1", "e2c3", 1, "another own piece still blocks the file"},
        {"4k3/4r3/8/8/4n3/8/4N3/4K3 w - - 0 1", "e2c3", 1, "an enemy knight still blocks the file"},
        {"4k3/4b3/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3", 1, "a bishop does not move along a file"},
        {"4k3/8/8/r7/8/8/3P4/4K3 w - - 0 1", "d2d3", 1, "a rook does not move along a diagonal"},
        {"4k3/8/8/8/8/8/1q1P4/4K3 w - - 0 1", "d2d3", 1, "the queen on the rank is behind d2 on another line"},
        {"4k3/4q3/8/8/8/8/4P3/4K3 w - - 0 1", "e2e3", 1, "the pawn stays on the queen's file"},
        {"4k3/8/8/8/8/2q5/3P4/4K3 w - - 0 1", "d2d4", 0, "the queen on the diagonal behind the pawn"},
        {"4k3/8/8/8/8/8/3n4/4K3 w - - 0 1", "e1d2", 1, "the king moves: the full test as ever"},
        {"4k3/8/8/8/8/2p5/8/3K4 w - - 0 1", "d1d2", 0, "the king steps into a pawn's attack"},
    };
    for (const auto &c : cases) {
        set_fen(c.fen);
        const Move m = root_move(c.move);
        ASSERT_NE(m, 0u) << c.fen << " " << c.move;
        // This is the precondition for passing 0 to make_search_move. Its short test looks along
        // one line only, so a check already given from elsewhere would go unnoticed.
        ASSERT_EQ(in_check(WHITE), 0) << c.fen;
        const BoardState before = BoardState::now();
        EXPECT_EQ(make_move(m), c.legal) << c.fen << " " << c.move << ": " << c.why;
        // The second call must start from the same position as the first, so a move that was made
        // is taken back before make_search_move tries it. A refused one needs no undo.
        if (c.legal) unmake_move();
        EXPECT_EQ(make_search_move(m, 0), c.legal) << c.fen << " " << c.move << ": " << c.why;
        if (c.legal) unmake_move();
        EXPECT_TRUE(BoardState::now() == before) << c.fen << " " << c.move;
    }
}

TEST_F(MakeMove, ASideWithoutAKingIsInCheckAndHasNoLegalMove) {
    board_color[60] = EMPTY;  // take the white king off the start position
    board_piece[60] = EMPTY;
    // Castling is listed on the rights alone, so leaving them set would list a king move from the
    // now empty e1. Clearing bits 1 and 2 turns 15 into 12.
    castle_rights &= ~(CASTLE_WHITE_KING | CASTLE_WHITE_QUEEN);  // rights go with the king
    // The board was edited directly, so key and move list still describe the old position until
    // both are rebuilt.
    compute_position_key();
    generate_moves();
    EXPECT_EQ(in_check(WHITE), 1);
    EXPECT_EQ(in_check(BLACK), 0);
    EXPECT_EQ(find_king(WHITE), -1);
    const BoardState before = BoardState::now();
    // Since a side without a king counts as being in check, the test for the own king fails after
    // whatever move it makes, and each listed move must be refused.
    for (const ScoredMove &m : run_of_ply(0)) {
        EXPECT_EQ(make_move(m.move), 0) << format_move(m.move);
        EXPECT_TRUE(BoardState::now() == before) << format_move(m.move);
    }
}

TEST_F(MakeMove, UnmakeGivesTheTurnBackToTheMoverAfterTheTurnWasHandedOver) {
    // An interface may hand the turn to the other side between a move and its take-back; the
    // take-back must still restore the position before the move, the piece in its own colour.
    const struct {
        const char *fen, *move;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "d2d4"},
        {"rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 1", "d7d5"},
        {"rnbqkbnr/1pp1pppp/p7/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3", "e5d6"},  // en passant
        {"rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b KQkq d3 0 3", "e4d3"},   // en passant
        {"r3k3/1P6/8/8/8/8/8/4K3 w q - 0 1", "b7a8=q"},                             // promotion by capture
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        set_fen(c.fen);
        const BoardState before = BoardState::now();
        ASSERT_EQ(make_move(root_move(c.move)), 1);
        // The turn goes back to the mover, as the interface's white or black would do it.
        side_to_move ^= 1;
        // After make_move the side to move is the opponent; flipping both words makes it the mover
        // again. A take-back that merely flipped the turn would then end with the wrong side and
        // restore the piece in the wrong colour.
        opponent_side ^= 1;
        // Handing over the turn also drops the en-passant square and changes the key. unmake_move
        // must therefore bring both back from its record rather than from the current values.
        ep_square = NO_SQUARE;
        compute_position_key();
        unmake_move();
        EXPECT_TRUE(BoardState::now() == before) << position_to_fen();
        EXPECT_EQ(position_ok(), 1);
    }
}

TEST_F(MakeMove, SquareAttackedSeesOccupiedTargetsAndStopsAtBlockers) {
    set_fen("4k3/8/8/3p4/8/1B6/8/R3K3 w - - 0 1");
    // The bishop on b3 is square 41 and moves up this diagonal in steps of -7: 34, then 27. The
    // occupied square itself counts as attacked, but the scan ends there, so 20 is not reached.
    EXPECT_EQ(square_attacked(27, WHITE), 1);  // d5: the bishop reaches the black pawn
    EXPECT_EQ(square_attacked(20, WHITE), 0);  // e6 lies behind the pawn on the bishop's diagonal
    EXPECT_EQ(square_attacked(60, WHITE), 1);  // e1: the rook defends its own king's square
    // A black pawn attacks toward higher numbers: from 27 it covers 27 + 7 = 34 and 27 + 9 = 36,
    // though both are empty. The square straight ahead, 27 + 8 = 35, is not attacked.
    EXPECT_EQ(square_attacked(34, BLACK), 1);  // c4: the black pawn takes toward c4
    EXPECT_EQ(square_attacked(36, BLACK), 1);  // e4
    EXPECT_EQ(square_attacked(35, BLACK), 0);  // d4: a pawn does not attack straight ahead
    EXPECT_EQ(in_check(BLACK), 0);
}

}  // namespace
