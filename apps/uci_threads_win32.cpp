// The UCI program's threads from Win32: slim reader/writer locks, a condition variable and a
// thread started by the C run-time's _beginthreadex (so that its stdio is ready on that thread).
#include <fcntl.h>
#include <io.h>
#include <process.h>

#include <cstdint>
#include <cstdio>

#include <windows.h>

#include "uci_threads.h"

namespace {

SRWLOCK queue_lock = SRWLOCK_INIT;
SRWLOCK output_lock = SRWLOCK_INIT;
CONDITION_VARIABLE queue_changed = CONDITION_VARIABLE_INIT;

void (*thread_body)() = nullptr;
HANDLE thread_handle = nullptr;  // the started thread, for wait_for_detached_thread

SRWLOCK &lock_of(Guarded g) { return g == Guarded::queue ? queue_lock : output_lock; }

// Runs the body given to start_detached_thread.
unsigned __stdcall run_thread(void *) {
    thread_body();
    return 0;
}

}  // namespace

void take_lock(Guarded g) { AcquireSRWLockExclusive(&lock_of(g)); }

void give_lock(Guarded g) { ReleaseSRWLockExclusive(&lock_of(g)); }

void wait_for_queue_change() { SleepConditionVariableSRW(&queue_changed, &queue_lock, INFINITE, 0); }

void announce_queue_change() { WakeAllConditionVariable(&queue_changed); }

bool start_detached_thread(void (*body)()) {
    thread_body = body;
    std::uintptr_t handle = _beginthreadex(nullptr, 0, run_thread, nullptr, 0, nullptr);
    if (handle == 0) return false;
    thread_handle = reinterpret_cast<HANDLE>(handle);
    return true;
}

void wait_for_detached_thread(int ms) {
    if (thread_handle != nullptr) WaitForSingleObject(thread_handle, static_cast<DWORD>(ms));
}

void prepare_standard_streams() {
    // Text mode would turn "\r\n" into "\n" on the way in (and end the input at a Ctrl-Z byte) and
    // "\n" into "\r\n" on the way out; binary mode passes both through as the engine writes them.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}
