// pocketknight-book: turns PGN games, and the pgn column of an openings list, into an opening book.
// The book goes to standard output, one line of coordinate moves per game; the report goes to standard error.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pgn.h"

namespace {

constexpr int DEFAULT_PLIES = 16;
// The engine consults its book while 25 plies or fewer have been played, so the 26th is the last it reads.
constexpr int MAX_PLIES = 26;

constexpr int EXIT_OK = 0;
constexpr int EXIT_INPUT_ERROR = 1;
constexpr int EXIT_USAGE = 2;

const char *const USAGE =
    "Usage: pocketknight-book [options] [FILE...] > book.txt\n"
    "\n"
    "Reads the games of PGN files (\"-\" reads standard input) and writes an opening book for\n"
    "pocketknight: one line per game, its first plies as coordinate moves (e2e4, e7e8=q),\n"
    "each followed by one blank. Games that do not replay legally are skipped and reported.\n"
    "\n"
    "Options:\n"
    "  --plies N       keep the first N plies of each game (1 to 26, default 16)\n"
    "  --tsv FILE      also read the games in the pgn column of a tab-separated file\n"
    "  --min-share P   cut a line at a move that fewer than P percent of the lines\n"
    "                  reaching its position continue with (default 0: keep all)\n"
    "  --help          show this text\n";

struct Source {
    std::string path;
    bool tsv;
};

struct Options {
    int plies = DEFAULT_PLIES;
    double min_share = 0.0;
    std::vector<Source> sources;
};

using BookLine = std::vector<std::string>;

// Prints a message to standard error under the tool's name.
void report(const std::string &message) { std::fprintf(stderr, "pocketknight-book: %s\n", message.c_str()); }

// Returns text with bytes that are not printable ASCII written as \xNN, for the report.
std::string printable(std::string_view text) {
    std::string out;
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7f && c != '\\') {
            out += c;
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", u);
            out += escape;
        }
    }
    return out;
}

// Reads options into *options; returns an exit code to stop with, or -1 to go on.
int parse_options(int argc, char **argv, Options *options) {
    bool only_files = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (only_files || arg == "-" || arg.empty() || arg[0] != '-') {
            options->sources.push_back({arg, false});
            continue;
        }
        if (arg == "--") {
            only_files = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(USAGE, stdout);
            return EXIT_OK;
        } else if (arg == "--plies" || arg == "--tsv" || arg == "--min-share") {
            if (i + 1 == argc) {
                report(arg + " needs a value");
                return EXIT_USAGE;
            }
            std::string value = argv[++i];
            if (arg == "--tsv") {
                options->sources.push_back({value, true});
                continue;
            }
            char *end = nullptr;
            errno = 0;
            if (arg == "--plies") {
                long n = std::strtol(value.c_str(), &end, 10);
                if (value.empty() || *end != '\0' || errno != 0 || n < 1 || n > MAX_PLIES) {
                    report("--plies takes a whole number from 1 to 26, not \"" + printable(value) + "\"");
                    return EXIT_USAGE;
                }
                options->plies = static_cast<int>(n);
            } else {
                double p = std::strtod(value.c_str(), &end);
                if (value.empty() || *end != '\0' || errno != 0 || !std::isfinite(p) || p < 0.0 || p > 100.0) {
                    report("--min-share takes a percentage from 0 to 100, not \"" + printable(value) + "\"");
                    return EXIT_USAGE;
                }
                options->min_share = p;
            }
        } else {
            report("unknown option " + printable(arg) + " (see --help)");
            return EXIT_USAGE;
        }
    }
    if (options->sources.empty()) {
        std::fputs(USAGE, stderr);
        return EXIT_USAGE;
    }
    return -1;
}

// Reads the whole file at path ("-": standard input) into *text; returns false when it cannot.
bool read_file(const std::string &path, std::string *text) {
    std::FILE *file = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text->append(buffer, n);
    bool ok = !std::ferror(file);
    if (file != stdin) std::fclose(file);
    return ok;
}

// Collects the usable games of all sources as book lines and counts what was skipped.
class Collector {
public:
    explicit Collector(int plies) : plies_(plies) {}

    // Takes the games of one PGN text; where names the text in reports.
    void add_pgn(const std::string &where, std::string_view text) {
        read_pgn_games(text,
                       [&](const PgnGame &game) { take(game, where + ": game " + std::to_string(game.number), 0); });
    }

    // Takes the games in the pgn column of a tab-separated text; returns false when it has no such column.
    bool add_tsv(const std::string &where, std::string_view text) {
        int column = -1;
        int line_number = 0;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            std::string_view line = text.substr(start, end - start);
            start = end + 1;
            ++line_number;
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            std::vector<std::string_view> fields = split(line);
            if (column < 0) {
                for (std::size_t i = 0; i < fields.size(); ++i)
                    if (fields[i] == "pgn") column = static_cast<int>(i);
                if (column < 0) return false;
                continue;
            }
            if (line.empty()) continue;
            std::string row =
                where + ": row " + std::to_string(line_number - 1) + " (line " + std::to_string(line_number) + ")";
            if (static_cast<std::size_t>(column) >= fields.size()) {
                ++games_;
                ++skipped_;
                report(row + ": no pgn field; skipped");
                continue;
            }
            read_pgn_games(fields[static_cast<std::size_t>(column)],
                           [&](const PgnGame &game) { take(game, row, line_number); });
        }
        return column >= 0;
    }

    // Cuts each line at a move that fewer than share percent of the lines reaching its position play.
    void prune(double share) {
        if (share <= 0.0) return;
        std::vector<std::string> prefixes(lines_.size());  // each line's moves before the ply in hand
        for (int ply = 0; ply < plies_; ++ply) {
            std::unordered_map<std::string, long> through, continuing;
            for (std::size_t i = 0; i < lines_.size(); ++i) {
                if (static_cast<int>(lines_[i].size()) <= ply) continue;
                ++through[prefixes[i]];
                ++continuing[prefixes[i] + lines_[i][static_cast<std::size_t>(ply)]];
            }
            for (std::size_t i = 0; i < lines_.size(); ++i) {
                if (static_cast<int>(lines_[i].size()) <= ply) continue;
                const std::string &move = lines_[i][static_cast<std::size_t>(ply)];
                double part = static_cast<double>(continuing[prefixes[i] + move]);
                if (part * 100.0 < share * static_cast<double>(through[prefixes[i]])) {
                    lines_[i].resize(static_cast<std::size_t>(ply));
                    continue;
                }
                prefixes[i] += move + ' ';
            }
        }
    }

    // Writes the lines in the book's format; returns how many were written, or -1 on a write error.
    long write(std::FILE *out) const {
        long written = 0;
        for (const BookLine &line : lines_) {
            if (line.empty()) continue;
            for (const std::string &move : line) {
                std::fputs(move.c_str(), out);
                std::fputc(' ', out);
            }
            std::fputc('\n', out);
            ++written;
        }
        if (std::fflush(out) != 0 || std::ferror(out)) return -1;
        return written;
    }

    long games() const { return games_; }
    long skipped() const { return skipped_; }

private:
    int plies_;
    std::vector<BookLine> lines_;
    long games_ = 0;
    long skipped_ = 0;

    // Returns the tab-separated fields of line.
    static std::vector<std::string_view> split(std::string_view line) {
        std::vector<std::string_view> fields;
        std::size_t start = 0;
        while (true) {
            std::size_t tab = line.find('\t', start);
            if (tab == std::string_view::npos) {
                fields.push_back(line.substr(start));
                return fields;
            }
            fields.push_back(line.substr(start, tab - start));
            start = tab + 1;
        }
    }

    // Keeps a game's first plies as a book line, or reports why it is skipped.
    void take(const PgnGame &game, const std::string &name, int line_override) {
        ++games_;
        if (!game.error.empty()) {
            ++skipped_;
            int line = line_override != 0 ? line_override : game.error_line;
            std::string where = line_override != 0 ? name : name + " (line " + std::to_string(line) + ")";
            report(where + ": " + game.error + " \"" + printable(game.offending_text) + "\"; skipped");
            return;
        }
        BookLine line(
            game.moves.begin(),
            game.moves.begin() + std::min<std::ptrdiff_t>(plies_, static_cast<std::ptrdiff_t>(game.moves.size())));
        lines_.push_back(std::move(line));
    }
};

}  // namespace

int main(int argc, char **argv) {
    Options options;
    int stop = parse_options(argc, argv, &options);
    if (stop >= 0) return stop;

    Collector collector(options.plies);
    int status = EXIT_OK;
    for (const Source &source : options.sources) {
        std::string text;
        std::string name = source.path == "-" ? "(standard input)" : source.path;
        if (!read_file(source.path, &text)) {
            report("cannot read " + printable(name) + ": " + std::strerror(errno));
            status = EXIT_INPUT_ERROR;
            continue;
        }
        if (!source.tsv) {
            collector.add_pgn(name, text);
        } else if (!collector.add_tsv(name, text)) {
            report(printable(name) + ": no pgn column in the first line");
            status = EXIT_INPUT_ERROR;
        }
    }
    collector.prune(options.min_share);
    long written = collector.write(stdout);
    if (written < 0) {
        report("cannot write the book to standard output");
        return EXIT_INPUT_ERROR;
    }
    report(std::to_string(collector.games()) + " games read, " + std::to_string(collector.skipped()) + " skipped, " +
           std::to_string(written) + " book lines written");
    return status;
}
