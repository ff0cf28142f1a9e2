# Convenience front end over CMake; everything real lives in CMakeLists.txt.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all demo test clean

all:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

demo: all
	cd examples && ../$(BUILD)/folioset listing.txt listing.prn /OVERWRITE < /dev/null
	@echo "Paged output written to examples/listing.prn"

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
