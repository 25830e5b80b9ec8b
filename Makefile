# make run  : install what is missing, build and start the game
# make test : install what is missing, build with sanitizers and run the whole test suite; then build the
#             window and editor tests without sanitizers and run them once more
.PHONY: all setup build run test clean

JOBS ?= $(shell nproc)
BUILD_RELEASE := build/release
BUILD_TEST := build/test
BUILD_PLAIN := build/plain
SCREENSHOT := $(CURDIR)/build/screenshot.png

all: build

setup:
	@bash tools/setup.sh

build: setup
	@cmake -S . -B $(BUILD_RELEASE) -DCMAKE_BUILD_TYPE=Release -DVX_TESTS=OFF >/dev/null
	@cmake --build $(BUILD_RELEASE) -j $(JOBS) -- --no-print-directory

run:
	@bash tools/setup.sh run
	@$(MAKE) --no-print-directory build
	@bash tools/run_game.sh $(BUILD_RELEASE)/bin $(SCREENSHOT)

test: setup
	@cmake -S . -B $(BUILD_TEST) -DCMAKE_BUILD_TYPE=Debug -DVX_SANITIZE=ON -DVX_WERROR=ON >/dev/null
	@cmake --build $(BUILD_TEST) -j $(JOBS) -- --no-print-directory
	@bash tools/run_tests.sh $(BUILD_TEST) $(JOBS)
	@# Without the address sanitizer's quarantine freed memory comes back at once (tests labelled "plain").
	@cmake -S . -B $(BUILD_PLAIN) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 -DVX_WERROR=ON >/dev/null
	@cmake --build $(BUILD_PLAIN) -j $(JOBS) --target test_core test_platform test_game somnara_data -- --no-print-directory
	@bash tools/run_tests.sh $(BUILD_PLAIN) $(JOBS) -L plain

clean:
	rm -rf build
