# Zorvane — `make play` to play, `make test` to run the whole suite.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: play test deps configure build sanitize bench bench-peers contact-sheet clean

play: build
	./$(BUILD)/zorvane

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

deps:
	@./scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Whole suite under AddressSanitizer + UndefinedBehaviorSanitizer (leak checks on; the sanitizer
# options and the suppressions of system-library leaks are built into the runner, tests/TestMain.cpp).
sanitize: deps
	@cmake -S . -B build-asan -DZORVANE_SANITIZE=ON -DZORVANE_BUILD_BENCH=OFF > /dev/null
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS) --timeout 900

bench: build
	@for b in $(BUILD)/bench/*; do echo "== $$b"; SDL_VIDEODRIVER=offscreen $$b; done

# The reference kit (same sprite scene and physics world in bare GLES 2, LÖVE, SFML, SDL_Renderer,
# Box2D, love.physics) run with this engine added, pinned and interleaved; prints its summary.
# PEERS_KIT points at the kit; its settings (PEERS_ROUNDS, PEERS_CPUS, ...) pass through.
PEERS_KIT ?= $(firstword $(wildcard ../shared/peers ../../shared/peers /work/shared/peers))
bench-peers: build
	@test -n "$(PEERS_KIT)" || { echo "no reference kit: set PEERS_KIT"; exit 1; }
	ZEN_SRC=$(CURDIR) ZEN_BUILD=$(CURDIR)/$(BUILD) $(PEERS_KIT)/run.sh

contact-sheet: build
	/usr/bin/python3 assets/contact_sheet.py --assets $(BUILD)/assets --out $(BUILD)/contact-sheet.png
	@echo "wrote $(BUILD)/contact-sheet.png"

clean:
	rm -rf $(BUILD) build-asan
