// The extruded model's frame: clear colour and depth cleared, the model's
// rotation from the clock, its two parts in their two materials.
#include "demo/depth_surface.h"
#include "demo/scenes/model.h"
#include "math/matrix_builders.h"
#include "renderer/renderer.h"
#include "workloads.h"

namespace {

#include "demo/scenes/model_data.inc"

swr::Renderer renderer;
VertexShader vs;
BlockShader bs;

}  // namespace

namespace workloads {

void model_set_up()
{
    if (screen) {
        return;
    }
    screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 16, 0xf800, 0x07e0, 0x001f, 0);
    zbuffer = demo::create_depth_surface();
    demo::convert_to_fixed(vertex_data, sizeof vertex_data / sizeof vertex_data[0]);
    set_up_model(renderer, vs, bs, vertex_data);
}

void model_frame(uint32_t now)
{
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 64, 128));
    demo::clear_depth(zbuffer);
    draw_model(renderer, vs, index_data, now);
}

const uint16_t* model_pixels()
{
    return static_cast<const uint16_t*>(screen->pixels);
}

}  // namespace workloads
