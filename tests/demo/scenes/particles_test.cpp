// Particle scene: the random values, the phase changes, the fixed-step
// simulation and frames of the whole scene. The depth-cued shaders it shares
// with the zoom trail are tested in depth_cue_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo/scenes/particles.h"
#include "demo/scenes.h"
#include "scene_driver.h"
#include "test_support.h"

namespace {

using demo_test::hex;
using demo_test::raw;

vec3x16 rawv(int32_t x, int32_t y, int32_t z) { return demo_test::raw3(x, y, z); }

TEST(Scene7Fixrand, ScalesRandResultsToUnitRange)
{
    const struct {
        int r;
        int32_t expected;
    } cases[] = {
        {0, 0},          {32767, 0},          {32768, 1},           {16809983, 513},
        {1073741824, 32768}, {2147483583, 65535}, {2147483584, 65536}, {2147483647, 65536},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fixrand_from(c.r).raw, c.expected) << "r=" << c.r;
}

TEST(Scene7Abs, NegatesTheRawValue)
{
    EXPECT_EQ(abs(raw(-5)).raw, 5);
    EXPECT_EQ(abs(raw(5)).raw, 5);
    EXPECT_EQ(abs(raw(0)).raw, 0);
    EXPECT_EQ(abs(raw(INT32_MIN)).raw, INT32_MIN);  // wraps, and is not UB
}

// The start cloud draws three rand() values per particle, x then y then z,
// each scaled to -1 .. 1 as 2 r / 2^31 - 1 (within two units of 16.16), and
// every particle rests where it starts.
TEST(Scene7Cloud, ThreeRandCallsPerParticleScaledToTheUnitCube)
{
    std::srand(7);
    const std::vector<Particle> cloud = make_cloud();
    const int next_after_cloud = std::rand();
    std::srand(7);
    ASSERT_EQ(cloud.size(), 500u);
    for (const Particle& p : cloud) {
        for (const fix16* c : {&p.position.x, &p.position.y, &p.position.z}) {
            const double want = 2.0 * std::rand() / 2147483648.0 - 1.0;
            ASSERT_NEAR(c->raw / 65536.0, want, 2.0 / 65536) << hex(p.position);
        }
        ASSERT_EQ(p.target, p.position);
    }
    EXPECT_EQ(std::rand(), next_after_cloud);
}

// A model in double of the targets a phase change sets for particle i from
// the rand() values that follow the cloud: x, y, z from three consecutive
// values as 2 r / 2^31 - 1, normalised for the sphere; for the cube the
// component of largest magnitude then becomes +-1.
struct ModelTarget {
    double v[3];
    int major;
};

ModelTarget model_target(const std::vector<int>& values, std::size_t first, bool cube)
{
    ModelTarget t{};
    double len = 0;
    for (int k = 0; k < 3; ++k) {
        t.v[k] = 2.0 * values[first + k] / 2147483648.0 - 1.0;
        len += t.v[k] * t.v[k];
    }
    len = std::sqrt(len);
    t.major = 0;
    for (int k = 0; k < 3; ++k) {
        t.v[k] /= len;
        if (std::fabs(t.v[k]) > std::fabs(t.v[t.major])) {
            t.major = k;
        }
    }
    if (cube) {
        t.v[t.major] = t.v[t.major] > 0 ? 1.0 : -1.0;
    }
    return t;
}

double value(fix16 f) { return f.raw / 65536.0; }

TEST(Scene7PhaseChange, HappensAfterEachTimeInItsOrderWithTargetsFromTheNextRandValues)
{
    const struct {
        int state_before;
        uint32_t elapsed;
        int state_after;
        int sets_drawn;  // sets of 1500 rand() values taken
        bool cube;       // the targets are the cube's
    } cases[] = {
        {STATE_CLOUD, 5000, STATE_CLOUD, 0, false},
        {STATE_CLOUD, 5001, STATE_SPHERE, 1, false},
        {STATE_SPHERE, 10000, STATE_SPHERE, 0, false},
        {STATE_SPHERE, 10001, STATE_CUBE, 1, true},
        // A frame that jumps past both: both sets are drawn, the cube's wins.
        {STATE_CLOUD, 10001, STATE_CUBE, 2, true},
        {STATE_CUBE, 20000, STATE_CUBE, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state_before << " elapsed " << c.elapsed);
        // The rand() values after the cloud's 1500, with the same seed.
        std::srand(3);
        for (int k = 0; k < 1500; ++k) {
            std::rand();
        }
        std::vector<int> values;
        for (int k = 0; k <= 3000; ++k) {
            values.push_back(std::rand());
        }

        std::srand(3);
        std::vector<Particle> particles = make_cloud();
        const std::vector<Particle> before = particles;
        int state = c.state_before;
        change_phase(particles, state, c.elapsed);
        EXPECT_EQ(state, c.state_after);
        // Exactly the values of the sets drawn were taken.
        EXPECT_EQ(std::rand(), values[1500 * c.sets_drawn]);

        for (int i = 0; i < 500; ++i) {
            const Particle& p = particles[i];
            ASSERT_EQ(p.position, before[i].position) << i;
            if (c.sets_drawn == 0) {
                ASSERT_EQ(p.target, before[i].target) << i;
                continue;
            }
            const ModelTarget m = model_target(values, 1500 * (c.sets_drawn - 1) + 3 * i, c.cube);
            const fix16* target[3] = {&p.target.x, &p.target.y, &p.target.z};
            const fix16* position[3] = {&p.position.x, &p.position.y, &p.position.z};
            const fix16* velocity[3] = {&p.velocity.x, &p.velocity.y, &p.velocity.z};
            for (int k = 0; k < 3; ++k) {
                ASSERT_NEAR(value(*target[k]), m.v[k], 0.002) << "particle " << i << " component " << k;
                // A 66th of the way, truncated: never past the target.
                const double step = (value(*target[k]) - value(*position[k])) / 66.0;
                ASSERT_NEAR(value(*velocity[k]), step, 1.0 / 65536) << "particle " << i << " component " << k;
                ASSERT_LE(std::fabs(value(*velocity[k])), std::fabs(step)) << "particle " << i;
            }
            if (c.cube) {
                // On the cube's surface exactly, where the major axis is clear.
                const double second = std::max({std::fabs(m.v[(m.major + 1) % 3]), std::fabs(m.v[(m.major + 2) % 3])});
                if (std::fabs(model_target(values, 1500 * (c.sets_drawn - 1) + 3 * i, false).v[m.major]) - second > 0.01) {
                    ASSERT_EQ(target[m.major]->raw, m.v[m.major] > 0 ? 0x10000 : -0x10000) << "particle " << i;
                }
            } else {
                const double len = std::sqrt(value(p.target.x) * value(p.target.x) + value(p.target.y) * value(p.target.y) +
                                             value(p.target.z) * value(p.target.z));
                ASSERT_NEAR(len, 1.0, 0.002) << "particle " << i;
            }
        }
    }
}

// A cloud particle's target is its position, so a step leaves the whole
// state as it was; since a step depends on nothing else, no number of steps
// moves anything. A very long frame runs all its steps.
TEST(Scene7Simulation, NothingMovesInTheCloud)
{
    std::srand(11);
    std::vector<Particle> particles = make_cloud();
    int state = STATE_CLOUD;
    change_phase(particles, state, 5000);
    ASSERT_EQ(state, STATE_CLOUD);
    const std::vector<Particle> before = particles;
    uint32_t step_time = 0;
    EXPECT_EQ(run_steps(particles, 30, step_time), 1u);
    for (int i = 0; i < 500; ++i) {
        ASSERT_EQ(particles[i].target, before[i].position) << i;
        ASSERT_EQ(particles[i].position, before[i].position) << i;
        ASSERT_EQ(particles[i].velocity, before[i].velocity) << i;
    }
    std::vector<Particle> none;
    step_time = 0;
    EXPECT_EQ(run_steps(none, 3000000, step_time), 100000u);
    EXPECT_EQ(step_time, 3000000u);
}

TEST(Scene7Simulation, FixedStepsWithCatchUp)
{
    const struct {
        uint32_t step_time, now;
        uint32_t steps, step_time_after;
    } cases[] = {
        {1000, 1095, 3, 1090},
        {1000, 1029, 0, 1000},
        {1000, 1030, 1, 1030},
        {0xfffffff0u, 0x0000000eu, 1, 0x0000000eu},  // across the clock's wrap
    };
    for (const auto& c : cases) {
        std::vector<Particle> particles(1);
        particles[0].position = rawv(0, 0, 0);
        particles[0].target = rawv(0x100000, 0, 0);
        particles[0].velocity = rawv(1, 0, 0);
        uint32_t step_time = c.step_time;
        EXPECT_EQ(run_steps(particles, c.now, step_time), c.steps) << c.now;
        EXPECT_EQ(step_time, c.step_time_after);
        EXPECT_EQ(particles[0].position.x.raw, static_cast<int32_t>(c.steps));
    }
}

TEST(Scene7Simulation, VelocityTruncatesTowardZero)
{
    EXPECT_EQ(velocity_towards(rawv(-65, 66, -66), rawv(0, 0, 0)), rawv(0, 1, -1));
    EXPECT_EQ(velocity_towards(rawv(0, 0, 0x10000), rawv(0x10000, -0x10000, 0)),
              rawv(-0x3e0, 0x3e0, 0x3e0));
}

TEST(Scene7Simulation, ArrivalThreshold)
{
    const struct {
        vec3x16 d;  // target - position
        bool moves;
    } cases[] = {
        {rawv(0xccc, 0, 0), true},
        {rawv(0, -0xccc, 0), true},
        {rawv(0, 0, 0xccc), true},
        {rawv(0xccb, -0xccb, 0xccb), false},
        {rawv(-0xccb, 0xccb, -0xccb), false},
    };
    for (const auto& c : cases) {
        std::vector<Particle> particles(1);
        particles[0].position = rawv(0x1000, 0x1000, 0x1000);
        particles[0].target = particles[0].position + c.d;
        particles[0].velocity = rawv(1, 2, 3);
        step_particles(particles);
        const vec3x16 expected = c.moves ? rawv(0x1001, 0x1002, 0x1003) : rawv(0x1000, 0x1000, 0x1000);
        EXPECT_EQ(particles[0].position, expected) << hex(c.d);
    }
}

// From a sphere target, every particle reaches its new target in at most 66
// steps, on its side of it, and then rests.
TEST(Scene7Simulation, ArrivesWithin66Steps)
{
    std::srand(5);
    std::vector<Particle> particles = make_cloud();
    int state = STATE_CLOUD;
    change_phase(particles, state, 10001);
    for (int s = 0; s < 66; ++s)
        step_particles(particles);
    std::vector<Particle> arrived = particles;
    step_particles(particles);
    for (int i = 0; i < 500; ++i) {
        const vec3x16 d = particles[i].target - particles[i].position;
        EXPECT_LE(abs(d.x).raw, ARRIVED) << i;
        EXPECT_LE(abs(d.y).raw, ARRIVED) << i;
        EXPECT_LE(abs(d.z).raw, ARRIVED) << i;
        EXPECT_EQ(particles[i].position, arrived[i].position) << i;
    }
}

TEST(Scene7CubeTarget, MajorAxisAndTies)
{
    const fix16 p6(0.6f), p5(0.5f);
    const struct {
        vec3x16 v, expected;
    } cases[] = {
        {vec3x16(p6, p6, p5), vec3x16(fix16(1.0f), p6, p5)},
        {vec3x16(p5, -p6, p6), vec3x16(p5, fix16(-1.0f), p6)},
        {vec3x16(p5, p5, -p6), vec3x16(p5, p5, fix16(-1.0f))},
        {vec3x16(p6, p6, p6), vec3x16(fix16(1.0f), p6, p6)},
        {rawv(0, 0, 0), vec3x16(fix16(-1.0f), raw(0), raw(0))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cube_target(c.v), c.expected) << hex(c.v);
    // The zero point normalises to zero, so its cube target is (-1.0, 0, 0).
    EXPECT_EQ(cube_target(normalize(rawv(0, 0, 0))), vec3x16(fix16(-1.0f), raw(0), raw(0)));
}

// Every pixel is one of the 32 greys (black included).
bool all_grey(const demo_test::Frame& f)
{
    for (uint16_t p : f.pixels) {
        const int i = p & 31;
        if (p != (i | (i << 6) | (i << 11)))
            return false;
    }
    return true;
}

// The whole scene at chosen clock values, on the 30 ms step grid that
// starts at t. The frames at 5000 and 10000 each run one step and must not
// change the phase yet; the frames at 5010 and 10020 change it and then run
// one step of the new flight, so the frames at 6000 and 11000 show the
// particles about halfway along (34 and 33 of their 66 steps). A phase
// change a millisecond early, or a step taken before the change, shows as
// one step more or less.
TEST(Scene7, Frames)
{
    const uint32_t t = 4200;  // about where the demo starts it
    // The demo never seeds rand(), which is the same as seed 1; the tests
    // above may have seeded it when they share this process.
    std::srand(1);
    testing::internal::CaptureStdout();
    const std::vector<demo_test::Frame> frames = demo_test::run_scene(
        scene7, {t, t + 2000, t + 4960, t + 5000, t + 5010, t + 6000, t + 8000, t + 9960,
                 t + 10000, t + 10020, t + 11000, t + 13000, t + 15500});
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(frames.size(), 14u);
    EXPECT_EQ(demo_test::lit_pixels(frames[0]), 0);  // opening wipe at 0: all black
    EXPECT_TRUE(demo_test::matches_reference(frames[1], "particles_cloud"));
    EXPECT_TRUE(demo_test::matches_reference(frames[5], "particles_to_sphere"));
    EXPECT_TRUE(demo_test::matches_reference(frames[6], "particles_sphere"));
    EXPECT_TRUE(demo_test::matches_reference(frames[10], "particles_to_cube"));
    EXPECT_TRUE(demo_test::matches_reference(frames[11], "particles_cube"));
    // Most particles have a pixel of their own; the closing wipe covers the
    // left of the picture half a second in; the last frame is black.
    EXPECT_GT(demo_test::lit_pixels(frames[1]), 400);
    for (const demo_test::Frame& f : frames)
        EXPECT_TRUE(all_grey(f)) << "at " << f.now;
    EXPECT_LT(demo_test::lit_pixels(frames[12]), demo_test::lit_pixels(frames[11]));
    EXPECT_EQ(demo_test::lit_pixels(frames[13]), 0);
    EXPECT_NE(out.find("avg. fps: "), std::string::npos);
}

}  // namespace
