# Zorvane — `make play` to play, `make test` to run the whole suite.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: play test deps configure build sanitize bench contact-sheet install package clean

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
	rm -rf $(BUILD) build-asan
