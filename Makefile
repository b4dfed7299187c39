# Thin layer over CMake: `make run` builds and starts the editor, `make test` runs every test
# in a plain and in a sanitized build, builds the package and has lintian check it, checks the
# sources' names, then runs every fuzz target, `make fuzz` the fuzz targets alone, `make bench` measures the terminal and
# sets QP and its package beside ed, nano, vim and the floors a C program and cat stand on;
# `make format` lays the sources out and `make names` checks their names. All install missing
# Debian packages first. `make install` puts a stripped Release build of the program and its
# manual page under PREFIX; `make deb` builds the Debian package qp_<version>_<arch>.deb here
# and fails on any error or warning of lintian. Neither needs what only the tests need. On a
# machine without make, ./run and ./test install it and the rest first; ./run then builds and
# starts QP, ./test calls `make test`.
BUILD        ?= build
SAN_BUILD    ?= build-san
FUZZ_BUILD   ?= build-fuzz
DEB_BUILD    ?= build-deb
INSTALL_BUILD ?= build-install
FUZZ_SECONDS ?= 60
PREFIX       ?= /usr/local
JOBS         ?= $(shell nproc)
# The project's own builds: the tests, the sanitizer and the fuzz builds stop at any warning.
STRICT       := -DQP_WARNINGS_AS_ERRORS=ON

.PHONY: all build run test fuzz bench install deb format names clean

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
	$(MAKE) --no-print-directory deb
	$(MAKE) --no-print-directory names
	$(MAKE) --no-print-directory fuzz

# Each fuzz target runs FUZZ_SECONDS, all of them at once; a finding fails.
fuzz:
	tools/ensure-packages build fuzz
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DQP_FUZZ=ON -DBUILD_TESTING=OFF $(STRICT)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	tools/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The Debian package is built too, so that its program's start-up is timed beside the build's.
bench:
	tools/ensure-packages build test bench
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
	cmake --build $(BUILD) -j $(JOBS)
	$(MAKE) --no-print-directory deb
	$(BUILD)/bench/terminal_bench
	bench/compare --qp $(BUILD)/qp --package $(DEB_BUILD)/qp_*.deb

# From a build of its own, so that build/ stays the tests'.
install:
	tools/ensure-packages build
	cmake -S . -B $(INSTALL_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
	cmake --build $(INSTALL_BUILD) -j $(JOBS)
	cmake --install $(INSTALL_BUILD) --prefix $(PREFIX) --strip
	@echo "QP is installed under $(PREFIX): the program in $(PREFIX)/bin, its manual page (man qp) in $(PREFIX)/share/man/man1"

# Built with the distribution's compiler and linker flags, its hardening among them; any error
# or warning of lintian fails the package.
deb:
	tools/ensure-packages build deb
	rm -f $(DEB_BUILD)/qp_*.deb
	cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DQP_DEBIAN_PACKAGE=ON \
	  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)"
	cmake --build $(DEB_BUILD) -j $(JOBS)
	cd $(DEB_BUILD) && cpack -G DEB
	cp $(DEB_BUILD)/qp_*.deb .
	lintian --fail-on error,warning $(DEB_BUILD)/qp_*.deb

format:
	tools/ensure-packages lint
	find src tests bench fuzz -name '*.cpp' -o -name '*.hpp' | xargs clang-format -i

# The naming rules of .clang-tidy, and no two free functions of src/ or constants with one name.
names:
	tools/ensure-packages build test lint
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON $(STRICT)
	tools/check-names $(BUILD) $(JOBS)

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD) $(DEB_BUILD) $(INSTALL_BUILD) qp_*.deb
