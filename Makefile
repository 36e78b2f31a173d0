# Builds with CMake into build/ (Release) and build-sanitize/ (ASan + UBSan).
BUILD_DIR := build
SANITIZE_DIR := build-sanitize
JOBS := $(shell nproc)
ARGS ?=

.PHONY: all deps build run test test-release test-sanitize bench clean

all: build

deps:
	@./scripts/install-deps.sh

$(BUILD_DIR)/Makefile: CMakeLists.txt
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release

build: deps $(BUILD_DIR)/Makefile
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The build talks on standard error, so that standard output is the engine's alone.
run:
	@$(MAKE) --no-print-directory build >&2
	@./$(BUILD_DIR)/zorv $(ARGS)

test: test-release test-sanitize

test-release: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

$(SANITIZE_DIR)/Makefile: CMakeLists.txt
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORV_SANITIZE=ON

test-sanitize: deps $(SANITIZE_DIR)/Makefile
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	cd $(SANITIZE_DIR) && ZORV_SANITIZED=1 ctest --output-on-failure -j $(JOBS)

bench: build
	./$(BUILD_DIR)/bench/zorv_bench

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)
