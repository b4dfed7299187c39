# Thin layer over CMake: `make run` builds and starts the editor, `make test` runs every test
# in a plain and in a sanitized build, `make bench` measures the terminal and sets QP beside
# ed, nano and vim. All install missing Debian packages first.
BUILD     ?= build
SAN_BUILD ?= build-san
JOBS      ?= $(shell nproc)

.PHONY: all build run test bench format clean

all: build

build:
	tools/ensure-packages build
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/qp

test:
	tools/ensure-packages build test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQP_SANITIZE=ON
	cmake --build $(SAN_BUILD) -j $(JOBS)
	ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)

bench:
	tools/ensure-packages build test bench
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)
	$(BUILD)/bench/terminal_bench
	bench/compare --qp $(BUILD)/qp

format:
	find src tests bench -name '*.cpp' -o -name '*.hpp' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(SAN_BUILD)
