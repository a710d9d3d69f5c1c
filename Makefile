# A thin layer over CMake for the usual tasks; CMake and CTest do the work.
#   make play      build (Release) only the console engine and its book, and start it
#   make test      build and run every test but the long soak (label long, run on demand)
#   make test-long run the long soak as well
#   make sanitize  build and test with AddressSanitizer and UndefinedBehaviorSanitizer, assertions
#                  on, the slow tests included (build-asan)
#   make clang     build and test with clang, warnings as errors (build-clang)
#   make deb       build the Debian package build-deb/pocketknight_<version>_<arch>.deb
#   make windows-zip build the Windows releases build-win/pocketknight-<version>-win32.zip and
#                  -win64.zip with mingw-w64 (build-win/win32, build-win/win64)
# With CI set in the environment, warnings are errors in the plain build too (clang: always).

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
WERROR := $(if $(CI),ON,OFF)
CONFIGURE := cmake -S . -G Ninja

# Sanitizer reports end the program with a failure, leaks included.
export ASAN_OPTIONS ?= abort_on_error=1:halt_on_error=1:detect_leaks=1:strict_string_checks=1
export UBSAN_OPTIONS ?= halt_on_error=1:print_stacktrace=1

.PHONY: all build play test test-long sanitize clang deb windows-zip clean

all: build

build:
	$(CONFIGURE) -B build -DCMAKE_BUILD_TYPE=Release -DPOCKETKNIGHT_WERROR=$(WERROR) -DPOCKETKNIGHT_TESTS=ON
	cmake --build build -j $(JOBS)

# Playing needs no test library: a first configuration leaves the tests out, and a build
# directory that has them keeps them; only the console program, its library and book are built.
play:
	$(CONFIGURE) -B build -DCMAKE_BUILD_TYPE=Release -DPOCKETKNIGHT_WERROR=$(WERROR) \
	  $(if $(wildcard build/CMakeCache.txt),,-DPOCKETKNIGHT_TESTS=OFF)
	cmake --build build -j $(JOBS) --target pocketknight_console
	./build/pocketknight

test: build
	ctest --test-dir build --output-on-failure -j $(JOBS) -LE long

test-long: build
	ctest --test-dir build --output-on-failure -j $(JOBS)

# RelWithDebInfo without its -DNDEBUG: optimised, with line numbers, and every assert() checked.
KEEP_ASSERTS := -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g" \
	-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g"

# Warnings stay warnings here: the instrumentation makes g++ report false maybe-uninitialized
# warnings in library headers; the plain and clang builds hold the code to -Werror.
sanitize:
	$(CONFIGURE) -B build-asan $(KEEP_ASSERTS) -DPOCKETKNIGHT_SANITIZE=ON -DPOCKETKNIGHT_WERROR=OFF
	cmake --build build-asan -j $(JOBS)
	ctest --test-dir build-asan --output-on-failure -j $(JOBS) -LE long

clang:
	$(CONFIGURE) -B build-clang -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DPOCKETKNIGHT_WERROR=ON
	cmake --build build-clang -j $(JOBS)
	ctest --test-dir build-clang --output-on-failure -j $(JOBS) -LE slow

# The package installs under /usr as Debian's games do: the commands in /usr/games, the engine
# in /usr/lib/games/pocketknight, the book in /usr/share/games/pocketknight. umask 022: its
# directories and files get Debian's modes whatever the user's umask.
deb:
	$(CONFIGURE) -B build-deb -DCMAKE_BUILD_TYPE=Release -DPOCKETKNIGHT_WERROR=$(WERROR) -DPOCKETKNIGHT_TESTS=OFF \
	  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DCMAKE_INSTALL_PREFIX=/usr -DPOCKETKNIGHT_INSTALL_GAMESDIR=games \
	  -DPOCKETKNIGHT_INSTALL_PKGLIBDIR=lib/games/pocketknight
	cmake --build build-deb -j $(JOBS)
	cd build-deb && umask 022 && cpack -G DEB

# Each Windows build makes its zip; here both are written to build-win/.
windows-zip:
	$(CONFIGURE) -B build-win/win32 -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-i686.cmake \
	  -DPOCKETKNIGHT_WERROR=$(WERROR) -DPOCKETKNIGHT_TESTS=OFF -DPOCKETKNIGHT_PACKAGE_DIR=$(CURDIR)/build-win
	cmake --build build-win/win32 -j $(JOBS) --target windows_zip
	$(CONFIGURE) -B build-win/win64 -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-x86_64.cmake \
	  -DPOCKETKNIGHT_WERROR=$(WERROR) -DPOCKETKNIGHT_TESTS=OFF -DPOCKETKNIGHT_PACKAGE_DIR=$(CURDIR)/build-win
	cmake --build build-win/win64 -j $(JOBS) --target windows_zip

clean:
	rm -rf build build-asan build-clang build-deb build-win

# The engine in the browser: make web, make serve-web [PORT=8000], make clean-web.
include web/web.mk
