// Particle scene: 500 particles gather from a cloud into a sphere, then onto a cube.
#include <vector>

#include "demo/depth_cue.h"
#include "demo/frame.h"
#include "demo/scene_kit.h"
#include "demo/scenes.h"
#include "math/mat4.h"
#include "math/matrix_builders.h"
#include "renderer/renderer.h"

#include "demo/scenes/particles.h"

namespace {

const demo::SceneTiming timing = {15000, 16000, 1000, 1, false};

}  // namespace

void scene7()
{
    static demo::FpsReport report;
    // Never reset: the phases play once per process.
    static int state = STATE_CLOUD;

    screen = demo::create_screen();

    swr::Renderer renderer;
    VertexShader vertex_shader;
    BlockShader block_shader;

    std::vector<Particle> particles = make_cloud();
    std::vector<int> particle_indices(PARTICLE_COUNT);
    for (int i = 0; i < PARTICLE_COUNT; ++i)
        particle_indices[i] = i;

    demo::bind(renderer, &vertex_shader, &block_shader, sizeof(Particle), particles.data());

    const mat4x16 projection = demo::depth_cue_projection();

    // The step clock has a reading of its own, right after the start time.
    uint32_t step_time = 0;

    demo::run_frames(screen, timing, report, [&](uint32_t now, uint32_t elapsed) {
        SDL_FillRect(screen, nullptr, 0);
        SDL_LockSurface(screen);

        demo::set_tumble_matrices(vertex_shader, projection, now);

        change_phase(particles, state, elapsed);
        run_steps(particles, now, step_time);

        renderer.draw_points(PARTICLE_COUNT, particle_indices.data());

        SDL_UnlockSurface(screen);
    }, [&] { step_time = demo::ticks(); });

    SDL_FreeSurface(screen);
}
