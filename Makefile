# Zorvane — `make play` to play, `make test` to run the whole suite.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# WERROR=ON turns every compiler warning into an error (.ci/run passes what CI asks for).
WERROR ?= OFF

.PHONY: play test deps configure build scores-serve sanitize tsan bench bench-peers contact-sheet install package format-check clean \
	reliability reliability-long fuzz-build fuzz fuzz-long crash-check crash-check-long \
	asset-sweep asset-sweep-long monkey monkey-long soak soak-long cli-check web web-serve web-test web-bench

play: build
	./$(BUILD)/zorvane

# ctest runs each test in its own process; then each test program (the engine's alone, then the
# rest) runs its tests shuffled in one process, so a test that leaves state behind for the next one
# (or needs a fresh process) shows.
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600
	SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ./$(BUILD)/tests/zorvane_engine_tests --gtest_shuffle --gtest_brief=1
	SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ./$(BUILD)/tests/zorvane_tests --gtest_shuffle --gtest_brief=1

deps:
	@./scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DZORVANE_WERROR=$(WERROR) $(CMAKE_FLAGS) > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Whole suite under AddressSanitizer + UndefinedBehaviorSanitizer (leak checks on; the sanitizer
# options and the suppressions of system-library leaks are built into the runner, tests/TestMain.cpp).
sanitize: deps
	@cmake -S . -B build-asan -DZORVANE_SANITIZE=ON -DZORVANE_BUILD_BENCH=OFF > /dev/null
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS) --timeout 900

# Whole suite under ThreadSanitizer, shuffled in one process, where threads meet across tests (the
# texture loader, the log, the main-thread queue). Options and suppressions are built into the
# runner, tests/TestMain.cpp.
tsan: deps
	@cmake -S . -B build-tsan -DZORVANE_TSAN=ON -DZORVANE_BUILD_BENCH=OFF > /dev/null
	cmake --build build-tsan -j $(JOBS)
	SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ./build-tsan/tests/zorvane_engine_tests --gtest_shuffle --gtest_brief=1
	SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ./build-tsan/tests/zorvane_tests --gtest_shuffle --gtest_brief=1

# The score server on 127.0.0.1:8787 with a SQLite file in $(BUILD)/scores/ (Ctrl-C stops it).
# Run as root it drops to SCORES_USER (default nobody), who owns that folder.
SCORES_USER ?= nobody
scores-serve: build
	@mkdir -p $(BUILD)/scores
	@if [ "$$(id -u)" -eq 0 ]; then chown $(SCORES_USER) $(BUILD)/scores; fi
	./$(BUILD)/zorvane-scores --listen 127.0.0.1:8787 --store sqlite:$(CURDIR)/$(BUILD)/scores/scores.db \
	    --assets $(CURDIR)/$(BUILD)/assets $$( [ "$$(id -u)" -eq 0 ] && echo --user $(SCORES_USER) )

bench: build
	@for b in $(BUILD)/bench/*; do echo "== $$b"; SDL_VIDEODRIVER=offscreen $$b; done

# The reference kit (same sprite scene and physics world in bare GLES 2, LÖVE, SFML, SDL_Renderer,
# Box2D, love.physics) run with this engine added, pinned and interleaved; prints its summary.
# PEERS_KIT points at the kit; its settings (PEERS_ROUNDS, PEERS_CPUS, ...) pass through.
PEERS_KIT ?= $(firstword $(wildcard ../shared/peers ../../shared/peers /work/shared/peers))
bench-peers: build
	@test -n "$(PEERS_KIT)" || { echo "no reference kit: set PEERS_KIT"; exit 1; }
	./scripts/install-deps.sh --peers
	ZEN_SRC=$(CURDIR) ZEN_BUILD=$(CURDIR)/$(BUILD) $(PEERS_KIT)/run.sh

contact-sheet: build
	/usr/bin/python3 assets/contact_sheet.py --assets $(BUILD)/assets --out $(BUILD)/contact-sheet.png
	@echo "wrote $(BUILD)/contact-sheet.png"

# Installs into PREFIX (default /usr/local): binary, assets, desktop entry, icons, metainfo, man page.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

# A .deb in $(BUILD)/package, its dependencies computed from the binary.
package: build
	cd $(BUILD) && cpack -G DEB
	@ls $(BUILD)/package/*.deb

# --- reliability checks (docs/RELIABILITY.md) ------------------------------------------------
# Each has a short form (CI runs `make reliability`) and a long form (`make reliability-long`).
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 600
CRASH_PURCHASES ?= 8
MONKEY_FRAMES ?= 200000
SOAK_SECONDS ?= 3600
SEED ?=
seed_arg = $(if $(SEED),--seed $(SEED),)

reliability: cli-check fuzz crash-check asset-sweep monkey soak

reliability-long: cli-check fuzz-long crash-check-long asset-sweep-long monkey-long soak-long

fuzz-build: deps
	@CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ_BUILD) -DZORVANE_FUZZ=ON -DZORVANE_BUILD_TESTS=OFF \
	    -DZORVANE_BUILD_BENCH=OFF > /dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_plist fuzz_json fuzz_settings fuzz_png fuzz_font fuzz_input fuzz_submission fuzz_replay

fuzz: build fuzz-build
	./scripts/reliability/fuzz.sh $(FUZZ_BUILD) $(BUILD)/assets $(BUILD)/fuzz 30

fuzz-long: build fuzz-build
	./scripts/reliability/fuzz.sh $(FUZZ_BUILD) $(BUILD)/assets $(BUILD)/fuzz $(FUZZ_SECONDS)

crash-check: build
	python3 scripts/reliability/crash_consistency.py --game $(BUILD)/zorvane --purchases 2 --workers 4 \
	    --out $(BUILD)/crash

crash-check-long: build
	python3 scripts/reliability/crash_consistency.py --game $(BUILD)/zorvane --purchases $(CRASH_PURCHASES) \
	    --workers 6 --out $(BUILD)/crash

asset-sweep: build
	python3 scripts/reliability/asset_sweep.py --game $(BUILD)/zorvane --assets $(BUILD)/assets \
	    --out $(BUILD)/sweep --sample 8 --frames 300 --jobs 4 $(seed_arg)

asset-sweep-long: build
	python3 scripts/reliability/asset_sweep.py --game $(BUILD)/zorvane --assets $(BUILD)/assets \
	    --out $(BUILD)/sweep --jobs 6 $(seed_arg)

# The game's log lines (and any sanitizer report) go to a file, shown when the run fails.
# The short form replays fixed seeds, so CI judges the same presses every time (SEED=N for another).
monkey: build
	./$(BUILD)/zorvane_reliability monkey --frames 20000 $(if $(SEED),--seed $(SEED),--seed 1) 2> $(BUILD)/monkey-log.txt \
	    || { tail -40 $(BUILD)/monkey-log.txt; exit 1; }

# The long monkey runs under AddressSanitizer and UndefinedBehaviorSanitizer.
monkey-long: deps
	@cmake -S . -B build-asan -DZORVANE_SANITIZE=ON -DZORVANE_BUILD_BENCH=OFF > /dev/null
	cmake --build build-asan -j $(JOBS) --target zorvane_reliability
	./build-asan/zorvane_reliability monkey --frames $(MONKEY_FRAMES) $(seed_arg) 2> build-asan/monkey-log.txt \
	    || { tail -40 build-asan/monkey-log.txt; exit 1; }

soak: build
	./$(BUILD)/zorvane_reliability soak --seconds 600 2> $(BUILD)/soak-log.txt \
	    || { tail -40 $(BUILD)/soak-log.txt; exit 1; }

soak-long: build
	./$(BUILD)/zorvane_reliability soak --seconds $(SOAK_SECONDS) 2> $(BUILD)/soak-log.txt \
	    || { tail -40 $(BUILD)/soak-log.txt; exit 1; }

# Every option with a missing, malformed or out-of-range value, run through the real binary.
cli-check: build
	./$(BUILD)/tests/zorvane_tests --gtest_filter='BinaryExit*:CommandLine*:InputScript*'

# --- the web version (README: "In a browser") -------------------------------------------------
# build-web/ is the folder to serve; its compile tree is build-web-obj/. The libraries come from
# Debian's source packages, built once into a cache outside the checkout (scripts/build-web-deps.sh).
WEB_BUILD ?= build-web
WEB_PORT ?= 8080
# The score server the web page's game sends to (make web SCORES_URL=https://scores.example); none by default.
SCORES_URL ?=
export NODE_PATH ?= /usr/share/nodejs

web: configure
	@./scripts/install-deps.sh --web
	@cmake --build $(BUILD) -j $(JOBS) --target zorvane_assets zorvane_desktop_files
	@mkdir -p $(WEB_BUILD)-obj && deps="$$(JOBS=$(JOBS) ./scripts/build-web-deps.sh | tail -1)" && \
	  emcmake cmake -S . -B $(WEB_BUILD)-obj -DCMAKE_BUILD_TYPE=Release -DZORVANE_WERROR=$(WERROR) \
	    -DZORVANE_WEB_DEPS="$$deps" > $(WEB_BUILD)-obj/configure.log 2>&1 || { cat $(WEB_BUILD)-obj/configure.log; exit 1; }
	cmake --build $(WEB_BUILD)-obj -j $(JOBS)
	/usr/bin/python3 web/package.py --game $(WEB_BUILD)-obj/out --assets $(BUILD)/assets \
	    --icons $(BUILD)/desktop/icons --out $(WEB_BUILD) --scores-url "$(SCORES_URL)"

# Serves build-web/ on 127.0.0.1 only (WEB_PORT, default 8080).
web-serve: web
	/usr/bin/python3 web/serve.py --root $(WEB_BUILD) --port $(WEB_PORT)

# The game in headless Chromium: the whole route with touches, progress kept over a reload and a
# browser restart, and pictures compared with the native headless build's; then the page's score
# client against the real score server.
web-test: web build
	/usr/bin/python3 web/test/web_test.py --root $(WEB_BUILD) --game $(BUILD)/zorvane --out $(WEB_BUILD)-obj/test
	/usr/bin/python3 web/test/web_scores_test.py --root $(WEB_BUILD) --build $(BUILD) --out $(WEB_BUILD)-obj/test-scores

# Sizes, bytes before the menu, load time, frame CPU against the native build, theme-change frames,
# memory over a climb (docs/web.md lists the figures).
web-bench: web build
	/usr/bin/python3 web/test/web_bench.py --root $(WEB_BUILD) --game $(BUILD)/zorvane --out $(WEB_BUILD)-obj/bench

# Fails when a C++ file differs from what clang-format writes (CI runs it).
format-check:
	./scripts/check-format.sh

clean:
	rm -rf $(BUILD) build-asan build-tsan $(FUZZ_BUILD) $(WEB_BUILD) $(WEB_BUILD)-obj
