// Particle scene: 500 particles gather from a cloud into a sphere, then onto a cube.
#include "demo/frame.h"
#include "demo/scenes.h"

namespace {

SDL_Surface* screen;

const demo::SceneTiming timing = {15000, 16000, 1000, 1, false};

}  // namespace

void scene7()
{
    static demo::FpsReport report;

    screen = demo::create_screen();

    demo::run_frames(screen, timing, report, [](uint32_t, uint32_t) {
        SDL_LockSurface(screen);
        SDL_UnlockSurface(screen);
    });

    SDL_FreeSurface(screen);
}
