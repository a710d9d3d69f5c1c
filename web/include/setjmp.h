/* setjmp and longjmp for WebAssembly, which wasi-libc does not declare. Built with
 * -mllvm -wasm-enable-sjlj, the compiler turns each setjmp into bookkeeping calls and each
 * longjmp into a WebAssembly exception that the calling frame of setjmp catches; long_jump.c
 * holds the run-time functions those calls need. */
#ifndef POCKETKNIGHT_WEB_SETJMP_H
#define POCKETKNIGHT_WEB_SETJMP_H

#ifdef __cplusplus
extern "C" {
#endif

/* Room for the identifier the bookkeeping writes, with some to spare. */
typedef struct pocketknight_jmp_buf {
    void *words[4];
} jmp_buf[1];

int setjmp(jmp_buf env);
__attribute__((noreturn)) void longjmp(jmp_buf env, int value);

#ifdef __cplusplus
}
#endif

#endif
