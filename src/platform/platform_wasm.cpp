// The platform services in a web browser: the page's clock and, with no file system, the
// opening book as text in memory that the page handed over.
#include "platform/platform_wasm.h"
#include "platform/platform.h"
#include "platform/system.h"

#include <ctime>

namespace {

const char *book_text = nullptr;
int book_length = 0;

}  // namespace

const char PATH_SEPARATOR = '/';

bool is_path_separator(char c) { return c == '/'; }

std::uint32_t system_tick() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::uint64_t ms =
        static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

int system_executable_directory(char *out, int capacity) {
    if (capacity < 2) return -1;
    out[0] = '/';
    out[1] = '\0';
    return 1;
}

void platform_set_book_text(const char *text, int length) {
    book_text = text;
    book_length = text != nullptr && length > 0 ? length : 0;
}

std::FILE *platform_open_for_reading(const char *) {
    if (book_length == 0) return nullptr;
    return fmemopen(const_cast<char *>(book_text), static_cast<std::size_t>(book_length), "r");
}
