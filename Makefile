# Starflock: the two commands a newcomer needs are `make run` and `make test`.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=

.PHONY: setup run test bench build-debug build-release clean format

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

test: build-debug
	ctest --preset debug -j $(JOBS)

bench: build-release
	./build/release/bench/starflock_bench

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build
