# Thin layer over CMake: `make run` builds and starts the editor, `make test` runs every test
# in a plain and in a sanitized build and then every fuzz target, `make fuzz` the fuzz targets
# alone, `make bench` measures the terminal and sets QP beside ed, nano and vim. All install
# missing Debian packages first. `make install` puts the program and its manual page under
# PREFIX; `make deb` builds the Debian package qp_<version>_<arch>.deb here. Neither needs what
# only the tests need. On a machine without make, ./run and ./test install it and the rest
# first, then call `make run` and `make test`.
BUILD        ?= build
SAN_BUILD    ?= build-san
FUZZ_BUILD   ?= build-fuzz
DEB_BUILD    ?= build-deb
FUZZ_SECONDS ?= 60
PREFIX       ?= /usr/local
JOBS         ?= $(shell nproc)
# The project's own builds: the tests, the sanitizer and the fuzz builds stop at any warning.
STRICT       := -DQP_WARNINGS_AS_ERRORS=ON

.PHONY: all build run test fuzz bench install deb format clean

all: build

build:
	tools/ensure-packages build
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/qp

test:
	tools/ensure-packages build test fuzz
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON $(STRICT)
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQP_SANITIZE=ON $(STRICT)
	cmake --build $(SAN_BUILD) -j $(JOBS)
	ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory fuzz

# Each fuzz target runs FUZZ_SECONDS, all of them at once; a finding fails.
fuzz:
	tools/ensure-packages build fuzz
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DQP_FUZZ=ON -DBUILD_TESTING=OFF $(STRICT)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	tools/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS)

bench:
	tools/ensure-packages build test bench
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
	cmake --build $(BUILD) -j $(JOBS)
	$(BUILD)/bench/terminal_bench
	bench/compare --qp $(BUILD)/qp

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

deb:
	tools/ensure-packages build deb
	rm -f $(DEB_BUILD)/qp_*.deb
	cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
	cmake --build $(DEB_BUILD) -j $(JOBS)
	cd $(DEB_BUILD) && cpack -G DEB
	cp $(DEB_BUILD)/qp_*.deb .

format:
	find src tests bench fuzz -name '*.cpp' -o -name '*.hpp' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD) $(DEB_BUILD) qp_*.deb
