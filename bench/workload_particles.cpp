// The particles' frame: black, the tumble from the clock, the phase change
// and the 30 ms steps due, 500 points. The particles' state depends on the
// frames before: prepare replays the scene's simulation (not its drawing)
// at 2 ms frames from the scene's start up to the frame before the clock
// value, as the frame-identity guard's 2 ms run has it, and keeps that state
// so that each frame at the same clock value starts from it.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "demo/scenes/particles.h"
#include "renderer/renderer.h"
#include "workloads.h"

namespace {

// Where the scene starts in the normal sequence, and the replay's frame step.
constexpr uint32_t SCENE_START = 4000;
constexpr uint32_t REPLAY_STEP = 2;

swr::Renderer renderer;
VertexShader vertex_shader;
BlockShader block_shader;
mat4x16 projection;
std::vector<int> indices(PARTICLE_COUNT);

struct Simulation {
    std::vector<Particle> particles;
    int state = STATE_CLOUD;
    uint32_t step_time = SCENE_START;
    uint32_t next_frame = SCENE_START;  // clock of the next frame to replay
};

Simulation replayed;  // up to the frame before `prepared_for`
uint32_t prepared_for = 0;
Simulation current;   // what the next frame draws from

void restart()
{
    std::srand(1);  // the sequence rand() gives unseeded
    replayed = Simulation();
    replayed.particles = make_cloud();
}

}  // namespace

namespace workloads {

void particles_set_up()
{
    if (screen) {
        return;
    }
    screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 16, 0xf800, 0x07e0, 0x001f, 0);
    for (int i = 0; i < PARTICLE_COUNT; ++i) {
        indices[i] = i;
    }
    projection = demo::depth_cue_projection();
    restart();
    current = replayed;
    // current's storage stays where it is: prepare copies into it.
    demo::bind(renderer, &vertex_shader, &block_shader, sizeof(Particle), current.particles.data());
}

void particles_prepare(uint32_t now)
{
    if (now != prepared_for) {
        if (now < replayed.next_frame) {
            restart();
        }
        while (replayed.next_frame < now) {
            const uint32_t t = replayed.next_frame;
            change_phase(replayed.particles, replayed.state, t - SCENE_START);
            run_steps(replayed.particles, t, replayed.step_time);
            replayed.next_frame = t + REPLAY_STEP;
        }
        prepared_for = now;
    }
    std::copy(replayed.particles.begin(), replayed.particles.end(), current.particles.begin());
    current.state = replayed.state;
    current.step_time = replayed.step_time;
    current.next_frame = replayed.next_frame;
}

void particles_frame(uint32_t now)
{
    SDL_FillRect(screen, nullptr, 0);
    demo::set_tumble_matrices(vertex_shader, projection, now);
    change_phase(current.particles, current.state, now - SCENE_START);
    run_steps(current.particles, now, current.step_time);
    renderer.draw_points(PARTICLE_COUNT, indices.data());
}

const uint16_t* particles_pixels()
{
    return static_cast<const uint16_t*>(screen->pixels);
}

}  // namespace workloads
