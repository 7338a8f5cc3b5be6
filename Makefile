# SPDX-License-Identifier: BSD-3-Clause
# Entry points; each installs what is missing first.
#   make demo       build the library and the derivi tool only, and run the
#                   tool on its embedded sample
#   make test       build and run every test
#   make test-m32   the 32-bit x86 build of the library and its tests
#   make test-arm64 the aarch64 build of the library and its tests, run under
#                   qemu-aarch64 without SVE and with SVE vectors of 128,
#                   256, 512 and 2048 bits
#   make test-asan  clang with AddressSanitizer, UBSan (and LeakSanitizer)
#                   and fuzzer coverage: the tests, then every fuzz target
#                   over its kept corpus and a few seconds of new inputs
#   make test-asan-gcc the same tests built by gcc with ASan and UBSan
#   make test-tsan  the ThreadSanitizer build and its tests
#   make bench      run the benchmarks
#   make fuzz       every fuzz target for FUZZ_SECONDS (default 60) each
#   make bench-peers derivi6 against NumPy, SciPy, scikit-image and libvips
JOBS ?= $(shell nproc)
CMAKE_GEN := -G Ninja

.PHONY: all deps build demo test test-m32 test-arm64 test-asan test-asan-gcc test-tsan bench clean \
        fuzz-build fuzz bench-peers

all: build

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B build $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j $(JOBS)

# Only the library and the tool: the tests and benchmarks are left to make test.
demo: deps
	cmake -S . -B build $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j $(JOBS) --target derivi
	@mkdir -p out/demo
	build/tools/derivi info
	build/tools/derivi absdiff sample sample out/demo/absdiff.png --shift 3
	build/tools/derivi erode sample out/demo/erode.png --shape ellipse --size 7x7
	build/tools/derivi distance sample out/demo/distance.png --threshold 100
	build/tools/derivi pyramid sample out/demo/pyramid --levels 3
	build/tools/derivi match sample out/demo/match.png
	build/tools/derivi orientation sample out/demo/orientation.png
	@echo "demo output is in $(CURDIR)/out/demo/"

test: build
	ctest --test-dir build --output-on-failure -j $(JOBS)

test-m32:
	@scripts/install-deps.sh m32
	cmake -S . -B build-m32 $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/m32.cmake -DDERIVI6_TOOLS=OFF -DDERIVI6_BENCH=OFF
	cmake --build build-m32 -j $(JOBS)
	ctest --test-dir build-m32 --output-on-failure -j $(JOBS)

# Each CPU model runs the whole suite; within it every per-target test runs
# once per compiled target the model supports (NEON without SVE; NEON, SVE
# and SVE2 with it), at the SVE vector length given in bytes.
ARM64_CPUS := max,sve=off max,sve-default-vector-length=16 \
  max,sve-default-vector-length=32 max,sve-default-vector-length=64 \
  max,sve-default-vector-length=256

test-arm64:
	@scripts/install-deps.sh arm64
	cmake -S . -B build-arm64 $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/arm64.cmake -DDERIVI6_TOOLS=OFF -DDERIVI6_BENCH=OFF
	cmake --build build-arm64 -j $(JOBS)
	@set -e; for cpu in $(ARM64_CPUS); do \
	  echo "== qemu-aarch64 -cpu $$cpu"; \
	  QEMU_CPU=$$cpu ctest --test-dir build-arm64 --output-on-failure -j $(JOBS); \
	done

# clang with ASan, UBSan and the fuzzer's coverage instrumentation: one
# build for the tests and the fuzz targets.
test-asan: fuzz-build
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir build-asan --output-on-failure -j $(JOBS)
	scripts/run-fuzz.sh 3 $(JOBS)

test-asan-gcc: deps
	cmake -S . -B build-asan-gcc $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DDERIVI6_SANITIZE=ON -DDERIVI6_BENCH=OFF
	cmake --build build-asan-gcc -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir build-asan-gcc --output-on-failure -j $(JOBS)

TSAN_FLAGS := -fsanitize=thread -fno-omit-frame-pointer
test-tsan: deps
	cmake -S . -B build-tsan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DDERIVI6_TOOLS=OFF -DDERIVI6_BENCH=OFF \
	  -DCMAKE_C_FLAGS="$(TSAN_FLAGS)" -DCMAKE_CXX_FLAGS="$(TSAN_FLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread
	cmake --build build-tsan -j $(JOBS)
	# The Python package test loads the library into an uninstrumented
	# interpreter, which cannot take the sanitizer's runtime.
	TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -j $(JOBS) \
	  -E python_package

bench: build
	@for b in build/bench/*_bench; do $$b --benchmark_min_time=0.2; done

FUZZ_SECONDS ?= 60

fuzz-build:
	@scripts/install-deps.sh fuzz
	CC=clang CXX=clang++ cmake -S . -B build-asan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DDERIVI6_FUZZ=ON -DDERIVI6_SANITIZE=ON -DDERIVI6_BENCH=OFF
	cmake --build build-asan -j $(JOBS)

fuzz: fuzz-build
	scripts/run-fuzz.sh $(FUZZ_SECONDS) $(JOBS)

clean:
	rm -rf build build-m32 build-arm64 build-asan build-asan-gcc build-tsan out

# derivi6 against NumPy, SciPy, scikit-image and libvips, one thread each;
# writes the table to bench/peers/RESULTS.md (a few minutes).
PEERS_CFLAGS := -O2 -Wall -shared -fPIC
bench-peers: deps
	@scripts/install-deps.sh peers
	cmake -S . -B build $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j $(JOBS) --target derivi6
	@mkdir -p build/peers
	cc $(PEERS_CFLAGS) -o build/peers/libpeer_loop.so bench/peers/call_loop.c
	cc $(PEERS_CFLAGS) -o build/peers/libvips_peer.so bench/peers/vips_peer.c \
	  $$(pkg-config --cflags --libs vips)
	/usr/bin/env -u PYTHONPATH /usr/bin/python3 bench/peers/peers.py --out bench/peers/RESULTS.md \
	  --readme README.md
