// The game module as a front end meets it: the outcome codes of game moves and of the engine's
// turn, and a game started from FEN text.
#include <gtest/gtest.h>

#include <string>

#include "board/fen.h"
#include "board/gameend.h"
#include "board/movetext.h"
#include "board/position.h"
#include "book/book.h"
#include "game/game.h"
#include "platform/platform.h"

namespace {

class Game : public ::testing::Test {
protected:
    void SetUp() override {
        platform_set_executable_directory(POCKETKNIGHT_BINARY_DIR "/no-book-for-game-tests");
        book_close();
        init_zobrist_keys();
        start_new_game();
        limit_by_depth(2);
    }
    void TearDown() override { platform_set_executable_directory(nullptr); }

    // Returns what play_game_move gives for the root move written as text (refused when there is none).
    static int play(const char *text) {
        const std::int32_t index = parse_move_text(text);
        return index < 0 ? GAME_MOVE_REFUSED : play_game_move(move_stack[index].move);
    }
};

TEST_F(Game, AMoveGivesTheResultTheGameNowHasOrIsRefused) {
    const struct {
        const char *fen, *move;
        int outcome;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", GAME_GOES_ON},
        {"rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq g3 0 2", "d8h4", GAME_BLACK_MATES},
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", GAME_WHITE_MATES},
        {"7k/8/6Q1/8/8/8/8/K7 w - - 0 1", "g6f7", GAME_STALEMATE},
        {"7k/8/8/8/8/8/8/KQ6 w - - 99 80", "b1c2", GAME_DRAW_BY_FIFTY_MOVES},
        {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3", GAME_MOVE_REFUSED},  // the knight is pinned
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e5", GAME_MOVE_REFUSED},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(start_game_from_fen(c.fen), nullptr) << c.fen;
        EXPECT_EQ(play(c.move), c.outcome) << c.fen << " " << c.move;
        EXPECT_EQ(game_ply, c.outcome == GAME_MOVE_REFUSED ? 0 : 1) << c.fen << " " << c.move;
    }
}

TEST_F(Game, ABadFenLeavesTheGameAndItsRootListAsTheyWere) {
    ASSERT_EQ(play("e2e4"), GAME_GOES_ON);
    const std::string before = position_to_fen();
    EXPECT_STREQ(start_game_from_fen("4k3/8/8/8/8/8/8/4K3 x - - 0 1"), "bad FEN: side field: 'x' is not w or b");
    EXPECT_EQ(position_to_fen(), before);
    EXPECT_EQ(game_ply, 1);
    EXPECT_EQ(play("e7e5"), GAME_GOES_ON);  // the root list is still the game's
}

TEST_F(Game, TheEnginesTurnPlaysItsMoveOrSaysWhyNot) {
    Move m = 1;
    ASSERT_EQ(start_game_from_fen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1"), nullptr);
    EXPECT_EQ(play_engine_turn(SILENT_SEARCH, &m), GAME_WHITE_MATES);
    EXPECT_STREQ(format_move(m), "a1a8");
    EXPECT_EQ(play_engine_turn(SILENT_SEARCH, &m), GAME_NO_MOVE);  // mated: nothing to play
    EXPECT_EQ(m, 0u);
    EXPECT_EQ(game_ply, 1);

    start_new_game();
    const char *const shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    while (!game_is_full()) ASSERT_GE(play(shuffle[game_ply % 4]), GAME_GOES_ON) << game_ply;  // repetitions go on
    EXPECT_EQ(play(shuffle[game_ply % 4]), GAME_MOVE_REFUSED);
    EXPECT_EQ(play_engine_turn(SILENT_SEARCH, &m), GAME_FULL);
    EXPECT_EQ(m, 0u);
}

}  // namespace
