// A temporary directory holding a book.txt that the engine finds as if it sat beside the host program.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/platform.h"

class BookDirectory {
public:
    // Creates an empty directory and points the platform layer at it.
    BookDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pk-book-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
        slashed_ = path_ + "/";
        platform_set_executable_directory(slashed_.c_str());
    }

    // Restores the real executable directory and removes the files.
    ~BookDirectory() {
        platform_set_executable_directory(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    BookDirectory(const BookDirectory &) = delete;
    BookDirectory &operator=(const BookDirectory &) = delete;

    // Writes text as the directory's book.txt, byte for byte.
    void write_book(const std::string &text) const {
        std::ofstream out(path_ + "/book.txt", std::ios::binary | std::ios::trunc);
        out << text;
    }

    const std::string &path() const { return path_; }

private:
    std::string path_;
    std::string slashed_;
};
