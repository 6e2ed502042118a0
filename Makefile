# gifdesk: make run | make test | make bench | make install | make package
BUILD ?= build
JOBS ?= $(shell nproc)
WERROR ?= 0
SANITIZE ?= 0
PREFIX ?= /usr/local
CMAKE_FLAGS = -DGIFDESK_WERROR=$(if $(filter 1,$(WERROR)),ON,OFF) \
              -DGIFDESK_SANITIZE=$(if $(filter 1,$(SANITIZE)),ON,OFF)

MAKEFLAGS += --no-print-directory

.PHONY: run test bench setup configure build install package fuzz-ci fonts format format-check tidy clean

setup:
	@scripts/setup

configure: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only the program itself, so the first start does not wait for the tests.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target gifdesk
	$(BUILD)/src/app/gifdesk samples

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Into $(DESTDIR)$(PREFIX); builds only what is installed.
install: configure
	@cmake --build $(BUILD) -j $(JOBS) --target installables
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The Debian package gifdesk_VERSION_ARCH.deb, in $(BUILD).
package: build
	cd $(BUILD) && cpack -G DEB

bench: setup
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DGIFDESK_TESTS=OFF >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bench/bench_*; do [ -x "$$b" ] && "$$b"; done; true

# The fuzz targets, built with clang, each run for a bounded time from its seeds.
fuzz-ci: setup
	@if [ -d fuzz ] && ls fuzz/*.cpp >/dev/null 2>&1; then \
	  CXX=clang++ cmake -S . -B build-fuzz -DGIFDESK_FUZZ=ON -DGIFDESK_TESTS=OFF -DGIFDESK_BENCH=OFF $(CMAKE_FLAGS) >/dev/null && \
	  cmake --build build-fuzz -j $(JOBS) --target fuzz_targets && fuzz/run build-fuzz; \
	fi

# The C++ sources as .clang-format has them: format rewrites them,
# format-check fails on any that differ.
CXX_SOURCES = git ls-files '*.cpp' '*.h'
format:
	@$(CXX_SOURCES) | xargs clang-format -i
format-check:
	@$(CXX_SOURCES) | xargs clang-format --dry-run --Werror

# clang-tidy over src/ as .clang-tidy has it; fails on any finding.
tidy: configure
	@run-clang-tidy -quiet -p $(BUILD) -j $(JOBS) '$(CURDIR)/src/' >$(BUILD)/tidy.log 2>&1 || \
	  { grep -E 'warning:|error:' $(BUILD)/tidy.log | sort -u; echo "tidy: findings in src/"; exit 1; }

# The ROM fonts in src/machine/pc/rom_fonts.cpp, written again from the
# console fonts (Debian's console-setup-linux package).
fonts: configure
	@cmake --build $(BUILD) -j $(JOBS) --target fonts

clean:
	rm -rf build build-asan build-bench build-fuzz
