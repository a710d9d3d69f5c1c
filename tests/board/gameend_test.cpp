// The game-end report's five result lines, the repetition counts behind them and the dead-position rule.
#include <gtest/gtest.h>

#include "board/gameend.h"
#include "board/material.h"
#include "board_support.h"
#include "frontend/display.h"
#include "host/port.h"
#include "script_host.h"

namespace {

const char *const repetition_line = "1/2-1/2 {Draw by repetition}\n";
const char *const fifty_move_line = "1/2-1/2 {Draw by fifty move rule}\n";

// The report's output goes to a recording host.
class GameEnd : public BoardTest {
protected:
    ScriptHost host;

    void SetUp() override {
        BoardTest::SetUp();
        active_host = &host.record;
    }
    void TearDown() override { active_host = nullptr; }

    // Returns the result line of the game now, and checks that finding the result changed nothing.
    std::string report() {
        const BoardState before = BoardState::now();
        const std::size_t first = host.pieces().size();
        print_game_result(game_result());
        EXPECT_TRUE(BoardState::now() == before) << "the report changed the position";
        std::string printed;
        for (std::size_t i = first; i < host.pieces().size(); ++i) printed += host.pieces()[i];
        return printed;
    }

    // Plays the moves one by one and returns the report after each.
    std::vector<std::string> reports_while_playing(const std::string &moves) {
        std::vector<std::string> out;
        std::size_t at = 0;
        while (at < moves.size()) {
            std::size_t end = moves.find(' ', at);
            if (end == std::string::npos) end = moves.size();
            play(moves.substr(at, end - at));
            out.push_back(report());
            at = end + 1;
        }
        return out;
    }
};

TEST_F(GameEnd, ResultLinesWithMateAndStalemateBeforeTheClock) {
    const struct {
        const char *fen, *line;
    } cases[] = {
        {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", "0-1 {Black mates}\n"},
        {"r1bqkb1r/pppp1Qpp/2n2n2/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 0 4", "1-0 {White mates}\n"},
        {"R5k1/5ppp/8/8/8/8/8/4K3 b - - 150 90", "1-0 {White mates}\n"},  // mate, not the fifty-move line
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "1/2-1/2 {Stalemate}\n"},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 150 1", "1/2-1/2 {Stalemate}\n"},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 100 80", fifty_move_line},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 99 80", ""},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", ""},
    };
    for (const auto &c : cases) {
        set_fen(c.fen);
        EXPECT_EQ(report(), c.line) << c.fen;
    }
}

TEST_F(GameEnd, ASideWithoutAKingIsReportedAsMated) {
    for (const int color : {WHITE, BLACK}) {
        reset_position();
        const int king = find_king(color);
        board_color[king] = EMPTY;
        board_piece[king] = EMPTY;
        castle_rights &= color == WHITE ? ~(CASTLE_WHITE_KING | CASTLE_WHITE_QUEEN)  // rights go with the king
                                        : ~(CASTLE_BLACK_KING | CASTLE_BLACK_QUEEN);
        side_to_move = color;
        opponent_side = color ^ 1;
        compute_position_key();
        generate_moves();
        EXPECT_EQ(report(), color == WHITE ? "0-1 {Black mates}\n" : "1-0 {White mates}\n");
    }
}

TEST_F(GameEnd, TheThirdOccurrenceIsReportedAndTheFourthIsNot) {
    const std::vector<std::string> lines =
        reports_while_playing("g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3");
    std::vector<std::string> expected(13, "");
    for (int ply = 8; ply <= 11; ++ply) expected[ply - 1] = repetition_line;  // each of the four positions a third time
    EXPECT_EQ(lines, expected);
}

TEST_F(GameEnd, RepetitionGoesBeforeTheFiftyMoveLineAndAFourthOccurrenceLeavesItToTheClock) {
    set_fen("6n1/4k3/8/8/8/8/4K3/6N1 w - - 90 60");
    const std::vector<std::string> lines =
        reports_while_playing("g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8");
    std::vector<std::string> expected(12, "");
    for (int ply = 8; ply <= 11; ++ply) expected[ply - 1] = repetition_line;  // clock 98 to 101
    expected[11] = fifty_move_line;                                           // fourth occurrence, clock 102
    EXPECT_EQ(lines, expected);
}

TEST_F(GameEnd, TheFiftyMoveLineRepeatsAfterEachReversibleMoveUntilAPawnMoves) {
    set_fen("4k3/8/8/8/8/8/P7/4K3 w - - 99 80");
    EXPECT_EQ(reports_while_playing("e1d1 e8d8 a2a3 d8e8"),
              (std::vector<std::string>{fifty_move_line, fifty_move_line, "", ""}));
}

TEST_F(GameEnd, OccurrencesBeforeTheLastIrreversibleMoveDoNotCount) {
    play("g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1");
    halfmove_clock = 4;  // as if the move four plies back had been a capture or pawn move
    play("f6g8");
    EXPECT_EQ(count_repetitions(), 1);  // of the start position's two earlier occurrences only one is in the window
    EXPECT_EQ(report(), "");

    play("e2e4");
    EXPECT_EQ(count_repetitions(), 0);
}

TEST_F(GameEnd, TheReportNeedsEqualCastlingRightsWhileTheSearchCountComparesKeysAlone) {
    // Both king-side rights are lost on the way, so the start placement recurs with other rights.
    const std::vector<std::string> lines =
        reports_while_playing("g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 h1g1 h8g8 g1h1 g8h8 f3g1 f6g8");
    EXPECT_EQ(lines, std::vector<std::string>(12, ""));
    EXPECT_EQ(castle_rights, CASTLE_WHITE_QUEEN | CASTLE_BLACK_QUEEN);
    EXPECT_EQ(count_repetitions(), 2);

    // With the rights kept the same, the third occurrence is reported.
    reset_position();
    generate_moves();
    play("g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1");
    EXPECT_EQ(count_repetitions(), 1);  // the position after f3g1 has been seen once before
    play("f6g8");
    EXPECT_EQ(count_repetitions(), 2);
    EXPECT_EQ(report(), repetition_line);
}

TEST_F(GameEnd, APlacementWithTheEnPassantSquareSetIsAnotherPosition) {
    play("e2e4 g8f6 g1f3 f6g8 f3g1");  // black to move as after e2e4, but without the e3 square
    EXPECT_EQ(count_repetitions(), 0);
    play("g8f6 g1f3 f6g8 f3g1");
    EXPECT_EQ(count_repetitions(), 1);
    EXPECT_EQ(report(), "");
    play("g8f6 g1f3 f6g8 f3g1");
    EXPECT_EQ(report(), repetition_line);
}

TEST_F(GameEnd, CountRepetitionsIsZeroRightAfterACaptureOrPawnMove) {
    play("e2e4 d7d5");
    EXPECT_EQ(count_repetitions(), 0);
    play("e4d5");
    EXPECT_EQ(count_repetitions(), 0);
    play("g8f6 g1f3 f6g8 f3g1");
    EXPECT_EQ(count_repetitions(), 1);
}

TEST_F(GameEnd, DeadPositionsAreDrawnByMaterialOnlyInTheQueryThatAsksForIt) {
    const struct {
        const char *fen;
        int white_cannot, black_cannot;
    } cases[] = {
        {"8/8/8/4k3/8/8/4K3/8 w - - 0 1", 1, 1},      // K v K
        {"8/8/8/4k3/8/8/4K3/6N1 b - - 0 1", 1, 1},    // K+N v K
        {"8/8/8/4k3/8/8/4K3/5B2 w - - 0 1", 1, 1},    // K+B v K
        {"2b5/8/8/4k3/8/8/4K3/5B2 w - - 0 1", 1, 1},  // bishops on light squares only
        {"5b2/8/8/4k3/8/8/4K3/5B2 w - - 0 1", 0, 0},  // bishops on both colours: a helpmate exists
        {"8/8/8/4k3/8/8/4K3/5BB1 w - - 0 1", 0, 1},   // two bishops
        {"8/8/8/4k3/8/8/4K3/5NN1 w - - 0 1", 0, 1},   // two knights
        {"6n1/8/8/4k3/8/8/4K3/6N1 w - - 0 1", 0, 0},  // knight against knight: each can block
        {"8/8/8/4k3/8/8/4K3/5B1q w - - 0 1", 1, 0},   // K+B against a queen: nothing to block
        {"8/8/8/4k3/8/8/4K3/5N1q w - - 0 1", 1, 0},   // K+N against a queen
        {"8/8/8/4k3/8/8/p3K3/5B2 w - - 0 1", 0, 0},   // a black pawn can block the bishop's mate
        {"8/8/8/4k3/8/8/4K3/4R3 w - - 0 1", 0, 1},    // a rook
    };
    for (const auto &c : cases) {
        set_fen(c.fen);
        EXPECT_EQ(side_cannot_mate(WHITE), c.white_cannot) << c.fen;
        EXPECT_EQ(side_cannot_mate(BLACK), c.black_cannot) << c.fen;
        const int dead = c.white_cannot && c.black_cannot;
        EXPECT_EQ(game_result_with_material(), dead ? GAME_DRAW_BY_INSUFFICIENT_MATERIAL : GAME_GOES_ON) << c.fen;
        EXPECT_EQ(report(), "") << c.fen;  // the loops' result line stays as it was: none
    }
    // A stalemate comes first.
    set_fen("7k/5K2/6B1/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(game_result_with_material(), GAME_STALEMATE);
}

}  // namespace
