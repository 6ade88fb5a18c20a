/*
 * Puts a scene on a clock the caller dictates, by swapping the demo's clock and flip observer for
 * functions that share the variables below. While drive() runs a scene, each flip hands the
 * display to the caller's step function and stores the clock value it returns for later reads.
 * play_in_sequence() builds on drive() with a fixed step. The other functions turn a display into
 * pixels or a hash, and keep hash lists as text.
 */
#include "frame_driver.h"

#include <cinttypes>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "demo/frame.h"

namespace demo_test {

namespace {

uint32_t clock_now = 0;
// Borrowed from the caller for the length of one drive(); on_flip dereferences it unchecked, so it
// must be set before the observer is installed and cleared after it is removed.
const FrameStep* frame_step = nullptr;
void (*clock_read_hook)() = nullptr;

uint32_t driven_ticks()
{
    if (clock_read_hook) {
        clock_read_hook();
    }
    return clock_now;
}

void on_flip(SDL_Surface* display)
{
    clock_now = (*frame_step)(display, clock_now);
}

}  // namespace

void open_headless_display()
{
    if (SDL_GetVideoSurface()) {
        return;
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SDL_Init(SDL_INIT_VIDEO);
    SDL_SetVideoMode(320, 240, 16, SDL_HWSURFACE);
    SDL_ShowCursor(0);  // as the program does; SDL would draw its own cursor
}

void set_clock_read_hook(void (*hook)())
{
    clock_read_hook = hook;
}

void drive(void (*scene)(), uint32_t first, const FrameStep& on_frame)
{
    open_headless_display();
    frame_step = &on_frame;
    clock_now = first;
    demo::set_clock_for_testing(driven_ticks);
    demo::set_flip_observer_for_testing(on_flip);
    scene();
    demo::set_flip_observer_for_testing(nullptr);
    demo::set_clock_for_testing(nullptr);
    frame_step = nullptr;
}

void play_in_sequence(const demo::SceneEntry& scene, uint32_t step, const SequenceFrame& on_frame)
{
    open_headless_display();
    SDL_FillRect(SDL_GetVideoSurface(), nullptr, 0);
    // The generator is not seeded here, so these discarded draws line up only if nothing in the
    // process called rand() earlier.
    for (int i = 0; i < scene.rand_draws_before; ++i) {
        std::rand();
    }
    // Far more frames than the scene's length allows: it would never end.
    const std::size_t frame_limit = (scene.length + 4000) / step + 10;
    std::size_t index = 0;
    drive(scene.run, scene.start, [&](SDL_Surface* display, uint32_t now) {
        on_frame(display, index, now);
        // For a length of 10000 ms and a step of 40 the limit is 14000 / 40 + 10 = 360: the 361st
        // frame still reaches on_frame, then the process exits.
        if (++index > frame_limit) {
            std::fprintf(stderr, "%s: still running after %zu frames\n", scene.name, index);
            std::exit(1);
        }
        return now + step;
    });
}

std::vector<uint16_t> frame_pixels(SDL_Surface* display)
{
    std::vector<uint16_t> pixels(320 * 240);
    SDL_LockSurface(display);
    for (int y = 0; y < 240; ++y) {
        const unsigned char* row = static_cast<const unsigned char*>(display->pixels) +
                                   static_cast<std::ptrdiff_t>(y) * display->pitch;
        // Copied row by row because pitch, in bytes, may exceed the 640 that 320 pixels take.
        std::memcpy(&pixels[static_cast<std::size_t>(y) * 320], row, 320 * 2);
    }
    SDL_UnlockSurface(display);
    return pixels;
}

uint64_t frame_hash(SDL_Surface* display)
{
    uint64_t h = 14695981039346656037ull;
    const auto feed = [&h](unsigned byte) {
        h ^= byte;
        h *= 1099511628211ull;
    };
    SDL_LockSurface(display);
    for (int y = 0; y < 240; ++y) {
        const unsigned char* row = static_cast<const unsigned char*>(display->pixels) +
                                   static_cast<std::ptrdiff_t>(y) * display->pitch;
        for (int x = 0; x < 320; ++x) {
            uint16_t p;
            std::memcpy(&p, row + 2 * x, sizeof p);
            // A pixel 0x1234 feeds 0x34, then 0x12.
            feed(p & 0xffu);
            feed(p >> 8);
        }
    }
    SDL_UnlockSurface(display);
    return h;
}

bool read_hash_list(const std::string& path, std::vector<HashLine>& lines)
{
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) {
        return false;
    }
    unsigned long now;
    unsigned long long hash;
    // Stops at the first line that does not parse, keeping the entries appended before it.
    while (std::fscanf(f, "%lu %llx", &now, &hash) == 2) {
        lines.push_back({static_cast<uint32_t>(now), static_cast<uint64_t>(hash)});
    }
    std::fclose(f);
    return true;
}

bool write_hash_list(const std::string& path, const std::vector<HashLine>& lines)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        return false;
    }
    for (const HashLine& line : lines) {
        std::fprintf(f, "%" PRIu32 " %016" PRIx64 "\n", line.now, line.hash);
    }
    // Buffered output may fail only when flushed here, so the close decides success.
    return std::fclose(f) == 0;
}

}  // namespace demo_test
