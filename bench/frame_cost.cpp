// Whole frames of the real program for counting: plays one scene through the
// frame driver exactly as the frame-identity guard does (its start in the
// sequence, the guard's clock step, every frame) and calls frame_cost_mark
// right after the flip before each chosen frame and right after the chosen
// frame's own flip. An instruction count cut at the marker (under qemu-arm,
// bench/arm_frame_cost.sh with bench/frame_count_plugin.cpp) is then one
// whole frame, flip to flip: the frame-rate report of the frame before,
// events, clock, background, draws, cache flush, transition, copy to the
// display and flip. Every clock read calls frame_cost_clock_mark, so that
// the count can also cut out the draw alone: from the frame's clock read to
// its cache flush.
//
//   frame_cost <scene> <step_ms> <hash list> [<clock> ...]
//   frame_cost --scenes        the scenes' names in running order
//
// Every presented frame is hashed (outside the marked stretches) and
// compared with the guard's list for that step, so each counted frame is the
// guard's frame at its clock value and so is every frame before it: work
// that leaves no pixel in the counted frame (the particles' simulation
// steps, the zoom trail's feedback) is the guard's too. Without clock values
// it chooses nine, spread evenly over the scene's running stretch (from the
// end of its opening wipe to the start of its closing one) on the step's
// grid. It prints one line per chosen frame, "<scene> <clock> <hash>
// matches", and exits with status 1 if any frame differs from the list.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo/scenes.h"
#include "frame_driver.h"

extern "C" __attribute__((noinline, noclone, used)) void frame_cost_mark()
{
    __asm__ volatile("" ::: "memory");
}

// Called at every clock read: the last one before the frame's cache flush is
// the frame's own, after which its draw begins (background, matrices, lock,
// draws, unlock), so the count can also give the draw alone.
extern "C" __attribute__((noinline, noclone, used)) void frame_cost_clock_mark()
{
    __asm__ volatile("" ::: "memory");
}

namespace {

int usage()
{
    std::fprintf(stderr, "usage: frame_cost <scene> <step_ms> <hash list> [<clock> ...]\n"
                         "       frame_cost --scenes\n");
    return 2;
}

// Nine clock values over [start + 1000, start + length - 1000], each on the
// grid of frames that start at the scene's start.
std::vector<uint32_t> spread_clocks(const demo::SceneEntry& scene, uint32_t step)
{
    std::vector<uint32_t> clocks;
    const uint32_t stretch = scene.length - 2000;
    for (uint32_t k = 0; k <= 8; ++k) {
        const uint32_t offset = 1000 + stretch * k / 8;
        clocks.push_back(scene.start + offset / step * step);
    }
    return clocks;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "--scenes") {
        for (const demo::SceneEntry& s : demo::scenes) {
            std::printf("%s\n", s.name);
        }
        return 0;
    }
    if (argc < 4) {
        return usage();
    }
    const demo::SceneEntry* scene = demo::find_scene(argv[1]);
    const long step_arg = std::strtol(argv[2], nullptr, 10);
    if (!scene || step_arg <= 0 || step_arg > 1000) {
        return usage();
    }
    const uint32_t step = static_cast<uint32_t>(step_arg);
    std::vector<demo_test::HashLine> expected;
    if (!demo_test::read_hash_list(argv[3], expected)) {
        std::fprintf(stderr, "frame_cost: cannot read %s\n", argv[3]);
        return 1;
    }
    std::vector<uint32_t> clocks;
    for (int a = 4; a < argc; ++a) {
        clocks.push_back(static_cast<uint32_t>(std::strtoul(argv[a], nullptr, 10)));
    }
    if (clocks.empty()) {
        clocks = spread_clocks(*scene, step);
    }
    for (uint32_t c : clocks) {
        // The first frame cannot be counted: nothing flips before it.
        if (c <= scene->start || (c - scene->start) % step != 0 ||
            c > scene->start + scene->length) {
            std::fprintf(stderr, "frame_cost: %" PRIu32 " is not a later frame of %s at %" PRIu32
                         " ms steps\n", c, scene->name, step);
            return 2;
        }
    }
    const auto chosen = [&](uint32_t now) {
        return std::find(clocks.begin(), clocks.end(), now) != clocks.end();
    };

    demo_test::set_clock_read_hook(frame_cost_clock_mark);
    std::vector<std::string> lines;
    std::size_t presented = 0, mismatches = 0;
    bool counting = false;
    demo_test::play_in_sequence(*scene, step, [&](SDL_Surface* display, std::size_t i,
                                                  uint32_t now) {
        // The marks stand first and last here, so that a marked stretch holds
        // a frame and only the few instructions of the driver's calls.
        const bool counted = counting;
        if (counted) {
            frame_cost_mark();  // the chosen frame ends here
            counting = false;
        }
        const uint64_t hash = demo_test::frame_hash(display);
        const bool same = i < expected.size() && expected[i].now == now && expected[i].hash == hash;
        mismatches += !same;
        ++presented;
        if (counted) {
            char line[96];
            std::snprintf(line, sizeof line, "%s %" PRIu32 " %016" PRIx64 " %s", scene->name, now,
                          hash, same ? "matches" : "DIFFERS");
            lines.push_back(line);
        }
        if (chosen(now + step)) {
            counting = true;
            frame_cost_mark();  // the next frame starts here
        }
    });

    for (const std::string& line : lines) {
        std::printf("%s\n", line.c_str());
    }
    if (lines.size() != clocks.size()) {
        std::fprintf(stderr, "frame_cost: %s: %zu of the %zu chosen frames were shown\n",
                     scene->name, lines.size(), clocks.size());
        return 1;
    }
    if (mismatches != 0 || presented != expected.size()) {
        std::fprintf(stderr, "frame_cost: %s: %zu of %zu frames differ from %s (which has %zu)\n",
                     scene->name, mismatches, presented, argv[3], expected.size());
        return 1;
    }
    std::fprintf(stderr, "frame_cost: %s: all %zu frames match %s\n", scene->name, presented,
                 argv[3]);
    return 0;
}
