// Zoom trail scene: a depth-cued wireframe cube over its zooming trail.
#include "demo/frame.h"
#include "demo/scenes.h"
#include "math/mat4.h"
#include "math/matrix_builders.h"
#include "renderer/renderer.h"

#include "demo/scenes/zoom_trail.h"

namespace {

SDL_Surface* screen;

const demo::SceneTiming timing = {13000, 14000, 1000, 1, false};

// The cube's corners, 16.16, written before main runs: corners 0 to 3 are
// the face z = -1 counter-clockwise seen from +z, corners 4 to 7 the same
// square at z = +1.
const int32_t ONE = 0x10000;
vec3x vertex_data[8] = {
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

// Lines only: grey pixels, brighter nearer the camera.
struct BlockShader {
    static constexpr int varying_count = 1;
    static constexpr bool interpolate_z = false;

    // The scene draws no triangles.
    template <bool full>
    void block(const swr::Rasterizer::FragmentData (*)[8], const bool (*)[8], int, int)
    {
    }

    void fragment(int x, int y, const int32_t* varyings)
    {
        uint16_t* pixels = static_cast<uint16_t*>(screen->pixels);
        pixels[y * screen->w + x] = grey_pixel(varyings[0]);
    }
};

}  // namespace

void scene6()
{
    static demo::FpsReport report;

    screen = demo::create_screen();
    // The feedback image, from frame to frame; it starts as a copy of screen.
    SDL_Surface* trail = SDL_DisplayFormat(screen);

    swr::Renderer renderer;
    renderer.clip_rect(0, 0, 320, 240);
    renderer.viewport(0, 0, 320, 240);

    VertexShader vertex_shader;
    BlockShader block_shader;
    renderer.vertex_shader(&vertex_shader);
    renderer.rasterizer.block_shader(&block_shader);
    renderer.varying_count = 1;
    renderer.vertex_attrib_pointer(0, 12, vertex_data);

    const mat4<fix16> projection =
        perspective_matrix(fix16(60.0f), fix16::from_raw(0x15555), fix16::from_raw(0x1999), fix16(20.0f));

    demo::run_frames(screen, timing, report, [&](uint32_t now, uint32_t) {
        // screen still holds the previous frame as it was shown, wipe
        // included: enlarge it by 5 % about the centre into the trail,
        // darken the trail, and make it this frame's background.
        Zoom(trail, screen, 160, 120, 105, 105);
        darken(trail, trail_pulse(now));
        SDL_UpperBlit(trail, nullptr, screen, nullptr);

        SDL_LockSurface(screen);

        const float t = static_cast<float>(now);
        const fix16 zero = fix16::from_raw(0);
        const fix16 one(1.0f);
        const mat4<fix16> r1 = rotation_matrix(angle16(t / -20.0f), vec3x(one, zero, zero));
        const mat4<fix16> r2 = rotation_matrix(angle16(t / 40.0f), vec3x(zero, one, zero));
        const mat4<fix16> a = r1 * r2;
        const mat4<fix16> r3 = rotation_matrix(angle16(t / -30.0f), vec3x(zero, zero, one));
        const mat4<fix16> model = a * r3;
        const mat4<fix16> camera = look_at_matrix(vec3x(fix16(2.0f), fix16(-3.0f), zero),
                                                  vec3x(zero, zero, zero), vec3x(zero, zero, one));
        vertex_shader.modelview = camera * model;
        vertex_shader.mvp = projection * vertex_shader.modelview;

        renderer.draw_lines(24, index_data);

        SDL_UnlockSurface(screen);
    });

    SDL_FreeSurface(screen);
    SDL_FreeSurface(trail);
}
