// The particle scene's surface, simulation and shaders, kept apart from the
// frame loop so that its tests can reach them. Included by particles.cpp
// (and its tests) only; like the rest of the scene it lives in the including
// file's unnamed namespace.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "demo/depth_cue.h"
#include "demo/scene_kit.h"
#include "math/fixed_point.h"
#include "math/mat4.h"
#include "math/vec3.h"
#include "math/vec4.h"
#include "renderer/rasterizer.h"

namespace {

// The frame being drawn; the block shader writes its pixels directly.
SDL_Surface* screen;

// One particle, and at the same time one record of the renderer's vertex
// stream (stride 36): the vertex shader reads `position` only.
struct Particle {
    vec3x16 position;
    vec3x16 velocity;  // displacement per step; set at each target change
    vec3x16 target;    // where the particle flies; its start position at first
};
static_assert(sizeof(Particle) == 36, "a particle is three 16.16 vectors, 36 bytes");
static_assert(offsetof(Particle, position) == 0, "the vertex shader reads the position at the record's start");

enum { STATE_CLOUD = 0, STATE_SPHERE = 1, STATE_CUBE = 2 };

const int PARTICLE_COUNT = 500;
const uint32_t STEP_MS = 30;
const uint32_t SPHERE_TIME = 5000;  // elapsed ms after which the sphere forms
const uint32_t CUBE_TIME = 10000;   // ... and after which the cube forms
// Components within this distance of the target count as arrived
// (0xccb is just under 0.05).
const int32_t ARRIVED = 0xccb;

// A rand() result r as 16.16 in 0 .. 1.0: r / 2^31 scaled to 16.16, in
// single precision, truncated. Rounding r to a float can carry into bit 15,
// and r >= 2147483584 rounds up to 2^31, giving exactly 1.0.
inline fix16 fixrand_from(int r)
{
    return fix16::from_raw(static_cast<int32_t>(static_cast<float>(r) * 0x1p-31f * 65536.0f));
}

inline fix16 fixrand() { return fixrand_from(std::rand()); }

// 32-bit negation of the raw value: the most negative value stays as it is.
inline fix16 abs(fix16 x) { return x < fix16::from_raw(0) ? -x : x; }

// 2 * fixrand - 1.0, in -1.0 .. 1.0 (at most 0x20000 - 0x10000: no overflow).
inline fix16 random_coordinate()
{
    return fix16::from_raw(fixrand().raw * 2 - 0x10000);
}

// A random point of the cube -1 .. 1, drawing x, then y, then z.
inline vec3x16 random_point()
{
    const fix16 x = random_coordinate();
    const fix16 y = random_coordinate();
    const fix16 z = random_coordinate();
    return vec3x16(x, y, z);
}

// The start cloud: three rand() calls per particle, in index order; each
// particle rests at its start point.
inline std::vector<Particle> make_cloud()
{
    std::vector<Particle> particles(PARTICLE_COUNT);
    for (Particle& p : particles) {
        p.position = random_point();
        p.target = p.position;
    }
    return particles;
}

// One 66th of the way, each component truncated toward zero, so no
// component ever overshoots its target and all have arrived (to within
// ARRIVED) after at most 66 steps.
inline vec3x16 velocity_towards(const vec3x16& target, const vec3x16& position)
{
    return (target - position) / fix16(66.0f);
}

// A point of the unit sphere moved onto the surface of the cube -1 .. 1:
// the major component (ties keep the earlier axis) goes to +-1.0, the two
// others stay. The zero vector gives (-1.0, 0, 0).
inline vec3x16 cube_target(vec3x16 v)
{
    fix16* major = &v.x;
    if (abs(v.y) > abs(*major))
        major = &v.y;
    if (abs(v.z) > abs(*major))
        major = &v.z;
    *major = *major > fix16::from_raw(0) ? fix16(1.0f) : fix16(-1.0f);
    return v;
}

// The two phase changes, tested in this order every frame: a frame that
// passes both times at once sets the sphere targets and then the cube's,
// and the cube's win.
inline void change_phase(std::vector<Particle>& particles, int& state, uint32_t elapsed)
{
    if (elapsed > SPHERE_TIME && state == STATE_CLOUD) {
        for (Particle& p : particles) {
            p.target = normalize(random_point());
            p.velocity = velocity_towards(p.target, p.position);
        }
        state = STATE_SPHERE;
    }
    if (elapsed > CUBE_TIME && state == STATE_SPHERE) {
        for (Particle& p : particles) {
            p.target = cube_target(normalize(random_point()));
            p.velocity = velocity_towards(p.target, p.position);
        }
        state = STATE_CUBE;
    }
}

// One simulation step: a particle moves by its velocity until every
// component is within ARRIVED of its target, then rests.
inline void step_particles(std::vector<Particle>& particles)
{
    const fix16 arrived = fix16::from_raw(ARRIVED);
    for (Particle& p : particles) {
        const vec3x16 d = p.target - p.position;
        if (abs(d.x) > arrived || abs(d.y) > arrived || abs(d.z) > arrived)
            p.position += p.velocity;
    }
}

// Fixed 30 ms steps up to now, with no limit: a long frame catches up in one
// go, and step_time stays on the grid that began at its set-up reading.
// Returns the number of steps run.
inline uint32_t run_steps(std::vector<Particle>& particles, uint32_t now, uint32_t& step_time)
{
    uint32_t steps = 0;
    while (now - step_time >= STEP_MS) {  // unsigned: wraps with the clock
        step_particles(particles);
        step_time += STEP_MS;
        ++steps;
    }
    return steps;
}

// Each particle is one grey pixel, brighter nearer the eye.
using VertexShader = demo::DepthCueVertexShader;
using BlockShader = demo::GreyBlockShader<screen>;

}  // namespace
