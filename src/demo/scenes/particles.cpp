// Particle scene: 500 particles gather from a cloud into a sphere, then onto a cube.
#include <vector>

#include "demo/frame.h"
#include "demo/scenes.h"
#include "math/mat4.h"
#include "math/matrix_builders.h"
#include "renderer/renderer.h"

#include "demo/scenes/particles.h"

namespace {

SDL_Surface* screen;

const demo::SceneTiming timing = {15000, 16000, 1000, 1, false};

// Points only: each particle is one grey pixel, brighter nearer the eye.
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

// Model rotation from the absolute clock: -50, +25 and -33.3 degrees per
// second about x, y and z.
mat4<fix16> model_rotation(uint32_t now)
{
    const float t = static_cast<float>(now);
    const fix16 ax = angle16(t / -20.0f);
    const fix16 ay = angle16(t / 40.0f);
    const fix16 az = angle16(t / -30.0f);
    const fix16 zero = fix16::from_raw(0);
    const fix16 one(1.0f);
    return (rotation_matrix(ax, vec3x(one, zero, zero)) * rotation_matrix(ay, vec3x(zero, one, zero))) *
           rotation_matrix(az, vec3x(zero, zero, one));
}

}  // namespace

void scene7()
{
    static demo::FpsReport report;
    // Never reset: the phases play once per process.
    static int state = STATE_CLOUD;

    screen = demo::create_screen();

    swr::Renderer renderer;
    renderer.clip_rect(0, 0, 320, 240);
    renderer.viewport(0, 0, 320, 240);

    VertexShader vertex_shader;
    BlockShader block_shader;
    renderer.vertex_shader(&vertex_shader);
    renderer.rasterizer.block_shader(&block_shader);
    renderer.varying_count = 1;

    std::vector<Particle> particles = make_cloud();
    std::vector<int> particle_indices(PARTICLE_COUNT);
    for (int i = 0; i < PARTICLE_COUNT; ++i)
        particle_indices[i] = i;

    renderer.vertex_attrib_pointer(0, sizeof(Particle), particles.data());

    const mat4<fix16> projection =
        perspective_matrix(fix16(60.0f), fix16::from_raw(0x15555), fix16::from_raw(0x1999), fix16(20.0f));

    // The step clock has a reading of its own, right after the start time.
    uint32_t step_time = 0;

    demo::run_frames(screen, timing, report, [&](uint32_t now, uint32_t elapsed) {
        SDL_FillRect(screen, nullptr, 0);
        SDL_LockSurface(screen);

        const mat4<fix16> model = model_rotation(now);
        const fix16 zero = fix16::from_raw(0);
        const mat4<fix16> view = look_at_matrix(vec3x(fix16(2.0f), fix16(-3.0f), zero),
                                                vec3x(zero, zero, zero),
                                                vec3x(zero, zero, fix16(1.0f)));
        vertex_shader.modelview = view * model;
        vertex_shader.mvp = projection * vertex_shader.modelview;

        change_phase(particles, state, elapsed);
        run_steps(particles, now, step_time);

        renderer.draw_points(PARTICLE_COUNT, particle_indices.data());

        SDL_UnlockSurface(screen);
    }, [&] { step_time = demo::ticks(); });

    SDL_FreeSurface(screen);
}
