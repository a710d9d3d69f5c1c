// What the UCI program needs from the system's threads: two locks, one condition for the line
// queue, the input reader's thread, and standard streams fit for a GUI's pipes.
//
// uci_threads_std.cpp gives them with the C++ library's threads. Windows builds take
// uci_threads_win32.cpp, over Win32's own: the default mingw-w64 compilers (the win32 thread
// model) have no std::thread, std::mutex or std::condition_variable, and the posix model would
// bring winpthread into the program.
#pragma once

// The two locks; neither may be taken twice by one thread.
enum class Guarded {
    queue,   // the line queue, and every call of uci_accept
    output,  // one printed piece at a time
};

// Takes the lock of g, waiting while another thread holds it.
void take_lock(Guarded g);

// Gives the lock of g back.
void give_lock(Guarded g);

// Holds the lock of g for the scope it lives in.
class Hold {
public:
    explicit Hold(Guarded g) : guarded_(g) { take_lock(g); }
    ~Hold() { give_lock(guarded_); }
    Hold(const Hold &) = delete;
    Hold &operator=(const Hold &) = delete;

private:
    Guarded guarded_;
};

// Waits, holding the queue lock, until announce_queue_change is called (or spuriously); the lock
// is given up while waiting and held again on return.
void wait_for_queue_change();

// Wakes every thread in wait_for_queue_change.
void announce_queue_change();

// Starts body on a thread of its own that is never joined; returns false when it cannot.
bool start_detached_thread(void (*body)());

// Waits at most ms milliseconds for the thread of start_detached_thread to end. On Windows a
// process that ends while a thread of its own is still blocked in a read has that thread torn
// down, and Wine may kill the whole process for it: a client that closes the pipe after quit
// then sees the program die by a signal instead of ending with status 0.
void wait_for_detached_thread(int ms);

// Sets standard input and output up for the pipes of a GUI: on Windows binary, so that a line
// read ends at LF with any CR before it dropped by the reader, and "\n" is written as it is.
void prepare_standard_streams();
