// The frame driver: the real scene code, with SDL and the real data files,
// on a clock the caller sets. Every presented frame reaches the caller, who
// looks at the display and says the clock value of the next frame. The
// frame-identity guard, the scene tests, the instruction count on the
// handheld's processor (bench/frame_cost) and the desktop benchmarks all
// draw their frames through it, so what is measured is what is checked.
//
// A scene runs once per process (its tables are converted in place, its
// statics keep their values): drive each scene at most once per process.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "demo/scenes.h"

namespace demo_test {

// Starts SDL's video with its dummy driver (and picks the dummy audio
// driver, though nothing opens audio), sets the demo's 320 x 240 16-bit
// mode and hides the cursor, as the program does. Safe to call more than
// once.
void open_headless_display();

// Called after each presented frame (right after the flip) with the display
// and the clock value the frame was drawn at; returns the clock value for
// everything up to the next flip.
using FrameStep = std::function<uint32_t(SDL_Surface* display, uint32_t now)>;

// Runs scene() on the driven clock: its set-up and first frame read the
// value first, each later frame what on_frame returned after the frame
// before. Returns when the scene does (a clock past its end time ends it).
// Every presented frame reaches on_frame, the one that ends the scene too
// when the scene shows it.
void drive(void (*scene)(), uint32_t first, const FrameStep& on_frame);

// Called at every read of the driven clock, from the next scene driven on
// (nullptr: nothing). The frame count marks the frame's own clock read with
// it, where its draw begins.
void set_clock_read_hook(void (*hook)());

// Plays one scene of the sequence as the sequence has it: the display black
// (the closing wipe before it leaves it so), the rand() values drawn that
// the earlier scenes draw, set-up and first frame at the scene's start, each
// later frame step ms after the one before. on_frame gets the frame's index
// (0 for the first) and clock value. A scene still running after far more
// frames than its length allows ends the process with status 1.
using SequenceFrame = std::function<void(SDL_Surface* display, std::size_t index, uint32_t now)>;
void play_in_sequence(const demo::SceneEntry& scene, uint32_t step, const SequenceFrame& on_frame);

// The display's 320 x 240 RGB565 pixels, row after row.
std::vector<uint16_t> frame_pixels(SDL_Surface* display);

// FNV-1a, 64 bits, over the 320 x 240 pixels row by row, each pixel fed low
// byte first, so that neither the surface's pitch nor the host's byte order
// enters the value: the same frame has the same hash on the desktop and on
// the handheld's processor.
uint64_t frame_hash(SDL_Surface* display);

// One line of a frame-identity list (tests/demo/frame_hashes/): the clock
// value a presented frame was drawn at and its hash.
struct HashLine {
    uint32_t now;
    uint64_t hash;
};

// Reads a list written by write_hash_list; false if it cannot be opened.
bool read_hash_list(const std::string& path, std::vector<HashLine>& lines);

// "<clock> <hash as 16 hex digits>" a line; false if it cannot be written.
bool write_hash_list(const std::string& path, const std::vector<HashLine>& lines);

}  // namespace demo_test
