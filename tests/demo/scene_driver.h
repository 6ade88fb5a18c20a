// Drives a scene's frames off-screen with a chosen clock (through the frame
// driver) and captures what each presented frame shows, without waiting real
// time; compares frames with reference images.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frame_driver.h"

namespace demo_test {

// One presented frame: the clock value it was drawn at and the display's
// 320 x 240 RGB565 pixels, row after row.
struct Frame {
    uint32_t now;
    std::vector<uint16_t> pixels;

    uint16_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * 320 + x]; }
};

// The number of pixels of a frame that are not black.
inline int lit_pixels(const Frame& f)
{
    int n = 0;
    for (uint16_t p : f.pixels) {
        n += (p != 0);
    }
    return n;
}

// Runs scene() with a test clock. Its set-up and first frame see times[0];
// after the k-th presented frame the clock reads times[k]; once the list is
// used up it jumps one hour on, which ends any scene. Returns every frame
// presented, the last (ending) one included when the scene shows it.
// A scene runs once per process: call this once per test.
std::vector<Frame> run_scene(void (*scene)(), const std::vector<uint32_t>& times);

// Compares a frame with tests/demo/reference/<name>.png (read relative to
// the working directory, which is the source tree). On a mismatch the frame
// is written beside it as <name>.got.png. With SWDEMO_UPDATE_REFERENCES=1 in
// the environment the reference is (re)written instead and the test passes.
::testing::AssertionResult matches_reference(const Frame& frame, const std::string& name);

// Writes 320 x 240 RGB565 pixels as an 8-bit RGB PNG.
bool write_png(const std::string& path, const std::vector<uint16_t>& pixels);

// Reads a PNG into 320 x 240 RGB565 pixels; false if it is missing or not
// that size.
bool read_png(const std::string& path, std::vector<uint16_t>& pixels);

}  // namespace demo_test
