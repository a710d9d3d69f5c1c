// The platform services on Windows: the system tick, the host executable's
// path and wide file names. Paths pass through the narrow form the engine
// uses (wcstombs / mbstowcs) and are opened by their wide form (_wfopen).
#include "platform/platform.h"
#include "platform/system.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include <windows.h>

const char PATH_SEPARATOR = '\\';

bool is_path_separator(char c) { return c == '\\' || c == '/'; }

std::uint32_t system_tick() { return static_cast<std::uint32_t>(GetTickCount()); }

int system_executable_directory(char *out, int capacity) {
    // No module handle: the executable of the process, not this library.
    wchar_t exe[PLATFORM_PATH_CAPACITY];
    DWORD n = GetModuleFileNameW(nullptr, exe, PLATFORM_PATH_CAPACITY);
    if (n == 0 || n >= static_cast<DWORD>(PLATFORM_PATH_CAPACITY)) return -1;  // unknown or cut short
    exe[n] = L'\0';
    wchar_t *backslash = std::wcsrchr(exe, L'\\');
    if (backslash == nullptr) return -1;
    backslash[1] = L'\0';
    std::size_t len = std::wcstombs(out, exe, static_cast<std::size_t>(capacity));
    if (len == static_cast<std::size_t>(-1) || len >= static_cast<std::size_t>(capacity))
        return -1;  // not convertible or no room for the NUL
    return static_cast<int>(len);
}

std::FILE *platform_open_for_reading(const char *path) {
    wchar_t wide[PLATFORM_PATH_CAPACITY];
    std::size_t len = std::mbstowcs(wide, path, PLATFORM_PATH_CAPACITY);
    if (len == static_cast<std::size_t>(-1) || len >= static_cast<std::size_t>(PLATFORM_PATH_CAPACITY)) return nullptr;
    return _wfopen(wide, L"r");
}
