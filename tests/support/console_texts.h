// Texts the console loop prints, exactly, for the end-to-end tests that compare whole transcripts.
#pragma once

#include <string>

// The eleven help lines.
inline const std::string kHelp =
    "on - computer plays for the side to move\n"
    "off - computer stops playing\n"
    "st n - search for n seconds per move\n"
    "sd n - search n ply per move\n"
    "undo - takes back a move\n"
    "new - starts a new game\n"
    "d - display the board\n"
    "bench - run the built-in benchmark\n"
    "bye - exit the program\n"
    "xboard - switch to XBoard mode\n"
    "Enter moves in coordinate notation, e.g., e2e4, e7e8Q\n";

// The answer to bye.
inline const std::string kFarewell = "Share and enjoy!\n";
