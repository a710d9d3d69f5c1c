// Move generation: the order of the lists, the flags and ordering scores of each kind of move,
// the captures-only list, and the per-ply runs of the move stack.
#include <gtest/gtest.h>

#include <algorithm>

#include "board_support.h"
#include "perft_positions.h"

namespace {

using MoveGen = BoardTest;

// Returns the list as "text/flags/score" items, which shows every field that matters at once.
std::vector<std::string> described(const std::vector<ScoredMove> &list) {
    std::vector<std::string> out;
    for (const ScoredMove &m : list)
        out.push_back(std::string(format_move(m.move)) + "/" + std::to_string(move_flags(m.move)) + "/" +
                      std::to_string(m.score));
    return out;
}

TEST_F(MoveGen, StartPositionListsPawnsByFileThenKnightsByDirectionThenCastlingOnTheRightsAlone) {
    // clang-format off
    const std::vector<std::string> expected = {
        "a2a3/16/0", "a2a4/24/0", "b2b3/16/0", "b2b4/24/0", "c2c3/16/0", "c2c4/24/0", "d2d3/16/0", "d2d4/24/0",
        "e2e3/16/0", "e2e4/24/0", "f2f3/16/0", "f2f4/24/0", "g2g3/16/0", "g2g4/24/0", "h2h3/16/0", "h2h4/24/0",
        "b1a3/0/0",  "b1c3/0/0",  "g1f3/0/0",  "g1h3/0/0",
        // Listed because the rights are there; the destination holds a piece, so the capture formula scores it.
        "e1g1/2/1000005", "e1c1/2/1000015"};
    // clang-format on
    EXPECT_EQ(described(run_of_ply(0)), expected);
    int legal = 0;
    for (const ScoredMove &m : run_of_ply(0))
        if (make_move(m.move)) {
            unmake_move();
            ++legal;
        }
    EXPECT_EQ(legal, 20);
}

TEST_F(MoveGen, PromotionsAreFourConsecutiveEntriesKnightBishopRookQueenWithFixedScores) {
    // White pawn on b7, a black rook on a8 and knight on c8: the capture toward the a-file, the
    // capture toward the h-file, then the step; each as knight, bishop, rook, queen.
    set_fen("r1n1k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    std::vector<std::string> expected;
    for (const char *to : {"a8", "c8", "b8"})
        for (const char *piece : {"n", "b", "r", "q"}) expected.push_back(std::string("b7") + to + "=" + piece);
    std::vector<ScoredMove> list = run_of_ply(0);
    list.resize(12);
    EXPECT_EQ(texts(list), expected);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(move_promotion(list[i].move), KNIGHT + i % 4);
        EXPECT_EQ(move_flags(list[i].move), i < 8 ? 49 : 48);
        EXPECT_EQ(list[i].score, 1000010 + 10 * (i % 4));
    }

    // Black promotes toward rank 1 in the same order, and the captures-only list holds all twelve.
    set_fen("4K3/8/8/8/8/8/1p6/R1N4k b - - 0 1");  // the black king comes after the pawn in scan order
    std::vector<std::string> black;
    for (const char *to : {"a1", "c1", "b1"})
        for (const char *piece : {"n", "b", "r", "q"}) black.push_back(std::string("b2") + to + "=" + piece);
    list = run_of_ply(0);
    list.resize(12);
    EXPECT_EQ(texts(list), black);
    generate_captures();
    EXPECT_EQ(texts(run_of_ply(0)), black);
}

TEST_F(MoveGen, CapturesScoreTheVictimFirstThenTheCheaperAttacker) {
    const struct {
        const char *fen, *move;
        int score;
    } cases[] = {
        {"4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", "e4d5", 1000040},  // pawn takes queen
        {"4k3/8/8/3Q4/4p3/8/8/4K3 w - - 0 1", "d5e4", 999996},   // queen takes pawn
        {"4k3/8/8/8/8/8/4p3/4K3 w - - 0 1", "e1e2", 999995},     // king takes pawn
        {"4k3/8/8/8/8/2r5/8/1N2K3 w - - 0 1", "b1c3", 1000029},  // knight takes rook
        {"4k3/8/8/8/8/8/8/R3K1r1 w Q - 0 1", "a1d1", 0},         // a quiet rook move: its history counter
    };
    for (const auto &c : cases) {
        set_fen(c.fen);
        const Move m = root_move(c.move);
        ASSERT_NE(m, 0u) << c.fen;
        for (const ScoredMove &e : run_of_ply(0)) {
            if (e.move != m) continue;
            EXPECT_EQ(e.score, c.score) << c.fen << " " << c.move;
        }
    }
}

TEST_F(MoveGen, QuietMovesCastlingAndEnPassantCarryTheirHistoryCounters) {
    set_fen("r3k2r/8/8/2PpP3/8/8/8/R3K2R w KQkq d6 0 1");
    history_scores[60][62] = 11;  // e1g1
    history_scores[26][19] = 22;  // c5d6 en passant
    history_scores[28][19] = 33;  // e5d6 en passant
    history_scores[63][61] = 44;  // h1f1
    generate_moves();
    const std::vector<std::string> all = described(run_of_ply(0));
    ASSERT_GE(all.size(), 4u);
    // Castling then en passant close the list; en passant toward the a-file side first.
    EXPECT_EQ(std::vector<std::string>(all.end() - 4, all.end()),
              (std::vector<std::string>{"e1g1/2/11", "e1c1/2/0", "c5d6/21/22", "e5d6/21/33"}));
    EXPECT_NE(std::find(all.begin(), all.end(), "h1f1/0/44"), all.end());

    generate_captures();
    EXPECT_EQ(described(run_of_ply(0)),
              (std::vector<std::string>{"a1a8/1/1000027", "h1h8/1/1000027", "c5d6/21/22", "e5d6/21/33"}));

    set_fen("4k3/8/8/8/2pPp3/8/8/4K3 b - d3 0 1");
    const std::vector<std::string> black = texts(run_of_ply(0));
    EXPECT_EQ(std::vector<std::string>(black.end() - 2, black.end()), (std::vector<std::string>{"c4d3", "e4d3"}));
}

TEST_F(MoveGen, EnPassantNeverWrapsAroundTheBoardEdge) {
    // A pawn on the far file of the row behind would "reach" the square by index arithmetic.
    const struct {
        const char *fen;
        const char *en_passant;  // the one capture onto the square
    } cases[] = {
        {"4k3/8/7P/pP6/8/8/8/4K3 w - a6 0 1", "b5a6"},
        {"4k3/8/8/6Pp/P7/8/8/4K3 w - h6 0 1", "g5h6"},
        {"4k3/8/8/7p/Pp6/8/8/4K3 b - a3 0 1", "b4a3"},
        {"4k3/8/8/8/6pP/p7/8/4K3 b - h3 0 1", "g4h3"},
    };
    for (const auto &c : cases) {
        set_fen(c.fen);
        generate_captures();
        std::vector<std::string> found;
        for (const ScoredMove &m : run_of_ply(0))
            if (move_flags(m.move) == 21) found.push_back(format_move(m.move));
        EXPECT_EQ(found, std::vector<std::string>{c.en_passant}) << c.fen;
    }
}

// Checks at the current ply that generate_captures lists exactly the captures, the promotions and
// the en-passant captures of generate_moves, in the same order.
void expect_captures_are_the_tactical_part_of_all_moves() {
    generate_moves();
    std::vector<ScoredMove> expected;
    for (const ScoredMove &m : run_of_ply(search_ply))
        if (move_flags(m.move) & (MOVE_CAPTURE | MOVE_PROMOTION)) expected.push_back(m);
    generate_captures();
    const std::vector<ScoredMove> captures = run_of_ply(search_ply);
    ASSERT_EQ(captures.size(), expected.size()) << position_to_fen();
    for (std::size_t i = 0; i < captures.size(); ++i) {
        EXPECT_EQ(captures[i].move, expected[i].move) << position_to_fen();
        EXPECT_EQ(captures[i].score, expected[i].score) << position_to_fen();
        const int flags = move_flags(captures[i].move);
        EXPECT_FALSE(flags & (MOVE_CASTLE | MOVE_PAWN_DOUBLE)) << position_to_fen();
    }
}

TEST_F(MoveGen, CapturesListIsTheTacticalPartOfTheFullListEverywhereTwoPliesDeep) {
    for (const PerftPosition &p : perft_positions) {
        set_fen(p.fen);
        expect_captures_are_the_tactical_part_of_all_moves();
        generate_moves();
        for (const ScoredMove &first : run_of_ply(0)) {
            if (!make_move(first.move)) continue;
            expect_captures_are_the_tactical_part_of_all_moves();
            generate_moves();
            for (const ScoredMove &second : run_of_ply(1)) {
                if (!make_move(second.move)) continue;
                expect_captures_are_the_tactical_part_of_all_moves();
                unmake_move();
            }
            unmake_move();
        }
    }
}

// The lists as a plain walk over the 10x12 frame produces them: the side's pieces in square order,
// each piece's directions in table order, pawns taking toward the a-file first, then castling and
// en passant. The generator must give the same entries in the same order, scores included.
std::vector<ScoredMove> reference_list(bool captures_only) {
    std::vector<ScoredMove> out;
    const int us = side_to_move, them = us ^ 1;
    auto score = [](int from, int to) {
        return board_color[to] == EMPTY ? history_scores[from][to] : 1000000 + 10 * board_piece[to] - board_piece[from];
    };
    auto add = [&](int from, int to, int flags) {
        const bool last_row = (flags & MOVE_PAWN) && (us == WHITE ? to <= 7 : to >= 56);
        if (!last_row) return out.push_back({make_move_word(from, to, 0, flags), score(from, to)});
        for (int piece = KNIGHT; piece <= QUEEN; ++piece)
            out.push_back({make_move_word(from, to, piece, flags | MOVE_PROMOTION), 1000000 + 10 * piece});
    };
    for (int i = 0; i < 64; ++i) {
        if (board_color[i] != us) continue;
        const int piece = board_piece[i];
        if (piece == PAWN) {
            const int ahead = us == WHITE ? -10 : 10, forward = us == WHITE ? -8 : 8;
            for (int side : {-1, 1}) {
                const int t = frame_to_square[square_to_frame[i] + ahead + side];
                if (t != OFF_BOARD && board_color[t] == them) add(i, t, MOVE_PAWN | MOVE_CAPTURE);
            }
            const int t = i + forward;
            const bool to_last_row = us == WHITE ? t <= 7 : t >= 56;
            if (board_color[t] != EMPTY || (captures_only && !to_last_row)) continue;
            add(i, t, MOVE_PAWN);
            const bool unmoved = us == WHITE ? i >= 48 : i <= 15;
            if (!captures_only && unmoved && board_color[t + forward] == EMPTY)
                add(i, t + forward, MOVE_PAWN | MOVE_PAWN_DOUBLE);
            continue;
        }
        for (int k = 0; k < piece_direction_count[piece]; ++k) {
            for (int f = square_to_frame[i] + piece_directions[piece][k]; frame_to_square[f] != OFF_BOARD;
                 f += piece_directions[piece][k]) {
                const int t = frame_to_square[f];
                if (board_color[t] == EMPTY) {
                    if (!captures_only) add(i, t, 0);
                } else {
                    if (board_color[t] == them) add(i, t, MOVE_CAPTURE);
                    break;
                }
                if (!piece_slides[piece]) break;
            }
        }
    }
    if (!captures_only) {
        const int king_from = us == WHITE ? 60 : 4;
        const int rights = us == WHITE ? castle_rights : castle_rights >> 2;
        if (rights & CASTLE_WHITE_KING) add(king_from, king_from + 2, MOVE_CASTLE);
        if (rights & CASTLE_WHITE_QUEEN) add(king_from, king_from - 2, MOVE_CASTLE);
    }
    if (ep_square != NO_SQUARE) {
        const int e = ep_square;
        for (int side : {-1, 1}) {
            const int f = square_to_frame[e] + (us == WHITE ? 10 : -10) + (us == WHITE ? side : -side);
            const int from = frame_to_square[f];
            if (from != OFF_BOARD && board_color[from] == us && board_piece[from] == PAWN)
                add(from, e, MOVE_PAWN | MOVE_EN_PASSANT | MOVE_CAPTURE);
        }
    }
    return out;
}

// Expects both generated lists of the current position to be the reference lists.
void expect_reference_lists() {
    for (bool captures_only : {false, true}) {
        captures_only ? generate_captures() : generate_moves();
        const std::vector<ScoredMove> made = run_of_ply(search_ply), expected = reference_list(captures_only);
        ASSERT_EQ(made.size(), expected.size()) << position_to_fen() << (captures_only ? " captures" : "");
        for (std::size_t k = 0; k < made.size(); ++k) {
            ASSERT_EQ(made[k].move, expected[k].move) << position_to_fen() << " entry " << k;
            ASSERT_EQ(made[k].score, expected[k].score) << position_to_fen() << " entry " << k;
        }
    }
}

TEST_F(MoveGen, ListsAreThoseOfAPlainFrameWalkEverywhereTwoPliesDeep) {
    for (int from = 0; from < 64; ++from)
        for (int to = 0; to < 64; ++to) history_scores[from][to] = (from * 64 + to) % 97;  // tell quiet moves apart
    for (const PerftPosition &p : perft_positions) {
        set_fen(p.fen);
        expect_reference_lists();
        generate_moves();
        for (const ScoredMove &first : run_of_ply(0)) {
            if (!make_move(first.move)) continue;
            expect_reference_lists();
            generate_moves();
            for (const ScoredMove &second : run_of_ply(1)) {
                if (!make_move(second.move)) continue;
                expect_reference_lists();
                unmake_move();
            }
            unmake_move();
        }
    }
}

TEST_F(MoveGen, EachPlysRunStartsWhereTheLastEndedAndLeavesShallowerRunsAlone) {
    const std::vector<ScoredMove> root = run_of_ply(0);
    ASSERT_EQ(make_move(root_move("e2e4")), 1);
    ASSERT_EQ(search_ply, 1);
    generate_moves();
    EXPECT_EQ(ply_first_move[1], static_cast<int>(root.size()));
    EXPECT_EQ(texts(run_of_ply(1)).front(), "b8a6");  // the first black piece in scan order
    generate_captures();
    EXPECT_EQ(ply_first_move[2], ply_first_move[1]);  // no capture yet
    EXPECT_EQ(texts(run_of_ply(0)), texts(root));
    unmake_move();
    search_ply = 0;
    set_fen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");  // regenerating at ply 0 discards the old run
    EXPECT_EQ(texts(run_of_ply(0)), (std::vector<std::string>{"e1d2", "e1e2", "e1f2", "e1d1", "e1f1"}));
}

}  // namespace
