# The two everyday commands; both install missing Debian packages first.
.PHONY: play test build deps clean

deps:
	scripts/install-deps.sh

build: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $$(nproc)

play: build
	scripts/play-local.sh

test: deps
	scripts/run-tests.sh

clean:
	rm -rf build play
