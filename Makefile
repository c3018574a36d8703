# Two entry points: `make run` builds and runs the game, `make test` builds and runs every test.
# Both install the Debian packages the project needs first (scripts/setup-deps).
JOBS ?= $(shell nproc)

.PHONY: deps build test bench run clean

deps:
	scripts/setup-deps

build: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

test: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

bench: build
	for b in build/default/bench/*/bench_*; do $$b || exit 1; done

run: build
	@echo "The game itself does not run yet: only its libraries and their tests are built."

clean:
	rm -rf build
