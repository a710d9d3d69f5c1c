// How the tests start a program of the build as a child process: directly, or in a cross build
// under its emulator (POCKETKNIGHT_EMULATOR, the emulator command's words separated by spaces), so
// that no machine-wide handler for the target's programs is needed.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#ifndef POCKETKNIGHT_EMULATOR
#define POCKETKNIGHT_EMULATOR ""
#endif

// Returns the words that start program with arguments: the emulator's, if any, then the program's.
inline std::vector<std::string> child_words(const std::string &program, const std::vector<std::string> &arguments) {
    std::vector<std::string> words;
    std::istringstream emulator(POCKETKNIGHT_EMULATOR);
    for (std::string word; emulator >> word;) words.push_back(word);
    words.push_back(program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    return words;
}

// Returns the start of a shell command that runs program: the emulator, if any, and the quoted path.
inline std::string child_command(const std::string &program) {
    const std::string emulator = POCKETKNIGHT_EMULATOR;
    return (emulator.empty() ? "" : emulator + " ") + "'" + program + "'";
}
