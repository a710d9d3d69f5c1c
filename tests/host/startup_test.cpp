// The start-up, help and end of a conversation, through the scripted host.
#include <gtest/gtest.h>

#include "script_host.h"

namespace {

const char *const kHelp =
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

TEST(Startup, HelpThenByePrintsTheHelpLinesAndTheFarewell) {
    ScriptHost host("help\nbye\n");
    EXPECT_EQ(host.run(), 0);
    EXPECT_EQ(after_startup(host.output()), std::string(kHelp) + "Share and enjoy!\n");
}

}  // namespace
