/*
 * Stands in for the engine's console: the constructor puts two static callbacks and its own
 * address into the record, and each callback casts that context back to reach the input cursor or
 * the output pieces. A ScriptHost must therefore stay at its address while the record is in use.
 */
#include "script_host.h"

#include <cstdio>
#include <cstring>

ScriptHost::ScriptHost(std::string input) : input_(std::move(input)) {
    record.host_context = this;
    record.read_line = &ScriptHost::read_line;
    record.print_formatted = &ScriptHost::print_formatted;
}

int ScriptHost::run() { return Run(&record); }

std::string ScriptHost::output() const {
    std::string all;
    for (const auto &p : pieces_) all += p;
    return all;
}

int32_t ScriptHost::read_line(void *context, char *buffer, int32_t capacity) {
    auto *self = static_cast<ScriptHost *>(context);
    ++self->reads_;
    if (self->position_ >= self->input_.size() || capacity <= 1) return 0;
    // fgets: at most capacity - 1 bytes, stopping after a newline.
    int32_t n = 0;
    // With capacity 4, "e2e4\n" arrives as "e2e", then "4\n".
    while (n < capacity - 1 && self->position_ < self->input_.size()) {
        char c = self->input_[self->position_++];
        buffer[n++] = c;
        if (c == '\n') break;
    }
    buffer[n] = '\0';
    return 1;
}

int32_t ScriptHost::print_formatted(void *context, const char *format, va_list args) {
    auto *self = static_cast<ScriptHost *>(context);
    va_list copy;
    // Measuring consumes a va_list, so it gets the copy and args stays fresh for the formatting
    // pass.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    self->pieces_.push_back(text);
    return n;
}

std::string run_conversation(const std::string &input) {
    ScriptHost host(input);
    host.run();
    return host.output();
}

std::string after_startup(const std::string &output) {
    const std::string marker = "\"help\" displays a list of commands.\n\n";
    std::size_t at = output.find(marker);
    // Without the marker the output comes back whole; the book message is dropped only directly
    // after it.
    if (at == std::string::npos) return output;
    std::string rest = output.substr(at + marker.size());
    const std::string missing = "Opening book missing.\n";
    if (rest.compare(0, missing.size(), missing) == 0) rest = rest.substr(missing.size());
    return rest;
}
