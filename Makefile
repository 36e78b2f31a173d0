# Builds with CMake into build/ (Release), build-sanitize/ (ASan + UBSan),
# build-tsan/ (clang, the threaded search test with ThreadSanitizer),
# build-fuzz/ (clang, libFuzzer targets with ASan + UBSan) and build-i386/
# (Release for 32-bit x86).
BUILD_DIR := build
SANITIZE_DIR := build-sanitize
TSAN_DIR := build-tsan
FUZZ_DIR := build-fuzz
I386_DIR := build-i386
# The Debian package's copy of the tree and the packages it built.
DEB_DIR := build-deb
# Seconds each fuzz target runs: `make fuzz FUZZ_SECONDS=600`; the inputs
# each runs in the long run: `make fuzz-long FUZZ_RUNS=10000000`.
FUZZ_SECONDS ?= 60
FUZZ_RUNS ?= 1000000
TEST_FUZZ_SECONDS := 30
JOBS := $(shell nproc)
ARGS ?=
# Installation root, and the staging directory packagers put in front of it.
PREFIX ?= /usr/local
DESTDIR ?=

# The C++ sources that the layout rule (.clang-format) covers.
SOURCES = $(shell find src tests bench -name '*.cpp' -o -name '*.h')

.PHONY: all deps deps-build deps-check deps-train deps-deb deps-i386 build run test test-format format test-release test-sanitize test-tsan test-i386 test-deb test-fuzz fuzz fuzz-long fuzz-build bench clean book install uninstall deb

all: build

# The Debian packages, by use (scripts/install-deps.sh says what each part
# installs and why): deps everything, deps-build what the Release build
# needs, deps-check the native tests' tools (the trainer's among them),
# deps-train the network trainer's Python packages, deps-deb the packaging
# tools, deps-i386 the 32-bit build's architecture, libraries and emulator.
deps:
	@./scripts/install-deps.sh all

deps-build:
	@./scripts/install-deps.sh build

deps-check:
	@./scripts/install-deps.sh check

deps-train:
	@./scripts/install-deps.sh train

deps-deb:
	@./scripts/install-deps.sh deb

deps-i386:
	@./scripts/install-deps.sh i386

# The Release build, compiled with the profile of a training run
# (profile-guided optimisation; see scripts/build-release.sh).
RELEASE_BUILD := ./scripts/build-release.sh $(BUILD_DIR) -DCMAKE_INSTALL_PREFIX=$(PREFIX)

# Builds only; the targets that run, test or install first check the
# packages they need (run, book, install and bench the build's through
# deps-build; each test target its own; test all of them through deps).
# `make EXE=path` also places the engine at that path, as engine testing
# frameworks build it.
EXE ?=
build:
	$(RELEASE_BUILD)
	$(if $(EXE),cp $(BUILD_DIR)/zorv "$(EXE)")

# The default opening book, from the ECO file of scid-data (part of build too).
book: deps-build
	$(RELEASE_BUILD) -- book

# The prefix is compiled into the engine (where it finds its book), so a
# changed PREFIX configures and builds again before installing.
install: deps-build
	$(RELEASE_BUILD) -- zorv book
	DESTDIR=$(DESTDIR) cmake --install $(BUILD_DIR)

# Removes what the last install wrote, as listed in its manifest (give the
# same DESTDIR as to the install).
uninstall:
	DESTDIR=$(DESTDIR) cmake -DMANIFEST=$(BUILD_DIR)/install_manifest.txt -P scripts/uninstall.cmake

# The Debian package for this machine, built and tested the Debian way and
# left at the top of the tree: then `sudo apt install ./zorv_*.deb`.
# DEB_BUILD_OPTIONS=nocheck leaves out the tests.
deb: deps-deb
	DEB_BUILD_OPTIONS="parallel=$(JOBS) $(DEB_BUILD_OPTIONS)" ./scripts/build-deb.sh $(DEB_DIR)
	cp $(DEB_DIR)/zorv_*_$$(dpkg --print-architecture).deb .

# Builds only the engine and its default book (not the tests); the build
# talks on standard error, so that standard output is the engine's alone.
run:
	@$(MAKE) --no-print-directory deps-build >&2
	@$(RELEASE_BUILD) -- zorv book >&2
	@./$(BUILD_DIR)/zorv $(ARGS)

test: deps test-format test-release test-i386 test-deb test-sanitize test-tsan test-fuzz

# Fails on a source file whose layout differs from .clang-format's;
# `make format` mends them all. Square tables keep their hand layout
# between "// clang-format off" and "// clang-format on".
test-format: deps-check
	clang-format --dry-run -Werror $(SOURCES)

format:
	clang-format -i $(SOURCES)

test-release: deps-check build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

$(SANITIZE_DIR)/Makefile: CMakeLists.txt
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORV_SANITIZE=ON

test-sanitize: deps-check $(SANITIZE_DIR)/Makefile
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && ZORV_SANITIZED=1 ctest --output-on-failure -j $(JOBS)

$(TSAN_DIR)/Makefile: CMakeLists.txt tests/CMakeLists.txt
	cmake -S . -B $(TSAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DZORV_TSAN=ON

test-tsan: deps-check $(TSAN_DIR)/Makefile
	cmake --build $(TSAN_DIR) -j $(JOBS) --target zorv_threads_tests
	cd $(TSAN_DIR) && ZORV_SANITIZED=1 ctest --output-on-failure

$(I386_DIR)/Makefile: CMakeLists.txt tests/CMakeLists.txt cmake/i386-linux-gnu.cmake
	cmake -S . -B $(I386_DIR) -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/i386-linux-gnu.cmake

# The 32-bit build: its unit and end-to-end tests (not the GUI matches), then
# its answers side by side with the native Release build's.
test-i386: deps-i386 build $(I386_DIR)/Makefile
	cmake --build $(I386_DIR) -j $(JOBS)
	cd $(I386_DIR) && ctest -LE gui --output-on-failure -j $(JOBS)
	tests/i386/same_answers.sh $(BUILD_DIR)/zorv $(I386_DIR)/zorv tests/data

# Builds the package, checks its files and lintian's verdict, and runs the
# engine from the unpacked package.
test-deb: deps-deb
	tests/package/package_test.sh $(DEB_DIR)

$(FUZZ_DIR)/Makefile: CMakeLists.txt tests/fuzz/CMakeLists.txt
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DZORV_FUZZ=ON

fuzz-build: deps-check $(FUZZ_DIR)/Makefile
	cmake --build $(FUZZ_DIR) -j $(JOBS)

fuzz: fuzz-build
	./scripts/run-fuzz.sh $(FUZZ_SECONDS) $(FUZZ_DIR)

fuzz-long: fuzz-build
	./scripts/run-fuzz.sh --runs $(FUZZ_RUNS) $(FUZZ_DIR)

test-fuzz: fuzz-build
	./scripts/run-fuzz.sh $(TEST_FUZZ_SECONDS) $(FUZZ_DIR)

bench: deps-build build
	./$(BUILD_DIR)/bench/zorv_bench

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(TSAN_DIR) $(FUZZ_DIR) $(I386_DIR) $(DEB_DIR) zorv_*.deb
