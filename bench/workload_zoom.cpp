// The zoom trail's Zoom alone: the previous frame enlarged by 5 % about the
// centre into the trail surface, as the scene does at the start of every
// frame. Its work depends on no clock; the previous frame is a fixed
// pattern in which a quarter of the pixels are black (transparent to Zoom),
// roughly as in the scene's dark, sparse trail.
#include "demo/scenes/zoom_trail.h"
#include "workloads.h"

namespace {

SDL_Surface* trail = nullptr;

}  // namespace

namespace workloads {

void zoom_set_up()
{
    if (screen) {
        return;
    }
    screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 16, 0xf800, 0x07e0, 0x001f, 0);
    trail = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 16, 0xf800, 0x07e0, 0x001f, 0);
    uint16_t* p = static_cast<uint16_t*>(screen->pixels);
    uint32_t state = 0x9e3779b9u;
    for (int i = 0; i < 320 * 240; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        p[i] = (state >> 30) == 0 ? 0 : static_cast<uint16_t>(state | 0x0821u);
    }
}

void zoom_frame(uint32_t)
{
    Zoom(trail, screen, 160, 120, 105, 105);
}

const uint16_t* zoom_pixels()
{
    return static_cast<const uint16_t*>(trail->pixels);
}

}  // namespace workloads
