// Frame-identity guard: runs one scene on a test clock that advances by a
// fixed step after every presented frame, hashes each presented frame, and
// compares the hashes with a committed list. Any change of a single pixel
// anywhere in the scene shows as a differing line.
//
//   frame_identity <scene> <step_ms> <hash file>
//
// <scene> is the scene's name (particles, crystal, model, tunnel, lava_room,
// star_sprites, zoom_trail) or its function (scene7, scene1, ... scene6). The hash file has one line per presented
// frame: the clock value the frame was drawn at and its hash, in hex. With
// SWDEMO_UPDATE_REFERENCES=1 in the environment the list is (re)written
// instead. On a mismatch the first differing frame is written as
// tests/demo/reference/frame_identity_<scene>_<clock>.got.png (relative to
// the working directory, the source tree).
//
// The program uses nothing of the host's word size or byte order: the same
// list holds on the desktop and on the handheld's 32-bit ARM under qemu.

#include <SDL.h>

#include <cinttypes>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "demo/frame.h"
#include "demo/scenes.h"
#include "scene_driver.h"

namespace {

// Where each scene starts in the normal sequence: the splash shows for
// 3000 ms and the display wipe takes 1000 ms, so the first scene starts at
// 4000 ms; each later scene starts where the one before it would end on a
// perfectly fine clock, its start plus its end time (16000 ms; 11000 ms for
// the model, 14000 ms for the zoom trail). Real runs start a few frames later; what
// matters here is that the absolute clock values (which several scenes
// animate on) lie in the stretch the scene really plays in.
struct SceneEntry {
    const char* name;      // what it shows, as its source file is named
    const char* function;
    void (*run)();
    uint32_t start;
    // rand() values the earlier scenes draw in the normal sequence, drawn
    // here before the scene so that it sees the same random numbers.
    int rand_draws_before;
};

const SceneEntry scenes[] = {
    // The particles draw 1500 values for their start cloud and 1500 at each
    // of their two phase changes; no later scene but the crystal draws any.
    {"particles", "scene7", scene7, 4000, 0},
    {"crystal", "scene1", scene1, 20000, 4500},
    {"model", "scene2", scene2, 36000, 0},
    {"tunnel", "scene3", scene3, 47000, 0},
    {"lava_room", "scene4", scene4, 63000, 0},
    {"star_sprites", "scene5", scene5, 79000, 0},
    {"zoom_trail", "scene6", scene6, 95000, 0},
};

struct HashLine {
    uint32_t now;
    uint64_t hash;
};

// FNV-1a, 64 bits, over the 320 x 240 pixels row by row, each pixel fed low
// byte first, so that neither the surface's pitch nor the host's byte order
// enters the value.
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
            feed(p & 0xffu);
            feed(p >> 8);
        }
    }
    SDL_UnlockSurface(display);
    return h;
}

std::vector<uint16_t> frame_pixels(SDL_Surface* display)
{
    std::vector<uint16_t> pixels(320 * 240);
    SDL_LockSurface(display);
    for (int y = 0; y < 240; ++y) {
        const unsigned char* row = static_cast<const unsigned char*>(display->pixels) +
                                   static_cast<std::ptrdiff_t>(y) * display->pitch;
        std::memcpy(&pixels[static_cast<std::size_t>(y) * 320], row, 320 * 2);
    }
    SDL_UnlockSurface(display);
    return pixels;
}

bool read_list(const std::string& path, std::vector<HashLine>& lines)
{
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) {
        return false;
    }
    unsigned long now;
    unsigned long long hash;
    while (std::fscanf(f, "%lu %llx", &now, &hash) == 2) {
        lines.push_back({static_cast<uint32_t>(now), static_cast<uint64_t>(hash)});
    }
    std::fclose(f);
    return true;
}

// State of the run, reached from the clock and the flip observer.
const char* scene_name = nullptr;
uint32_t clock_now = 0;
uint32_t step = 0;
uint32_t frame_limit = 0;
std::vector<HashLine> got;
const std::vector<HashLine>* expected = nullptr;
bool first_mismatch_reported = false;
std::size_t mismatches = 0;

uint32_t test_ticks()
{
    return clock_now;
}

void on_flip(SDL_Surface* display)
{
    const HashLine line{clock_now, frame_hash(display)};
    const std::size_t i = got.size();
    got.push_back(line);
    if (expected) {
        const bool same = i < expected->size() && (*expected)[i].now == line.now &&
                          (*expected)[i].hash == line.hash;
        if (!same) {
            ++mismatches;
            if (!first_mismatch_reported) {
                first_mismatch_reported = true;
                const std::string png = std::string("tests/demo/reference/frame_identity_") +
                                        scene_name + "_" + std::to_string(line.now) + ".got.png";
                if (i < expected->size()) {
                    std::fprintf(stderr,
                                 "frame_identity: %s: frame %zu differs: expected clock %" PRIu32
                                 " hash %016" PRIx64 ", got clock %" PRIu32 " hash %016" PRIx64
                                 "\n",
                                 scene_name, i, (*expected)[i].now, (*expected)[i].hash, line.now,
                                 line.hash);
                } else {
                    std::fprintf(stderr,
                                 "frame_identity: %s: frame %zu at clock %" PRIu32
                                 " (hash %016" PRIx64 ") is past the end of the list\n",
                                 scene_name, i, line.now, line.hash);
                }
                if (demo_test::write_png(png, frame_pixels(display))) {
                    std::fprintf(stderr, "frame_identity: the frame got is in %s\n", png.c_str());
                }
            }
        }
    }
    if (got.size() > frame_limit) {
        std::fprintf(stderr, "frame_identity: %s: still running after %zu frames\n", scene_name,
                     got.size());
        std::exit(1);
    }
    clock_now += step;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: frame_identity <scene> <step_ms> <hash file>\n"
                             "  <scene>: particles crystal model tunnel lava_room star_sprites zoom_trail\n"
                             "           (or its function, scene1 .. scene7)\n");
        return 2;
    }
    const SceneEntry* entry = nullptr;
    for (const SceneEntry& s : scenes) {
        if (std::strcmp(argv[1], s.name) == 0 || std::strcmp(argv[1], s.function) == 0) {
            entry = &s;
        }
    }
    const long step_arg = std::strtol(argv[2], nullptr, 10);
    if (!entry || step_arg <= 0 || step_arg > 10000) {
        std::fprintf(stderr, "frame_identity: unknown scene or bad step\n");
        return 2;
    }
    const std::string list_path = argv[3];
    const char* update_env = std::getenv("SWDEMO_UPDATE_REFERENCES");
    const bool update = update_env && std::string(update_env) == "1";

    std::vector<HashLine> reference;
    if (!update && !read_list(list_path, reference)) {
        std::fprintf(stderr,
                     "frame_identity: no hash list %s (SWDEMO_UPDATE_REFERENCES=1 writes it)\n",
                     list_path.c_str());
        return 1;
    }

    scene_name = entry->name;
    step = static_cast<uint32_t>(step_arg);
    clock_now = entry->start;
    // No scene runs longer than 16 s of clock; a scene still running well
    // past that would never end on its own.
    frame_limit = 20000 / step + 10;
    expected = update ? nullptr : &reference;

    demo_test::open_headless_display();
    // The previous scene's closing wipe leaves the display black.
    SDL_FillRect(SDL_GetVideoSurface(), nullptr, 0);
    for (int i = 0; i < entry->rand_draws_before; ++i) {
        std::rand();
    }
    demo::set_clock_for_testing(test_ticks);
    demo::set_flip_observer_for_testing(on_flip);
    entry->run();
    demo::set_flip_observer_for_testing(nullptr);
    demo::set_clock_for_testing(nullptr);
    std::fflush(stdout);

    if (update) {
        FILE* f = std::fopen(list_path.c_str(), "w");
        if (!f) {
            std::fprintf(stderr, "frame_identity: cannot write %s\n", list_path.c_str());
            return 1;
        }
        for (const HashLine& line : got) {
            std::fprintf(f, "%" PRIu32 " %016" PRIx64 "\n", line.now, line.hash);
        }
        std::fclose(f);
        std::fprintf(stderr, "frame_identity: %s: wrote %zu frames to %s\n", scene_name,
                     got.size(), list_path.c_str());
        return 0;
    }
    if (got.size() != reference.size()) {
        std::fprintf(stderr, "frame_identity: %s: %zu frames presented, the list has %zu\n",
                     scene_name, got.size(), reference.size());
    }
    if (mismatches != 0 || got.size() != reference.size()) {
        std::fprintf(stderr, "frame_identity: %s: %zu of %zu frames differ from %s\n", scene_name,
                     mismatches + (reference.size() > got.size() ? reference.size() - got.size() : 0),
                     got.size(), list_path.c_str());
        return 1;
    }
    std::fprintf(stderr, "frame_identity: %s: all %zu frames match %s\n", scene_name, got.size(),
                 list_path.c_str());
    return 0;
}
