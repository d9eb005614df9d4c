BUILD := build
JOBS := $(shell nproc)
# make install PREFIX=...: the folder that holds the program, its settings and its data files.
PREFIX := $(HOME)/.local/opt/kanadex

ASAN_BUILD := build-asan
FUZZ_BUILD := build-fuzz
FUZZ_SECONDS := 60
FUZZ_TARGETS := record_line line_reader settings vcard
SOAK_SECONDS := 60
SANITIZERS := -fsanitize=address,undefined -fno-sanitize=vptr -fno-omit-frame-pointer

.PHONY: run test test-asan soak fuzz bench bench-plot screenshot install uninstall deps build

run: build
	./$(BUILD)/kanadex

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer. The vptr check is left
# out: it opens a pipe of its own, which fails in the tests that use up every descriptor. Leaks of
# the system's own libraries are not ours to mend (tests/lsan.supp).
test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="$(SANITIZERS)" > /dev/null
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	cd $(ASAN_BUILD) && UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp ctest --output-on-failure -j$(JOBS)

# The model-based soak of the data file core for SOAK_SECONDS; SOAK_SEED repeats a run.
soak: build
	SOAK_SECONDS=$(SOAK_SECONDS) ./$(BUILD)/tests/soak/kanadex_soak

# Each fuzz target for FUZZ_SECONDS, from the committed corpus; new inputs go to the build's own.
# The targets save files, each flushed to disk: in memory, where there is room, they run faster.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DKANADEX_FUZZ=ON -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $(SANITIZERS)" > /dev/null
	cmake --build $(FUZZ_BUILD) -j$(JOBS) $(FUZZ_TARGETS:%=--target kanadex_fuzz_%)
	for target in $(FUZZ_TARGETS); do \
		mkdir -p $(FUZZ_BUILD)/corpus/$$target && \
		TMPDIR=$$([ -d /dev/shm ] && echo /dev/shm || echo /tmp) \
		./$(FUZZ_BUILD)/tests/fuzz/kanadex_fuzz_$$target -max_total_time=$(FUZZ_SECONDS) \
			$(FUZZ_BUILD)/corpus/$$target tests/fuzz/$$target || exit 1; \
	done

# The medians also go to a JSON file, from which bench-plot draws docs/performance.png.
bench: build
	./$(BUILD)/bench/kanadex_bench --benchmark_out=$(BUILD)/bench/results.json \
		--benchmark_out_format=json

bench-plot:
	scripts/plot-bench $(BUILD)/bench/results.json docs/performance.png

screenshot: build
	cmake --build $(BUILD) --target kanadex_screenshots
	./$(BUILD)/tests/kanadex_screenshots docs

install: build
	scripts/install "$(BUILD)" "$(PREFIX)"

uninstall:
	scripts/uninstall "$(PREFIX)"

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
	cmake --build $(BUILD) -j$(JOBS)
