# The two commands users need: `make run` and `make test`; `make demo` shows Corvane
# working against mail servers of its own.
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= 2
# `make run` installs and builds only what running needs; everything else also what
# the tests need (scripts/deps run|test).
DEPS = test
TEST_FLAGS = -DCORVANE_TESTS=ON
run: DEPS = run
run: TEST_FLAGS =

.PHONY: all deps configure build test run demo clean

all: build

deps:
	@scripts/deps $(DEPS)

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(TEST_FLAGS) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run: build
	@scripts/run $(BUILD)

demo: build
	@$(BUILD)/corvane_demo

clean:
	rm -rf $(BUILD)
