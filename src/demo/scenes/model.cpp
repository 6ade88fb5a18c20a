// Extruded model scene: a two-coloured model in a point light, depth-buffered.
#include <cstdint>

#include "demo/depth_surface.h"
#include "demo/frame.h"
#include "demo/scene_kit.h"
#include "demo/scenes.h"
#include "math/matrix_builders.h"
#include "renderer/renderer.h"

#include "demo/scenes/model.h"

namespace {

#include "demo/scenes/model_data.inc"

// The 11000 must equal this scene's length in the scenes table, whose static_assert compares only
// the table's own entries.
const demo::SceneTiming timing = {10000, 11000, 1000, 1, false};

}  // namespace

void scene2()
{
    static demo::FpsReport report;

    screen = demo::create_screen();
    zbuffer = demo::create_depth_surface();

    // Must precede the first draw, as the shader reads these words as 16.16.
    demo::convert_to_fixed(vertex_data, sizeof vertex_data / sizeof vertex_data[0]);

    swr::Renderer renderer;
    VertexShader vs;
    BlockShader bs;
    set_up_model(renderer, vs, bs, vertex_data);

    demo::run_frames(screen, timing, report, [&](uint32_t now, uint32_t) {
        static const uint32_t fill_color = SDL_MapRGB(screen->format, 0, 64, 128);
        SDL_FillRect(screen, nullptr, fill_color);
        // Last frame's depths would otherwise hide parts of the turned model.
        demo::clear_depth(zbuffer);

        // Locked only after the fill, since SDL may not blit to a locked surface; the block shader
        // writes its pixels directly.
        SDL_LockSurface(screen);
        // Absolute clock: at 36000 ms the model stands at -3240 degrees, nine whole turns.
        draw_model(renderer, vs, index_data, now);
        SDL_UnlockSurface(screen);
    });

    SDL_FreeSurface(screen);
    SDL_FreeSurface(zbuffer);
}
