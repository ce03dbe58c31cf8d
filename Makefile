# The two commands users need: `make run` and `make test`; `make demo` shows Corvane
# working against mail servers of its own. `make fuzz` runs every fuzz target for
# FUZZ_SECONDS seconds each (clang, in build-fuzz/).
BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= 2
FUZZ_SECONDS ?= 300

.PHONY: all deps configure build test run demo fuzz clean

all: build

deps:
	@scripts/deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run: build
	@scripts/run $(BUILD)

demo: build
	@$(BUILD)/corvane_demo

fuzz: deps
	@FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) scripts/fuzz

clean:
	rm -rf $(BUILD)
