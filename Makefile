# Thin wrapper around CMake.  `make demo` and `make test` do all the set-up;
# each target installs the Debian packages its job needs (scripts/install-deps
# GROUP) and nothing when they are present.
BUILD ?= build
JOBS ?= $(shell nproc)
# Warnings are errors only when asked for, as CI does (.ci/run: WERROR=ON).
WERROR ?= OFF
CMAKE_FLAGS ?=
CONFIGURE = -DMATHPHYS_WERROR=$(WERROR) $(CMAKE_FLAGS)
PREFIX ?= $(HOME)/.local

.PHONY: all deps deps-test build demo install dist deb source-deb test test-release test-asan test-tsan fuzz fuzz-merge lint bench time-search accuracy mutate clean

all: build

deps:
	@scripts/install-deps build

deps-test:
	@scripts/install-deps build test

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	@scripts/demo $(BUILD)/bin/mathphys

# The command, the plug-in and the headers under PREFIX (bin/mathphys on
# PATH when PREFIX/bin is, as ~/.local/bin usually is).
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The release tarball DIST_DIR/mathphys-VERSION.tar.xz of the committed tree
# (git archive HEAD, debian/ left out), the same bytes for the same commit
# (scripts/dist).
DIST_DIR ?= build-dist

dist:
	scripts/dist $(DIST_DIR)/mathphys-$$(sed -n 's/^project(mathphys VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt).tar.xz

# The Debian packages mathphys and mathphys-dev (debian/), and the source
# package: dpkg-buildpackage -us -uc -b (make deb), or -S (make source-deb),
# on the release tarball of the work tree (scripts/dist --work-tree, as
# mathphys_VERSION.orig.tar.xz) unpacked with debian/ added (scripts/deb),
# the binary build with the release suite as its test; the files the
# .changes lists and the .changes go to DEB_DIR.  DEB_BUILD_OPTIONS=nocheck
# leaves the tests out.
DEB_DIR ?= build-deb

deb:
	@scripts/install-deps build test
	scripts/deb $(DEB_DIR)

source-deb:
	@scripts/install-deps build test
	scripts/deb --source $(DEB_DIR)

# One SVG picture per family of functions, redrawn into docs/gallery/.
.PHONY: gallery
gallery: build
	@scripts/gallery $(BUILD)/bin/mathphys docs/gallery

# The release suite, the whole suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the thread test under ThreadSanitizer.
test: test-release test-asan test-tsan

# A test that is skipped (the package test's root-only part, for a user
# without root or password-less sudo) says why on a line "SKIPPED: ...",
# shown after the suite.
SHOW_SKIPPED = sed -n 's/^SKIPPED: /skipped: /p' $(1)/Testing/Temporary/LastTest.log 2>/dev/null || true

test-release: deps-test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DMATHPHYS_TESTS=ON $(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 300
	@$(call SHOW_SKIPPED,$(BUILD))

test-asan: deps-test
	cmake --preset asan -DMATHPHYS_TESTS=ON $(CONFIGURE)
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)
	@$(call SHOW_SKIPPED,build-asan)

# ThreadSanitizer needs a fixed address-space layout on kernels with many
# random mmap bits; running without address randomisation gives it one.
TSAN_RUN ?= $(shell setarch $$(uname -m) -R true 2>/dev/null && echo setarch $$(uname -m) -R)

test-tsan: deps-test
	cmake --preset tsan -DMATHPHYS_TESTS=ON $(CONFIGURE)
	cmake --build --preset tsan -j $(JOBS) --target thread_test
	$(TSAN_RUN) ctest --preset tsan -j $(JOBS)

# libFuzzer (clang) for FUZZ_SECONDS; new inputs go to build-fuzz/corpus, and
# `make fuzz-merge` folds them, minimised, into the committed corpus.  The
# shared sanitizer runtime follows libstdc++ in the fuzzer's load order,
# which is harmless (nothing allocates before it), so that check is off.
FUZZ_SECONDS ?= 60
FUZZ_ENV = ASAN_OPTIONS=verify_asan_link_order=0:halt_on_error=1:detect_leaks=1 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

fuzz:
	@scripts/install-deps build fuzz
	cmake --preset fuzz -DMATHPHYS_TESTS=ON $(CONFIGURE)
	cmake --build --preset fuzz -j $(JOBS)
	mkdir -p build-fuzz/corpus
	$(FUZZ_ENV) build-fuzz/bin/call_fuzzer -max_total_time=$(FUZZ_SECONDS) -timeout=2 \
	  -max_len=128 -print_final_stats=1 build-fuzz/corpus tests/fuzz/corpus

# clang-format and clang-tidy over the tracked sources; any finding fails.
lint:
	@scripts/install-deps build lint
	@scripts/lint $(JOBS)

fuzz-merge:
	rm -rf build-fuzz/merged && mkdir -p build-fuzz/merged
	$(FUZZ_ENV) build-fuzz/bin/call_fuzzer -merge=1 build-fuzz/merged tests/fuzz/corpus \
	  build-fuzz/corpus
	rm -f tests/fuzz/corpus/* && cp build-fuzz/merged/* tests/fuzz/corpus/

# Time per call through the plug-in beside the raw computation, and
# throughput against threads (not part of `make test`, which runs a smoke
# run of it).  The tables also go to $(BUILD)/benchmarks.md.
BENCH_FLAGS ?= --benchmark_min_time=0.2 --benchmark_repetitions=3 \
	--benchmark_report_aggregates_only=true

bench:
	@scripts/install-deps build bench
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DMATHPHYS_BENCH=ON $(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS) --target mathphys_bench
	$(BUILD)/bin/mathphys_bench $(BENCH_FLAGS) --markdown=$(BUILD)/benchmarks.md

# A random search for the slowest calls of Hn, gsl_Pn, gsl_Pnm and gsl_Lna
# over every degree up to INT_MAX (bench/time_search.cpp).
SEARCH_FLAGS ?= --calls 100000 --top 20

time-search:
	@scripts/install-deps build bench
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DMATHPHYS_BENCH=ON $(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS) --target mathphys_time_search
	$(BUILD)/bin/mathphys_time_search $(SEARCH_FLAGS)

# Largest and mean error in ulps of all twelve functions against mpmath; the
# table replaces its section of docs/accuracy.md.
accuracy: build
	@scripts/install-deps build accuracy
	/usr/bin/python3 tools/accuracy.py --library $(BUILD)/lib/libmathphys.so \
	  --write docs/accuracy.md

# Mutation check: each mutant of tools/mutants/*.tsv in a scratch copy under
# build-mutate/, rebuilt and run against the release suite; prints killed,
# survived and the score per area.  By hand only (about 5 minutes on 8 cores).
MUTATE_FLAGS ?=
mutate: build
	/usr/bin/python3 tools/mutate.py $(MUTATE_FLAGS)

# Every build tree made here: $(BUILD), the presets' trees (asan, tsan, fuzz,
# and debug for `cmake --preset debug`), scripts/lint's build-lint, the
# mutation check's build-mutate, the packages of `make deb` and the tarball
# of `make dist`.
clean:
	rm -rf $(BUILD) build build-asan build-tsan build-fuzz build-debug build-lint build-mutate build-deb build-dist
