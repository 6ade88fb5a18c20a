// Every surface a scene makes is checked: when memory runs out, the scene
// ends the process with "demo: <what>: <why>" and status 2, as a bad image
// does, instead of drawing through a null surface.
//
// SDL_CreateRGBSurface is replaced here for the whole process (SDL's own
// conversions reach it through the dynamic linker too), so a test can make
// the n-th surface creation from a point on fail as an exhausted heap would.
#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "demo/scenes.h"
#include "scene_driver.h"

namespace {

int creations_before_failure = -1;  // negative: never fail

}  // namespace

extern "C" SDL_Surface* SDL_CreateRGBSurface(Uint32 flags, int width, int height, int depth,
                                             Uint32 rmask, Uint32 gmask, Uint32 bmask,
                                             Uint32 amask)
{
    using Create = SDL_Surface* (*)(Uint32, int, int, int, Uint32, Uint32, Uint32, Uint32);
    static const Create real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "SDL_CreateRGBSurface"));
    if (creations_before_failure == 0) {
        SDL_SetError("Out of memory");
        return nullptr;
    }
    if (creations_before_failure > 0) {
        --creations_before_failure;
    }
    return real(flags, width, height, depth, rmask, gmask, bmask, amask);
}

namespace {

struct Case {
    const char* scene_name;
    void (*scene)();
    int failing_creation;  // 1: the scene's first surface
    const char* message;   // the stderr line, a regular expression
};

const Case cases[] = {
    {"particles", scene7, 1, "^demo: off-screen surface: Out of memory\n$"},
    {"crystal", scene1, 1, "^demo: off-screen surface: Out of memory\n$"},
    {"crystal", scene1, 2, "^demo: noise surface: Out of memory\n$"},
    {"crystal", scene1, 3, "^demo: noise surface: Out of memory\n$"},
    {"model", scene2, 1, "^demo: off-screen surface: Out of memory\n$"},
    {"model", scene2, 2, "^demo: depth surface: Out of memory\n$"},
    {"tunnel", scene3, 1, "^demo: off-screen surface: Out of memory\n$"},
    {"tunnel", scene3, 2, "^demo: data/tunnel\\.png: .+\n$"},          // decoding
    {"tunnel", scene3, 3, "^demo: data/tunnel\\.png: Out of memory\n$"},  // conversion
    {"lava room", scene4, 1, "^demo: off-screen surface: Out of memory\n$"},
    {"lava room", scene4, 2, "^demo: depth surface: Out of memory\n$"},
    {"star sprites", scene5, 1, "^demo: off-screen surface: Out of memory\n$"},
    {"zoom trail", scene6, 1, "^demo: off-screen surface: Out of memory\n$"},
    {"zoom trail", scene6, 2, "^demo: trail surface: Out of memory\n$"},
};

TEST(SurfaceFailure, EveryCreationIsCheckedAndReported)
{
    // Each case forks from this parent, which has run no scene and made no
    // surface, so every child starts afresh. (A style that re-executes the
    // program cannot start it under qemu-arm, where the ARM build runs it.)
    GTEST_FLAG_SET(death_test_style, "fast");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene_name) + ", creation " + std::to_string(c.failing_creation));
        EXPECT_EXIT(
            {
                demo_test::open_headless_display();
                creations_before_failure = c.failing_creation - 1;
                demo_test::run_scene(c.scene, {0});
            },
            testing::ExitedWithCode(2), c.message);
    }
}

}  // namespace
