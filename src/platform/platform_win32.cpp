// The platform services on Windows: the system tick, the host executable's
// path and wide file names. Paths pass through the narrow form the engine
// uses (wcstombs / mbstowcs) and are opened by their wide form (_wfopen).
#include "platform/platform.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include <windows.h>

namespace {

std::uint32_t (*tick_source)() = nullptr;
const char *directory_override = nullptr;

// Writes the directory of the host executable, with its trailing backslash, into out as a narrow string; returns its length or -1.
int executable_directory(char *out, int capacity) {
    if (directory_override != nullptr) {
        std::size_t n = std::strlen(directory_override);
        bool add_backslash = n > 0 && directory_override[n - 1] != '\\' && directory_override[n - 1] != '/';
        if (n + (add_backslash ? 2 : 1) > static_cast<std::size_t>(capacity)) return -1;
        std::memcpy(out, directory_override, n);
        if (add_backslash) out[n++] = '\\';
        out[n] = '\0';
        return static_cast<int>(n);
    }
    // No module handle: the executable of the process, not this library.
    wchar_t exe[PLATFORM_PATH_CAPACITY];
    DWORD n = GetModuleFileNameW(nullptr, exe, PLATFORM_PATH_CAPACITY);
    if (n == 0 || n >= static_cast<DWORD>(PLATFORM_PATH_CAPACITY)) return -1;  // unknown or cut short
    exe[n] = L'\0';
    wchar_t *backslash = std::wcsrchr(exe, L'\\');
    if (backslash == nullptr) return -1;
    backslash[1] = L'\0';
    std::size_t len = std::wcstombs(out, exe, static_cast<std::size_t>(capacity));
    if (len == static_cast<std::size_t>(-1) || len >= static_cast<std::size_t>(capacity)) return -1;  // not convertible or no room for the NUL
    return static_cast<int>(len);
}

}  // namespace

std::uint32_t platform_tick() { return tick_source != nullptr ? tick_source() : static_cast<std::uint32_t>(GetTickCount()); }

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
    wchar_t wide[PLATFORM_PATH_CAPACITY];
    std::size_t len = std::mbstowcs(wide, path, PLATFORM_PATH_CAPACITY);
    if (len == static_cast<std::size_t>(-1) || len >= static_cast<std::size_t>(PLATFORM_PATH_CAPACITY)) return nullptr;
    return _wfopen(wide, L"r");
}
