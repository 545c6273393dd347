# The two entry points of the project; both install what is missing first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: run test build setup clean

run: build
	$(BUILD_DIR)/Apps/Tarno/tarno

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

build: setup
	cmake -S . -B $(BUILD_DIR) -G Ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

setup:
	bash scripts/setup.sh

clean:
	rm -rf $(BUILD_DIR)
