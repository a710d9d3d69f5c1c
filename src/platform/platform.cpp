// The platform layer's shared part: the test seams, the path beside the executable and the reader
// of words and numbers.
#include "platform/platform.h"

#include <cstring>

#include "platform/system.h"

namespace {

std::uint32_t (*tick_source)() = nullptr;
const char *directory_override = nullptr;

// Writes the directory the book is looked for in, with its trailing separator, into out; returns its length or -1.
int executable_directory(char *out, int capacity) {
    if (directory_override == nullptr) return system_executable_directory(out, capacity);
    std::size_t n = std::strlen(directory_override);
    bool add_separator =
        n > 0 && !is_path_separator(directory_override[n - 1]);  // "dir" and "dir/" name the same place
    if (n + (add_separator ? 2 : 1) > static_cast<std::size_t>(capacity)) return -1;
    std::memcpy(out, directory_override, n);
    if (add_separator) out[n++] = PATH_SEPARATOR;
    out[n] = '\0';
    return static_cast<int>(n);
}

}  // namespace

std::uint32_t platform_tick() { return tick_source != nullptr ? tick_source() : system_tick(); }

void platform_set_tick_source(std::uint32_t (*source)()) { tick_source = source; }

void platform_set_executable_directory(const char *directory) { directory_override = directory; }

int platform_path_beside_executable(const char *file_name, char *path, int capacity) {
    int len = executable_directory(path, capacity);
    if (len < 0) return 0;
    std::size_t name_len = std::strlen(file_name);
    if (static_cast<std::size_t>(len) + name_len + 1 > static_cast<std::size_t>(capacity)) return 0;
    std::memcpy(path + len, file_name, name_len + 1);
    return 1;
}

const char *skip_blanks(const char *p) {
    while (is_blank(*p)) ++p;
    return p;
}

const char *word_end(const char *p) {
    while (*p != '\0' && !is_blank(*p)) ++p;
    return p;
}

bool word_is(const char *p, const char *end, const char *s) {
    std::size_t n = static_cast<std::size_t>(end - p);
    return std::strlen(s) == n && std::strncmp(p, s, n) == 0;
}

const char *read_integer(const char *p, const char *end, std::int32_t *value) {
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    if (p == end || !is_digit(*p)) return nullptr;
    // The magnitude stops growing once it is past the 32-bit range: it saturates whatever follows.
    std::int64_t n = 0;
    for (; p < end && is_digit(*p); ++p)
        if (n <= INT32_MAX) n = n * 10 + (*p - '0');
    if (negative) n = -n;
    *value = n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(n);
    return p;
}
