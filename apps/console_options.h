// The console hosts' command line: --help, --version, and a clear word for anything else.
#pragma once

#include <cstdio>
#include <cstring>

// Answers the options in argv (argc > 1), printing `usage` for --help; returns the exit status:
// 0 for --help and --version, 2 for anything else, which is named on standard error before the usage.
inline int answer_console_options(int argc, char **argv, const char *usage) {
    auto is = [](const char *argument, const char *name) { return std::strcmp(argument, name) == 0; };
    auto known = [&](const char *argument) {
        return is(argument, "--help") || is(argument, "-h") || is(argument, "--version");
    };
    if (argc == 2 && is(argv[1], "--version")) {
        std::printf("pocketknight %s\n", POCKETKNIGHT_VERSION);
        return 0;
    }
    if (argc == 2 && known(argv[1])) {
        std::fputs(usage, stdout);
        return 0;
    }
    // Standard error, so that nothing of it reaches a GUI reading standard output.
    const char *wrong = known(argv[1]) ? argv[2] : argv[1];
    const bool option = wrong[0] == '-' && !known(wrong);
    std::fprintf(stderr, "pocketknight: %s %s\n", option ? "unknown option" : "unexpected argument", wrong);
    std::fputs(usage, stderr);
    return 2;
}
