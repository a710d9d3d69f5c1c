// The UCI strength options and MultiPV: their values and errors, the level said at go, a level's
// moves under its seed, and the lines a search of several prints.
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "fake_clock.h"
#include "search/strength.h"
#include "uci_session.h"

namespace {

using UciLevels = UciSession;

// The end of a level's line when it plays by the seed drawn for the game.
const std::regex drawn(R"(seed [1-9]\d*, drawn for this game$)");

TEST_F(UciLevels, TheOptionsTakeTheirValuesAndBadOnesAreNamedAndIgnored) {
    // Each line, then the level go announces (empty: full strength, nothing said).
    struct Case {
        const char *line;
        const char *reply;
        const char *level;
    } cases[] = {
        {"setoption name Skill Level value 0", "", "info string level 600 Elo (Skill Level), seed 0\n"},
        {"setoption name skill level value 10", "", "info string level 1200 Elo (Skill Level), seed 0\n"},
        {"setoption name Skill Level value 21", "info string Skill Level set to 20, the nearest of 0 to 20\n", ""},
        {"setoption name Skill Level value -1", "info string Skill Level set to 0, the nearest of 0 to 20\n",
         "info string level 600 Elo (Skill Level), seed 0\n"},
        {"setoption name Skill Level value high", "info string Skill Level takes a number from 0 to 20, not 'high'\n",
         "info string level 600 Elo (Skill Level), seed 0\n"},
        // UCI_Elo rules while UCI_LimitStrength is on, whatever the Skill Level; its default, the
        // top of its range, is full strength.
        {"setoption name UCI_LimitStrength value true", "", ""},
        {"setoption name UCI_Elo value 1234", "", "info string level 1234 Elo (UCI_Elo), seed 0\n"},
        {"setoption name UCI_Elo value 100", "info string UCI_Elo set to 600, the nearest of 600 to 1800\n",
         "info string level 600 Elo (UCI_Elo), seed 0\n"},
        {"setoption name UCI_Elo value 3000", "info string UCI_Elo set to 1800, the nearest of 600 to 1800\n", ""},
        {"setoption name UCI_Elo value 1799", "", "info string level 1799 Elo (UCI_Elo), seed 0\n"},
        {"setoption name UCI_Elo value", "info string UCI_Elo takes a number from 600 to 1800, not ''\n",
         "info string level 1799 Elo (UCI_Elo), seed 0\n"},
        {"setoption name Level Seed value 77", "", "info string level 1799 Elo (UCI_Elo), seed 77\n"},
        {"setoption name Level Seed value -2", "info string Level Seed set to 0, the nearest of 0 to 2147483647\n",
         "info string level 1799 Elo (UCI_Elo), seed 0\n"},
        {"setoption name UCI_LimitStrength value yes", "info string UCI_LimitStrength takes true or false, not 'yes'\n",
         "info string level 1799 Elo (UCI_Elo), seed 0\n"},
        {"setoption name UCI_LimitStrength value false", "", "info string level 600 Elo (Skill Level), seed 0\n"},
        {"setoption name Skill Level value 19", "", "info string level 1740 Elo (Skill Level), seed 0\n"},
        {"setoption name Skill Level value 20", "", ""},
        {"setoption name MultiPV value 0", "info string MultiPV set to 1, the nearest of 1 to 8\n", ""},
        {"setoption name MultiPV value 9", "info string MultiPV set to 8, the nearest of 1 to 8\n", ""},
        {"setoption name MultiPV value two", "info string MultiPV takes a number from 1 to 8, not 'two'\n", ""},
    };
    FakeClockScope clock(1000, 0);
    send("setoption name OwnBook value false");
    for (const Case &c : cases) {
        EXPECT_EQ(send(c.line), c.reply) << c.line;
        std::string out = send("go depth 1");
        auto said = lines_starting(out, "info string level");
        // A Level Seed of 0 plays by the seed drawn for the game, which the line names.
        std::string level = said.empty() ? "" : std::regex_replace(said[0], drawn, "seed 0") + "\n";
        EXPECT_EQ(level, c.level) << c.line;
    }
}

TEST_F(UciLevels, ALevelsSearchIsTheSameFreshAndAfterOtherSearches) {
    // The same level, seed and position give the same lines and move, whatever was searched
    // before, with or without a new game between (here, once, the earlier search made this one
    // play c8b7 in place of f8e8). The clock stands still: only the limits end the searches.
    FakeClockScope clock(1000, 0);
    const std::string level =
        "setoption name OwnBook value false\nsetoption name UCI_LimitStrength value true\n"
        "setoption name UCI_Elo value 1114\nsetoption name Level Seed value 52834893";
    const std::string other = "position fen r1bq1rk1/p3bppp/n1p1pn2/1P1p4/1P1P4/2N1PN2/1BP2PPP/R2QKB1R b KQ - 0 9";
    const std::string later = "position fen r1q2rk1/4bppp/2b1pn2/p2pN2P/3P4/2N1P3/1BP2PP1/R2Q1RK1 b - - 2 19";
    const auto lines = [](const std::string &out) {
        std::string kept;
        for (const std::string &line : lines_starting(out, ""))
            if (line.rfind("info depth", 0) == 0 || line.rfind("bestmove", 0) == 0)
                kept += std::regex_replace(line, std::regex(" nps \\d+ time \\d+"), "") + "\n";
        return kept;
    };
    send(level);
    send(later);
    const std::string fresh = lines(send("go depth 3"));
    ASSERT_NE(fresh.find("bestmove"), std::string::npos) << fresh;
    for (const char *between : {"ucinewgame", "isready"}) {
        send(other);
        send("go depth 3");
        send(between);
        send(later);
        EXPECT_EQ(lines(send("go depth 3")), fresh) << "after another search and " << between;
    }
}

class UciLevelGames : public UciSession {
protected:
    // Plays plies half-moves from the start position with the options set, the engine on both
    // sides, each move from its own go (a level's clock stands still: its own limits end the
    // search); returns the moves.
    std::vector<std::string> self_play(const std::string &options, int plies,
                                       const std::string &go = "go wtime 60000 btime 60000") {
        FakeClockScope clock(1000, 0);
        uci_begin();
        send("setoption name OwnBook value false\n" + options);
        std::vector<std::string> moves;
        std::string played;
        for (int i = 0; i < plies; ++i) {
            std::string move = best_move(send("position startpos moves" + played + "\n" + go));
            if (move.empty() || move == "0000") break;
            moves.push_back(move);
            played += " " + move;
        }
        return moves;
    }
};

TEST_F(UciLevelGames, ALevelsMovesComeBackUnderItsSeedAndChangeWithIt) {
    for (const char *level : {"setoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value 600",
                              "setoption name Skill Level value 10"}) {
        std::string options = std::string(level) + "\n";
        std::vector<std::string> first = self_play(options + "setoption name Level Seed value 5", 24);
        ASSERT_EQ(first.size(), 24u) << level;
        EXPECT_EQ(self_play(options + "setoption name Level Seed value 5", 24), first) << level;
        EXPECT_NE(self_play(options + "setoption name Level Seed value 6", 24), first) << level;
        // At full strength the engine plays its own moves, which the level does not.
        EXPECT_NE(self_play("", 24, "go depth 4"), first) << level;
    }
}

TEST_F(UciLevelGames, EachGameDrawsASeedThatItsLineNamesAndThatReplaysTheGame) {
    // Plays a game of 16 half-moves at a level from a new game (ucinewgame, or none: the first
    // game of the conversation); returns the moves and the seeds the level lines named.
    struct Game {
        std::vector<std::string> moves;
        std::set<std::string> seeds;
    };
    auto play = [&](const std::string &setup) {
        send(setup);
        Game game;
        std::string played;
        for (int i = 0; i < 16; ++i) {
            std::string out = send("position startpos moves" + played + "\ngo wtime 60000 btime 60000");
            for (const std::string &line : lines_starting(out, "info string level ")) game.seeds.insert(line);
            game.moves.push_back(best_move(out));
            played += " " + game.moves.back();
        }
        return game;
    };
    FakeClockScope clock(1000, 0);
    uci_begin();
    send("setoption name OwnBook value false\nsetoption name Skill Level value 4");
    Game first = play("");
    Game second = play("ucinewgame");
    Game third = play("ucinewgame");
    std::smatch m;
    std::vector<std::string> seeds;
    for (const Game *game : {&first, &second, &third}) {
        ASSERT_EQ(game->seeds.size(), 1u);  // one seed for every move of a game
        const std::string &line = *game->seeds.begin();
        ASSERT_TRUE(std::regex_search(line, m, std::regex(R"(seed (\d+), drawn for this game$)"))) << line;
        seeds.push_back(m[1]);
    }
    EXPECT_NE(seeds[0], seeds[1]);
    EXPECT_NE(seeds[1], seeds[2]);
    EXPECT_NE(first.moves, second.moves);

    // The seed named, set as Level Seed, plays the second game again; a new game keeps it.
    Game replayed = play("setoption name Level Seed value " + seeds[1] + "\nucinewgame");
    EXPECT_EQ(replayed.moves, second.moves);
    // Named as set, no longer as drawn.
    EXPECT_EQ(*replayed.seeds.begin() + ", drawn for this game", *second.seeds.begin());
    EXPECT_EQ(play("ucinewgame").moves, second.moves);
    // Back to 0: the game under way goes on by the seed drawn at its ucinewgame; the next draws afresh.
    Game going_on = play("setoption name Level Seed value 0");
    ASSERT_EQ(going_on.seeds.size(), 1u);
    EXPECT_TRUE(std::regex_search(*going_on.seeds.begin(), drawn));
    EXPECT_EQ(play("").seeds, going_on.seeds);
    EXPECT_NE(play("ucinewgame").seeds, going_on.seeds);
}

TEST_F(UciLevels, ALevelReportsTheLineItPlaysLastWithTheBestLineAmongSeveral) {
    // At a level the last score lines before bestmove are the line it plays (multipv 1, or the
    // only line), then with MultiPV the other lines of that iteration, the best first.
    static const std::regex row(
        R"(^info depth (\d+) (?:multipv (\d+) )?score (\S+ -?\d+) .* pv ((\S+)(?: (\S+))?.*)$)");
    struct Line {
        int depth, multipv;
        std::string score, pv, first, second;
    };
    int chose_another = 0;
    for (int lines : {1, 3}) {
        for (int seed = 1; seed <= 12; ++seed) {
            uci_begin();
            send(
                "setoption name OwnBook value false\nsetoption name Skill Level value 2\nsetoption name Level Seed "
                "value " +
                std::to_string(seed) + "\nsetoption name MultiPV value " + std::to_string(lines));
            FakeClockScope clock(1000, 0);
            std::string out = send("position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5\ngo wtime 60000 btime 60000");
            std::vector<Line> said;
            for (const std::string &text : lines_starting(out, "info depth ")) {
                std::smatch m;
                if (!std::regex_match(text, m, row)) continue;
                said.push_back({std::stoi(m[1]), m[2].matched ? std::stoi(m[2]) : 1, m[3], m[4], m[5], m[6]});
            }
            ASSERT_GE(said.size(), static_cast<std::size_t>(2 * lines)) << out;
            // The last lines: the choice, reported as the last finished iteration's lines.
            std::vector<Line> choice(said.end() - lines, said.end());
            const Line &played = choice[0];
            EXPECT_EQ(played.multipv, 1) << out;
            EXPECT_EQ(best_move(out), played.first) << out;
            EXPECT_EQ(ponder_move(out), played.second) << out;
            // The same iteration as reported while it ran: its best line is among the choice's.
            std::vector<Line> iteration;
            for (auto l = said.begin(); l != said.end() - lines; ++l)
                if (l->depth == played.depth) iteration.push_back(*l);
            ASSERT_EQ(iteration.size(), static_cast<std::size_t>(lines)) << out;
            if (iteration[0].pv == played.pv) continue;
            ++chose_another;
            EXPECT_NE(played.score, iteration[0].score) << out;
            if (lines > 1) {
                EXPECT_EQ(choice[1].pv, iteration[0].pv) << out;
                EXPECT_EQ(choice[1].score, iteration[0].score) << out;
            }
        }
    }
    EXPECT_GT(chose_another, 2);  // the cases that show the difference were met
}

TEST_F(UciLevels, MultiPvPrintsEachLineOfEachIterationNumberedBestFirst) {
    static const std::regex row(
        R"(^info depth (\d+) multipv (\d+) score cp (-?\d+) nodes \d+ nps \d+ time \d+ pv( [a-h][1-8][a-h][1-8][nbrq]?)+$)");
    send("setoption name OwnBook value false\nsetoption name MultiPV value 4");
    std::string out = send("position startpos moves e2e4 e7e5\ngo depth 3");
    auto lines = lines_starting(out, "info depth");
    ASSERT_EQ(lines.size(), 12u) << out;
    int last_score = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, row)) << lines[i];
        EXPECT_EQ(std::stoi(m[1]), static_cast<int>(i / 4) + 1) << lines[i];
        EXPECT_EQ(std::stoi(m[2]), static_cast<int>(i % 4) + 1) << lines[i];
        if (i % 4 != 0) {
            EXPECT_LE(std::stoi(m[3]), last_score) << lines[i];
        }
        last_score = std::stoi(m[3]);
    }
    // bestmove is the first move of the last iteration's first line.
    EXPECT_EQ(best_move(out), lines[8].substr(lines[8].find(" pv ") + 4, 4)) << out;
}

}  // namespace
