// The UCI strength options and MultiPV: their values and errors, the level said at go, a level's
// moves under its seed, and the lines a search of several prints.
#include <regex>
#include <string>
#include <vector>

#include "fake_clock.h"
#include "search/strength.h"
#include "uci_session.h"

namespace {

using UciLevels = UciSession;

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
        EXPECT_EQ(said.empty() ? "" : said[0] + "\n", c.level) << c.line;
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
