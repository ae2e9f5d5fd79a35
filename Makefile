# Thin wrapper around CMake.  `make demo` and `make test` do all the set-up.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DMATHPHYS_WERROR=ON

.PHONY: all deps build demo test bench accuracy clean

all: build

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	@scripts/demo $(BUILD)/bin/mathphys

# One SVG picture per family of functions, redrawn into docs/gallery/.
.PHONY: gallery
gallery: build
	@scripts/gallery $(BUILD)/bin/mathphys docs/gallery

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Time per call through the plug-in beside the raw computation, and
# throughput against threads (not part of `make test`, which runs a smoke
# run of it).  The tables also go to $(BUILD)/benchmarks.md.
BENCH_FLAGS ?= --benchmark_min_time=0.2 --benchmark_repetitions=3 \
	--benchmark_report_aggregates_only=true

bench: build
	$(BUILD)/bin/mathphys_bench $(BENCH_FLAGS) --markdown=$(BUILD)/benchmarks.md

# Largest and mean error in ulps of all twelve functions against mpmath; the
# table replaces its section of docs/accuracy.md.
accuracy: build
	@scripts/install-deps python3-mpmath
	/usr/bin/python3 tools/accuracy.py --library $(BUILD)/lib/libmathphys.so \
	  --write docs/accuracy.md

clean:
	rm -rf $(BUILD)
