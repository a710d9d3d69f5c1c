// The platform services on POSIX systems.
#include "platform/platform.h"
#include "platform/system.h"

#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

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
