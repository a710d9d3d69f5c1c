// The UCI front end as a WebAssembly module, for the package's worker: the same src/frontend/uci.cpp
// as the native pocketknight-uci, its lines handed in through two buffers in the module's memory
// and its output handed out, one printed piece at a time, through an imported function.
//
// The worker plays the part of the native program's input reader: while a search runs it takes
// the lines that arrived (through a shared buffer) at each clock poll and gives them to
// uci_accept, as the reader thread does natively; the rest wait for uci_execute.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform_wasm.h"
#include "port.h"
#include "uci.h"

#define PK_EXPORT(name) extern "C" __attribute__((export_name(#name)))

// Takes one printed piece of output (not NUL-terminated).
extern "C" __attribute__((import_module("pocketknight"), import_name("output"))) void worker_output(const char *text,
                                                                                                    int length);
// Called when an open-ended search ends before its stop: the worker returns once the search may
// give its move (uci_search_released), or at once when it is to hold the move back itself.
extern "C" __attribute__((import_module("pocketknight"), import_name("wait"))) void worker_wait();
// Called as the search of a go begins, once the lines the go printed before it are out.
extern "C" __attribute__((import_module("pocketknight"), import_name("searching"))) void worker_searching();

namespace {

// A longer line is cut here: a position line with a game of several thousand half-moves fits.
constexpr int LINE_CAPACITY_BYTES = 64 * 1024;
constexpr int BOOK_CAPACITY = 256 * 1024;
// Room for one printed piece: an info line with the longest principal variation fits.
constexpr int PIECE_CAPACITY = 1024;

// Two line buffers: one for the line being carried out (a go holds its line while it searches),
// one for the lines that arrive meanwhile and go to uci_accept.
char execute_line[LINE_CAPACITY_BYTES];
char accept_line[LINE_CAPACITY_BYTES];
char book_buffer[BOOK_CAPACITY];
char piece[PIECE_CAPACITY];
EngineHost host;

// Formats one piece of the engine's output and hands it to the worker.
std::int32_t print_formatted(void *, const char *format, va_list args) {
    int n = std::vsnprintf(piece, sizeof piece, format, args);
    if (n < 0) return n;
    worker_output(piece, n < PIECE_CAPACITY ? n : PIECE_CAPACITY - 1);
    return n;
}

// The C library's fmemopen, which reads the book from memory, takes its FILE from the heap, and
// nothing else does: the heap is this one block, so the module carries no general allocator.
alignas(16) unsigned char heap_block[4096];
bool heap_block_used = false;

}  // namespace

// Returns the heap block when it is free and size fits, else null.
extern "C" void *malloc(std::size_t size) {
    if (heap_block_used || size > sizeof heap_block) return nullptr;
    heap_block_used = true;
    return heap_block;
}

// Returns the heap block, zeroed, as malloc does for count * size bytes.
extern "C" void *calloc(std::size_t count, std::size_t size) {
    if (size != 0 && count > sizeof heap_block / size) return nullptr;
    void *block = malloc(count * size);
    if (block != nullptr) std::memset(block, 0, count * size);
    return block;
}

// Gives the heap block back.
extern "C" void free(void *block) {
    if (block == heap_block) heap_block_used = false;
}

// Keeps the heap block when size still fits it; nothing else is ever allocated.
extern "C" void *realloc(void *block, std::size_t size) {
    if (block == nullptr) return malloc(size);
    return block == heap_block && size <= sizeof heap_block ? block : nullptr;
}

// Returns the buffer for the line uci_execute_line carries out, and the one for uci_accept_line.
PK_EXPORT(uci_execute_buffer) char *uci_execute_buffer() { return execute_line; }
PK_EXPORT(uci_accept_buffer) char *uci_accept_buffer() { return accept_line; }

// Returns the capacity of each line buffer, its NUL included.
PK_EXPORT(uci_line_capacity) int uci_line_capacity() { return LINE_CAPACITY_BYTES; }

// Returns the buffer the worker copies the opening book's text into, and its capacity.
PK_EXPORT(uci_book_buffer) char *uci_book_buffer() { return book_buffer; }
PK_EXPORT(uci_book_capacity) int uci_book_capacity() { return BOOK_CAPACITY; }

// Makes the first `length` bytes of the book buffer the book the UCI front end opens (none for 0);
// called before the first line.
PK_EXPORT(uci_set_book) void uci_set_book(int length) {
    platform_set_book_text(length > 0 && length <= BOOK_CAPACITY ? book_buffer : nullptr, length);
}

// Starts a conversation: the output path, fresh keys, the start position, the default options.
PK_EXPORT(uci_start) void uci_start() {
    host.print_formatted = &print_formatted;
    active_host = &host;
    uci_wait_hook = &worker_wait;
    uci_search_hook = &worker_searching;
    uci_begin();
}

// Takes the line in the accept buffer as it arrives; returns UCI_ANSWERED or UCI_QUEUED.
PK_EXPORT(uci_accept_line) int uci_accept_line() { return uci_accept(accept_line); }

// Carries out the queued line in the execute buffer; returns 0 after quit, else 1.
PK_EXPORT(uci_execute_line) int uci_execute_line() { return uci_execute(execute_line); }

// Returns 1 when the search that is running may give its move.
PK_EXPORT(uci_released) int uci_released() { return uci_search_released(); }

// Returns the seed the game under way plays a level by, and sets it (not 0): what a fresh copy of
// the engine is given to carry the game on.
PK_EXPORT(uci_get_game_seed) std::uint32_t uci_get_game_seed() { return uci_game_seed(); }
PK_EXPORT(uci_put_game_seed) void uci_put_game_seed(std::uint32_t seed) { uci_set_game_seed(seed); }
