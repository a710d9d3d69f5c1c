// The engine API's calls that only some front ends make (a placement-only FEN, the reply expected
// to a move), in a file of their own so that the shared library, whose loops make neither, leaves
// them out.
#include "board/fen.h"
#include "board/movegen.h"
#include "book/book.h"
#include "engine/engine.h"
#include "search/alphabeta.h"

const char *engine_set_fen_or_placement(const char *fen, int *completed) {
    const char *error = set_position_from_fen_or_placement(fen, completed);
    if (error == nullptr) generate_moves();
    return error;
}

Move engine_expected_reply(Move m) {
    if (m == 0) return 0;
    if (engine_nodes() != 0) {
        // The search's: m's line, from the iteration that stopped once it had chosen m (its row of
        // the line then holds m's line), else from the last iteration finished.
        if (pv_table[0][0] == m && pv_length[0] >= 2) return pv_table[0][1];
        return finished_line[0] == m ? finished_line[1] : 0;
    }
    // The book's: its likeliest move after m.
    if (engine_play_move(m) == GAME_MOVE_REFUSED) return 0;
    std::int32_t reply = book_likeliest_move();
    engine_take_back();
    return reply > 0 ? static_cast<Move>(reply) : 0;
}
