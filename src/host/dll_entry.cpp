// The library's entry routine on Windows. Loading and unloading need nothing
// of the engine: all its set-up happens inside Run.
#include <windows.h>

// Reports success for every notification (process and thread attach and detach) and does nothing else.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
