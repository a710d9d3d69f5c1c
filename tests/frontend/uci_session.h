// A fixture for UCI conversations on one thread: lines in through uci_take_line, every reply
// recorded, with a book directory of the test's own (empty unless the test writes a book).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/makemove.h"
#include "board/position.h"
#include "frontend/uci.h"
#include "host/port.h"
#include "platform/platform.h"
#include "script_host.h"
#include "search/alphabeta.h"

class UciSession : public ::testing::Test {
protected:
    void SetUp() override {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        book_dir_ = std::string(POCKETKNIGHT_BINARY_DIR) + "/tests/frontend/uci-" + info->test_suite_name() + "-" +
                    info->name() + "/";
        std::filesystem::remove_all(book_dir_);
        std::filesystem::create_directories(book_dir_);
        platform_set_executable_directory(book_dir_.c_str());
        active_host = &host_.record;
        uci_wait_hook = nullptr;
        uci_begin();
    }

    void TearDown() override {
        uci_take_line("quit");
        uci_wait_hook = nullptr;
        active_host = nullptr;
        platform_set_executable_directory(nullptr);
    }

    // Writes text as book.txt in the test's book directory; returns its path.
    std::string write_book(const std::string &text, const std::string &name = "book.txt") {
        std::ofstream(book_dir_ + name) << text;
        return book_dir_ + name;
    }

    // Feeds the lines (separated by '\n') and returns what the engine printed for them.
    std::string send(const std::string &lines) {
        std::size_t before = host_.output().size();
        std::istringstream in(lines);
        for (std::string line; std::getline(in, line);) uci_take_line(line.c_str());
        return host_.output().substr(before);
    }

    // Returns the lines of text that start with prefix.
    static std::vector<std::string> lines_starting(const std::string &text, const std::string &prefix) {
        std::vector<std::string> found;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
        return found;
    }

    // Returns the move of the one bestmove line of text, or "" when there is not exactly one.
    static std::string best_move(const std::string &text) {
        auto lines = lines_starting(text, "bestmove ");
        return lines.size() == 1 ? lines[0].substr(9, lines[0].find(' ', 9) - 9) : "";
    }

    // Returns the expected reply of the one bestmove line of text ("bestmove X ponder Y"), or "".
    static std::string ponder_move(const std::string &text) {
        auto lines = lines_starting(text, "bestmove ");
        std::size_t at = lines.size() == 1 ? lines[0].find(" ponder ") : std::string::npos;
        return at == std::string::npos ? "" : lines[0].substr(at + 8);
    }

    // Returns 1 when text, a move in UCI form, is legal in the current game position.
    static bool is_legal(const std::string &text) {
        for (int i = 0; i < ply_first_move[1]; ++i) {
            Move m = move_stack[i].move;
            std::string name = {static_cast<char>('a' + move_from(m) % 8), static_cast<char>('8' - move_from(m) / 8),
                                static_cast<char>('a' + move_to(m) % 8), static_cast<char>('8' - move_to(m) / 8)};
            if (move_flags(m) & MOVE_PROMOTION) name += "pnbrqk"[move_promotion(m)];
            if (name != text || !make_move(m)) continue;
            unmake_move();
            return true;
        }
        return false;
    }

    ScriptHost host_;
    std::string book_dir_;
};
