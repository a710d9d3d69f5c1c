// Long play, engine against engine. Each side is its own process (this program started again with
// --side), because the engine has one global state per process. A side plays each game as one
// XBoard conversation on its standard input and output, and after every game runs a fresh console
// conversation with bench in the same process and reports its node count, which must not change.
// The driver passes each "move X" across as text, replays every move with the engine's own rules
// (linked in here), and checks the result lines both sides print against its own replay.
//
//   pocketknight_soak [--games N] [--depth D] [--ply-cap P] [--seed S]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench_record.h"
#include "board/gameend.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "board/position.h"
#include "frontend/display.h"
#include "host/port.h"
#include "pocketknight/engine_host.h"

namespace {

const int kBenchNodes = recorded_bench_nodes();
constexpr int kReplyTimeoutMs = 120000;

[[noreturn]] void fail(const std::string &why) {
    std::fprintf(stderr, "soak: FAILED: %s\n", why.c_str());
    std::exit(1);
}

// ---- The side: XBoard conversations on stdin/stdout, and a bench after each.

std::int32_t stdin_read_line(void *, char *buffer, std::int32_t capacity) {
    std::fflush(stdout);
    return std::fgets(buffer, capacity, stdin) != nullptr ? 1 : 0;
}

std::int32_t stdout_print(void *, const char *format, va_list args) { return std::vfprintf(stdout, format, args); }

struct TextHost {
    std::string input, output;
    std::size_t position = 0;
    static std::int32_t read_line(void *context, char *buffer, std::int32_t capacity) {
        auto *self = static_cast<TextHost *>(context);
        if (self->position >= self->input.size()) return 0;
        std::int32_t n = 0;
        while (n < capacity - 1 && self->position < self->input.size()) {
            char c = self->input[self->position++];
            buffer[n++] = c;
            if (c == '\n') break;
        }
        buffer[n] = '\0';
        return 1;
    }
    static std::int32_t print(void *context, const char *format, va_list args) {
        char text[1024];
        std::int32_t n = std::vsnprintf(text, sizeof text, format, args);
        static_cast<TextHost *>(context)->output += text;
        return n;
    }
    EngineHost record() {
        EngineHost host{};
        host.host_context = this;
        host.read_line = &TextHost::read_line;
        host.print_formatted = &TextHost::print;
        return host;
    }
};

int run_side() {
    char line[256];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {  // "game": one conversation follows
        EngineHost host{};
        host.read_line = &stdin_read_line;
        host.print_formatted = &stdout_print;
        Run(&host);
        TextHost bench;
        bench.input = "bench\nbye\n";
        EngineHost record = bench.record();
        Run(&record);
        std::size_t at = bench.output.find("\nNodes: ");
        std::printf("bench-nodes %d\n", at == std::string::npos ? -1 : std::atoi(bench.output.c_str() + at + 8));
        std::fflush(stdout);
    }
    return 0;
}

// ---- The driver.

struct Side {
    pid_t pid = -1;
    int to = -1, from = -1;
    std::string pending;
    bool playing = false;  // has been told go in this game
    std::vector<std::string> results;

    void start(const char *self) {
        int down[2], up[2];
        // Close-on-exec, so that the other side does not inherit this side's ends and keep them open.
        if (pipe2(down, O_CLOEXEC) != 0 || pipe2(up, O_CLOEXEC) != 0) fail("pipe");
        pid = fork();
        if (pid < 0) fail("fork");
        if (pid == 0) {
            dup2(down[0], 0);
            dup2(up[1], 1);
            close(down[0]), close(down[1]), close(up[0]), close(up[1]);
            execl(self, self, "--side", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(down[0]), close(up[1]);
        to = down[1];
        from = up[0];
    }
    void send(const std::string &text) {
        if (write(to, text.data(), text.size()) != static_cast<ssize_t>(text.size())) fail("write to a side");
    }
    std::string read_line(const char *waiting_for) {
        for (;;) {
            std::size_t nl = pending.find('\n');
            if (nl != std::string::npos) {
                std::string line = pending.substr(0, nl);
                pending.erase(0, nl + 1);
                return line;
            }
            pollfd p{from, POLLIN, 0};
            int ready = poll(&p, 1, kReplyTimeoutMs);
            if (ready <= 0) fail(std::string("no answer from a side while waiting for ") + waiting_for);
            char buffer[4096];
            ssize_t n = read(from, buffer, sizeof buffer);
            if (n <= 0) fail(std::string("a side ended while waiting for ") + waiting_for);
            pending.append(buffer, static_cast<std::size_t>(n));
        }
    }
    // Reads up to the line that starts with `prefix`, checking and noting every line on the way.
    std::string read_until(const std::string &prefix) {
        for (;;) {
            std::string line = read_line(prefix.c_str());
            if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
            if (line.rfind("1-0 ", 0) == 0 || line.rfind("0-1 ", 0) == 0 || line.rfind("1/2-1/2 ", 0) == 0)
                results.push_back(line + "\n");
            else if (line.rfind("Error", 0) == 0 || line.rfind("Illegal", 0) == 0 ||
                     line.rfind("tellusererror", 0) == 0)
                fail("a side said: " + line);
        }
    }
};

// The replay: the engine's rules in this process.
std::string oracle_output;
std::int32_t oracle_print(void *, const char *format, va_list args) {
    char text[256];
    std::int32_t n = std::vsnprintf(text, sizeof text, format, args);
    oracle_output += text;
    return n;
}

std::vector<Move> legal_moves() {
    std::vector<Move> moves;
    for (int i = 0; i < ply_first_move[1]; ++i) {
        if (!make_move(move_stack[i].move)) continue;
        unmake_move();
        moves.push_back(move_stack[i].move);
    }
    return moves;
}

// Plays text in the replay; returns the result line it reports (empty when the game goes on).
std::string replay(const std::string &text) {
    std::int32_t index = parse_move_text(text.c_str());
    if (index < 0 || format_move(move_stack[index].move) != text) fail("not a move of the position: " + text);
    if (!make_move(move_stack[index].move)) fail("an illegal move: " + text);
    search_ply = 0;
    generate_moves();
    oracle_output.clear();
    print_game_result(game_result());
    return oracle_output;
}

int run_driver(const char *self, int games, int depth, int ply_cap, unsigned seed) {
    signal(SIGPIPE, SIG_IGN);
    EngineHost oracle_host{};
    oracle_host.print_formatted = &oracle_print;
    active_host = &oracle_host;
    init_zobrist_keys();

    Side sides[2];
    for (Side &s : sides) s.start(self);
    std::mt19937 random(seed);
    std::map<std::string, int> tally;
    long total_plies = 0;
    auto started = std::chrono::steady_clock::now();

    for (int game = 0; game < games; ++game) {
        reset_position();
        generate_moves();
        for (Side &s : sides) {
            s.playing = false;
            s.results.clear();
            s.send("game\nxboard\nnew\nforce\nsd " + std::to_string(depth) + "\n");
        }
        std::string result;
        std::vector<std::string> record;
        // A varied opening: one to eight random legal half-moves, played for both sides (the sides
        // are deterministic, so the same opening gives the same game).
        int opening = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < opening && result.empty(); ++i) {
            std::vector<Move> moves = legal_moves();
            std::string text = format_move(moves[random() % moves.size()]);
            result = replay(text);
            record.push_back(text);
            for (Side &s : sides) s.send(text + "\n");
        }
        while (result.empty() && static_cast<int>(record.size()) < ply_cap) {
            Side &mover = sides[side_to_move];
            Side &other = sides[side_to_move ^ 1];
            if (!mover.playing) {
                mover.send("go\n");
                mover.playing = true;
            }
            std::string text = mover.read_until("move ");
            result = replay(text);
            record.push_back(text);
            // Play goes on after a draw line; at the game's end the other side takes the move in force mode.
            bool over = !result.empty() || static_cast<int>(record.size()) >= ply_cap;
            other.send((over ? "force\n" : "") + text + "\n");
        }
        for (Side &s : sides) s.send("quit\n");
        for (int k = 0; k < 2; ++k) {
            std::string nodes = sides[k].read_until("bench-nodes ");
            if (std::atoi(nodes.c_str()) != kBenchNodes)
                fail("game " + std::to_string(game + 1) + ": bench after it gave " + nodes + " nodes");
            std::vector<std::string> expected;
            if (!result.empty()) expected.push_back(result);
            if (sides[k].results != expected)
                fail("game " + std::to_string(game + 1) + ": a side reported " +
                     (sides[k].results.empty() ? std::string("no result") : sides[k].results[0]) +
                     " where the replay gives " + (result.empty() ? std::string("none\n") : result));
        }
        total_plies += static_cast<long>(record.size());
        std::string outcome = result.empty() ? "ply cap" : result.substr(0, result.size() - 1);
        ++tally[outcome];
        std::printf("game %d: %zu plies, %s\n", game + 1, record.size(), outcome.c_str());
        std::fflush(stdout);
    }
    for (Side &s : sides) {
        close(s.to);
        int status = 0;
        waitpid(s.pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("a side did not end cleanly");
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("soak: %d games, %ld plies, %.1f s (depth %d, ply cap %d, seed %u)\n", games, total_plies, seconds,
                depth, ply_cap, seed);
    for (const auto &[outcome, n] : tally) std::printf("  %4d  %s\n", n, outcome.c_str());
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc > 1 && std::strcmp(argv[1], "--side") == 0) return run_side();
    int games = 3, depth = 2, ply_cap = 200;
    unsigned seed = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string flag = argv[i];
        int value = std::atoi(argv[i + 1]);
        if (flag == "--games")
            games = value;
        else if (flag == "--depth")
            depth = value;
        else if (flag == "--ply-cap")
            ply_cap = value;
        else if (flag == "--seed")
            seed = static_cast<unsigned>(value);
        else
            fail("unknown option " + flag);
    }
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) fail("cannot find this program");
    self[n] = '\0';
    return run_driver(self, games, depth, ply_cap, seed);
}
