# Wraps the CMake presets. `make test` is what CI runs. `make build` is the
# debuggable build (build/, RelWithDebInfo); `make run`, `make package` and an
# install use the optimised one (build-release/, Release).
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60

.PHONY: all deps build build-asan build-release test test-asan run package bench user-cost \
	fuzz check-valgrind web serve-web test-web windows test-windows windows-package clean

all: build

deps:
	@scripts/install-deps

build: deps
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)

build-asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)

build-release: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

test: build
	ctest --preset default -j $(JOBS)

test-asan: build-asan
	ctest --preset asan -j $(JOBS)

run: build-release
	@scripts/run

# build-release/zidozizivaz_VERSION_ARCH.deb, stripped, installing under /usr.
package: build-release
	cmake --build --preset release --target package

bench: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target zidozizivaz_bench
	build-release/bin/zidozizivaz_bench

# What a running saver costs: our host and XScreenSaver's galaxy and deco under
# Xvfb (bench/user-cost; several minutes). Not part of `make test`.
user-cost: build-release
	@scripts/install-deps xscreensaver-data
	bench/user-cost

fuzz: deps
	@FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/fuzz

check-valgrind: build
	@scripts/check-valgrind

# The page, build-web/page/: the module as WebAssembly, built with Debian's emscripten. CMake
# says that the module's loadable image becomes an archive there, which nothing uses.
web: deps
	cmake --preset web -Wno-dev >/dev/null
	cmake --build --preset web -j $(JOBS)

serve-web: web
	@echo "serve-web: the saver's page is at http://127.0.0.1:8000/ (Ctrl-C stops it)"
	python3 -m http.server --bind 127.0.0.1 --directory build-web/page 8000

# The page in headless Chromium against the headless host's frames.
test-web: build web
	@scripts/test-web

# The .scr, build-windows/ZIDoziziZivaz.scr: cross-built for 64-bit Windows with Debian's
# mingw-w64 (docs/windows.md).
windows: deps
	cmake --preset windows >/dev/null
	cmake --build --preset windows -j $(JOBS)

# Its tests under wine, on an Xvfb of their own, against the Linux build's headless frames.
test-windows: build windows
	ctest --preset windows -j $(JOBS)

# build-windows/zidozizivaz-VERSION-windows-x86_64.zip: the .scr, LICENSE and README.txt.
windows-package: windows
	cmake --build --preset windows --target windows-package

clean:
	rm -rf build build-asan build-release build-fuzz build-web build-windows out
