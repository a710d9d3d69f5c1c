# The engine in the browser, included by the Makefile:
#   make web        build the static site into build-web (the module's objects go to build-wasm)
#   make serve-web  build it and serve build-web on 127.0.0.1:$(PORT), 8000 unless PORT is set
#   make clean-web  remove both
.PHONY: web serve-web clean-web

PORT ?= 8000

web:
	cmake -S web -B build-wasm -G Ninja -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/wasm32-wasi.cmake -DPK_SITE_DIR=$(CURDIR)/build-web
	cmake --build build-wasm -j $(JOBS)

serve-web: web
	python3 -m http.server --bind 127.0.0.1 --directory build-web $(PORT)

clean-web:
	rm -rf build-wasm build-web
