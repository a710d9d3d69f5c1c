// The platform services on POSIX systems.
#include "platform/platform.h"

#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::uint32_t (*tick_source)() = nullptr;
const char *directory_override = nullptr;

// Returns the monotonic clock in milliseconds, truncated to 32 bits.
std::uint32_t system_tick() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::uint64_t ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                       static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
}

// Writes the directory of the running executable, with its trailing slash, into out; returns its length or -1.
int executable_directory(char *out, int capacity) {
    if (directory_override != nullptr) {
        std::size_t n = std::strlen(directory_override);
        bool add_slash = n > 0 && directory_override[n - 1] != '/';  // "dir" and "dir/" name the same place
        if (n + (add_slash ? 2 : 1) > static_cast<std::size_t>(capacity)) return -1;
        std::memcpy(out, directory_override, n);
        if (add_slash) out[n++] = '/';
        out[n] = '\0';
        return static_cast<int>(n);
    }
    char exe[PLATFORM_PATH_CAPACITY];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof exe)) return -1;  // unknown or cut short
    exe[n] = '\0';
    char *slash = std::strrchr(exe, '/');
    if (slash == nullptr) return -1;
    slash[1] = '\0';
    std::size_t len = static_cast<std::size_t>(slash + 1 - exe);
    if (len + 1 > static_cast<std::size_t>(capacity)) return -1;
    std::memcpy(out, exe, len + 1);
    return static_cast<int>(len);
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

std::FILE *platform_open_for_reading(const char *path) {
    std::FILE *file = std::fopen(path, "r");
    // POSIX opens a directory for reading, though nothing can be read from it; treat it as no file.
    struct stat info {};
    if (file != nullptr && (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode))) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}
