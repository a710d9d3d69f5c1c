# A thin layer over CMake for the usual tasks; CMake and CTest do the work.
#   make play      build (Release) and start the console engine
#   make test      build and run every test but the long soak (label long, run on demand)
#   make test-long run the long soak as well
#   make sanitize  build and test with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan)
#   make clang     build and test with clang, warnings as errors (build-clang)
#   make web       build the page and the engine in WebAssembly into build-web (objects in build-wasm)
#   make serve-web serve build-web on 127.0.0.1:$(PORT) (8000 unless PORT is set)
# With CI set in the environment, warnings are errors in the plain build too (clang: always).

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
WERROR := $(if $(CI),ON,OFF)
CONFIGURE := cmake -S . -G Ninja

# Sanitizer reports end the program with a failure, leaks included.
export ASAN_OPTIONS ?= abort_on_error=1:halt_on_error=1:detect_leaks=1:strict_string_checks=1
export UBSAN_OPTIONS ?= halt_on_error=1:print_stacktrace=1

.PHONY: all build play test test-long sanitize clang clean web serve-web

all: build

build:
	$(CONFIGURE) -B build -DCMAKE_BUILD_TYPE=Release -DPOCKETKNIGHT_WERROR=$(WERROR)
	cmake --build build -j $(JOBS)

play: build
	./build/pocketknight

test: build
	ctest --test-dir build --output-on-failure -j $(JOBS) -LE long

test-long: build
	ctest --test-dir build --output-on-failure -j $(JOBS)

# Warnings stay warnings here: the instrumentation makes g++ report false maybe-uninitialized
# warnings in library headers; the plain and clang builds hold the code to -Werror.
sanitize:
	$(CONFIGURE) -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPOCKETKNIGHT_SANITIZE=ON -DPOCKETKNIGHT_WERROR=OFF
	cmake --build build-asan -j $(JOBS)
	ctest --test-dir build-asan --output-on-failure -j $(JOBS) -LE slow

clang:
	$(CONFIGURE) -B build-clang -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DPOCKETKNIGHT_WERROR=ON
	cmake --build build-clang -j $(JOBS)
	ctest --test-dir build-clang --output-on-failure -j $(JOBS) -LE slow

web:
	cmake -S web -B build-wasm -G Ninja -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/wasm32-wasi.cmake -DPK_SITE_DIR=$(CURDIR)/build-web
	cmake --build build-wasm -j $(JOBS)

PORT ?= 8000
serve-web: web
	python3 -m http.server --bind 127.0.0.1 --directory build-web $(PORT)

clean:
	rm -rf build build-asan build-clang build-wasm build-web
