# Zorvane — `make play` to play, `make test` to run the whole suite.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# WERROR=ON turns every compiler warning into an error (.ci/run passes what CI asks for).
WERROR ?= OFF

.PHONY: play test deps configure build sanitize tsan bench contact-sheet install package clean

play: build
	./$(BUILD)/zorvane

# ctest runs each test in its own process; the second pass runs the whole suite shuffled in one
# process, so a test that leaves state behind for the next one (or needs a fresh process) shows.
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600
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
	SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ./build-tsan/tests/zorvane_tests --gtest_shuffle --gtest_brief=1

bench: build
	@for b in $(BUILD)/bench/*; do echo "== $$b"; SDL_VIDEODRIVER=offscreen $$b; done

contact-sheet: build
	/usr/bin/python3 assets/contact_sheet.py --assets $(BUILD)/assets --out $(BUILD)/contact-sheet.png
	@echo "wrote $(BUILD)/contact-sheet.png"

# Installs into PREFIX (default /usr/local): binary, assets, desktop entry, icons, metainfo, man page.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# A .deb in $(BUILD)/package, its dependencies computed from the binary.
package: build
	cd $(BUILD) && cpack -G DEB
	@ls $(BUILD)/package/*.deb

clean:
	rm -rf $(BUILD) build-asan build-tsan
