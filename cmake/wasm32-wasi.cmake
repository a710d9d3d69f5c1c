# Compiles for WebAssembly with Debian's clang 14 and its wasm32-wasi target: wasi-libc for the C
# library, libc++-14-dev-wasm32 for the C++ headers and libclang-rt-14-dev-wasm32 for the builtins.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)

# The compiler checks link a static library: a module without an entry point would not link.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
