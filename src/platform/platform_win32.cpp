// The platform services on Windows: the system tick, the host executable's
// path and wide file names. The engine's narrow paths are UTF-8, so that every
// directory name survives; they are opened by their wide form (_wfopen).
#include "platform/platform.h"
#include "platform/system.h"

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
    // The length includes the NUL; 0 when the name is not convertible or does not fit.
    int len = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, exe, -1, out, capacity, nullptr, nullptr);
    return len > 0 ? len - 1 : -1;
}

std::FILE *platform_open_for_reading(const char *path) {
    // A path that is not UTF-8 is taken in the system's ANSI code page, as a GUI may send it.
    wchar_t wide[PLATFORM_PATH_CAPACITY];
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, PLATFORM_PATH_CAPACITY) == 0)
        return nullptr;  // no room for it
    return _wfopen(wide, L"r");
}
