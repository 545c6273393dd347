# The two entry points of the project; both install what is missing first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: run test build configure setup clean tsan asan

# Builds only the application and what it links, then starts it with ARGS
# (files to open); the tests and benchmarks are built by `make test`.
run: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target tarno
	$(BUILD_DIR)/Apps/Tarno/tarno $(ARGS)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

configure: setup
	cmake -S . -B $(BUILD_DIR) -G Ninja

setup:
	bash scripts/setup.sh

# The cross-thread tests (saves racing edits, the activity label, the image
# store) under ThreadSanitizer, in a build folder of their own.
TSAN_DIR ?= build-tsan
TSAN_RUN = QT_QPA_PLATFORM=offscreen \
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/tsan.supp"

tsan: setup
	cmake -S . -B $(TSAN_DIR) -G Ninja -DTARNO_SANITIZE=thread -DTARNO_BUILD_BENCHMARKS=OFF
	cmake --build $(TSAN_DIR) -j $(JOBS) --target DocumentTests PlatformTests TarnoEngineTests
	$(TSAN_RUN) $(TSAN_DIR)/tests/Apps/Tarno/Document/DocumentTests --gtest_filter='DocumentOpenSave.SaveRacing*:PreferencesStorage.ReadsFromOtherThreads*'
	$(TSAN_RUN) $(TSAN_DIR)/tests/Shared/Platform/PlatformTests --gtest_filter='ActivityLabel.*'
	$(TSAN_RUN) $(TSAN_DIR)/tests/Core/TarnoEngine/TarnoEngineTests --gtest_filter='DocumentImageStoreTest.*'

# Windows closed, and Tarno quit or ended, while files still come in, under
# AddressSanitizer, in a build folder of their own.
ASAN_DIR ?= build-asan
ASAN_RUN = QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0

asan: setup
	cmake -S . -B $(ASAN_DIR) -G Ninja -DTARNO_SANITIZE=address -DTARNO_BUILD_BENCHMARKS=OFF
	cmake --build $(ASAN_DIR) -j $(JOBS) --target ShellTests
	$(ASAN_RUN) $(ASAN_DIR)/tests/Apps/Tarno/Shell/ShellTests --gtest_filter='ClosingWhileLoading.*:SessionEnding.*'

clean:
	rm -rf $(BUILD_DIR) $(TSAN_DIR) $(ASAN_DIR)
