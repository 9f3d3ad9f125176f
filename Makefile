# The two commands of the README, and the rest of the daily work.
#   make play   installs what is needed, builds and starts the game
#   make test   installs what is needed, builds and runs every test
# Parallel jobs: one per core, fewer when free memory is short (scripts/jobs.sh).
# Set it by hand with `make test JOBS=2`.
ifeq ($(origin JOBS),undefined)
JOBS := $(shell bash scripts/jobs.sh)
endif
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 60

.PHONY: all deps build play test layers sanitize bench dev fuzz previews format format-check clean tuning-table package web web-serve web-test web-bench

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	@cmake --build build -j $(JOBS)

play: build
	./build/src/raft

test: build
	ctest --test-dir build --output-on-failure -j $(JOBS)

# Names every include under src/ that climbs to a floor above its own, or inside game/ to a
# subsystem folder above its own, by the orders in src/layers.txt (the ones the build's
# libraries follow). `make layers ONLY=floors` or `ONLY=game` checks one of the two alone.
# The packages first: CI runs this before anything else, and a fresh machine may have no
# python3 yet.
layers: deps
	@/usr/bin/python3 scripts/layers.py $(if $(ONLY),--only $(ONLY))

# The tests once more in a development build under AddressSanitizer and
# UndefinedBehaviorSanitizer; the benchmarks are compiled there too, so they keep building.
sanitize: deps
	@cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRAFT_SANITIZE=ON -DRAFT_DEVELOPMENT=ON -DRAFT_BUILD_BENCH=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir build-asan --output-on-failure -j $(JOBS)

# Every step runs, one a line, even after one has failed, so each figure is printed; the
# last line names the steps that failed and fails if any did.
BENCH_STEP = @bash bench/step.sh build-bench/failed-steps

BENCH_CONFIGURE = cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DRAFT_BUILD_BENCH=ON -DRAFT_BUILD_TESTS=OFF >/dev/null

bench: deps
	@$(BENCH_CONFIGURE)
	@cmake --build build-bench -j $(JOBS)
	$(BENCH_STEP) --start
	$(BENCH_STEP) taskset -c 0 ./build-bench/bench/raft_bench
	$(BENCH_STEP) bash bench/window_startup.sh build-bench/src/raft
	$(BENCH_STEP) bash bench/window_vs_bare.sh build-bench/src/raft build-bench/bench/bare_window
	$(BENCH_STEP) bash bench/window_cpu_vs_bare.sh build-bench/src/raft build-bench/bench/bare_loop
	$(BENCH_STEP) taskset -c 0 bash bench/memory_ten_hours.sh build-bench/src/raft
	$(BENCH_STEP) bash bench/autoplay_month.sh build-bench/src/raft
	$(BENCH_STEP) --verdict

# A development build: the debug panel's switches and the script command `set`.
dev: deps
	@cmake -S . -B build-dev -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAFT_DEVELOPMENT=ON >/dev/null
	@cmake --build build-dev -j $(JOBS)

# The libFuzzer targets in fuzz/, built with clang with the whole game instrumented, each
# run for FUZZ_SECONDS on a scratch copy of its seed corpus; a crash fails the target.
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRAFT_BUILD_FUZZ=ON -DRAFT_BUILD_TESTS=OFF >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash fuzz/run.sh build-fuzz

# Pictures of the game's models to look at by eye, drawn offscreen into DIR:
#   make previews DIR=/tmp/previews [MODELS="crew sharks"]
previews:
	@test -n "$(DIR)" || { echo 'make previews: say where the pictures go, e.g. make previews DIR=/tmp/previews' >&2; exit 2; }
	@$(MAKE) --no-print-directory build
	./build/tools/raft_previews "$(DIR)" $(MODELS)

# A Debian package of the game for a desktop (build/brinmoor_<version>_<arch>.deb): the game,
# its desktop entry, icons and metainfo. `make test` builds and checks one too.
package: build
	@cd build && cpack -G DEB

# The game for the browser, in build-web/: index.html, raft.js, raft.wasm and raft.data (the
# fonts). The libraries are built once for Emscripten by scripts/build-web-deps.sh. CMake
# keeps what pkg-config found, so a build configured against another prefix starts afresh.
WEB_ENV = NODE_PATH=/usr/share/nodejs NODE_OPTIONS=--no-experimental-fetch
web:
	@JOBS=$(JOBS) bash scripts/build-web-deps.sh
	@prefix="$$(bash scripts/build-web-deps.sh --prefix)" && \
	  if ! grep -qsx "CMAKE_PREFIX_PATH:UNINITIALIZED=$$prefix" build-web/CMakeCache.txt; then \
	    rm -f build-web/CMakeCache.txt; \
	  fi && \
	  $(WEB_ENV) emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release -DRAFT_WEB=ON \
	    -DCMAKE_PREFIX_PATH="$$prefix" -DCMAKE_FIND_ROOT_PATH="$$prefix" >/dev/null
	@$(WEB_ENV) cmake --build build-web -j $(JOBS)

# The browser build's tests, in Debian's Chromium (headless) against the served build-web/
# (the page built for them in build-web/page-tests/, the player's page beside it):
# the first frame, and its picture against the desktop renderer's, a drag that catches and a
# reload that keeps it, a finger's sweep and tap, an upgrade clicked, the page turned and
# resized, F11 through the browser's fullscreen, a damaged save kept aside, the browser's
# language, a second tab refused; the store link's new tab, analytics in the console,
# notifications, the sponsor break; the sound after the first gesture. Installs chromium and
# the npm driver it needs.
web-test: web
	@$(WEB_ENV) cmake --build build-web -j $(JOBS) --target raft_page_tests
	bash scripts/web-test.sh build-web

# The browser build's benchmarks (not run in CI), each step run, one a line, as in
# `make bench`, and the last line fails if any did: the frame step natively against the
# browser's (the step programs are built outside `make web`'s own targets); then the page at
# the last raft under attack in headless Chromium, its frame rate, then its memory over
# WEB_BENCH_MINUTES of play (a short stretch by default; the hour is
# `make web-bench WEB_BENCH_MINUTES=60`), on a save the development build makes.
WEB_BENCH_STEP = @BENCH_NAME=web-bench bash bench/step.sh build-web/failed-steps
WEB_BENCH_MINUTES ?= 3

web-bench: web dev
	@$(BENCH_CONFIGURE)
	@cmake --build build-bench -j $(JOBS) --target frame_step
	@$(WEB_ENV) cmake --build build-web -j $(JOBS) --target frame_step raft_page_tests
	$(WEB_BENCH_STEP) --start
	$(WEB_BENCH_STEP) bash bench/web_step.sh build-bench/bench/frame_step build-web
	$(WEB_BENCH_STEP) bash bench/web_page.sh build-web $(WEB_BENCH_MINUTES) build-dev/src/raft
	$(WEB_BENCH_STEP) --verdict

# Serves build-web/ on this machine only: http://127.0.0.1:8080/
web-serve:
	python3 -m http.server --bind 127.0.0.1 --directory build-web 8080

format:
	@git ls-files '*.cpp' '*.hpp' | xargs clang-format -i

format-check:
	@git ls-files '*.cpp' '*.hpp' | xargs clang-format --dry-run --Werror

clean:
	rm -rf build build-asan build-bench build-dev build-fuzz build-web build-web-bench

# Rewrites the README's table of tuning keys from the game's own description of them.
tuning-table: build
	@bash scripts/tuning-table.sh build/src/raft README.md
