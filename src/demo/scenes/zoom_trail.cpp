// Zoom trail scene: a depth-cued wireframe cube over its zooming trail.
#include "demo/depth_cue.h"
#include "demo/frame.h"
#include "demo/scene_kit.h"
#include "demo/scenes.h"
#include "math/mat4.h"
#include "math/matrix_builders.h"
#include "renderer/renderer.h"

#include "demo/scenes/zoom_trail.h"

namespace {

const demo::SceneTiming timing = {13000, 14000, 1000, 1, false};

// The cube's corners, 16.16, written before main runs: corners 0 to 3 are
// the face z = -1 counter-clockwise seen from +z, corners 4 to 7 the same
// square at z = +1.
const int32_t ONE = 0x10000;
vec3x16 vertex_data[8] = {
    {fix16::from_raw(-ONE), fix16::from_raw(-ONE), fix16::from_raw(-ONE)},
    {fix16::from_raw(ONE), fix16::from_raw(-ONE), fix16::from_raw(-ONE)},
    {fix16::from_raw(ONE), fix16::from_raw(ONE), fix16::from_raw(-ONE)},
    {fix16::from_raw(-ONE), fix16::from_raw(ONE), fix16::from_raw(-ONE)},
    {fix16::from_raw(-ONE), fix16::from_raw(-ONE), fix16::from_raw(ONE)},
    {fix16::from_raw(ONE), fix16::from_raw(-ONE), fix16::from_raw(ONE)},
    {fix16::from_raw(ONE), fix16::from_raw(ONE), fix16::from_raw(ONE)},
    {fix16::from_raw(-ONE), fix16::from_raw(ONE), fix16::from_raw(ONE)},
};
static_assert(sizeof(vertex_data) == 8 * 12, "a corner record is three 16.16 values");

// The twelve edges: the square at z = -1, the square at z = +1, and the four
// edges between them.
int index_data[24] = {
    0, 1, 1, 2, 2, 3, 3, 0,
    4, 5, 5, 6, 6, 7, 7, 4,
    0, 4, 1, 5, 2, 6, 3, 7,
};

}  // namespace

void scene6()
{
    static demo::FpsReport report;

    screen = demo::create_screen();
    // The feedback image, from frame to frame; it starts as a copy of screen.
    SDL_Surface* trail = demo::check_created(SDL_DisplayFormat(screen), "trail surface");

    swr::Renderer renderer;
    VertexShader vertex_shader;
    BlockShader block_shader;
    demo::bind(renderer, &vertex_shader, &block_shader, sizeof vertex_data[0], vertex_data);

    const mat4x16 projection = demo::depth_cue_projection();

    demo::run_frames(screen, timing, report, [&](uint32_t now, uint32_t) {
        // screen still holds the previous frame as it was shown, wipe
        // included: enlarge it by 5 % about the centre into the trail,
        // darken the trail, and make it this frame's background.
        Zoom(trail, screen, 160, 120, 105, 105);
        darken(trail, trail_pulse(now));
        SDL_UpperBlit(trail, nullptr, screen, nullptr);

        SDL_LockSurface(screen);
        demo::set_tumble_matrices(vertex_shader, projection, now);
        renderer.draw_lines(24, index_data);
        SDL_UnlockSurface(screen);
    });

    SDL_FreeSurface(screen);
    SDL_FreeSurface(trail);
}
