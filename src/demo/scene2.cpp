// Extruded model scene: a two-coloured model in a point light, depth-buffered.
#include "demo/frame.h"
#include "demo/scenes.h"

namespace {

SDL_Surface* screen;

const demo::SceneTiming timing = {10000, 11000, 1000, 1, false};

}  // namespace

void scene2()
{
    static demo::FpsReport report;

    screen = demo::create_screen();

    demo::run_frames(screen, timing, report, [](uint32_t, uint32_t) {
        SDL_LockSurface(screen);
        SDL_UnlockSurface(screen);
    });

    SDL_FreeSurface(screen);
}
