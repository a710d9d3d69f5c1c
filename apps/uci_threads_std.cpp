// The UCI program's threads from the C++ library (POSIX systems).
#include <condition_variable>
#include <mutex>
#include <thread>

#include "uci_threads.h"

namespace {

// Never destroyed: the reader may still be waiting for input when the program ends.
std::mutex &queue_lock = *new std::mutex;
std::mutex &output_lock = *new std::mutex;
std::condition_variable &queue_changed = *new std::condition_variable;

std::mutex &lock_of(Guarded g) { return g == Guarded::queue ? queue_lock : output_lock; }

}  // namespace

void take_lock(Guarded g) { lock_of(g).lock(); }

void give_lock(Guarded g) { lock_of(g).unlock(); }

void wait_for_queue_change() {
    std::unique_lock<std::mutex> held(queue_lock, std::adopt_lock);
    queue_changed.wait(held);
    held.release();  // the caller still holds the lock
}

void announce_queue_change() { queue_changed.notify_all(); }

bool start_detached_thread(void (*body)()) {
    std::thread(body).detach();
    return true;
}

// A blocked std::thread does not hold up _Exit here, so there is nothing to wait for.
void wait_for_detached_thread(int) {}

void prepare_standard_streams() {}
