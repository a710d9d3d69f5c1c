// A scripted host for end-to-end tests: feeds input bytes line by line as fgets would
// and records every piece of output the engine prints.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pocketknight/engine_host.h"

class ScriptHost {
public:
    // input is the whole input stream; lines end with '\n'.
    explicit ScriptHost(std::string input = "");

    // Runs one conversation through Run; returns its result.
    int run();

    // The whole output, pieces joined.
    std::string output() const;

    // Each print_formatted call's formatted text, in order.
    const std::vector<std::string> &pieces() const { return pieces_; }

    // How many times read_line was called.
    int reads() const { return reads_; }

    EngineHost record{};

private:
    static int32_t read_line(void *context, char *buffer, int32_t capacity);
    static int32_t print_formatted(void *context, const char *format, va_list args);

    std::string input_;
    std::size_t position_ = 0;
    std::vector<std::string> pieces_;
    int reads_ = 0;
};

// Runs a conversation fed with input and returns everything it printed.
std::string run_conversation(const std::string &input);

// Returns the output with the start-up lines (banner and book message) removed.
std::string after_startup(const std::string &output);
