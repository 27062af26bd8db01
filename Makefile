# Thin wrapper around CMake: `make` builds, `make run` starts the editor,
# `make test` builds with sanitizers and runs every test; `make windows` and
# `make test-windows` do the same for the Windows build (wine runs its tests);
# `make web` builds the page, `make run-web` serves it, `make test-web` tests
# it in headless Chromium, `make bench-web` gives its figures.
# `make dist` builds the release files into dist/, `make test-dist` builds
# them twice, compares, installs and runs each.
# make runs in the project's root (also under `make -C`), so the game
# directory of `make run` is named by GAMEDIR, the project root by default;
# without a game file there it runs on the demo game in $(BUILD)/demo.
BUILD      ?= build
TESTBUILD  ?= build-test
WINBUILD   ?= build-win
WEBBUILD   ?= build-web
DIST       ?= dist
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
GAMEDIR    ?= $(CURDIR)
PREFIX     ?=
MAKEFLAGS  += --no-print-directory

.PHONY: all deps run test install clean fuzz bench windows test-windows web run-web test-web bench-web \
        dist test-dist

all: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

deps:
	@tools/deps.sh

run: all
	@tools/run.sh $(BUILD) "$(GAMEDIR)"

test: deps
	@cmake -S . -B $(TESTBUILD) -DCMAKE_BUILD_TYPE=Debug -DOVS_SANITIZE=ON -DOVS_TESTS=ON >/dev/null
	@cmake --build $(TESTBUILD) -j $(JOBS)
	@cd $(TESTBUILD) && ctest --output-on-failure -j $(JOBS)

# The Windows build, cross-compiled with mingw-w64: $(WINBUILD)/ovsedit.exe.
# Its tests run under wine; the end-to-end ones drive ovsedit.exe under wine
# from the Linux harness.
windows:
	@tools/deps.sh windows
	@tools/windows.sh build $(WINBUILD) $(JOBS)

test-windows:
	@tools/deps.sh windows
	@tools/windows.sh test $(WINBUILD) $(JOBS)

# The page: $(WEBBUILD)/index.html and what it loads, built with emscripten.
# It runs from any static host; run-web serves it on 127.0.0.1.
web:
	@tools/deps.sh web
	@tools/web.sh build $(WEBBUILD) $(JOBS)

run-web:
	@tools/deps.sh web
	@tools/web.sh serve $(WEBBUILD) $(JOBS)

test-web: deps
	@tools/deps.sh web
	@tools/web.sh test $(WEBBUILD) $(JOBS)

bench-web: deps
	@tools/deps.sh web
	@tools/web.sh bench $(WEBBUILD) $(JOBS)

# The release files (the README's "Install" and "Releases"): the Debian
# package, the portable Linux program, the Windows zip, the page as a zip
# and SHA256SUMS, the same bytes from the same commit.
dist: deps
	@tools/deps.sh windows
	@tools/deps.sh web
	@tools/deps.sh dist
	@tools/dist.sh $(DIST) $(JOBS)

test-dist: dist
	@tools/test-dist.sh $(DIST) $(JOBS)

install: all
	@cmake --install $(BUILD) $(if $(PREFIX),--prefix "$(PREFIX)")

# Fuzzing (clang + libFuzzer) and benchmarks (Google Benchmark).
fuzz: deps
	@tools/fuzz.sh $(FUZZ_SECONDS)

bench: deps
	@tools/bench.sh

clean:
	@rm -rf $(BUILD) $(TESTBUILD) $(WINBUILD) $(WEBBUILD) $(WEBBUILD)-tree build-fuzz build-bench build-dist $(DIST)
