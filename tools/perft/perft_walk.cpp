// The perft walk: it recurses as the search does, each ply's moves in its own run of move_stack.
#include "perft/perft_walk.h"

#include <cstring>
#include <vector>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/movetext.h"
#include "board/position.h"

PositionSnapshot PositionSnapshot::now() {
    PositionSnapshot s;
    std::memcpy(s.color, board_color, sizeof s.color);
    std::memcpy(s.piece, board_piece, sizeof s.piece);
    s.side = side_to_move;
    s.opponent = opponent_side;
    s.rights = castle_rights;
    s.ep = ep_square;
    s.clock = halfmove_clock;
    s.search = search_ply;
    s.game = game_ply;
    s.key = position_key;
    return s;
}

namespace {

// Puts the position and state words of s back, with the state kept alongside them.
void restore(const PositionSnapshot &s) {
    std::memcpy(board_color, s.color, sizeof s.color);
    std::memcpy(board_piece, s.piece, sizeof s.piece);
    side_to_move = s.side;
    opponent_side = s.opponent;
    castle_rights = s.rights;
    ep_square = s.ep;
    halfmove_clock = s.clock;
    search_ply = s.search;
    game_ply = s.game;
    compute_position_key();  // also rebuilds the kept king and occupied squares from the arrays
    position_key = s.key;
}

// Returns the names of what differs between a and b, or an empty string.
std::string differences(const PositionSnapshot &a, const PositionSnapshot &b) {
    std::string out;
    if (a == b) return out;
    auto note = [&out](bool differs, const char *name) {
        if (differs) out += out.empty() ? name : std::string(", ") + name;
    };
    note(std::memcmp(a.color, b.color, sizeof a.color) != 0, "board_color");
    note(std::memcmp(a.piece, b.piece, sizeof a.piece) != 0, "board_piece");
    note(a.side != b.side, "side_to_move");
    note(a.opponent != b.opponent, "opponent_side");
    note(a.rights != b.rights, "castle_rights");
    note(a.ep != b.ep, "ep_square");
    note(a.clock != b.clock, "halfmove_clock");
    note(a.search != b.search, "search_ply");
    note(a.game != b.game, "game_ply");
    note(a.key != b.key, "position_key");
    return out;
}

// Returns what is inconsistent in the position just after a legal move, or an empty string.
std::string played_move_faults(const PositionSnapshot &before) {
    std::string out;
    auto note = [&out](bool wrong, const char *what) {
        if (wrong) out += out.empty() ? what : std::string(", ") + what;
    };
    // position_ok first: compute_position_key also rebuilds the kept state it would check.
    note(!position_ok(), "the kept state (king squares, occupied squares or key) disagrees with the board");
    std::uint32_t key = position_key;
    const int material[2] = {non_pawn_material[WHITE], non_pawn_material[BLACK]};
    compute_position_key();
    note(key != position_key, "position_key is not the key computed afresh");
    note(material[WHITE] != non_pawn_material[WHITE] || material[BLACK] != non_pawn_material[BLACK],
         "non_pawn_material is not the sum computed afresh");
    position_key = key;
    bool arrays_agree = true;
    for (int s = 0; s < 64; ++s)
        if ((board_color[s] == EMPTY) != (board_piece[s] == EMPTY)) arrays_agree = false;
    note(!arrays_agree, "the board arrays disagree on an empty square");
    note(side_to_move != (before.side ^ 1) || opponent_side != before.side, "the sides did not flip");
    note(search_ply != before.search + 1 || game_ply != before.game + 1, "the ply counters did not rise by one");
    return out;
}

// Returns the direction, an index of queen_steps, from square a toward square b on one of a's lines.
int direction_toward(int a, int b) {
    const int dr = (b / 8 > a / 8) - (b / 8 < a / 8), dc = (b % 8 > a % 8) - (b % 8 < a % 8);
    const int cell = 3 * (dr + 1) + dc + 1;  // the centre, 4, is no direction
    return cell < 4 ? cell : cell - 1;
}

// Returns the side to move's pieces pinned to its king on square king: each stands alone between the
// king and an opposing slider that moves along their line.
std::uint64_t pinned_pieces(int king) {
    const std::uint64_t *theirs = piece_squares[opponent_side];
    const std::uint64_t occupied = color_squares[WHITE] | color_squares[BLACK];
    std::uint64_t sliders = ((theirs[BISHOP] | theirs[QUEEN]) & slider_lines.of[king].diagonal) |
                            ((theirs[ROOK] | theirs[QUEEN]) & slider_lines.of[king].straight);
    std::uint64_t pinned = 0;
    for (; sliders != 0; sliders &= sliders - 1) {
        const int s = lowest_square(sliders), k = direction_toward(king, s);
        const std::uint64_t between = ray_squares.of[king][k] & ~ray_squares.of[s][k] & ~(std::uint64_t{1} << s);
        const std::uint64_t blockers = between & occupied;
        if (blockers != 0 && (blockers & (blockers - 1)) == 0 && (blockers & color_squares[side_to_move]) != 0)
            pinned |= blockers;
    }
    return pinned;
}

// Returns how many moves of the current ply's list are legal. Out of check, the pins are found once:
// a move of an unpinned piece other than the king is legal, and so is a pinned piece's move along
// the line from its king; a king move is legal when its target is not attacked with the king's square
// empty. The other moves are made and taken back: every move when the king is in check, castling and
// en passant.
std::uint64_t count_legal_moves() {
    const int first = ply_first_move[search_ply], end = ply_first_move[search_ply + 1];
    const int king = find_king(side_to_move);
    const bool all_made = king < 0 || game_ply >= GAME_HISTORY_CAPACITY || square_attacked(king, opponent_side);
    const std::uint64_t pinned = all_made ? 0 : pinned_pieces(king);
    std::uint64_t legal = 0;
    for (int i = first; i < end; ++i) {
        const Move m = move_stack[i].move;
        const int from = move_from(m), to = move_to(m);
        if (all_made || (move_flags(m) & (MOVE_CASTLE | MOVE_EN_PASSANT))) {
            if (make_move(m)) {
                unmake_move();
                ++legal;
            }
        } else if (from == king) {
            // The king's square emptied, so that a slider's line through it reaches the squares behind.
            board_color[king] = EMPTY;
            legal += !square_attacked(to, opponent_side);
            board_color[king] = side_to_move;
        } else if (((pinned >> from) & 1) == 0 || ((ray_squares.of[king][direction_toward(king, from)] >> to) & 1)) {
            ++legal;
        }
    }
    return legal;
}

struct Walk {
    bool check;
    PerftResult result;
    std::vector<Move> path;  // the moves from the walk's root to the current position

    // Records a fault of move m from the position `before`, which it puts back so that it can be named.
    void fail(const PositionSnapshot &before, Move m, const std::string &what) {
        restore(before);
        const std::string fen = position_to_fen();
        std::string line;
        for (Move p : path) line += std::string(format_move(p)) + " ";
        result.fault = "position " + fen + (line.empty() ? "" : " (after " + line + "from the root)") + ", move " +
                       format_move(m) + ": " + what;
    }

    // Adds the leaves depth plies below the current position; reports root moves when report is set.
    void count(int depth, const PerftRootReport *report) {
        generate_moves();
        const int first = ply_first_move[search_ply], end = ply_first_move[search_ply + 1];
        if (end >= MOVE_STACK_CAPACITY) result.out_of_room = true;
        // The last ply, unchecked and below the root: count its legal moves without walking into them.
        if (depth == 1 && !check && report == nullptr) {
            result.leaves += count_legal_moves();
            return;
        }
        // The unchecked walk makes its moves as the search does, telling make_search_move whether the
        // side is in check; the checked walk tests every move in full, so both count alike only when
        // that shortcut is right.
        const int in_check_now = check ? 1 : in_check(side_to_move);
        for (int i = first; i < end; ++i) {
            const Move m = move_stack[i].move;
            PositionSnapshot before;
            if (check) before = PositionSnapshot::now();
            if (!make_search_move(m, in_check_now)) {
                if (check) {
                    std::string changed = differences(before, PositionSnapshot::now());
                    if (!changed.empty()) return fail(before, m, "a refused move changed " + changed);
                    if (!position_ok()) return fail(before, m, "a refused move left the kept state out of step");
                }
                continue;
            }
            if (check) {
                std::string wrong = played_move_faults(before);
                if (!wrong.empty()) return fail(before, m, wrong);
            }
            const std::uint64_t leaves_before = result.leaves;
            if (depth == 1) {
                ++result.leaves;
            } else {
                path.push_back(m);
                count(depth - 1, nullptr);
                path.pop_back();
            }
            unmake_move();
            if (!result.fault.empty()) return;
            if (check) {
                std::string changed = differences(before, PositionSnapshot::now());
                if (!changed.empty()) return fail(before, m, "unmake_move did not restore " + changed);
                if (!position_ok()) return fail(before, m, "unmake_move left the kept state out of step");
            }
            if (report != nullptr && *report) (*report)(m, result.leaves - leaves_before);
        }
    }
};

}  // namespace

PerftResult perft_walk(int depth, bool check, const PerftRootReport &report) {
    Walk walk{check, {}, {}};
    if (depth <= 0) {
        walk.result.leaves = 1;
        return walk.result;
    }
    if (depth > PERFT_MAX_DEPTH) depth = PERFT_MAX_DEPTH;
    if (game_ply + depth > GAME_HISTORY_CAPACITY) walk.result.out_of_room = true;
    walk.count(depth, &report);
    return walk.result;
}
