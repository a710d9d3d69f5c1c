// pocketknight-uci itself, over pipes: its input thread answers isready and takes stop and
// ponderhit while the engine searches, and it ends with status 0 at quit or the end of input.
// Each wait is for a line the program must print; the time limit only keeps a broken program
// from hanging the test.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "child_process.h"

namespace {

constexpr int kGiveUpMs = 60000;

class UciProgram {
public:
    UciProgram() {
        signal(SIGPIPE, SIG_IGN);
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            std::vector<std::string> words = child_words(POCKETKNIGHT_BINARY_DIR "/pocketknight-uci", {});
            std::vector<char *> argv;
            for (std::string &w : words) argv.push_back(w.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        to_ = in[1];
        from_ = out[0];
    }

    ~UciProgram() {
        if (to_ >= 0) close(to_);
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (from_ >= 0) close(from_);
    }

    void send(const std::string &text) {
        std::size_t done = 0;
        while (done < text.size()) {
            ssize_t n = write(to_, text.data() + done, text.size() - done);
            if (n <= 0) return;
            done += static_cast<std::size_t>(n);
        }
    }

    // Closes the program's input.
    void end_input() {
        close(to_);
        to_ = -1;
    }

    // Returns the first line that starts with prefix from here on ("" when none comes); every
    // line read on the way is kept in seen().
    std::string wait_for(const std::string &prefix) {
        for (;;) {
            std::size_t end;
            while ((end = pending_.find('\n')) == std::string::npos) {
                pollfd p{from_, POLLIN, 0};
                if (poll(&p, 1, kGiveUpMs) <= 0) return "";
                char buffer[4096];
                ssize_t n = read(from_, buffer, sizeof buffer);
                if (n <= 0) return "";
                pending_.append(buffer, static_cast<std::size_t>(n));
            }
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            seen_.push_back(line);
            if (line.compare(0, prefix.size(), prefix) == 0) return line;
        }
    }

    // Returns the program's exit status, or -1 when it did not end normally.
    int wait_exit() {
        while (!wait_for("\x01").empty()) {
        }  // read to the end of output, so that the program is never blocked on a full pipe
        int status = 0;
        if (waitpid(pid_, &status, 0) != pid_) return -1;
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    const std::vector<std::string> &seen() const { return seen_; }

    // Returns the index in seen() of the first line starting with prefix, or -1.
    int index_of(const std::string &prefix) const {
        for (std::size_t i = 0; i < seen_.size(); ++i)
            if (seen_[i].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
        return -1;
    }

private:
    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
    bool exited_ = false;
    std::string pending_;
    std::vector<std::string> seen_;
};

TEST(UciProgram, IsreadyIsAnsweredAndStopTakenWhileSearching) {
    UciProgram engine;
    engine.send("uci\r\n");
    EXPECT_EQ(engine.wait_for("uciok"), "uciok");
    engine.send("setoption name OwnBook value false\nposition startpos moves e2e4\ngo infinite\n");
    ASSERT_NE(engine.wait_for("info depth 3 "), "");
    engine.send("isready\n");
    EXPECT_EQ(engine.wait_for("readyok"), "readyok");
    EXPECT_EQ(engine.index_of("bestmove"), -1);  // the search goes on
    engine.send("stop\n");
    std::string best = engine.wait_for("bestmove ");
    EXPECT_TRUE(std::regex_match(best, std::regex("bestmove [a-h][1-8][a-h][1-8]( ponder [a-h][1-8][a-h][1-8])?")))
        << best;
    // The engine takes the next conversation as a fresh one.
    engine.send("position startpos moves e2e4 e7e5\ngo depth 3\n");
    EXPECT_NE(engine.wait_for("bestmove "), "");
    engine.send("isready\n");
    EXPECT_EQ(engine.wait_for("readyok"), "readyok");
    engine.send("quit\n");
    EXPECT_EQ(engine.wait_exit(), 0);
}

TEST(UciProgram, AStopSentWithTheNextGoEndsOnlyTheSearchBeforeIt) {
    // One write holds the stop and the next search, as clients send them on a ponder miss.
    for (const char *between : {"", "isready\n"}) {
        UciProgram engine;
        engine.send("setoption name OwnBook value false\nposition startpos\ngo infinite\n");
        ASSERT_NE(engine.wait_for("info depth 3 "), "");
        engine.send(std::string("stop\n") + between + "position startpos moves e2e4\ngo infinite\n");
        ASSERT_NE(engine.wait_for("bestmove "), "");
        // The second search goes on to depth 3 rather than giving a move unsearched.
        std::string line;
        do line = engine.wait_for("");
        while (!line.empty() && line.rfind("info depth 3 ", 0) != 0 && line.rfind("bestmove ", 0) != 0);
        EXPECT_EQ(line.substr(0, 13), "info depth 3 ") << between;
        engine.send("stop\n");
        EXPECT_NE(engine.wait_for("bestmove "), "");
        engine.send("quit\n");
        EXPECT_EQ(engine.wait_exit(), 0);
    }
}

TEST(UciProgram, PonderhitStartsTheClockAndAMoveFollows) {
    UciProgram engine;
    engine.send("setoption name OwnBook value false\nposition startpos\ngo ponder wtime 3000 btime 3000\n");
    ASSERT_NE(engine.wait_for("info depth 4 "), "");
    engine.send("isready\n");
    EXPECT_EQ(engine.wait_for("readyok"), "readyok");
    EXPECT_EQ(engine.index_of("bestmove"), -1);
    engine.send("ponderhit\n");  // about 70 ms of budget: the move comes without a stop
    EXPECT_NE(engine.wait_for("bestmove "), "");
    engine.send("quit\n");
    EXPECT_EQ(engine.wait_exit(), 0);
}

TEST(UciProgram, AGoWithOnlyTheOtherSidesClockGetsAMoveWithoutAStop) {
    UciProgram engine;
    engine.send("setoption name OwnBook value false\nposition startpos moves e2e4\ngo wtime 1000 winc 0\n");
    EXPECT_EQ(engine.wait_for("info string go: "),
              "info string go: no time for black (btime) and no other limit; searching 100 ms");
    EXPECT_NE(engine.wait_for("bestmove "), "");
    engine.send("quit\n");
    EXPECT_EQ(engine.wait_exit(), 0);
}

TEST(UciProgram, TheEndOfInputStopsTheSearchAndEndsTheProgram) {
    for (const char *script : {"go infinite\n", "go ponder\n", "go movetime 100000\n", "", "uci\nbad input\n"}) {
        UciProgram engine;
        engine.send(std::string("setoption name OwnBook value false\n") + script);
        bool searches = std::string(script).rfind("go", 0) == 0;
        if (searches) {
            ASSERT_NE(engine.wait_for("info depth 2 "), "") << script;
        }
        engine.end_input();
        EXPECT_EQ(engine.wait_exit(), 0) << script;
        EXPECT_EQ(engine.index_of("bestmove") >= 0, searches) << script;
    }
}

TEST(UciProgram, QuitDuringASearchEndsTheProgram) {
    UciProgram engine;
    engine.send("setoption name OwnBook value false\ngo infinite\n");
    ASSERT_NE(engine.wait_for("info depth 2 "), "");
    engine.send("quit\n");
    EXPECT_EQ(engine.wait_exit(), 0);
}

TEST(UciProgram, AVeryLongLineIsCutAndTheConversationGoesOn) {
    UciProgram engine;
    engine.send(std::string(3 << 20, 'z') + "\nisready\n");
    EXPECT_EQ(engine.wait_for("info string unknown command: "), "info string unknown command: " + std::string(64, 'z'));
    EXPECT_EQ(engine.wait_for("readyok"), "readyok");
    engine.send("quit\n");
    EXPECT_EQ(engine.wait_exit(), 0);
}

TEST(UciProgram, ANulByteEndsNothingButWhatTheEngineReadsOfItsLine) {
    using namespace std::string_literals;
    // Each script goes in one write; the line after the NUL byte must be taken as a line of its
    // own. The replies may come in either order (isready is answered during a search).
    struct Case {
        std::string script;
        int readyoks, bestmoves;
    } cases[] = {
        {"isready\0\nisready\n"s, 2, 0},
        {"isready\0junk\nisready\n"s, 2, 0},
        {"setoption name OwnBook value false\ngo depth 1\0\nisready\n"s, 1, 1},
    };
    for (const Case &c : cases) {
        UciProgram engine;
        engine.send(c.script);
        int readyoks = 0, bestmoves = 0;
        while (readyoks < c.readyoks || bestmoves < c.bestmoves) {
            std::string line = engine.wait_for("");
            if (line.empty()) break;
            readyoks += line == "readyok";
            bestmoves += line.rfind("bestmove ", 0) == 0;
        }
        EXPECT_EQ(readyoks, c.readyoks) << c.script;
        EXPECT_EQ(bestmoves, c.bestmoves) << c.script;
        engine.send("quit\n");
        EXPECT_EQ(engine.wait_exit(), 0);
        EXPECT_EQ(engine.index_of("info string unknown command"), -1);
    }
}

}  // namespace
