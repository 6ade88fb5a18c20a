// Frame-identity guard: plays one scene as the sequence has it, on a test
// clock that advances by a fixed step after every presented frame, hashes
// each presented frame, and compares the hashes with a committed list. Any
// change of a single pixel anywhere in the scene shows as a differing line.
//
//   frame_identity <scene> <step_ms> <hash file>
//
// <scene> is the scene's name or its function, in running order: particles
// (scene7), crystal (scene1), model (scene2), tunnel (scene3), lava_room
// (scene4), star_sprites (scene5), zoom_trail (scene6). The hash file has
// one line per presented frame: the clock value the frame was drawn at and
// its hash, in hex. With SWDEMO_UPDATE_REFERENCES=1 in the environment the
// list is (re)written instead. On a mismatch the first differing frame is
// written as tests/demo/reference/frame_identity_<scene>_<clock>.got.png
// (relative to the working directory, the source tree).
//
// The scene starts at its start in the sequence (demo/scenes.h) and sees
// the random numbers it sees there. The program uses nothing of the host's
// word size or byte order: the same list holds on the desktop and on the
// handheld's 32-bit ARM under qemu.

#include <SDL.h>

#include <cinttypes>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "demo/scenes.h"
#include "frame_driver.h"
#include "scene_driver.h"

using demo_test::HashLine;

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: frame_identity <scene> <step_ms> <hash file>\n"
                             "  <scene>: particles crystal model tunnel lava_room star_sprites zoom_trail\n"
                             "           (or its function: scene7 scene1 scene2 scene3 scene4 scene5 scene6)\n");
        return 2;
    }
    const demo::SceneEntry* scene = demo::find_scene(argv[1]);
    const long step_arg = std::strtol(argv[2], nullptr, 10);
    if (!scene || step_arg <= 0 || step_arg > 10000) {
        std::fprintf(stderr, "frame_identity: unknown scene or bad step\n");
        return 2;
    }
    const std::string list_path = argv[3];
    const char* update_env = std::getenv("SWDEMO_UPDATE_REFERENCES");
    const bool update = update_env && std::string(update_env) == "1";

    std::vector<HashLine> expected;
    if (!update && !demo_test::read_hash_list(list_path, expected)) {
        std::fprintf(stderr,
                     "frame_identity: no hash list %s (SWDEMO_UPDATE_REFERENCES=1 writes it)\n",
                     list_path.c_str());
        return 1;
    }

    std::vector<HashLine> got;
    std::size_t mismatches = 0;
    demo_test::play_in_sequence(*scene, static_cast<uint32_t>(step_arg),
                                [&](SDL_Surface* display, std::size_t i, uint32_t now) {
        const HashLine line{now, demo_test::frame_hash(display)};
        got.push_back(line);
        if (update) {
            return;
        }
        const bool same = i < expected.size() && expected[i].now == line.now &&
                          expected[i].hash == line.hash;
        if (same || mismatches++ != 0) {
            return;
        }
        if (i < expected.size()) {
            std::fprintf(stderr,
                         "frame_identity: %s: frame %zu differs: expected clock %" PRIu32
                         " hash %016" PRIx64 ", got clock %" PRIu32 " hash %016" PRIx64 "\n",
                         scene->name, i, expected[i].now, expected[i].hash, line.now, line.hash);
        } else {
            std::fprintf(stderr,
                         "frame_identity: %s: frame %zu at clock %" PRIu32 " (hash %016" PRIx64
                         ") is past the end of the list\n",
                         scene->name, i, line.now, line.hash);
        }
        const std::string png = std::string("tests/demo/reference/frame_identity_") + scene->name +
                                "_" + std::to_string(line.now) + ".got.png";
        if (demo_test::write_png(png, demo_test::frame_pixels(display))) {
            std::fprintf(stderr, "frame_identity: the frame got is in %s\n", png.c_str());
        }
    });
    std::fflush(stdout);

    // The table's length must be the scene's own: the run ended at the first
    // frame past it, whether the scene showed that frame or not.
    const uint32_t last = got.empty() ? 0 : got.back().now - scene->start;
    if (got.empty() || last > scene->length + step_arg || last + step_arg <= scene->length) {
        std::fprintf(stderr, "frame_identity: %s: the last frame shown is at %" PRIu32
                     " ms of the scene, which the scene table says lasts %" PRIu32 " ms\n",
                     scene->name, last, scene->length);
        return 1;
    }

    if (update) {
        if (!demo_test::write_hash_list(list_path, got)) {
            std::fprintf(stderr, "frame_identity: cannot write %s\n", list_path.c_str());
            return 1;
        }
        std::fprintf(stderr, "frame_identity: %s: wrote %zu frames to %s\n", scene->name,
                     got.size(), list_path.c_str());
        return 0;
    }
    if (got.size() != expected.size()) {
        std::fprintf(stderr, "frame_identity: %s: %zu frames presented, the list has %zu\n",
                     scene->name, got.size(), expected.size());
    }
    if (mismatches != 0 || got.size() != expected.size()) {
        std::fprintf(stderr, "frame_identity: %s: %zu of %zu frames differ from %s\n", scene->name,
                     mismatches + (expected.size() > got.size() ? expected.size() - got.size() : 0),
                     got.size(), list_path.c_str());
        return 1;
    }
    std::fprintf(stderr, "frame_identity: %s: all %zu frames match %s\n", scene->name, got.size(),
                 list_path.c_str());
    return 0;
}
