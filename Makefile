# Entry points; each installs what is missing first.
#   make demo       build and run the derivi tool on its embedded sample
#   make test       build and run every test
#   make test-m32   the 32-bit x86 build of the library and its tests
#   make test-asan  the AddressSanitizer + UBSan build and its tests
#   make test-clang the library and tests built with clang
#   make bench      run the benchmarks
JOBS ?= $(shell nproc)
CMAKE_GEN := -G Ninja

.PHONY: all deps build demo test test-m32 test-asan test-clang bench clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B build $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j $(JOBS)

demo: build
	@mkdir -p out/demo
	build/tools/derivi info
	build/tools/derivi absdiff out/demo/absdiff.png
	build/tools/derivi erode sample out/demo/erode.png --shape ellipse --size 7x7
	build/tools/derivi distance sample out/demo/distance.png --threshold 100
	build/tools/derivi pyramid sample out/demo/pyramid --levels 3
	build/tools/derivi match out/demo/match.png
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

test-asan: deps
	cmake -S . -B build-asan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DDERIVI6_SANITIZE=ON -DDERIVI6_BENCH=OFF
	cmake --build build-asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir build-asan --output-on-failure -j $(JOBS)

test-clang:
	@scripts/install-deps.sh clang
	CC=clang CXX=clang++ cmake -S . -B build-clang $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release \
	  -DDERIVI6_BENCH=OFF
	cmake --build build-clang -j $(JOBS)
	ctest --test-dir build-clang --output-on-failure -j $(JOBS)

bench: build
	@for b in build/bench/*_bench; do $$b --benchmark_min_time=0.2; done

clean:
	rm -rf build build-m32 build-asan build-clang out
