# make run  : install what is missing, build and start the game
# make test : install what is missing, build with sanitizers and run the whole test suite
.PHONY: all setup build run test clean

JOBS ?= $(shell nproc)
BUILD_RELEASE := build/release
BUILD_TEST := build/test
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

clean:
	rm -rf build
