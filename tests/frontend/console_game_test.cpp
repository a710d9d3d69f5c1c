// Whole games at the console through the scripted host: every result line, the special moves,
// move text refused with nothing changed, and undo and new.
#include <gtest/gtest.h>

#include <string>

#include "script_host.h"

namespace {

// Returns the moves of a space-separated text as input lines.
std::string lines(const std::string &words) {
    std::string out;
    std::size_t at = 0;
    while (at <= words.size()) {
        std::size_t end = words.find(' ', at);
        if (end == std::string::npos) end = words.size();
        if (end > at) out += words.substr(at, end - at) + "\n";
        at = end + 1;
    }
    return out;
}

// Returns what the console prints after its start-up lines for these input lines.
std::string console(const std::string &input) { return after_startup(run_conversation(input)); }

// Returns how often needle occurs in text.
int occurrences(const std::string &text, const std::string &needle) {
    int n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

// Returns the rank-8 line of the last diagram in text.
std::string last_rank_eight(const std::string &text) {
    const std::size_t at = text.rfind("\n8  ");
    if (at == std::string::npos) return "(no diagram)";
    return text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

const char *const start_diagram =
    "\n8  r n b q k b n r\n7  p p p p p p p p\n6  . . . . . . . .\n5  . . . . . . . .\n"
    "4  . . . . . . . .\n3  . . . . . . . .\n2  P P P P P P P P\n1  R N B Q K B N R\n\n   a b c d e f g h\n\n";

TEST(ConsoleGame, EveryResultIsAnnouncedAfterTheMoveThatBringsItAbout) {
    const struct {
        const char *name, *moves, *output;
    } games[] = {
        {"fool's mate", "f2f3 e7e5 g2g4 d8h4", "0-1 {Black mates}\n"},
        {"after the mate no move is legal", "f2f3 e7e5 g2g4 d8h4 a2a3", "0-1 {Black mates}\nIllegal move.\n"},
        {"scholar's mate", "e2e4 e7e5 f1c4 b8c6 d1h5 g8f6 h5f7", "1-0 {White mates}\n"},
        {"stalemate in ten moves",
         "e2e3 a7a5 d1h5 a8a6 h5a5 h7h5 h2h4 a6h6 a5c7 f7f6 c7d7 e8f7 d7b7 d8d3 b7b8 d3h7 b8c8 f7g6 c8e6",
         "1/2-1/2 {Stalemate}\n"},
        {"threefold repetition by knight moves, announced once", "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8",
         "1/2-1/2 {Draw by repetition}\n"},
        {"the same placements with the king-side rights lost on the way are no repetition",
         "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 h1g1 h8g8 g1h1 g8h8 f3g1 f6g8", ""},
    };
    for (const auto &g : games) EXPECT_EQ(console(lines(g.moves)), g.output) << g.name;
}

TEST(ConsoleGame, CastlingThroughAnAttackedSquareIsRefusedUntilAPawnBlocksTheDiagonal) {
    // The bishop on a6 covers f1 along the empty diagonal; g1 and the king's own square are free.
    const std::string setup = lines("e2e4 b7b6 g2g3 c8a6 f1h3 b8c6 g1f3 c6b4");
    const std::string before = console(setup + "d\n");
    EXPECT_EQ(console(setup + "e1g1\nd\n"), "Illegal move.\n" + before);
    const std::string after = console(setup + lines("e1g1 d2d3 h7h6 e1g1 d"));
    EXPECT_EQ(occurrences(after, "Illegal move.\n"), 1) << after;
    EXPECT_NE(after.find("\n1  R N B Q . R K .\n"), std::string::npos) << after;
}

TEST(ConsoleGame, EnPassantTakesThePawnAndOnlyRightAfterTheDoubleStep) {
    EXPECT_EQ(console(lines("e2e4 a7a6 e4e5 d7d5 e5d6 d")),
              "\n8  r n b q k b n r\n7  . p p . p p p p\n6  p . . P . . . .\n5  . . . . . . . .\n"
              "4  . . . . . . . .\n3  . . . . . . . .\n2  P P P P . P P P\n1  R N B Q K B N R\n\n"
              "   a b c d e f g h\n\n");
    EXPECT_EQ(console(lines("e2e4 a7a6 e4e5 d7d5 h2h3 h7h6 e5d6")), "Illegal move.\n");
}

TEST(ConsoleGame, EveryPromotionSuffixFormChoosesItsPiece) {
    // White's a-pawn takes its way to b7; b8 is free after the knight has left.
    const std::string setup = lines("a2a4 b7b5 a4b5 a7a6 b5a6 c8b7 a6b7 b8c6");
    const struct {
        const char *move, *rank_eight;
    } cases[] = {
        {"b7b8", "8  r Q . q k b n r"},   {"b7b8q", "8  r Q . q k b n r"},  {"b7b8Q", "8  r Q . q k b n r"},
        {"b7b8=q", "8  r Q . q k b n r"}, {"b7b8=Q", "8  r Q . q k b n r"}, {"b7b8x", "8  r Q . q k b n r"},
        {"b7b8=", "8  r Q . q k b n r"},  {"b7b8n", "8  r N . q k b n r"},  {"b7b8N", "8  r N . q k b n r"},
        {"b7b8=n", "8  r N . q k b n r"}, {"b7b8=N", "8  r N . q k b n r"}, {"b7b8b", "8  r B . q k b n r"},
        {"b7b8=B", "8  r B . q k b n r"}, {"b7b8r", "8  r R . q k b n r"},  {"b7b8R", "8  r R . q k b n r"},
        {"b7b8=r", "8  r R . q k b n r"}, {"b7a8=n", "8  N . . q k b n r"}, {"b7a8B", "8  B . . q k b n r"},
    };
    for (const auto &c : cases) {
        const std::string out = console(setup + c.move + "\nd\n");
        EXPECT_EQ(out.find("Illegal"), std::string::npos) << c.move;
        EXPECT_EQ(last_rank_eight(out), c.rank_eight) << c.move;
    }
    // Taking a capturing promotion back restores the pawn and the rook it took.
    EXPECT_EQ(console(setup + "b7a8=n\nundo\nd\n"), console(setup + "d\n"));
}

TEST(ConsoleGame, BadMoveTextIsIllegalAndChangesNothing) {
    const struct {
        const char *before, *word;
        int refusals;  // the host hands a word longer than a line over as two lines
    } cases[] = {
        {"", "E2E4", 1},
        {"", "e9e8", 1},
        {"", "e2e5", 1},
        {"", "i2i4", 1},
        {"", "e0e1", 1},
        {"", "e2", 1},
        {"", "e7e5", 1},
        {"", "e1g1", 1},
        {"", "Bye", 1},
        {"", "HELP", 1},
        {"e2e4 f7f6 d1h5", "a7a6", 1},  // pseudo-legal, but black stays in check
        {"", nullptr, 2},               // 300 characters
    };
    for (const auto &c : cases) {
        const std::string word = c.word != nullptr ? c.word : std::string(300, 'a');
        const std::string rest = "d\n" + lines(c.before[0] == '\0' ? "e2e4 d" : "g7g6 d");
        std::string refused;
        for (int i = 0; i < c.refusals; ++i) refused += "Illegal move.\n";
        EXPECT_EQ(console(lines(c.before) + word + "\n" + rest), refused + console(lines(c.before) + rest))
            << word.substr(0, 20);
    }
}

TEST(ConsoleGame, OnlyTheFirstWordOfALineIsTakenAsMoveText) {
    EXPECT_EQ(console("  \te2e4 e7e5\nd\n"), console("e2e4\nd\n"));
}

TEST(ConsoleGame, UndoTakesBackOnePlyAndDoesNothingAtTheStart) {
    EXPECT_EQ(console("undo\nd\n"), start_diagram);
    EXPECT_EQ(console(lines("e2e4 e7e5 undo d")), console(lines("e2e4 d")));
    EXPECT_EQ(console(lines("e2e4 undo undo d")), start_diagram);
    EXPECT_EQ(console(lines("e2e4 e7e5 undo e7e6 d")), console(lines("e2e4 e7e6 d")));
}

TEST(ConsoleGame, NewStartsAgainAndLeavesNothingToUndo) {
    EXPECT_EQ(console(lines("e2e4 e7e5 g1f3 new d undo d")), std::string(start_diagram) + start_diagram);
    EXPECT_EQ(console(lines("f2f3 e7e5 g2g4 d8h4 new f2f3 d")), "0-1 {Black mates}\n" + console(lines("f2f3 d")));
    EXPECT_EQ(console("new\n"), "");  // the book is not opened again, so nothing is said about it

    // The engine, playing White, moves at once; after new it plays no side.
    const std::string out = console(lines("sd 1 on new d"));
    EXPECT_EQ(occurrences(out, "Computer's move: "), 1) << out;
    EXPECT_EQ(out.substr(out.size() - std::string(start_diagram).size()), start_diagram);
}

TEST(ConsoleGame, UndoAfterTheEnginesReplyTakesBackOnlyThatMoveAndLeavesTheEngineIdle) {
    const std::string out = console(lines("e2e4 sd 1 on undo d e7e5 d"));
    EXPECT_EQ(occurrences(out, "Computer's move: "), 1) << out;
    const std::string tail = console(lines("e2e4 d e7e5 d"));
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
}

}  // namespace
