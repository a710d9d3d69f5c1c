// Move text in both directions.
#include <gtest/gtest.h>

#include <string>

#include "board/fen.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "board/position.h"

namespace {

TEST(FormatMove, WritesCoordinatesAndAPromotionSuffixFromTheMoveWordAlone) {
    const struct {
        Move move;
        const char *text;
    } cases[] = {
        {make_move_word(62, 45, 0, 0), "g1f3"},
        {make_move_word(60, 62, 0, MOVE_CASTLE), "e1g1"},
        {make_move_word(0, 63, 0, MOVE_CAPTURE), "a8h1"},
        {make_move_word(52, 36, 0, MOVE_PAWN | MOVE_PAWN_DOUBLE), "e2e4"},
        {make_move_word(14, 7, KNIGHT, MOVE_PAWN | MOVE_CAPTURE | MOVE_PROMOTION), "g7h8=n"},
        {make_move_word(12, 4, BISHOP, MOVE_PAWN | MOVE_PROMOTION), "e7e8=b"},
        {make_move_word(12, 4, ROOK, MOVE_PAWN | MOVE_PROMOTION), "e7e8=r"},
        {make_move_word(12, 4, QUEEN, MOVE_PAWN | MOVE_PROMOTION), "e7e8=q"},
        {make_move_word(53, 61, KNIGHT, MOVE_PAWN | MOVE_PROMOTION), "f2f1=n"},
        {make_move_word(12, 4, 0, MOVE_PAWN | MOVE_PROMOTION), "e7e8=q"},  // any other piece value reads q
        {make_move_word(12, 4, KING, MOVE_PAWN | MOVE_PROMOTION), "e7e8=q"},
        {make_move_word(12, 4, KNIGHT, MOVE_PAWN), "e7e8"},  // no flag, no suffix
    };
    for (const auto &c : cases) EXPECT_STREQ(format_move(c.move), c.text);
    // One buffer, overwritten by each call.
    const char *first = format_move(make_move_word(62, 45, 0, 0));
    EXPECT_EQ(first, format_move(make_move_word(12, 4, QUEEN, MOVE_PAWN | MOVE_PROMOTION)));
    EXPECT_STREQ(first, "e7e8=q");
}

// Each case is a position, a text and the move it must name (nullptr: -1).
struct ParseCase {
    const char *text, *names;
};

// Checks every case against the root list of fen.
void expect_parses(const char *fen, std::initializer_list<ParseCase> cases) {
    init_zobrist_keys();
    ASSERT_EQ(set_position_from_fen(fen), nullptr);
    generate_moves();
    for (const ParseCase &c : cases) {
        const std::int32_t index = parse_move_text(c.text);
        if (c.names == nullptr) {
            EXPECT_EQ(index, -1) << '"' << c.text << '"';
            continue;
        }
        ASSERT_GE(index, 0) << c.text;
        ASSERT_LT(index, ply_first_move[1]) << c.text;
        EXPECT_STREQ(format_move(move_stack[index].move), c.names) << '"' << c.text << '"';
    }
}

TEST(ParseMoveText, PromotionSuffixesInEitherCaseWithOrWithoutEqualsAndTheQueenByDefault) {
    // A white pawn on e7 can step to e8 or take on d8 and f8.
    expect_parses(
        "3r1n2/4P3/8/8/8/8/8/k3K3 w - - 0 1",
        {{"e7e8", "e7e8=q"},   {"e7e8q", "e7e8=q"}, {"e7e8Q", "e7e8=q"},  {"e7e8=q", "e7e8=q"}, {"e7e8=Q", "e7e8=q"},
         {"e7e8x", "e7e8=q"},  {"e7e8=", "e7e8=q"}, {"e7e8 n", "e7e8=q"}, {"e7e8\n", "e7e8=q"}, {"e7e8==n", "e7e8=q"},
         {"e7e8n", "e7e8=n"},  {"e7e8N", "e7e8=n"}, {"e7e8=n", "e7e8=n"}, {"e7e8=N", "e7e8=n"}, {"e7e8b", "e7e8=b"},
         {"e7e8=B", "e7e8=b"}, {"e7e8r", "e7e8=r"}, {"e7e8R", "e7e8=r"},  {"e7e8=r", "e7e8=r"}, {"e7d8n", "e7d8=n"},
         {"e7f8=B", "e7f8=b"}, {"e7d8", "e7d8=q"},  {"e1d2xyz", "e1d2"},  {"E7E8", nullptr},    {"e7e9", nullptr},
         {"e1e3", nullptr}});
    expect_parses("4k3/8/8/8/8/8/1p6/R1N1K3 b - - 0 1",
                  {{"b2b1", "b2b1=q"}, {"b2a1n", "b2a1=n"}, {"b2c1=R", "b2c1=r"}, {"b2b1b", "b2b1=b"}});
}

TEST(ParseMoveText, NeedsFourCoordinateCharactersOfARootMoveAndIgnoresTheRest) {
    expect_parses("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                  {{"e2e4", "e2e4"},
                   {"e2e4e7e5", "e2e4"},
                   {"g1f3!?", "g1f3"},
                   {"e1g1", "e1g1"},  // listed on the rights alone; only make_move refuses it
                   {"E2E4", nullptr},
                   {"i2i4", nullptr},
                   {"e0e1", nullptr},
                   {"e9e8", nullptr},
                   {"e2e5", nullptr},
                   {"e7e5", nullptr},
                   {"", nullptr},
                   {"e", nullptr},
                   {"e2e", nullptr},
                   {"2e4e", nullptr}});
    // A pinned knight's move still has its index.
    expect_parses("4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", {{"e2c3", "e2c3"}});
    // Nothing past the terminating NUL is read.
    const char cut[] = {'e', '2', '\0', 'e', '4', '\0'};
    EXPECT_EQ(parse_move_text(cut), -1);
}

}  // namespace
