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

# The game runs in RUN_DIR, which holds the data folder app/native/data/ (put the game's archives
# and the intro "quillori.m4v" there) and the save folder data/. With no display it runs on the
# offscreen driver for a bounded number of frames.
RUN_DIR ?= build/run
run: build
	mkdir -p $(RUN_DIR)/app/native/data $(RUN_DIR)/data
	cd $(RUN_DIR) && $(CURDIR)/build/default/app/quillori $(RUN_ARGS)

clean:
	rm -rf build
