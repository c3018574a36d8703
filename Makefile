# Two entry points: `make run` builds and runs the game, `make test` builds and runs every test.
# Both install the Debian packages the project needs first (scripts/setup-deps).
JOBS ?= $(shell nproc)

.PHONY: deps build test bench run clean

deps:
	scripts/setup-deps

# What running needs and no more: the game, the asset writers, the engine's default effects and
# the demo data set the writers make. The tests and benchmarks are built by `make test` and
# `make bench`.
RUN_TARGETS = quillori demodata_command demo_data default_effects qvapack_tool strpack_tool \
	soundpack_tool lvc_tool

build: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS) --target $(RUN_TARGETS)

test: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

bench: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)
	for b in build/default/bench/*/bench_*; do $$b || exit 1; done

# The game runs in RUN_DIR, which holds the data folder app/native/data/ (the game's archives and
# the intro "quillori.m4v") and the save folder data/. The build writes the effects and the demo
# data set into its own run folder, build/default/run; another RUN_DIR gets a fresh copy of them
# before each start and keeps its own saves. With no display the game runs on the offscreen driver
# for a bounded number of frames.
BUILD_RUN_DIR = build/default/run
RUN_DIR ?= $(BUILD_RUN_DIR)
run: build
	mkdir -p $(RUN_DIR)/app/native/data $(RUN_DIR)/data
	if [ "$(abspath $(RUN_DIR))" != "$(abspath $(BUILD_RUN_DIR))" ]; then \
		tar -C $(BUILD_RUN_DIR) --exclude=./data -cf - . | tar -C $(RUN_DIR) -xf - ; fi
	cd $(RUN_DIR) && $(CURDIR)/build/default/app/quillori $(RUN_ARGS)

clean:
	rm -rf build
