# Thin front end over CMake. `make test` and `make run` do all the set-up on a fresh machine.
BUILD      ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
# make install: where, and under which staging root (DESTDIR) the tree goes.
PREFIX     ?= /usr/local
FUZZ_SECONDS ?= 60
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=

.PHONY: all deps configure build test test-asan run bench db-demo install package sdk-test fuzz fuzz-run clean

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

build: configure
	cmake --build $(BUILD) -j$(JOBS)

test: build
	scripts/with-display.sh ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

# LeakSanitizer's exit-time tracer now and then crashes while the GL driver's worker threads wind
# down ("Tracer caught signal 11", in a test or in a program it runs): Mesa's software renderer
# draws without worker threads here (LP_NUM_THREADS=0), and a test whose output shows that crash
# is run again and must then pass (scripts/ctest-sanitized.py); any other failure fails at once.
test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DZAVORA_SANITIZE=ON -DZAVORA_BUILD_BENCH=OFF $(CMAKE_ARGS)
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	LP_NUM_THREADS=0 ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	scripts/with-display.sh scripts/ctest-sanitized.py $(ASAN_BUILD) -j$(JOBS)

run: build
	$(BUILD)/bin/zavora view

bench: deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DZAVORA_BUILD_BENCH=ON -DZAVORA_BUILD_TESTS=OFF $(CMAKE_ARGS)
	cmake --build $(BENCH_BUILD) -j$(JOBS)
	scripts/run-benchmarks.sh $(BENCH_BUILD)

# A graph in a database: throw-away servers (one, and a coordinator with two shards), the sample
# graph loaded into them, its neighbourhood from each beside the file's (scripts/db-demo.sh).
db-demo: build
	scripts/db-demo.sh $(BUILD)

# The viewer, the libraries, the plug-in and the SDK into $(DESTDIR)$(PREFIX).
install: configure
	cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD) -j$(JOBS)
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD)

# The Debian package (CPack), in $(BUILD)/.
package: build
	cmake --build $(BUILD) --target package

# The package unpacked into a scratch root; the example plug-in of examples/ built against that
# tree only and loaded by the installed viewer.
sdk-test: package
	scripts/with-display.sh scripts/sdk-check.sh $(BUILD)

# The fuzz targets (fuzz/), clang + libFuzzer under ASan and UBSan; `make fuzz-run` runs each for
# FUZZ_SECONDS and fails on any finding.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAVORA_SANITIZE=ON \
	  -DZAVORA_BUILD_FUZZ=ON -DZAVORA_BUILD_TESTS=OFF -DZAVORA_BUILD_BENCH=OFF $(CMAKE_ARGS)
	cmake --build $(FUZZ_BUILD) -j$(JOBS) --target fuzz-targets

fuzz-run: fuzz
	scripts/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
