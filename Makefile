# The two set-up commands: `make run` and `make test`.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
# Where `make install` puts the program (DESTDIR, if set, goes before it).
PREFIX ?= /usr/local

.PHONY: all deps configure build program run test bench fuzz sanitize clean install uninstall

all: build

deps:
	./scripts/install-deps.sh

configure: deps
	cmake -S . -B "$(BUILD_DIR)" -G Ninja -DCMAKE_BUILD_TYPE="$(BUILD_TYPE)" -DVEXA_OFFICE=ON

# Everything: the program, its tests, tools and benchmarks.
build: configure
	cmake --build "$(BUILD_DIR)" -j $(JOBS)

# Only what running or installing the program needs.
program: configure
	cmake --build "$(BUILD_DIR)" --target program -j $(JOBS)

run: program
	@if [ -n "$$DISPLAY" ] || [ -n "$$WAYLAND_DISPLAY" ]; then \
		"$(BUILD_DIR)/src/vexa"; \
	else \
		echo "No display found: starting Vexa on a virtual display (xvfb-run)."; \
		xvfb-run -a -s "-screen 0 1600x1000x24" "$(BUILD_DIR)/src/vexa"; \
	fi

# The suite, with the benchmark programs built (not run) first, so that a change which breaks one
# of them fails the test command too.
test: bench
	cd "$(BUILD_DIR)" && ctest --output-on-failure -j $(JOBS)

bench: build
	cmake --build "$(BUILD_DIR)" --target benchmarks -j $(JOBS)

# The libFuzzer targets, in a build of their own made with clang (see fuzz/README.md).
fuzz: deps
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXA_FUZZ=ON \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build build-fuzz --target fuzzers -j $(JOBS)

# The test suite under AddressSanitizer and UndefinedBehaviorSanitizer, in a build of its own.
sanitize: deps
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXA_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS)

# The program, its office worker module, its desktop entry, icon and the type of its archives.
install: program
	cmake --install "$(BUILD_DIR)" --prefix "$(PREFIX)"

# Everything `make install` put under PREFIX, by the list it kept there, and the folders it made
# for it; needs no build folder.
uninstall:
	cmake -DPREFIX="$(PREFIX)" -P src/install/uninstall.cmake

clean:
	rm -rf "$(BUILD_DIR)" build-fuzz build-asan
