// The engine API as a front end meets it: the outcome codes of game moves and of the engine's
// turn, a game started from FEN text, moves read and written in each notation, and the game record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_clock.h"
#include "platform/platform.h"
#include "pocketknight/engine.h"

namespace {

// Drives one game through the engine's public calls, which take no handle: the fixture's
// engine_init, and then each engine_set_fen, engine_play or engine_take_back, works on the same
// shared state. Text goes through engine_parse_move to become a move of the current position, and
// that move goes to engine_play, so the position has to be set before any text is read. Most tests
// run a table of cases, each starting with its own FEN. The last test also searches: hear turns
// each report into text in heard, and searched returns that list for comparison with an earlier
// run.
constexpr const char *kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

class Engine : public ::testing::Test {
protected:
    void SetUp() override {
        // The directory is set before engine_init, so that a book lookup from then on uses this
        // path and not the test program's own directory. An open book could answer the engine's
        // turn without a search.
        platform_set_executable_directory(POCKETKNIGHT_BINARY_DIR "/no-book-for-engine-tests");
        engine_close_book();
        engine_init();
    }
    // The directory setting outlives the fixture object, so it is put back for whatever test runs
    // next in the same process.
    void TearDown() override { platform_set_executable_directory(nullptr); }

    // Returns what engine_play gives for the root move written as coordinates.
    static int play(const char *text) { return engine_play(engine_parse_move(text, ENGINE_TEXT_COORDINATES)); }

    // Two plies deep, one line at full strength.
    static constexpr EngineSearch kDepth2 = {2, ENGINE_UNLIMITED_TIME_MS, 0, 0, 1, ENGINE_FULL_STRENGTH, 0};
};

TEST_F(Engine, AMoveGivesTheResultTheGameNowHasOrIsRefused) {
    // The stalemate has the queen on f7 covering g8, g7 and h7 without attacking h8. The
    // fifty-move case starts at a halfmove clock of 99, and the quiet queen move makes it 100. The
    // two refusals differ: the pinned knight's move is in the root list and fails when played,
    // while e2e5 matches no move and parses to 0.
    const struct {
        const char *fen, *move;
        int outcome;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", ENGINE_GOES_ON},
        {"rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq g3 0 2", "d8h4", ENGINE_BLACK_MATES},
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", ENGINE_WHITE_MATES},
        {"7k/8/6Q1/8/8/8/8/K7 w - - 0 1", "g6f7", ENGINE_STALEMATE},
        {"7k/8/8/8/8/8/8/KQ6 w - - 99 80", "b1c2", ENGINE_DRAW_BY_FIFTY_MOVES},
        {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3", ENGINE_MOVE_REFUSED},  // the knight is pinned
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e5", ENGINE_MOVE_REFUSED},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(engine_set_fen(c.fen), nullptr) << c.fen;
        EXPECT_EQ(play(c.move), c.outcome) << c.fen << " " << c.move;
        // The ply counts moves made since the FEN was set, not the FEN's own move number: the case
        // that starts at move 80 also gives 1.
        EXPECT_EQ(engine_game_ply(), c.outcome == ENGINE_MOVE_REFUSED ? 0 : 1) << c.fen << " " << c.move;
        // Asking for the result separately must agree with the code the move returned. A refused
        // move leaves a game that still goes on, so that case expects ENGINE_GOES_ON.
        EXPECT_EQ(engine_result(ENGINE_RULES_LOOPS), c.outcome == ENGINE_MOVE_REFUSED ? ENGINE_GOES_ON : c.outcome)
            << c.fen;
    }
}

TEST_F(Engine, ABadFenLeavesTheGameAndItsRootListAsTheyWere) {
    // A move is played first so that the game differs from the start position. A failed FEN that
    // had already reset the board would then show in the text and in the ply.
    ASSERT_EQ(play("e2e4"), ENGINE_GOES_ON);
    // Held as a string of its own, so the later comparison is between texts and does not depend on
    // how long the returned pointer's text lasts.
    const std::string before = engine_fen();
    EXPECT_STREQ(engine_set_fen("4k3/8/8/8/8/8/8/4K3 x - - 0 1"), "bad FEN: side field: 'x' is not w or b");
    EXPECT_EQ(engine_fen(), before);
    EXPECT_EQ(engine_game_ply(), 1);
    // This is a Black move, so it is found only if the list still belongs to the position after
    // e2e4.
    EXPECT_EQ(play("e7e5"), ENGINE_GOES_ON);  // the root list is still the game's
}

TEST_F(Engine, TheEnginesTurnPlaysItsMoveOrSaysWhyNot) {
    EngineMove m = 1;
    ASSERT_EQ(engine_set_fen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1"), nullptr);
    // The turn both searches and plays: the back-rank mate is found within two plies, and the code
    // returned is that of the position after the move.
    EXPECT_EQ(engine_play_turn(&kDepth2, nullptr, &m), ENGINE_WHITE_MATES);
    EXPECT_STREQ(engine_move_text(m, ENGINE_TEXT_COORDINATES), "a1a8");
    EXPECT_EQ(engine_play_turn(&kDepth2, nullptr, &m), ENGINE_NO_MOVE);  // mated: nothing to play
    // The move found by the previous call was still in m, so 0 here shows that a turn without a
    // move clears it.
    EXPECT_EQ(m, 0u);
    EXPECT_EQ(engine_game_ply(), 1);

    engine_new_game();
    // Four plies bring both knights home, so the ply modulo 4 picks the next move: at ply 5 it is
    // index 1, g8f6.
    const char *const shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    // The check has to be an ASSERT: a refused move leaves the ply as it was, and with an EXPECT
    // the loop would never end. It compares with "at least" because the shuffle soon gives draw
    // codes, and a drawn game may still be played on.
    while (engine_game_ply() < ENGINE_PLY_LIMIT)
        ASSERT_GE(play(shuffle[engine_game_ply() % 4]), ENGINE_GOES_ON) << engine_game_ply();  // repetitions go on
    EXPECT_EQ(engine_game_ply(), ENGINE_PLY_LIMIT);
    // The knight move itself is legal here, so the refusal comes from the ply limit alone. The
    // engine's turn reports the same state with a code of its own.
    EXPECT_EQ(play(shuffle[engine_game_ply() % 4]), ENGINE_MOVE_REFUSED);
    EXPECT_EQ(engine_play_turn(&kDepth2, nullptr, &m), ENGINE_GAME_FULL);
    EXPECT_EQ(m, 0u);
}

TEST_F(Engine, MoveTextIsReadInEachNotation) {
    constexpr const char *START = kStartFen;
    // The c7 pawn can both advance to c8 and capture on d8, so one position serves for plain and
    // capturing promotions.
    constexpr const char *PROMOTING = "3r3k/2P5/8/8/8/8/8/K7 w - - 0 1";
    constexpr const char *PINNED = "4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1";
    // Both knights reach d2, so "Nd2" fits two moves and is read as none, while "Nbd2" names one.
    constexpr const char *KNIGHTS = "4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1";
    constexpr const char *CASTLING = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";
    const struct {
        const char *fen, *text;
        int notation;
        const char *move;  // its coordinates, or "" for none
    } cases[] = {
        {START, "e2e4", ENGINE_TEXT_COORDINATES, "e2e4"},
        {START, "e2e4 and more", ENGINE_TEXT_COORDINATES, "e2e4"},  // the rest ignored
        {START, "e2e5", ENGINE_TEXT_COORDINATES, ""},
        {START, "e2e4", ENGINE_TEXT_UCI, "e2e4"},
        {START, "e2e4 ", ENGINE_TEXT_UCI, ""},  // exactly the move
        {START, "i2i4", ENGINE_TEXT_UCI, ""},
        {START, "Nf3", ENGINE_TEXT_SAN, "g1f3"},
        {START, "Ngf3", ENGINE_TEXT_SAN, "g1f3"},  // more of the origin than needed
        {START, "e4!?", ENGINE_TEXT_SAN, "e2e4"},
        {START, "Nf3", ENGINE_TEXT_ANY, "g1f3"},
        {START, "g1f3", ENGINE_TEXT_ANY, "g1f3"},
        {START, "Nf4", ENGINE_TEXT_ANY, ""},
        {PROMOTING, "c7c8", ENGINE_TEXT_COORDINATES, "c7c8=q"},  // a queen when none is named
        {PROMOTING, "c7d8N", ENGINE_TEXT_COORDINATES, "c7d8=n"},
        {PROMOTING, "c7c8=r", ENGINE_TEXT_COORDINATES, "c7c8=r"},
        {PROMOTING, "c7c8", ENGINE_TEXT_UCI, ""},  // UCI names the piece
        {PROMOTING, "c7c8b", ENGINE_TEXT_UCI, "c7c8=b"},
        {PROMOTING, "c7d8N", ENGINE_TEXT_UCI, "c7d8=n"},
        {PROMOTING, "c8=Q", ENGINE_TEXT_SAN, "c7c8=q"},
        {PROMOTING, "cxd8N+", ENGINE_TEXT_SAN, "c7d8=n"},
        {PROMOTING, "c8=n", ENGINE_TEXT_SAN, "c7c8=n"},
        {PROMOTING, "c8", ENGINE_TEXT_SAN, ""},
        {PROMOTING, "c7c8r", ENGINE_TEXT_ANY, "c7c8=r"},
        {PINNED, "e2c3", ENGINE_TEXT_COORDINATES, "e2c3"},  // any move of the list: playing it is refused
        {PINNED, "e2c3", ENGINE_TEXT_ANY, ""},              // legal moves only
        {PINNED, "Nc3", ENGINE_TEXT_SAN, ""},
        {KNIGHTS, "Nd2", ENGINE_TEXT_SAN, ""},  // ambiguous
        {KNIGHTS, "Nbd2", ENGINE_TEXT_SAN, "b1d2"},
        {CASTLING, "O-O-O", ENGINE_TEXT_SAN, "e8c8"},
        {CASTLING, "0-0", ENGINE_TEXT_SAN, "e8g8"},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(engine_set_fen(c.fen), nullptr) << c.fen;
        // The text is matched against the position just set, and 0 means that no move was found.
        // The next check turns 0 into an empty string, because that is how the table writes
        // "none".
        const EngineMove m = engine_parse_move(c.text, c.notation);
        EXPECT_EQ(m == 0 ? std::string() : std::string(engine_move_text(m, ENGINE_TEXT_COORDINATES)), c.move)
            << c.fen << " '" << c.text << "' in notation " << c.notation;
    }
}

TEST_F(Engine, MovesAreWrittenInEachNotation) {
    // The two-knight position shows that the origin is written only where needed: e3 is in reach
    // of the f1 knight alone, giving "Ne3", but both reach d2, giving "Nfd2" and "Nbd2".
    const struct {
        const char *fen, *move, *uci, *san;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3", "g1f3", "Nf3"},
        {"3r3k/2P5/8/8/8/8/8/K7 w - - 0 1", "c7d8=n", "c7d8n", "cxd8=N"},
        {"3r3k/2P5/8/8/8/8/8/K7 w - - 0 1", "c7c8=q", "c7c8q", "c8=Q"},
        {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "f1e3", "f1e3", "Ne3"},
        {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "f1d2", "f1d2", "Nfd2"},
        {"4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "b1d2", "b1d2", "Nbd2"},
        {"rnbqkbnr/ppppp2p/5p2/6p1/4P3/8/PPPP1PPP/RNBQKBNR w KQkq g6 0 3", "d1h5", "d1h5", "Qh5#"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", "e8g8", "O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "a8a1", "a8a1", "Rxa1+"},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(engine_set_fen(c.fen), nullptr) << c.fen;
        const EngineMove m = engine_parse_move(c.move, ENGINE_TEXT_COORDINATES);
        ASSERT_NE(m, 0u) << c.fen << " " << c.move;
        EXPECT_STREQ(engine_move_text(m, ENGINE_TEXT_UCI), c.uci) << c.fen;
        EXPECT_STREQ(engine_move_text(m, ENGINE_TEXT_SAN), c.san) << c.fen;
        // Reading the SAN back must give the identical move value, so the writer and the reader
        // have to agree on captures, promotions, castling and check signs.
        EXPECT_EQ(engine_parse_move(c.san, ENGINE_TEXT_SAN), m) << c.san;  // read back as written
        // Writing SAN must leave the position as it was. The expected text is the FEN with its
        // last field replaced by 1, since engine_fen is expected to give 1 there: "g6 0 3" comes
        // back as "g6 0 1".
        EXPECT_EQ(engine_fen(), std::string(c.fen).substr(0, std::string(c.fen).rfind(' ')) + " 1") << "unchanged";
    }
}

TEST_F(Engine, TheLegalMovesAreThoseThatMayBePlayed) {
    EngineMove moves[ENGINE_MOVE_LIST_CAPACITY];
    // Sixteen pawn moves and four knight moves.
    EXPECT_EQ(engine_legal_moves(moves), 20);
    ASSERT_EQ(engine_set_fen("4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1"), nullptr);  // the knight is pinned
    const int count = engine_legal_moves(moves);
    // These are the king's moves to d1, f1, d2 and f2. Its own knight blocks e2, and the knight
    // cannot leave the e-file.
    EXPECT_EQ(count, 4);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(engine_play(moves[i]), ENGINE_GOES_ON);
        // Each move is taken back before the next, because the whole list was made for this one
        // position.
        ASSERT_EQ(engine_take_back(), 1);
    }
    EXPECT_EQ(engine_play(engine_parse_move("e2c3", ENGINE_TEXT_COORDINATES)), ENGINE_MOVE_REFUSED);
    ASSERT_EQ(engine_set_fen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1"), nullptr);
    ASSERT_EQ(play("a1a8"), ENGINE_WHITE_MATES);
    EXPECT_EQ(engine_legal_moves(moves), 0);
    // No legal move together with a check is what tells this mate from a stalemate.
    EXPECT_TRUE(engine_in_check());
}

TEST_F(Engine, TheRecordIsTakenBackAndTrimmedWithThePositionKept) {
    EXPECT_EQ(engine_take_back(), 0);
    // The start position stands at ply 0 and again at ply 4. These seven moves stop one short of
    // its third occurrence, which f6g8 brings at ply 8.
    for (const char *move : {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1"})
        ASSERT_EQ(play(move), ENGINE_GOES_ON);
    EXPECT_EQ(play("f6g8"), ENGINE_DRAW_BY_REPETITION);
    ASSERT_EQ(engine_take_back(), 1);
    const std::string before = engine_fen();
    // After the take-back the record holds exactly seven moves, so keeping seven drops none and
    // returns 0. Keeping two drops the first five and returns 1.
    EXPECT_EQ(engine_keep_latest_moves(7), 0);  // nothing to forget
    EXPECT_EQ(engine_keep_latest_moves(2), 1);
    EXPECT_EQ(engine_game_ply(), 2);
    // The whole text is compared, halfmove clock included, so trimming the record must not restart
    // that count.
    EXPECT_EQ(engine_fen(), before);
    EXPECT_EQ(play("f6g8"), ENGINE_GOES_ON);  // the earlier occurrences are forgotten
    // The record now holds the two kept moves and the one just played. Three take-backs succeed,
    // and the fourth returns 0 because the trimmed moves cannot be reached.
    ASSERT_EQ(engine_take_back(), 1);
    ASSERT_EQ(engine_take_back(), 1);
    ASSERT_EQ(engine_take_back(), 1);
    EXPECT_EQ(engine_take_back(), 0);
}

TEST_F(Engine, TheSideToMoveIsGivenAndTheBoardRead) {
    ASSERT_EQ(engine_set_fen("4k3/8/8/8/4p3/8/3P4/4K3 w - - 0 1"), nullptr);
    ASSERT_EQ(play("d2d4"), ENGINE_GOES_ON);
    EXPECT_EQ(engine_side_to_move(), ENGINE_BLACK);
    EXPECT_NE(engine_parse_move("e4d3", ENGINE_TEXT_COORDINATES), 0u);  // en passant
    // Handing the move to White makes the en-passant square wrong, as it was Black's right to
    // capture on d3. The move list also has to be rebuilt for White.
    engine_set_side_to_move(ENGINE_WHITE);
    EXPECT_EQ(engine_side_to_move(), ENGINE_WHITE);
    EXPECT_STREQ(engine_fen(), "4k3/8/8/8/3Pp3/8/8/4K3 w - - 0 1");     // the stale en-passant square dropped
    EXPECT_NE(engine_parse_move("e1d2", ENGINE_TEXT_COORDINATES), 0u);  // white's list
    // Setting the side that is already to move is allowed, and the board still reads the same
    // below.
    engine_set_side_to_move(ENGINE_WHITE);
    // Squares count from a8 along each rank and then down: 4 is e8, and 35 is 4 * 8 + 3, which is
    // d4. Capitals are White's pieces.
    EXPECT_EQ(engine_square(4), 'k');
    EXPECT_EQ(engine_square(35), 'P');
    EXPECT_EQ(engine_square(0), '.');
}

// A search's lines as its hooks heard them: "line depth score nodes: pv" each, and its move.
std::vector<std::string> heard;

// Called during the search, once per report. Each move's text is copied into the line at once, so
// nothing here relies on the report or its pv after the return.
void hear(void *, const EngineIteration *r) {
    std::string line = std::to_string(r->line) + " " + std::to_string(r->depth) + " " + std::to_string(r->score) + " " +
                       std::to_string(r->nodes) + ":";
    for (int i = 0; i < r->pv_length; ++i) line += std::string(" ") + engine_move_text(r->pv[i], ENGINE_TEXT_UCI);
    heard.push_back(line);
}

// Returns what a search of the game from fen (then moves, in UCI text) under search says and plays.
std::vector<std::string> searched(const char *fen, const char *moves, const EngineSearch &search) {
    // The checks in this function are EXPECTs because a googletest ASSERT returns without a value
    // and so cannot be used in a function that returns one.
    EXPECT_EQ(engine_set_fen(fen), nullptr) << fen;
    std::string text = moves;
    // Splits at single blanks. For "e2a6 b4c3" the first word ends at 4 and the next starts at 5;
    // no blank follows, so the end becomes 9, and a start of 10 ends the loop. Empty text plays
    // nothing.
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        EXPECT_GE(engine_play(engine_parse_move(text.substr(at, end - at).c_str(), ENGINE_TEXT_UCI)), ENGINE_GOES_ON);
        at = end + 1;
    }
    // Drops the lines of the previous search, so the result holds this search alone.
    heard.clear();
    const EngineHooks hooks = {nullptr, nullptr, hear, nullptr, 0};
    EngineMove m = engine_search(&search, &hooks);
    // The chosen move is added as the last entry, so comparing two results compares the moves as
    // well as the reports. With no move the entry reads "move 0000".
    heard.push_back(std::string("move ") + (m != 0 ? engine_move_text(m, ENGINE_TEXT_UCI) : "0000"));
    // Returns a copy, since heard is shared and the next search clears it.
    return heard;
}

TEST_F(Engine, ASearchDependsOnlyOnItsGameItsRequestAndItsSeed) {
    // The clock stands still, so that only the limits end a search, a level's thinking time never.
    FakeClockScope clock(1000, 0);
    constexpr const char *MIDDLEGAME = "r1bq1rk1/p3bppp/n1p1pn2/1P1p4/1P1P4/2N1PN2/1BP2PPP/R2QKB1R b KQ - 0 9";
    constexpr const char *LATER = "r1q2rk1/4bppp/2b1pn2/p2pN2P/3P4/2N1P3/1BP2PP1/R2Q1RK1 b - - 2 19";
    constexpr const char *KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    // The cases vary what might leak from one search into the next: several lines, reduced
    // strength with different seeds, a node limit, and games with moves behind them. In the knight
    // shuffle the start position has already occurred twice, so the search has a real history to
    // take into account.
    const struct {
        const char *fen, *moves;
        EngineSearch search;  // depth, time, nodes, held, lines, elo, seed
    } cases[] = {
        {MIDDLEGAME, "", {4, ENGINE_UNLIMITED_TIME_MS, 0, 0, 1, ENGINE_FULL_STRENGTH, 0}},
        {LATER, "", {5, ENGINE_UNLIMITED_TIME_MS, 0, 0, 3, ENGINE_FULL_STRENGTH, 0}},
        {KIWIPETE, "e2a6 b4c3", {4, ENGINE_UNLIMITED_TIME_MS, 0, 0, 3, ENGINE_FULL_STRENGTH, 0}},
        {LATER, "", {3, ENGINE_UNLIMITED_TIME_MS, 0, 0, 1, 1114, 52834893}},
        {MIDDLEGAME, "", {32, ENGINE_UNLIMITED_TIME_MS, 0, 0, 2, ENGINE_ELO_MIN, 7}},
        {kStartFen, "g1f3 g8f6 f3g1 f6g8 g1f3", {32, ENGINE_UNLIMITED_TIME_MS, 0, 0, 1, 1400, 3}},
        {KIWIPETE, "", {32, ENGINE_UNLIMITED_TIME_MS, 30000, 0, 1, ENGINE_FULL_STRENGTH, 0}},
    };
    std::vector<std::vector<std::string>> fresh;
    for (const auto &c : cases) {
        // The reference runs each start from a newly initialised engine, so nothing from the case
        // before can shape them.
        engine_init();
        fresh.push_back(searched(c.fen, c.moves, c.search));
    }
    // Each again after all the others, in the reverse order, with and without a new game between.
    for (int new_game = 0; new_game <= 1; ++new_game) {
        // The index is unsigned, so it is tested before it is decremented: the body sees 6 down to
        // 0, and the loop ends without a negative value. Reversing the order gives most cases a
        // different predecessor from the one in the reference runs.
        for (std::size_t i = std::size(cases); i-- > 0;) {
            // On the first pass only the FEN set in searched separates two searches, so whatever
            // the engine keeps between them must not change a report or a move. The second pass
            // asks the same with engine_new_game in between.
            if (new_game) engine_new_game();
            EXPECT_EQ(searched(cases[i].fen, cases[i].moves, cases[i].search), fresh[i])
                << "case " << i << (new_game ? " after a new game" : " after the others");
        }
    }
}

}  // namespace
