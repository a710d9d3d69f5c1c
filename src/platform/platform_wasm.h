// What the browser build adds to the platform layer: the opening book held in memory.
#pragma once

// Makes the book the `length` bytes of text at `text` (kept, not copied); a null text means no book.
void platform_set_book_text(const char *text, int length);
