// Zoom trail scene: a depth-cued wireframe cube over its zooming trail.
#include "demo/frame.h"
#include "demo/scenes.h"

namespace {

SDL_Surface* screen;

const demo::SceneTiming timing = {13000, 14000, 1000, 1, false};

}  // namespace

void scene6()
{
    static demo::FpsReport report;

    screen = demo::create_screen();

    demo::run_frames(screen, timing, report, [](uint32_t, uint32_t) {
        SDL_LockSurface(screen);
        SDL_UnlockSurface(screen);
    });

    SDL_FreeSurface(screen);
}
