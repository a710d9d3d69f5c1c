// A fixture for searching positions set from FEN text: no book, fresh keys, output recorded.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "board/fen.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "board/position.h"
#include "book/book.h"
#include "frontend/console.h"
#include "frontend/xboard.h"
#include "host/port.h"
#include "platform/platform.h"
#include "script_host.h"
#include "search/alphabeta.h"
#include "search/driver.h"

// Points the book look-up at a directory without book.txt, so that no test depends on a book
// lying beside its binary.
struct NoBookScope {
    NoBookScope() { platform_set_executable_directory(POCKETKNIGHT_BINARY_DIR "/no-book-for-search-tests"); }
    ~NoBookScope() { platform_set_executable_directory(nullptr); }
};

class SearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        book_close();
        init_zobrist_keys();
        active_host = &host_.record;
        request_ = ENGINE_SEARCH_DEFAULTS;
        request_.depth = 4;
        search_clock.stop_request = 0;
    }

    void TearDown() override { active_host = nullptr; }

    // Sets the game position from fen and rebuilds its root move list.
    void set_fen(const std::string &fen) {
        ASSERT_EQ(set_position_from_fen(fen.c_str()), nullptr) << fen;
        search_ply = 0;
        generate_moves();
    }

    // Runs find_best_move under request_ to depth with the console's thinking output (or the given
    // hooks) and returns what it printed.
    std::string think(std::int32_t depth, const EngineHooks &hooks = console_thinking) {
        request_.depth = depth;
        std::size_t before = host_.output().size();
        find_best_move(request_, hooks);
        return host_.output().substr(before);
    }

    // Prepares the search state as find_best_move does, for calling alpha_beta or quiescence directly.
    void start_direct_search() {
        search_clock.stop_ms = static_cast<std::int32_t>(platform_tick() + UNLIMITED_TIME_MS);
        search_aborted = 0;
        node_count = 0;
        pv_follow = 0;
        first_root_move_done = 0;
        for (auto &row : pv_table)
            for (Move &m : row) m = 0;
        for (auto &row : history_scores)
            for (std::int32_t &h : row) h = 0;
    }

    // Returns the move of the root list written as text, or 0 when the list has none such.
    static Move root_move(const std::string &text) {
        for (int i = 0; i < ply_first_move[1]; ++i)
            if (text == format_move(move_stack[i].move)) return move_stack[i].move;
        return 0;
    }

    // The request of the searches think runs: depth 4, no other limit, one line at full strength.
    EngineSearch request_ = ENGINE_SEARCH_DEFAULTS;
    NoBookScope no_book_;
    ScriptHost host_;
};

// Returns the number of lines in text.
inline int count_lines(const std::string &text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}
