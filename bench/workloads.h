// Single frames of the scenes' draw work, without SDL: each workload sets up
// what its scene sets up (renderer, shaders, tables, textures) over plain
// 16-bit pixel buffers, and draws one frame at a given clock value exactly as
// the scene does, leaving out only what shows the frame (transition, copy to
// the display, frame-rate report). They build for the desktop (Google
// Benchmark, callgrind) and for the handheld's processor, where
// bench/arm_frame_cost.sh counts the instructions one frame executes.
//
// The workloads build against a stand-in for SDL's surfaces (bench/no_sdl)
// and must not be linked into a program that also links the demo library or
// SDL itself.
#pragma once

#include <cstdint>

namespace workloads {

// Where a texture's texels come from: by default a generated pattern of the
// texture's size (the draw work does not depend on the texel values). A
// program may install a loader that reads the real image instead; it returns
// false if it cannot, and the pattern is used.
using TextureLoader = bool (*)(const char* path, int width, int height, uint16_t* texels);
void set_texture_loader(TextureLoader loader);

struct Workload {
    const char* name;
    // What the scene does before its first frame. Runs once per process
    // (the scene's tables are converted in place); later calls do nothing.
    void (*set_up)();
    // Brings what earlier frames leave behind to where the scene has it just
    // before the frame at now (nullptr where a frame depends only on its
    // clock value). Runs before every frame and is not part of its cost.
    void (*prepare)(uint32_t now);
    // One frame's draw work at the absolute clock value now, the sequence's
    // clock in ms (a scene that animates on its elapsed time counts it from
    // where it starts in the normal sequence, as the frame-identity guard
    // does).
    void (*frame)(uint32_t now);
    // The 320 x 240 RGB565 pixels the last frame drew, rows without gaps.
    const uint16_t* (*pixels)();
    // The clock values the cost measurement draws at.
    uint32_t clocks[9];
};

// Every workload; ends with an entry whose name is nullptr.
extern const Workload all[];

// The workload of that name, or nullptr.
const Workload* find(const char* name);

// Used by the workloads: a 16-bit surface-sized buffer for a texture of
// width x height texels, from the loader or the pattern.
void fill_texture(const char* path, int width, int height, uint16_t* texels);

}  // namespace workloads
