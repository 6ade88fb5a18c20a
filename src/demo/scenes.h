// The seven scenes, in the order run_sequence plays them. Each runs its own
// frames and returns when its time is up; each may run only once per process
// (its vertex tables are converted in place and its statics keep their
// values). The sources are in scenes/, named by what the scene shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

void scene7();  // scenes/particles:    500 particles: cloud, sphere, cube
void scene1();  // scenes/crystal:      a lit crystal over noise
void scene2();  // scenes/model:        a lit extruded model with a depth buffer
void scene3();  // scenes/tunnel:       a textured tunnel
void scene4();  // scenes/lava_room:    a lava-textured room around a reflective star
void scene5();  // scenes/star_sprites: three additive star sprites over a background image
void scene6();  // scenes/zoom_trail:   a depth-cued wireframe cube over a zooming trail

namespace demo {

// One scene of the sequence, for the sequence itself and for whatever plays
// a scene alone as the sequence would (the frame-identity guard, the cost
// measurements, the tests).
struct SceneEntry {
    const char* name;      // what it shows, as its source file is named
    const char* function;  // the scene function's name
    void (*run)();
    // Where the scene starts on a perfect clock: the splash shows for
    // 3000 ms and the display wipe takes 1000 ms, so the first scene starts
    // at 4000 ms, and each later one where the one before it ends. A real
    // run starts each a few frames later; what matters is that the absolute
    // clock values, on which several scenes animate, lie in the stretch the
    // scene really plays in.
    uint32_t start;
    // The scene's end time: the first frame past start + length ends it.
    uint32_t length;
    // rand() values the earlier scenes draw: a scene played alone draws as
    // many first, so that it sees the random numbers it sees in the
    // sequence. The particles draw 1500 for their start cloud and 1500 at
    // each of their two phase changes; only the crystal draws any after.
    int rand_draws_before;
};

// In running order.
inline constexpr SceneEntry scenes[] = {
    {"particles", "scene7", scene7, 4000, 16000, 0},
    {"crystal", "scene1", scene1, 20000, 16000, 4500},
    {"model", "scene2", scene2, 36000, 11000, 0},
    {"tunnel", "scene3", scene3, 47000, 16000, 0},
    {"lava_room", "scene4", scene4, 63000, 16000, 0},
    {"star_sprites", "scene5", scene5, 79000, 16000, 0},
    {"zoom_trail", "scene6", scene6, 95000, 14000, 0},
};
inline constexpr std::size_t SCENE_COUNT = sizeof scenes / sizeof scenes[0];

constexpr bool starts_follow_lengths()
{
    for (std::size_t i = 1; i < SCENE_COUNT; ++i) {
        if (scenes[i].start != scenes[i - 1].start + scenes[i - 1].length) {
            return false;
        }
    }
    return scenes[0].start == 4000;
}
static_assert(starts_follow_lengths(), "each scene starts where the one before it ends");

// The scene of that name or function name, or nullptr.
inline const SceneEntry* find_scene(const char* name)
{
    for (const SceneEntry& s : scenes) {
        if (std::strcmp(name, s.name) == 0 || std::strcmp(name, s.function) == 0) {
            return &s;
        }
    }
    return nullptr;
}

}  // namespace demo
