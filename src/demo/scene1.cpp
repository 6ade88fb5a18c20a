// Crystal scene: a lit crystal turning over grey noise.
#include "demo/frame.h"
#include "demo/scenes.h"

namespace {

SDL_Surface* screen;

const demo::SceneTiming timing = {15000, 16000, 1000, 1, true};

}  // namespace

void scene1()
{
    static demo::FpsReport report;

    screen = demo::create_screen();

    demo::run_frames(screen, timing, report, [](uint32_t, uint32_t) {
        SDL_LockSurface(screen);
        SDL_UnlockSurface(screen);
    });

    SDL_FreeSurface(screen);
}
