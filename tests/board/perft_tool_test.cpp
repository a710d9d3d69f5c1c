// The pocketknight-perft command: its output, and its refusals of bad arguments.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "child_process.h"
#include "perft_positions.h"

namespace {

// The status is the exit code, or -1 when the command did not exit normally, so a crash cannot
// pass for the codes 0 and 2 the tests expect.
struct ToolRun {
    int status;
    std::string out, err;
};

// Returns the file's whole content.
std::string slurp(const std::string &path) {
    // A file that cannot be opened reads as an empty string, the same as a command that printed
    // nothing.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs pocketknight-perft with the given shell-quoted arguments.
ToolRun run_tool(const std::string &arguments) {
    // CTest runs tests in parallel processes: each one writes files of its own.
    const std::string stem = testing::TempDir() + "perft_tool_" + std::to_string(getpid());
    const std::string out = stem + "_out.txt", err = stem + "_err.txt";
    // The shell splits the arguments and sets up the redirections, so a FEN passed as one argument
    // needs its own quotes.
    const std::string command =
        child_command(POCKETKNIGHT_BINARY_DIR "/pocketknight-perft") + " " + arguments + " >" + out + " 2>" + err;
    // std::system returns a wait status, not the exit code; WEXITSTATUS means something only once
    // WIFEXITED holds.
    const int raw = std::system(command.c_str());
    // Both files are read here, before the removals below.
    ToolRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
    std::remove(out.c_str());
    std::remove(err.c_str());
    return run;
}

// The single quotes are part of the string: they keep the six fields together as one shell
// argument.
const char *const start_fen = "'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1'";

TEST(PerftTool, PrintsTheLeafCountAsItsLastLineAndTheSpeedOnStandardError) {
    const ToolRun r = run_tool(std::string(start_fen) + " 3");
    EXPECT_EQ(r.status, 0);
    // Comparing the whole output also shows that nothing but the count reaches standard output;
    // the speed varies, so only its wording is looked for.
    EXPECT_EQ(r.out, "8902\n");
    EXPECT_NE(r.err.find("nodes per second"), std::string::npos) << r.err;
}

// The tool agrees with the perft table at depth 3, every make/unmake checked on the way.
TEST(PerftTool, CountsEveryPositionOfThePerftTableChecked) {
    ASSERT_EQ(perft_positions.size(), PERFT_POSITION_COUNT);
    for (const PerftPosition &p : perft_positions) {
        const ToolRun r = run_tool("'" + p.fen + "' 3 --check");
        EXPECT_EQ(r.status, 0) << p.name << ": " << r.err;
        // leaves[2] is the count at depth 3, so each table line needs at least three counts.
        EXPECT_EQ(r.out, std::to_string(p.leaves[2]) + "\n") << p.name;
    }
}

TEST(PerftTool, DivideListsTheRootMovesInCoordinateTextBeforeTheTotal) {
    ToolRun r = run_tool(std::string(start_fen) + " 2 --divide");
    EXPECT_EQ(r.status, 0);
    // Three lines of nine characters and the first three of the fourth make 30.
    EXPECT_EQ(r.out.substr(0, 30), "a2a3: 20\na2a4: 20\nb2b3: 20\nb2b");
    // The leading newline ties the match to a line start, and the total must follow the last root
    // move directly: 20 moves with 20 replies each give 400.
    EXPECT_NE(r.out.find("\ng1h3: 20\n400\n"), std::string::npos) << r.out;

    // Promotions carry their piece; the FEN may also come as separate fields, options anywhere.
    r = run_tool("--divide --check 4k3/1P6/8/8/8/8/8/4K3 w - - 0 1 1");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, 44), "b7b8=n: 1\nb7b8=b: 1\nb7b8=r: 1\nb7b8=q: 1\ne1d2");
    // Four promotions and five king moves make 9; the last argument is the depth, the 1 before it
    // the FEN's move number.
    EXPECT_EQ(r.out.substr(r.out.size() - 3), "\n9\n");
}

TEST(PerftTool, ProgressGoesToStandardErrorOneLinePerRootMoveAndLeavesStandardOutputAlone) {
    ToolRun r = run_tool(std::string(start_fen) + " 2 --progress --divide");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, 18), "a2a3: 20\na2a4: 20\n");
    // Each progress line here is 17 characters, newline included, and the 20 counts legal root
    // moves only.
    EXPECT_EQ(r.err.substr(0, 34), "a2a3: 20  (1/20)\na2a4: 20  (2/20)\n") << r.err;
    EXPECT_NE(r.err.find("\ng1h3: 20  (20/20)\ndepth 2: 400 leaves"), std::string::npos) << r.err;

    // A count that takes well under a second shows none.
    r = run_tool(std::string(start_fen) + " 3");
    EXPECT_EQ(r.err.find("(1/20)"), std::string::npos) << r.err;
}

TEST(PerftTool, RefusesBadArgumentsWithStatusTwoAndAReason) {
    const struct {
        // An owning string, because most cases join start_fen with a suffix; the reasons are plain
        // literals.
        std::string arguments;
        const char *reason;
    } cases[] = {
        {"", "a FEN and a depth are needed"},
        {start_fen, "a FEN and a depth are needed"},
        {std::string(start_fen) + " 31", "the depth must be a whole number from 0 to 30"},
        {std::string(start_fen) + " -1", "the depth must be a whole number from 0 to 30"},
        {std::string(start_fen) + " two", "the depth must be a whole number from 0 to 30"},
        {std::string(start_fen) + " 2 --fast", "unknown option --fast"},
        {"'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1' 2",
         "bad FEN: board field: 'rnbqkbnr/pppppppp/8/8/8/...' does not have 8 ranks of 8 squares"},
        {"'8/8/8/8/8/8/8/8 w - - 0 1' 2", "bad FEN: position: white has no king"},
        {"'4k3/8/8/8/8/8/4R3/4K3 w - - 0 1' 2", "bad FEN: position: the side not to move is in check"},
    };
    for (const auto &c : cases) {
        const ToolRun r = run_tool(c.arguments);
        EXPECT_EQ(r.status, 2) << c.arguments;
        EXPECT_EQ(r.out, "") << c.arguments;
        // The reason may stand anywhere in the error text. "-1" must be refused as a depth, not as
        // an unknown option.
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.arguments << ": " << r.err;
    }
}

}  // namespace
