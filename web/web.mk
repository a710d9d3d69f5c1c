# The engine in the browser, included by the Makefile:
#   make web        build the static site into build-web (the module's objects go to build-wasm)
#   make serve-web  build it and serve build-web on 127.0.0.1:$(PORT), 8000 unless PORT is set
#   make npm-pack   build the npm package of the UCI engine: build-npm/pocketknight-<version>.tgz
#   make clean-web  remove them all
.PHONY: web serve-web npm-pack clean-web

PORT ?= 8000

web:
	cmake -S web -B build-wasm -G Ninja -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/wasm32-wasi.cmake -DPK_SITE_DIR=$(CURDIR)/build-web
	cmake --build build-wasm -j $(JOBS)

serve-web: web
	python3 -m http.server --bind 127.0.0.1 --directory build-web $(PORT)

# The package's files are staged in build-wasm/npm/package by the web build; npm packs them.
npm-pack: web
	mkdir -p build-npm
	cd build-wasm/npm/package && npm pack --pack-destination $(CURDIR)/build-npm

clean-web:
	rm -rf build-wasm build-web build-npm
