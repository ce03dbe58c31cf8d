# The two commands users need: `make run` and `make test`; `make demo` shows Corvane
# working against mail servers of its own. `make fuzz` runs every fuzz target for
# FUZZ_SECONDS seconds each (clang, in build-fuzz/).
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= 2
# `make run` installs and builds only what running needs; everything else also what
# the tests need (scripts/deps run|test).
DEPS = test
TEST_FLAGS = -DCORVANE_TESTS=ON
run: DEPS = run
run: TEST_FLAGS =

FUZZ_SECONDS ?= 300

.PHONY: all deps configure build test run demo tsan fuzz clean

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

# The session, keep-alive, break and terminal threads under ThreadSanitizer: the net and
# host test programs, built in a tree of their own; any report fails the run.
TSAN_BUILD ?= build-tsan
tsan: deps
	@cmake -S . -B $(TSAN_BUILD) -G Ninja -DCORVANE_TSAN=ON -DCORVANE_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS) --target net_tests host_tests
	@cd $(TSAN_BUILD) && TSAN_OPTIONS="second_deadlock_stack=1 $(TSAN_OPTIONS)" \
		ctest --output-on-failure -j $(JOBS) -R '^(net|host)_tests$$'

# Every libFuzzer target, longer than CI runs them (scripts/fuzz).
fuzz: deps
	@FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) scripts/fuzz

clean:
	rm -rf $(BUILD) $(TSAN_BUILD) build-fuzz
