# Starflock: the two commands a newcomer needs are `make run` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=

.PHONY: setup run test check bench balance soak build-debug build-release build-fuzz fuzz fuzz-smoke clean format

setup:
	@./scripts/setup.sh

build-release: setup
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

build-debug: setup
	cmake --preset debug >/dev/null
	cmake --build --preset debug -j $(JOBS)

# A window where there is a display, otherwise a short headless demo.
run: build-release
	./scripts/run.sh $(ARGS)

# What CI runs: formatting and layering first (seconds), then the debug build with sanitizers and the release
# build that `make run` ships (with the benchmarks compiled), each through the whole suite, then the fuzz
# targets' short run.
test: check build-debug build-release fuzz-smoke
	ctest --preset debug -j $(JOBS)
	ctest --preset release -j $(JOBS)

check:
	@./scripts/check-format.sh
	@./scripts/check-layers.sh

# Fuzzing needs clang with libFuzzer; its own build folder, everything instrumented.
FUZZ_SECONDS ?= 60
build-fuzz: setup
	CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_FLAGS="-O1 -g" \
	  -DSTARFLOCK_FUZZ=ON -DSTARFLOCK_TESTS=OFF -DSTARFLOCK_BENCH=OFF >/dev/null
	cmake --build build/fuzz --target fuzzers -j $(JOBS)

# Every fuzz target for FUZZ_SECONDS each (make fuzz FUZZ_SECONDS=600).
fuzz: build-fuzz
	./fuzz/run.sh build/fuzz $(FUZZ_SECONDS)

# A short fixed run of each target (the same inputs every time), part of `make test` where clang is there.
fuzz-smoke:
	@if command -v clang++ >/dev/null 2>&1; then $(MAKE) --no-print-directory build-fuzz && FUZZ_RUNS=5000 ./fuzz/run.sh build/fuzz; \
	else echo "fuzz: clang++ not found, fuzz targets skipped"; fi

# Plays every shipped level with the autopilot over several seeds (BALANCE_ARGS="--seeds 5"): a table on the
# terminal, balance.csv and the difficulty curve balance.png in build/balance.
BALANCE_ARGS ?=
balance: build-release
	python3 scripts/balance.py --game build/release/starflock --out build/balance $(BALANCE_ARGS)

# The autopilot plays endless mode under the sanitizers for SOAK_MINUTES (default 60), printing memory use.
# SOAK_BUILD=release plays the release build instead: no sanitizer and its quarantine, so a resident memory
# that keeps climbing there is the game's own. SOAK_SEED picks the run; a run that stalls (no progress for
# SOAK_STALL game seconds, default 600) fails and names the enemies left.
SOAK_MINUTES ?= 60
SOAK_BUILD ?= debug
SOAK_SEED ?= 1
soak: build-$(SOAK_BUILD)
	./scripts/soak.sh build/$(SOAK_BUILD)/starflock $(SOAK_MINUTES) $(SOAK_SEED)

bench: build-release
	./build/release/bench/starflock_bench

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build
