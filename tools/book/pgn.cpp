// Reading PGN games: one pass over the text that keeps each game's main line and replays it
// on the engine's position, so that only moves the engine itself accepts reach a book.
#include "pgn.h"

#include <cctype>
#include <cstddef>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/movetext.h"
#include "board/position.h"

namespace {

// The first four fields of the start position's FEN: a game set up otherwise cannot feed a book.
constexpr std::string_view START_FEN_FIELDS = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// The most bytes of an offending text that a game keeps for its report.
constexpr std::size_t OFFENDING_TEXT_LIMIT = 60;

// Returns whether c is a decimal digit.
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Returns whether c is white space between tokens.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
// Returns whether c ends a movetext token.
bool is_delimiter(char c) {
    return is_space(c) || c == '{' || c == '}' || c == '(' || c == ')' || c == ';' || c == '[' || c == ']' || c == '$';
}

// Returns whether every character of text is one of chars.
bool consists_of(std::string_view text, std::string_view chars) {
    for (char c : text)
        if (chars.find(c) == std::string_view::npos) return false;
    return true;
}

// Returns whether text is a game-termination marker.
bool is_result(std::string_view text) { return text == "1-0" || text == "0-1" || text == "1/2-1/2" || text == "*"; }

// Returns whether text is an annotation glyph (!, ?!, +-, or a non-ASCII symbol) rather than a move.
bool is_annotation(std::string_view text) {
    if (text == "--") return false;  // a null move
    for (char c : text) {
        bool ascii_glyph = c == '!' || c == '?' || c == '+' || c == '-' || c == '=' || c == '/';
        if (!ascii_glyph && static_cast<unsigned char>(c) < 0x80) return false;
    }
    return true;
}

// Returns the first four blank-separated fields of a FEN text, separated by single blanks.
std::string fen_fields(std::string_view fen) {
    std::string fields;
    int count = 0;
    std::size_t i = 0;
    while (count < 4) {
        while (i < fen.size() && fen[i] == ' ') ++i;
        if (i == fen.size()) break;
        if (count > 0) fields += ' ';
        while (i < fen.size() && fen[i] != ' ') fields += fen[i++];
        ++count;
    }
    return fields;
}

// Returns text in lower case (ASCII letters only).
std::string lower_case(std::string_view text) {
    std::string out(text);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

// Sets up the standard start position and its root move list.
void start_position() {
    static bool keys_ready = false;
    if (!keys_ready) {
        init_zobrist_keys();
        keys_ready = true;
    }
    reset_position();
    generate_moves();
}

// Returns whether a FEN tag sets up the start position, as the engine's reader reads it; the game
// position is the start position again afterwards.
bool names_start_position(const std::string &fen) {
    const bool start =
        set_position_from_fen(fen.c_str()) == nullptr && fen_fields(position_to_fen()) == START_FEN_FIELDS;
    start_position();
    return start;
}

// One pass over a PGN text, handing each finished game to the visitor.
class PgnReader {
public:
    PgnReader(std::string_view text, const std::function<void(const PgnGame &)> &visit) : text_(text), visit_(visit) {}

    // Reads the whole text; returns the number of games handed on.
    int run() {
        if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;  // a UTF-8 byte-order mark
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            bool line_start = pos_ == 0 || text_[pos_ - 1] == '\n';
            if (is_space(c)) {
                step();
            } else if (c == '%' && line_start) {
                skip_to_line_end();  // an escaped line
            } else if (c == ';') {
                skip_to_line_end();
            } else if (c == '{') {
                skip_comment();
            } else if (variation_depth_ > 0) {
                read_in_variation(line_start);
            } else {
                read_main_line();
            }
        }
        if (variation_depth_ > 0) fail("unterminated variation", "(", variation_line_);
        finish_game();
        return count_;
    }

private:
    std::string_view text_;
    const std::function<void(const PgnGame &)> &visit_;
    std::size_t pos_ = 0;
    int line_ = 1;
    int count_ = 0;
    PgnGame game_;
    bool game_open_ = false;  // tags or movetext of the current game have been seen
    bool in_movetext_ = false;
    int variation_depth_ = 0;
    int variation_line_ = 0;

    // Moves one character on, counting lines.
    void step() {
        if (text_[pos_] == '\n') ++line_;
        ++pos_;
    }

    // Moves to the line end (the newline itself is left for the caller).
    void skip_to_line_end() {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
    }

    // Skips a brace comment; an unterminated one spoils the current game and ends the text.
    void skip_comment() {
        int start_line = line_;
        step();
        while (pos_ < text_.size() && text_[pos_] != '}') step();
        if (pos_ == text_.size()) {
            begin_game();
            fail("unterminated comment", "{", start_line);
            return;
        }
        step();
    }

    // Returns the token that starts at the current character and moves past it.
    std::string_view take_token() {
        std::size_t start = pos_;
        while (pos_ < text_.size() && !is_delimiter(text_[pos_])) ++pos_;
        if (pos_ == start) ++pos_;  // a lone delimiter character
        return text_.substr(start, pos_ - start);
    }

    // Handles one element inside a recursive variation: only nesting matters there.
    void read_in_variation(bool line_start) {
        char c = text_[pos_];
        if (c == '[' && line_start) {
            // A tag pair means the variation was never closed; the next game starts here.
            fail("unterminated variation", "(", variation_line_);
            variation_depth_ = 0;
            return;
        }
        if (c == '(') {
            ++variation_depth_;
            ++pos_;
        } else if (c == ')') {
            --variation_depth_;
            ++pos_;
        } else {
            take_token();
        }
    }

    // Handles one element of the main line: a tag pair, a move, a number, a NAG, a result or a variation.
    void read_main_line() {
        char c = text_[pos_];
        if (c == '[') {
            if (in_movetext_) finish_game();  // a game without a result ends where the next one's tags begin
            read_tag();
            return;
        }
        int line = line_;
        enter_movetext();
        if (c == '(') {
            variation_depth_ = 1;
            variation_line_ = line;
            ++pos_;
            return;
        }
        if (c == '$') {
            ++pos_;
            std::size_t digits = 0;
            while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_, ++digits;
            if (digits == 0) fail("unreadable text", "$", line);
            return;
        }
        std::string_view token = take_token();
        if (token.size() == 1 && is_delimiter(token[0])) {
            fail("unreadable text", token, line);  // a stray ), } or ]
            return;
        }
        read_token(token, line);
    }

    // Handles one movetext token: move numbers are stripped, then a result, an annotation or a move.
    void read_token(std::string_view token, int line) {
        while (!token.empty()) {
            if (is_result(token)) {
                game_.result = std::string(token);
                finish_game();
                return;
            }
            if (!is_digit(token[0]) || token.substr(0, 3) == "0-0") break;  // 0-0 is castling
            std::size_t i = 0;
            while (i < token.size() && is_digit(token[i])) ++i;
            std::size_t j = i;
            while (j < token.size() && token[j] == '.') ++j;
            if (j == i && i < token.size()) {
                fail("unreadable move", token, line);
                return;
            }
            token.remove_prefix(j);  // a move number ("12.", "12...", "12"); a move may follow it directly
        }
        if (token.empty() || consists_of(token, ".") || token == "e.p.") return;
        if (token == "--" || token == "Z0") {
            fail("null move", token, line);
            return;
        }
        if (is_annotation(token)) return;
        play(token, line);
    }

    // Reads a tag pair [Name "value"] that starts at the current character.
    void read_tag() {
        begin_game();
        int line = line_;
        std::size_t start = pos_;
        ++pos_;
        auto skip_blanks = [this] {
            while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
        };
        skip_blanks();
        std::string name, value;
        while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
            name += text_[pos_++];
        skip_blanks();
        bool ok = !name.empty() && pos_ < text_.size() && text_[pos_] == '"';
        if (ok) {
            ++pos_;
            while (pos_ < text_.size() && text_[pos_] != '"' && text_[pos_] != '\n') {
                if (text_[pos_] == '\\' && pos_ + 1 < text_.size() && text_[pos_ + 1] != '\n') ++pos_;
                value += text_[pos_++];
            }
            ok = pos_ < text_.size() && text_[pos_] == '"';
            if (ok) ++pos_;
            skip_blanks();
            ok = ok && pos_ < text_.size() && text_[pos_] == ']';
        }
        if (!ok) {
            skip_to_line_end();
            fail("unreadable tag", text_.substr(start, pos_ - start), line);
            return;
        }
        ++pos_;
        game_.tags.emplace_back(std::move(name), std::move(value));
    }

    // Opens a new game if none is open.
    void begin_game() {
        if (game_open_) return;
        game_ = PgnGame{};
        game_.number = count_ + 1;
        game_.line = line_;
        game_open_ = true;
    }

    // Starts the movetext of the current game: checks its tags and sets up the start position.
    void enter_movetext() {
        begin_game();
        if (in_movetext_) return;
        in_movetext_ = true;
        start_position();
        for (const auto &[name, value] : game_.tags) {
            if (name == "FEN" && !names_start_position(value)) fail("set-up position", value, game_.line);
            std::string variant = lower_case(value);
            if (name == "Variant" && variant != "standard" && variant != "chess" && variant != "normal")
                fail("not standard chess", value, game_.line);
        }
    }

    // Hands the current game on, if one is open.
    void finish_game() {
        if (!game_open_) return;
        ++count_;
        visit_(game_);
        game_open_ = false;
        in_movetext_ = false;
    }

    // Marks the current game unusable, keeping the first reason found.
    void fail(std::string_view why, std::string_view text, int line) {
        if (!game_.error.empty()) return;
        game_.error = std::string(why);
        game_.offending_text = std::string(text.substr(0, OFFENDING_TEXT_LIMIT));
        game_.error_line = line;
    }

    // Replays one SAN move on the game position.
    void play(std::string_view san, int line) {
        if (!game_.error.empty()) return;                   // the game is already lost; read on to its end
        if (game_ply >= GAME_HISTORY_CAPACITY - 1) return;  // moves past the history are not replayed
        std::string why;
        Move m = find_san_move(san, &why);
        if (m == 0) {
            fail(why, san, line);
            return;
        }
        make_move(m);
        search_ply = 0;
        generate_moves();
        game_.moves.emplace_back(format_move(m));
    }
};

}  // namespace

Move find_san_move(std::string_view san, std::string *error) {
    int why = 0;
    Move m = parse_san(san.data(), static_cast<int>(san.size()), &why);
    if (m == 0)
        *error = why == SAN_UNREADABLE ? "unreadable move" : why == SAN_ILLEGAL ? "illegal move" : "ambiguous move";
    return m;
}

int read_pgn_games(std::string_view text, const std::function<void(const PgnGame &)> &visit) {
    PgnReader reader(text, visit);
    return reader.run();
}
