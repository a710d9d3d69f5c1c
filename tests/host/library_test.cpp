// The shared library as a real host sees it: loaded at run time, Run found by
// name, nothing else exported; and the README's host example kept true.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "pocketknight/engine_host.h"

namespace {

const char *const kLibrary = POCKETKNIGHT_LIBRARY_PATH;

// Feeds the lines of `input` and collects the output, as a host of its own would.
struct Transcript {
    // The host's whole script. Every line the engine asks for is cut from this string, so the
    // engine sees the end of input once it is used up.
    std::string input;
    // Offset of the first byte not yet handed over; it only grows, and reaching input.size() means
    // the end of input.
    std::size_t position = 0;
    std::string output;

    // Hands over one line with its newline, or the rest of the input when no newline is left, and
    // returns 0 once nothing remains. For "e2e4\nd\nbye\n" the first three calls copy 5, 2 and 4
    // bytes, moving position to 5, 7 and 11.
    static int32_t read_line(void *context, char *buffer, int32_t capacity) {
        auto *self = static_cast<Transcript *>(context);
        if (self->position >= self->input.size()) return 0;
        std::size_t end = self->input.find('\n', self->position);
        std::size_t length = (end == std::string::npos ? self->input.size() : end + 1) - self->position;
        // One byte is kept for the terminator. A longer line is cut here, and its remainder comes
        // back from the next call because position advances only by what was copied.
        length = std::min(length, static_cast<std::size_t>(capacity - 1));
        self->input.copy(buffer, length, self->position);
        buffer[length] = '\0';
        self->position += length;
        return 1;
    }

    // The arguments arrive as a started va_list, hence vsnprintf. Pieces are appended with nothing
    // between them, so line breaks come only from the engine's own text.
    static int32_t print_formatted(void *context, const char *format, va_list args) {
        char text[1024];
        int n = std::vsnprintf(text, sizeof text, format, args);
        static_cast<Transcript *>(context)->output += text;
        return n;
    }
};

TEST(SharedLibrary, RunIsFoundByNameAndHoldsAConversation) {
    // RTLD_NOW resolves the library's undefined functions at once, so a missing one fails this
    // load rather than a later call. RTLD_LOCAL keeps its names out of the global scope, leaving
    // dlsym on the handle as the way to reach them.
    void *library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto run = reinterpret_cast<int32_t (*)(EngineHost *)>(dlsym(library, "Run"));
    ASSERT_NE(run, nullptr) << dlerror();
    EXPECT_EQ(dlsym(library, "engine_print"), nullptr);
    EXPECT_EQ(dlsym(library, "console_loop"), nullptr);

    // The library stays loaded between the rounds, so state left by the first could show in the
    // second. The first input ends with bye and must give the farewell; the second just runs out,
    // so its output must stop after the help text.
    for (const char *input : {"e2e4\nd\nbye\n", "help\n"}) {  // a second conversation on the same instance
        SCOPED_TRACE(input);
        Transcript transcript;
        transcript.input = input;
        EngineHost host{};
        host.host_context = &transcript;
        host.read_line = &Transcript::read_line;
        host.print_formatted = &Transcript::print_formatted;
        EXPECT_EQ(run(&host), 0);
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(transcript.output.rfind("\npocketknight\n", 0), 0u);
        if (transcript.input[0] == 'e') {
            EXPECT_NE(transcript.output.find("4  . . . . P . . .\n"), std::string::npos);
            EXPECT_TRUE(transcript.output.ends_with("\n   a b c d e f g h\n\nShare and enjoy!\n"));
        } else {
            EXPECT_TRUE(transcript.output.ends_with("Enter moves in coordinate notation, e.g., e2e4, e7e8Q\n"));
        }
    }
    EXPECT_EQ(dlclose(library), 0);
}

// Symbols the static linker itself may define in any shared object; they are not the engine's.
const std::set<std::string> kLinkerSymbols = {
    "_init", "_fini", "_edata", "_end", "__bss_start", "_DYNAMIC", "_GLOBAL_OFFSET_TABLE_"};

// Reads the dynamic symbol table with nm, which catches any stray export, not just names known
// beforehand.
TEST(SharedLibrary, RunIsTheOnlySymbolOfItsOwn) {
    std::string command = std::string("nm -D --defined-only '") + kLibrary + "' 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string listing;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) listing += line;
    // The exit status is checked before parsing, and since standard error is merged into the
    // listing, a failed nm explains itself in the message.
    ASSERT_EQ(pclose(pipe), 0) << listing;

    std::set<std::string> own;
    std::string run_type;
    std::istringstream lines(listing);
    std::string entry;
    while (std::getline(lines, entry)) {
        std::istringstream fields(entry);
        std::string address, type, name;
        // A defined symbol's line has the form "address type name". A line with fewer fields
        // leaves name empty and is skipped.
        fields >> address >> type >> name;
        if (name.empty()) continue;
        if (name == "Run") run_type = type;
        if (kLinkerSymbols.count(name) == 0) own.insert(name);
    }
    EXPECT_EQ(own, std::set<std::string>{"Run"}) << listing;
    EXPECT_EQ(run_type, "T") << "Run must be a plain function in the text section";
}

// Returns the whole content of a file of the source tree.
std::string read_source(const std::string &relative) {
    // A file that cannot be opened yields an empty string rather than an error, so callers must
    // check for that themselves.
    std::ifstream in(std::string(POCKETKNIGHT_SOURCE_DIR) + "/" + relative);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

TEST(Readme, TheHostExampleIsTheTestedOne) {
    const std::string example = read_source("tests/host/readme_host.c");
    ASSERT_FALSE(example.empty());
    // The closing fence must follow the example directly, so an extra or missing line at either
    // end of the README block fails as well.
    EXPECT_NE(read_source("README.md").find("```c\n" + example + "```\n"), std::string::npos)
        << "README.md must show tests/host/readme_host.c verbatim in a ```c block";
}

}  // namespace
