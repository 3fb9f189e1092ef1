# The two commands of README.md: `make demo` and `make check`. Both install what is
# missing (scripts/install-deps), configure and build first.

BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
REL_BUILD  ?= build-rel
# Seconds each fuzz target runs in `make fuzz`, and how many run at once.
FUZZ_SECONDS ?= 60
FUZZ_JOBS    ?= 4
FUZZ_CXX     ?= clang++-14
FUZZ_CC      ?= clang-14
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=
# `make install`: where the programs go, and a staging root for packaging.
PREFIX     ?= /usr/local
DESTDIR    ?=

.PHONY: package package-check all deps build build-asan build-release build-fuzz check check-long demo fuzz format \
  format-check install clean

all: build

deps:
	@bash scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS)

# The unit tests once more under AddressSanitizer and UndefinedBehaviorSanitizer.
build-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DBRISALTO_SANITIZE=ON \
	  -DBRISALTO_BENCH=OFF -DBRISALTO_INTEGRATION=OFF -DBRISALTO_GUI=OFF $(CMAKE_ARGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# A plain Release build with the default options, as a packager's first build makes it
# (-O3, -Werror kept), and its tests but the long ones: about a minute at -j8. CI runs it
# after `make check`.
build-release: deps
	cmake -S . -B $(REL_BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS)
	cmake --build $(REL_BUILD) -j $(JOBS)
	ctest --test-dir $(REL_BUILD) --output-on-failure -j $(JOBS) -LE long

# The fuzz targets (fuzz/, a project of its own) with clang, libFuzzer and the sanitizers;
# skipped with a note where that clang is missing.
build-fuzz: deps
	@if command -v $(FUZZ_CXX) >/dev/null 2>&1; then \
	  cmake -S fuzz -B $(FUZZ_BUILD) -DCMAKE_C_COMPILER=$(FUZZ_CC) -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) && \
	  cmake --build $(FUZZ_BUILD) -j $(JOBS); \
	else echo "build-fuzz: $(FUZZ_CXX) not found, fuzz targets skipped"; fi

check: format-check build build-asan build-fuzz
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -LE long
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -L unit
	@if [ -f $(FUZZ_BUILD)/CTestTestfile.cmake ]; then \
	  ctest --test-dir $(FUZZ_BUILD) --output-on-failure -j $(JOBS) -L fuzz; fi

# Every fuzz target for FUZZ_SECONDS on its generated seed corpus; any finding fails.
fuzz: build-fuzz
	@command -v $(FUZZ_CXX) >/dev/null 2>&1 || { echo "fuzz: $(FUZZ_CXX) not found"; exit 1; }
	scripts/fuzz-all $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_JOBS)

check-long: build
	ctest --test-dir $(BUILD) --output-on-failure -L long

demo: build
	@scripts/demo $(BUILD)/brisalto

# The command line (and its README) under $(DESTDIR)$(PREFIX), from the build in $(BUILD).
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package of what `make install` installs (CPack, cmake/packaging.cmake), from the
# build in $(BUILD); lintian, when installed, looks it over.
package: build
	cd $(BUILD) && cpack -G DEB
	@if command -v lintian >/dev/null 2>&1; then lintian --fail-on error $(BUILD)/brisalto_*.deb; fi

# The package of the Release build (as a packager makes it), looked over: lintian reports
# no error, every installed file and the libraries loaded on first use are in it
# (scripts/check-package). About half a minute on a built tree; CI runs it after
# build-release rather than in `check`, which stays the loop of building and testing.
package-check: deps
	cmake -S . -B $(REL_BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS)
	cmake --build $(REL_BUILD) -j $(JOBS)
	cd $(REL_BUILD) && rm -f brisalto_*.deb && cpack -G DEB
	bash scripts/check-package $(REL_BUILD)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

# Every tracked C++ file as .clang-format has it; `make format` rewrites the ones that differ.
format-check: deps
	clang-format --dry-run -Werror $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(REL_BUILD)
