# `make run` and `make test`; the README's scripts/run and scripts/test install make and the rest first.
BUILD ?= build
# `make run` builds the program alone, in a folder of its own without -Werror (see CMakeLists.txt).
RUN_BUILD ?= $(BUILD)/run
JOBS ?= $(shell nproc)

.PHONY: deps build run test bench clean

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVIRA_WERROR=ON

$(RUN_BUILD)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(RUN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVIRA_WERROR=OFF

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# Only the program and its data files: the tests and the timings are built by make test and make bench.
run: deps $(RUN_BUILD)/build.ninja
	cmake --build $(RUN_BUILD) -j $(JOBS) --target talvira
	$(RUN_BUILD)/bin/talvira

# ctest shows a test's output only once the test has ended, except in its verbose mode: the check of
# the prayer-time file, a minute to several, runs first and alone in that mode, so that its progress
# shows as it goes; then every other test. Both run whatever the other's result. A build configured
# without PyEphem has no such check, and ctest alone would call that a pass: it is a failure here.
LONG_CHECK = ^prayertimes_ephem$$

test: build
	@cd $(BUILD) && status=0; \
	  ctest --output-on-failure -V --no-tests=error -R '$(LONG_CHECK)' || status=1; \
	  QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) -E '$(LONG_CHECK)' || status=1; \
	  exit $$status

bench: build
	QT_QPA_PLATFORM=offscreen $(BUILD)/bin/talvira_bench

clean:
	rm -rf $(BUILD)
