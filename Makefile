# Convenience front end over CMake; everything real lives in CMakeLists.txt.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all configure demo test clean

configure:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

all: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only the program: a newcomer sees a page without building every test.
demo:
	scripts/install-deps.sh build
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target folioset
	cd examples && ../$(BUILD)/folioset listing.txt listing.prn /OVERWRITE < /dev/null
	@echo "Paged output written to examples/listing.prn"

test:
	scripts/install-deps.sh test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)

# --- reliability: sanitizers, valgrind, fuzzing ---
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 45

.PHONY: test-asan test-valgrind fuzz fuzz-build

# The whole suite with AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan:
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFOLIOSET_SANITIZE=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# The end-to-end cases with the binary under valgrind (memcheck, leaks), and
# a few small PDF runs (about half a minute).
test-valgrind: configure
	cmake --build $(BUILD) -j $(JOBS) --target folioset
	FOLIOSET_UNDER_VALGRIND=$(abspath $(BUILD))/folioset python3 tests/e2e/run_e2e.py \
	  tests/faults/valgrind-folioset tests/e2e/cases
	FOLIOSET_UNDER_VALGRIND=$(abspath $(BUILD))/folioset python3 tests/pdf/run_pdf.py --quick \
	  tests/faults/valgrind-folioset

# libFuzzer targets (clang), each run FUZZ_SECONDS on its kept corpus.
fuzz-build:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DFOLIOSET_FUZZ=ON -DFOLIOSET_SANITIZE=ON -DBUILD_TESTING=OFF >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: fuzz-build
	fuzz/run_fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)
