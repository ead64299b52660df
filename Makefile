# Two everyday targets: `make play` runs the game, `make test` runs the whole test suite.
# Both install missing packages first and build what changed.

BUILD      ?= build
SAN_BUILD  ?= build-san
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc)

.PHONY: all deps configure build play test san-test release-check install-check package fuzz bench clean format \
  web web-serve web-test

all: build

deps:
	@bash tools/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_CXX_COMPILER=g++ -DBINGO_WERROR=ON

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

play: build
	./$(BUILD)/bingo $(ARGS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The same suite under address and undefined-behaviour sanitizers (clang), with the fuzz targets.
$(SAN_BUILD)/build.ninja: | deps
	cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DBINGO_WERROR=ON \
	  -DBINGO_SANITIZE=ON -DBINGO_FUZZ=ON

san-test: deps $(SAN_BUILD)/build.ninja
	cmake --build $(SAN_BUILD) -j $(JOBS)
	ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)

# The Release configuration with g++ and warnings as errors, as a packager builds it (g++ reports
# other things at -O3), then a short run of the game it built. Only built and run, not tested again.
REL_BUILD ?= build-rel
$(REL_BUILD)/build.ninja: | deps
	cmake -S . -B $(REL_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DBINGO_WERROR=ON

release-check: deps $(REL_BUILD)/build.ninja
	cmake --build $(REL_BUILD) -j $(JOBS)
	./$(REL_BUILD)/bingo --headless --autoplay 2 --seed 1 --data-dir $(REL_BUILD)/check-data > /dev/null
	rm -rf $(REL_BUILD)/check-data

# The Release build installed into a scratch prefix (build-rel/install-check/prefix) and checked as a
# user gets it: layout, desktop entry, icons, AppStream metadata, the installed program run headless
# to a screenshot with the build's assets hidden, and the .deb with its dependencies. Reuses the
# release-check build.
install-check: release-check
	bash tools/install-check.sh $(REL_BUILD)

# A .deb of the Release build (CPack; dependencies from dpkg-shlibdeps), written into build-rel/.
package: deps $(REL_BUILD)/build.ninja
	cmake --build $(REL_BUILD) -j $(JOBS)
	cd $(REL_BUILD) && cpack -G DEB

# Short fuzzing runs of every target (needs the sanitizer build).
fuzz: san-test
	bash tools/run-fuzzers.sh $(SAN_BUILD) $(FUZZ_SECONDS)

bench: build
	./$(BUILD)/bench/bingo_bench $(ARGS)

format:
	find src tests bench fuzz tools -name '*.cpp' -o -name '*.h' | xargs clang-format -i

# The game in a browser (WebAssembly, Debian's emscripten): the page in build-web/site. The libraries
# come from Debian's source packages, built once into ~/.cache/bingo-web (tools/web/build-libs.sh).
WEB_BUILD ?= build-web
WEB_PORT  ?= 8080
web: deps $(BUILD)/build.ninja
	@bash tools/web/install-deps.sh
	cmake --build $(BUILD) -j $(JOBS) --target bingo_assets bingo_templates bingo_configs
	JOBS=$(JOBS) bash tools/web/build.sh $(BUILD) $(WEB_BUILD)

# Serves the page on this machine only.
web-serve: web
	@echo "Open http://127.0.0.1:$(WEB_PORT)/bingo.html"
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_BUILD)/site

# The browser test (Debian's Chromium through puppeteer-core) and the portable unit tests under node.
web-test: web build
	@bash tools/web/install-deps.sh --test
	JOBS=$(JOBS) bash tests/web/run-node.sh $(WEB_BUILD)
	bash tests/web/run.sh $(BUILD) $(WEB_BUILD)

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(REL_BUILD) $(WEB_BUILD)
