BUILD := build
JOBS := $(shell nproc)

.PHONY: run test bench screenshot deps build

run: build
	./$(BUILD)/kanadex

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

bench: build
	./$(BUILD)/bench/kanadex_bench

screenshot: build
	cmake --build $(BUILD) --target kanadex_screenshot kanadex_settings_screenshot
	./$(BUILD)/tests/kanadex_screenshot docs/main-window.png
	cmake --build $(BUILD) --target kanadex_dialog_screenshot
	./$(BUILD)/tests/kanadex_dialog_screenshot docs/edit-dialog.png
	./$(BUILD)/tests/kanadex_settings_screenshot docs/settings-dialog.png

deps:
	@scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
	cmake --build $(BUILD) -j$(JOBS)
