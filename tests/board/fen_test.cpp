// The FEN reader and writer: positions read back to the same text, and every bad field or
// impossible position refused with its reason, the position untouched.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "board/fen.h"
#include "board_support.h"
#include "perft_positions.h"

namespace {

using FenReader = BoardTest;

// Returns fen without its last field, the move number the writer does not keep.
std::string without_move_number(const std::string &fen) { return fen.substr(0, fen.rfind(' ')); }

// Each FEN in the list must carry all six fields in the writer's own spelling, because the check
// cuts the last field from both texts and compares the rest character by character.
TEST_F(FenReader, ReadsPositionsBackToTheSameTextWithAFreshStateAndHistory) {
    std::vector<std::string> fens;
    for (const PerftPosition &p : perft_positions) fens.emplace_back(p.fen);
    // Black has just played d7d5 beside the pawn on e5, so the en-passant field is a real capture
    // square with White to move. The next entry mirrors it for Black and keeps only one right on
    // each side.
    fens.emplace_back("rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3");
    fens.emplace_back("rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b Kq d3 0 2");
    fens.emplace_back("4k3/8/8/8/8/8/8/R3K2R w KQ - 37 80");
    // 10000 is the highest half-move clock the reader takes; the table of bad texts holds 10001 as
    // the first one refused.
    fens.emplace_back("7k/8/8/8/8/8/8/K7 b - - 10000 9");
    for (const std::string &fen : fens) {
        play("");  // a game in progress is replaced whole
        // An assertion that ends the test here, since after a refusal the checks below would look
        // at the position of the round before.
        ASSERT_EQ(set_position_from_fen(fen.c_str()), nullptr) << fen;
        // The writer ends its text with move number 1 whatever was read: "- 37 80" comes back as
        // "- 37 1", and both shorten to "- 37".
        EXPECT_EQ(without_move_number(position_to_fen()), without_move_number(fen));
        EXPECT_EQ(game_ply, 0);
        EXPECT_EQ(search_ply, 0);
        EXPECT_EQ(position_ok(), 1) << fen;  // the key, king squares and square bits rebuilt
    }
}

// The written texts show the defaults: a missing clock becomes 0, and the move number always comes
// out as 1, so the 60 of the third case is read but not kept. These texts are compared whole, last
// field included.
TEST_F(FenReader, TakesFourToSixFieldsSeparatedByAnyBlanks) {
    const struct {
        const char *fen, *written;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 b - -", "4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 12", "4k3/8/8/8/8/8/8/4K3 w - - 12 1"},
        {"  4k3/8/8/8/8/8/8/4K3\tw  -\n- 5 60 ", "4k3/8/8/8/8/8/8/4K3 w - - 5 1"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 99999999999999999999", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},  // past any int
        {"4k3/8/8/8/8/8/8/4K3 w - - 000000000012 7", "4k3/8/8/8/8/8/8/4K3 w - - 12 1"},         // leading zeros
    };
    for (const auto &c : cases) {
        ASSERT_EQ(set_position_from_fen(c.fen), nullptr) << c.fen;
        EXPECT_STREQ(position_to_fen(), c.written);
    }
}

// A text the reader must refuse, with the complete message it must return, so a change of wording
// in the reader has to be repeated here.
struct BadFen {
    const char *fen;
    const char *error;
};

// The entries follow the order of the fields, then the faults of the position as a whole. A long
// field is quoted by its first 24 characters and "...", while one of 21 is still quoted whole. The
// clock 4294967297 would wrap to 1 in 32 bits and pass as a good value if its digits were added up
// without a range check. The en-passant refusals cover an e6 with no pawn below it, and e3 with
// White to move, where only a square on the sixth rank can follow Black's double step.
const BadFen bad_fens[] = {
    {"", "bad FEN: fields: a FEN has 4 to 6 fields separated by blanks"},
    {"4k3/8/8/8/8/8/8/4K3 w -", "bad FEN: fields: a FEN has 4 to 6 fields separated by blanks"},
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1 x", "bad FEN: fields: a FEN has 4 to 6 fields separated by blanks"},
    {"4k3/8/8/8/8/8/4K3 w - - 0 1", "bad FEN: board field: '4k3/8/8/8/8/8/4K3' does not have 8 ranks of 8 squares"},
    {"4k3/8/8/8/8/8/8/4K3/8 w - - 0 1", "bad FEN: board field: '4k3/8/8/8/8/8/8/4K3/8' has more than 8 ranks"},
    {"4k3/7/8/8/8/8/8/4K3 w - - 0 1", "bad FEN: board field: '4k3/7/8/8/8/8/8/4K3' has a rank without 8 squares"},
    {"4k4/8/8/8/8/8/8/4K3 w - - 0 1", "bad FEN: board field: '4k4/8/8/8/8/8/8/4K3' has a rank without 8 squares"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w - - 0 1",
     "bad FEN: board field: 'rnbqkbnr/pppppppp/8/8/8/...' has a rank without 8 squares"},
    {"4k3/8/9/8/8/8/8/4K3 w - - 0 1", "bad FEN: board field: '9' is neither a piece letter nor a digit 1 to 8"},
    {"4k3/8/8/8/4X3/8/8/4K3 w - - 0 1", "bad FEN: board field: 'X' is neither a piece letter nor a digit 1 to 8"},
    {"4k3/8/8/8/8/8/8/4K3 W - - 0 1", "bad FEN: side field: 'W' is not w or b"},
    {"4k3/8/8/8/8/8/8/4K3 white - - 0 1", "bad FEN: side field: 'white' is not w or b"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQx - 0 1", "bad FEN: castling field: 'KQx' is not K, Q, k, q or -"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w -K - 0 1", "bad FEN: castling field: '-K' is not K, Q, k, q or -"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KK - 0 1", "bad FEN: castling field: 'KK' names a right twice"},
    {"4k3/8/8/8/8/8/8/4K2R w Q - 0 1",
     "bad FEN: castling field: 'Q' needs each king and rook on their starting squares"},
    {"3k3r/8/8/8/8/8/8/4K3 w k - 0 1",
     "bad FEN: castling field: 'k' needs each king and rook on their starting squares"},
    {"4k3/8/8/8/8/8/8/4K3 w - e9 0 1", "bad FEN: en-passant field: 'e9' is not a square like e3, or -"},
    {"4k3/8/8/8/8/8/8/4K3 w - e63 0 1", "bad FEN: en-passant field: 'e63' is not a square like e3, or -"},
    {"4k3/8/8/8/8/8/8/4K3 w - e6 0 1", "bad FEN: en-passant field: 'e6' does not follow a double pawn step"},
    {"4k3/8/8/4p3/8/8/8/4K3 w - e3 0 1", "bad FEN: en-passant field: 'e3' does not follow a double pawn step"},
    {"4k3/8/8/8/4P3/8/8/4K3 w - e3 0 1", "bad FEN: en-passant field: 'e3' does not follow a double pawn step"},
    {"4k3/8/8/8/8/8/8/4K3 w - - x 1", "bad FEN: half-move clock field: 'x' is not a whole number from 0 to 10000"},
    {"4k3/8/8/8/8/8/8/4K3 w - - -1 1", "bad FEN: half-move clock field: '-1' is not a whole number from 0 to 10000"},
    {"4k3/8/8/8/8/8/8/4K3 w - - 10001 1",
     "bad FEN: half-move clock field: '10001' is not a whole number from 0 to 10000"},
    {"4k3/8/8/8/8/8/8/4K3 w - - 4294967297 1",
     "bad FEN: half-move clock field: '4294967297' is not a whole number from 0 to 10000"},  // 2^32 + 1
    {"4k3/8/8/8/8/8/8/4K3 w - - +5 1", "bad FEN: half-move clock field: '+5' is not a whole number from 0 to 10000"},
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1.5", "bad FEN: move number field: '1.5' is not a whole number"},
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 -3", "bad FEN: move number field: '-3' is not a whole number"},
    {"8/8/8/8/8/8/8/4K3 w - - 0 1", "bad FEN: position: black has no king"},
    {"4k3/8/8/8/8/8/8/8 w - - 0 1", "bad FEN: position: white has no king"},
    {"4k3/8/8/8/8/8/8/3KK3 w - - 0 1", "bad FEN: position: white has more than one king"},
    {"k3k3/8/8/8/8/8/8/4K3 w - - 0 1", "bad FEN: position: black has more than one king"},
    {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "bad FEN: position: a pawn stands on the first or last rank"},
    {"4k3/8/8/8/8/8/8/p3K3 b - - 0 1", "bad FEN: position: a pawn stands on the first or last rank"},
    // The side to move may be in check; the other side never, by any kind of piece.
    {"4k3/8/8/8/8/8/4R3/4K3 w - - 0 1", "bad FEN: position: the side not to move is in check"},
    {"4k3/8/8/b7/8/8/8/4K3 b - - 0 1", "bad FEN: position: the side not to move is in check"},
    {"4k3/8/8/8/8/5n2/8/4K3 b - - 0 1", "bad FEN: position: the side not to move is in check"},
    {"4k3/8/8/8/8/8/3p4/4K3 b - - 0 1", "bad FEN: position: the side not to move is in check"},
    {"4k3/3P4/8/8/8/8/8/4K3 w - - 0 1", "bad FEN: position: the side not to move is in check"},
    {"8/8/8/8/8/8/3k4/4K3 w - - 0 1", "bad FEN: position: the side not to move is in check"},
};

TEST_F(FenReader, NamesTheBadFieldAndItsReasonAndLeavesThePositionUntouched) {
    for (const BadFen &bad : bad_fens) {
        // Set afresh for every text, so one wrongly accepted spoils only its own round.
        set_fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
        play("e1g1");  // a history too, which a refused text must keep
        // Taken after castling, so the king, rook and rights to be kept differ from those of the
        // FEN just read.
        const BoardState before = BoardState::now();
        const int ply = game_ply;
        // Compares the characters, not the pointers; a text wrongly accepted returns null, which
        // fails here too.
        EXPECT_STREQ(set_position_from_fen(bad.fen), bad.error) << bad.fen;
        EXPECT_TRUE(BoardState::now() == before) << bad.fen;
        EXPECT_EQ(game_ply, ply) << bad.fen;
    }
}

// The completion adds White to move, no en-passant square, clock 0 and the castling rights that
// the kings and rooks on their starting squares allow. With the black king on e8 and rook on a8,
// the white king on e1 and rook on h1, that gives Kq; a white king on d1 gets no right, though
// both its rooks are at home.
TEST_F(FenReader, APlacementAloneIsCompletedAsOtherToolsCompleteIt) {
    const struct {
        const char *fen;
        const char *written;  // null: refused with error
        const char *error;
        // Expected flag: 1 only when a lone placement was completed and accepted, 0 for a whole
        // FEN and for every refusal.
        int completed;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         nullptr, 1},
        {" r3k3/8/8/8/8/8/8/4K2R\t", "r3k3/8/8/8/8/8/8/4K2R w Kq - 0 1", nullptr, 1},  // the rights it allows
        {"4k2r/8/8/8/8/8/8/R2K3R", "4k2r/8/8/8/8/8/8/R2K3R w k - 0 1", nullptr, 1},
        {"4k3/8/8/8/8/8/8/4K3", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", nullptr, 1},
        {"4k3/8/8/8/8/8/8/4K3 b - - 3 9", "4k3/8/8/8/8/8/8/4K3 b - - 3 1", nullptr, 0},  // a whole FEN as before
        // Still refused: what is impossible with White to move, a bad board, too few fields.
        {"4k3/4R3/8/8/8/8/8/4K3", nullptr, "bad FEN: position: the side not to move is in check", 0},
        {"4k3/8/8/8/8/8/8/4KK2", nullptr, "bad FEN: position: white has more than one king", 0},
        {"4k3/8/8/8/8/8/4K3", nullptr, "bad FEN: board field: '4k3/8/8/8/8/8/4K3' does not have 8 ranks of 8 squares",
         0},
        {"4k3/8/8/8/8/8/8/4K3 b", nullptr, "bad FEN: fields: a FEN has 4 to 6 fields separated by blanks", 0},
        {"", nullptr, "bad FEN: fields: a FEN has 4 to 6 fields separated by blanks", 0},
    };
    for (const auto &c : cases) {
        set_fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
        const BoardState before = BoardState::now();
        // Starts at a value no case expects, so a call that returns without setting the flag fails
        // the check.
        int completed = -1;
        const char *error = set_position_from_fen_or_placement(c.fen, &completed);
        EXPECT_EQ(completed, c.completed) << c.fen;
        if (c.written == nullptr) {
            EXPECT_STREQ(error, c.error) << c.fen;
            EXPECT_TRUE(BoardState::now() == before) << c.fen;
        } else {
            // The message prints error only when the check fails, and then it is not null.
            EXPECT_EQ(error, nullptr) << c.fen << ": " << error;
            EXPECT_STREQ(position_to_fen(), c.written);
            EXPECT_EQ(position_ok(), 1) << c.fen;
        }
    }
}

// Near twins of refused texts: the rook on e2 is blocked by the pawn on e6, the pawns stand on a7
// and a2, the kings on c3 and e1 are two squares apart, and the last is a refused check with the
// other side to move.
TEST_F(FenReader, PositionsThatLookAlikeButAreFineAreRead) {
    // Neither king attacked past a blocker, pawns one step from promotion, a king next to no king.
    for (const char *fen : {"4k3/8/4p3/8/8/8/4R3/4K3 w - - 0 1", "4k3/P7/8/8/8/8/p7/4K3 w - - 0 1",
                            "8/8/8/8/8/2k5/8/4K3 w - - 0 1", "4k3/8/8/8/8/8/4R3/4K3 b - - 0 1"})
        EXPECT_EQ(set_position_from_fen(fen), nullptr) << fen;
}

TEST_F(FenReader, SurvivesMangledText) {
    // Random cuts, swaps and stray bytes in good FEN text: every result is either accepted with a
    // consistent position or refused with a reason (the sanitizer build catches any overrun).
    std::mt19937 random(12345);
    // Holds no zero byte, so an edit never cuts the text short when it is passed as a C string.
    // Letters listed twice are drawn more often.
    const std::string alphabet = "pnbrqkPNBRQK12345678/ -wbKQkqa9e3x\t\xff";
    // The generator has a fixed seed and is used without a library distribution, so a failing
    // trial comes back the same in every run.
    for (int trial = 0; trial < 4000; ++trial) {
        std::string fen = perft_positions[trial % perft_positions.size()].fen;
        for (int edits = 1 + static_cast<int>(random() % 4); edits > 0; --edits) {
            // The size is read again for each edit, as earlier ones may have changed it. The + 1
            // lets an insertion append at the end and keeps the divisor above zero for an empty
            // text.
            const std::size_t at = random() % (fen.size() + 1);
            switch (random() % 3) {
            case 0: fen.insert(at, 1, alphabet[random() % alphabet.size()]); break;
            case 1:
                if (at < fen.size()) fen.erase(at, 1);
                break;
            default:
                // The end position is a valid place to insert but not to overwrite, so an edit
                // drawn there changes nothing.
                if (at < fen.size()) fen[at] = alphabet[random() % alphabet.size()];
                break;
            }
        }
        // A refused text leaves the position of an earlier trial on the board, so the position is
        // checked only after an acceptance.
        const char *error = set_position_from_fen(fen.c_str());
        if (error == nullptr) {
            ASSERT_EQ(position_ok(), 1) << fen;
            // The side that has just moved may not have left its king attacked; the king's square
            // can be looked up because a text without both kings is refused.
            ASSERT_FALSE(square_attacked(king_square[opponent_side], side_to_move)) << fen;
        } else {
            // Searching backwards from index 0 can match only at the start, so the result is 0 for
            // a message with this prefix and npos for any other.
            ASSERT_EQ(std::string(error).rfind("bad FEN: ", 0), 0u) << error;
        }
    }
}

}  // namespace
