/* The run-time of setjmp/longjmp lowered onto WebAssembly exceptions. Each setjmp call gets an
 * identifier stored in its jmp_buf and recorded, with the label of its return point, in a table
 * the calling function keeps; a longjmp throws the jmp_buf and the value, and the catching frame
 * looks the identifier up to find where to resume. */
#include <setjmp.h>
#include <stdint.h>
#include <stdlib.h>

typedef struct {
    uint32_t id;
    uint32_t label;
} SetjmpEntry;

static uint32_t temp_return;
static uint32_t last_id;

/* The second result of saveSetjmp (the table's size) travels through this word. */
uint32_t getTempRet0(void) { return temp_return; }
void setTempRet0(uint32_t value) { temp_return = value; }

/* Records a new setjmp of env returning at label in table (size entries, the last one free);
 * returns the table, grown when it was full, and its size through setTempRet0. */
SetjmpEntry *saveSetjmp(uint32_t *env, uint32_t label, SetjmpEntry *table, uint32_t size) {
    *env = ++last_id;
    for (;;) {
        for (uint32_t i = 0; i < size; ++i) {
            if (table[i].id != 0) continue;
            table[i].id = last_id;
            table[i].label = label;
            table[i + 1].id = 0;
            temp_return = size;
            return table;
        }
        size *= 2;
        table = (SetjmpEntry *)realloc(table, sizeof(SetjmpEntry) * (size + 1));
        if (table == NULL) abort();
    }
}

/* Returns the label recorded for identifier id in table, or 0 when this frame did not set it. */
uint32_t testSetjmp(uint32_t id, const SetjmpEntry *table, uint32_t size) {
    for (uint32_t i = 0; i < size && table[i].id != 0; ++i)
        if (table[i].id == id) return table[i].label;
    return 0;
}

static struct {
    void *env;
    int value;
} long_jump_arguments;

/* Throws the long jump to env with value as a WebAssembly exception (tag 1, C's longjmp). */
void __wasm_longjmp(void *env, int value) {
    long_jump_arguments.env = env;
    long_jump_arguments.value = value;
    __builtin_wasm_throw(1, &long_jump_arguments);
}

/* Never called: its setjmp makes the compiler define the longjmp tag in this file, which the
 * throw above refers to. */
int long_jump_tag_anchor(jmp_buf env, void (*callee)(void)) {
    if (setjmp(env) != 0) return 1;
    callee();
    return 0;
}
