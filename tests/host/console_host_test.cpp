// The console host program, run as a GUI or a shell runs it: through pipes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "console_texts.h"

namespace {

const char *const kProgram = POCKETKNIGHT_CONSOLE_PATH;

const std::string kBanner =
    "\n"
    "pocketknight\n"
    "Version " POCKETKNIGHT_VERSION
    "\n"
    "A compact chess engine for the console and XBoard interfaces\n"
    "Free software under the MIT License\n"
    "\n"
    "\"help\" displays a list of commands.\n"
    "\n";

// How long a read may wait before the test gives up; a guard against a hang, not a measurement.
constexpr int kPatienceMs = 30000;

// The console host running in a child process, its standard output and standard error connected to pipes
// and its standard input to a pipe or, with `terminal_input`, to a pseudo-terminal.
class ConsoleProcess {
public:
    explicit ConsoleProcess(const std::vector<std::string> &arguments = {}, bool terminal_input = false) {
        std::signal(SIGPIPE, SIG_IGN);  // a program that ended early fails the test instead of killing it
        int to_child[2], from_child[2], errors_from_child[2];
        if (terminal_input) {
            to_child[1] = posix_openpt(O_RDWR | O_NOCTTY);
            if (to_child[1] < 0 || grantpt(to_child[1]) != 0 || unlockpt(to_child[1]) != 0) return;
            to_child[0] = open(ptsname(to_child[1]), O_RDWR | O_NOCTTY);
            if (to_child[0] < 0) return;
        } else if (pipe(to_child) != 0) {
            return;
        }
        if (pipe(from_child) != 0 || pipe(errors_from_child) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(to_child[0], STDIN_FILENO);
            dup2(from_child[1], STDOUT_FILENO);
            dup2(errors_from_child[1], STDERR_FILENO);
            close(to_child[0]), close(to_child[1]), close(from_child[0]), close(from_child[1]);
            close(errors_from_child[0]), close(errors_from_child[1]);
            std::vector<std::string> words = child_words(kProgram, arguments);
            std::vector<char *> argv;
            for (std::string &w : words) argv.push_back(w.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(to_child[0]);
        close(from_child[1]);
        close(errors_from_child[1]);
        input_ = to_child[1];
        output_ = from_child[0];
        errors_ = errors_from_child[0];
    }

    ~ConsoleProcess() {
        close_input();
        if (output_ >= 0) close(output_);
        if (errors_ >= 0) close(errors_);
        if (pid_ > 0 && status_ < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    void write(const std::string &text) {
        for (std::size_t done = 0; done < text.size();) {
            ssize_t n = ::write(input_, text.data() + done, text.size() - done);
            if (n <= 0) return;
            done += static_cast<std::size_t>(n);
        }
    }

    void close_input() {
        if (input_ >= 0) close(input_);
        input_ = -1;
    }

    // Reads until the output so far ends with `marker` or the output ends; returns whether it was seen.
    bool read_until(const std::string &marker) {
        while (!output.ends_with(marker)) {
            if (!read_some(output_, output)) return false;
        }
        return true;
    }

    // Reads everything up to the end of the output, then of the errors (a few lines at most, so they
    // fit the pipe meanwhile), and returns the exit status (-1 on a timeout).
    int finish() {
        while (read_some(output_, output)) {}
        while (!timed_out_ && read_some(errors_, errors)) {}
        if (timed_out_) kill(pid_, SIGKILL);
        int status = 0;
        if (waitpid(pid_, &status, 0) != pid_ || timed_out_) return -1;
        status_ = status;
        return status;
    }

    std::string output;
    std::string errors;

private:
    // Reads one chunk from `from` into `into`; returns false at its end or when nothing comes in time.
    bool read_some(int from, std::string &into) {
        pollfd ready{from, POLLIN, 0};
        int polled;
        do {
            polled = poll(&ready, 1, kPatienceMs);
        } while (polled < 0 && errno == EINTR);
        if (polled == 0) timed_out_ = true;
        if (polled <= 0) return false;
        char chunk[4096];
        ssize_t n = read(from, chunk, sizeof chunk);
        if (n <= 0) return false;
        into.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int errors_ = -1;
    int status_ = -1;
    bool timed_out_ = false;
};

bool exited_with(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

// Help and version go to standard output; anything else is named on standard error, followed by the usage,
// and nothing reaches standard output, which may be a GUI's pipe.
TEST(ConsoleHost, OptionsPrintTextWithoutStartingTheEngine) {
    ConsoleProcess help({"--help"});
    ASSERT_TRUE(help.started());
    ASSERT_TRUE(exited_with(help.finish(), 0));
    const std::string usage = help.output;
    ASSERT_EQ(usage.rfind("Usage: pocketknight [--help | --version]\n", 0), 0u) << usage;

    struct Case {
        std::vector<std::string> arguments;
        int exit_code;
        std::string output, errors;
    };
    const Case cases[] = {
        {{"--version"}, 0, "pocketknight " POCKETKNIGHT_VERSION "\n", ""},
        {{"-h"}, 0, usage, ""},
        {{"--bogus"}, 2, "", "pocketknight: unknown option --bogus\n" + usage},
        {{"-x"}, 2, "", "pocketknight: unknown option -x\n" + usage},
        {{"book.txt"}, 2, "", "pocketknight: unexpected argument book.txt\n" + usage},
        {{"--help", "--bogus"}, 2, "", "pocketknight: unknown option --bogus\n" + usage},
        {{"--version", "--help"}, 2, "", "pocketknight: unexpected argument --help\n" + usage},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        ConsoleProcess process(c.arguments);
        ASSERT_TRUE(process.started());
        process.close_input();
        const int status = process.finish();
        EXPECT_TRUE(exited_with(status, c.exit_code)) << status;
        EXPECT_EQ(process.output, c.output);
        EXPECT_EQ(process.errors, c.errors);
    }
}

// The book lies beside the program, so the start-up says nothing about it.
TEST(ConsoleHost, HelpAndByeGiveTheWholeTranscriptAndExitZero) {
    ConsoleProcess process;
    ASSERT_TRUE(process.started());
    process.write("help\nbye\n");
    process.close_input();
    EXPECT_TRUE(exited_with(process.finish(), 0));
    EXPECT_EQ(process.output, kBanner + kHelp + kFarewell);
}

TEST(ConsoleHost, InputEndingWithoutByeExitsZeroSilently) {
    for (const char *input : {"", "e2e4\ne7e5\n", "e2e4"}) {
        SCOPED_TRACE(input);
        ConsoleProcess process;
        ASSERT_TRUE(process.started());
        process.write(input);
        process.close_input();
        EXPECT_TRUE(exited_with(process.finish(), 0));
        EXPECT_EQ(process.output, kBanner);
    }
}

// A GUI waits for each reply before it writes again: the output must not sit in a buffer.
TEST(ConsoleHost, EachReplyReachesThePipeBeforeTheNextLineIsRead) {
    ConsoleProcess process;
    ASSERT_TRUE(process.started());
    ASSERT_TRUE(process.read_until(kBanner)) << process.output;
    process.write("help\n");
    ASSERT_TRUE(process.read_until(kHelp)) << process.output;
    process.write("e2e4\nd\n");
    ASSERT_TRUE(process.read_until("   a b c d e f g h\n\n")) << process.output;
    process.write("bye\n");
    EXPECT_TRUE(exited_with(process.finish(), 0));
    EXPECT_TRUE(process.output.ends_with("Share and enjoy!\n"));
}

// XBoard-style GUIs send SIGINT to engines of protocol version 1: with a pipe for input it is ignored;
// at a terminal it still ends the program, as the user expects of Ctrl-C.
TEST(ConsoleHost, InterruptIsIgnoredOnlyWhenInputIsNotATerminal) {
    {
        ConsoleProcess process;
        ASSERT_TRUE(process.started());
        ASSERT_TRUE(process.read_until(kBanner)) << process.output;
        // The banner comes from the engine, so the host has set up its signals by now.
        ASSERT_EQ(kill(process.pid(), SIGINT), 0);
        process.write("help\nbye\n");
        process.close_input();
        int status = process.finish();
        EXPECT_TRUE(exited_with(status, 0)) << status;
        EXPECT_EQ(process.output, kBanner + kHelp + kFarewell);
    }
    {
        ConsoleProcess process({}, true);
        ASSERT_TRUE(process.started());
        ASSERT_TRUE(process.read_until(kBanner)) << process.output;
        ASSERT_EQ(kill(process.pid(), SIGINT), 0);
        int status = process.finish();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    }
}

// The README shows a terminal session: its typed lines echoed among the replies. Without them, it is
// exactly what the program prints for those lines.
TEST(ConsoleHost, TheReadmeSessionIsWhatTheProgramPrints) {
    std::ifstream file(POCKETKNIGHT_SOURCE_DIR "/README.md");
    std::stringstream readme;
    readme << file.rdbuf();
    const std::string opening = "```text\n$ build/pocketknight\n";
    const std::size_t start = readme.str().find(opening);
    ASSERT_NE(start, std::string::npos) << "README.md has no console session";
    const std::size_t end = readme.str().find("```", start + opening.size());
    std::istringstream session(readme.str().substr(start + opening.size(), end - start - opening.size()));

    const std::vector<std::string> typed = {"help", "a2a3", "sd 3", "on", "d", "e2e4", "bye"};
    std::size_t next = 0;
    std::string expected, input, line;
    while (std::getline(session, line)) {
        if (next < typed.size() && line == typed[next]) {
            input += typed[next++] + "\n";
        } else {
            expected += line + "\n";
        }
    }
    ASSERT_EQ(next, typed.size()) << "the session no longer types: " << typed[next];

    ConsoleProcess process;
    ASSERT_TRUE(process.started());
    process.write(input);
    process.close_input();
    EXPECT_TRUE(exited_with(process.finish(), 0));
    EXPECT_EQ(process.output, expected);
}

}  // namespace
