// A fixture for XBoard transcripts: "xboard" and the interface's lines in, the loop's replies out,
// with no opening book, so that the engine's moves come from its search.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "script_host.h"

class XboardSessionBase : public ::testing::Test {
protected:
    void SetUp() override {
        no_book_dir_ = std::string(POCKETKNIGHT_BINARY_DIR) + "/tests/frontend/xboard-no-book";
        std::filesystem::create_directories(no_book_dir_);
        std::filesystem::remove(no_book_dir_ + "/book.txt");
        platform_set_executable_directory(no_book_dir_.c_str());
    }
    void TearDown() override { platform_set_executable_directory(nullptr); }

    std::string no_book_dir_;
};
