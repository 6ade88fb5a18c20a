// The depth cue that the particle and zoom trail scenes share: brightness by
// distance in front of the camera, its grey pixel, the vertex shader that
// computes it from the modelview's third row, and the grey per-pixel write.
#include <gtest/gtest.h>

#include <cmath>

#include "demo/depth_cue.h"
#include "test_support.h"

namespace {

using demo_test::hex;

SDL_Surface* screen = nullptr;

using demo_test::raw;

TEST(DepthCue, CueAndGreyLevelAtTheEdgesOfTheRamp)
{
    const struct {
        int32_t d, cue;
        uint16_t pixel;
    } cases[] = {
        {-0x10000, 0x1000000, 0xffdf},  // behind the camera: full
        {0x1e666, 0x1000000, 0xffdf},   // 1.9
        {0x20000, 0x1000000, 0xffdf},   // 2.0: level 32, drawn as 31
        {0x20004, 0xffff00, 0xffdf},    // one step of the quotient below full
        {0x24000, 0xf00000, 0xf79e},    // 2.25: level 30
        {0x40000, 0x800000, 0x8410},    // 4.0: level 16
        {0x5fffc, 0x100, 0},            // one step above nothing: level 0
        {0x60000, 0, 0},                // 6.0
        {0x61999, 0, 0},                // 6.1
        {INT32_MAX, 0, 0},
        {INT32_MIN, 0x1000000, 0xffdf},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(demo::depth_cue(raw(c.d)), c.cue) << "d=" << hex(c.d);
        EXPECT_EQ(demo::grey_pixel(c.cue), c.pixel) << "d=" << hex(c.d);
    }
    EXPECT_EQ(demo::grey_pixel(-1), 0);
}

// Against a model in double: 1 up to 2.0, (6 - d) / 4 down to 0 at 6.0,
// within one unit of the 16.16 value; the grey level is floor(32 cue),
// at most 31.
TEST(DepthCue, RampFollowsAFloatModel)
{
    for (int32_t d = -0x10000; d <= 0x70000; d += 0x111) {
        const double x = d / 65536.0;
        const double model = x <= 2.0 ? 1.0 : (x >= 6.0 ? 0.0 : (6.0 - x) / 4.0);
        const int32_t cue = demo::depth_cue(raw(d));
        ASSERT_NEAR(cue / double(1 << 24), model, 1.0 / 65536) << "d=" << hex(d);
        const int level = std::min(31, static_cast<int>(std::floor(cue / double(1 << 19))));
        ASSERT_EQ(demo::grey_pixel(cue), level | (level << 6) | (level << 11)) << "d=" << hex(d);
    }
}

TEST(DepthCueVertexShader, ClipPositionFromTheMvpAndCueFromTheModelviewsThirdRow)
{
    const struct {
        vec3x16 p;
        fix16 mvp_x_offset, eye_z;
        int32_t x, y, z, cue;
    } cases[] = {
        // Eye 5 units away: d = -(1 - 5) = 4.0.
        {vec3x16(fix16(0.25f), fix16(-0.5f), fix16(1.0f)), fix16(0.0f), fix16(-5.0f), 0x4000,
         -0x8000, 0x10000, 0x800000},
        // A translated clip x; d = -(-1 - 3) = 4.0.
        {vec3x16(fix16(-1.0f), fix16(1.0f), fix16(-1.0f)), fix16(0.5f), fix16(-3.0f), -0x8000,
         0x10000, -0x10000, 0x800000},
        // Nearer than 2.0: full.
        {vec3x16(fix16(0.0f), fix16(0.0f), fix16(0.5f)), fix16(0.0f), fix16(-2.0f), 0, 0, 0x8000,
         0x1000000},
    };
    for (const auto& c : cases) {
        demo::DepthCueVertexShader vs;
        vs.mvp = mat4x16::identity();
        vs.mvp(0, 3) = c.mvp_x_offset;
        vs.modelview = mat4x16::identity();
        vs.modelview(2, 3) = c.eye_z;
        swr::Rasterizer::Vertex out{};
        vs.shade_vertex(&c.p, out);
        EXPECT_EQ(out.x, c.x);
        EXPECT_EQ(out.y, c.y);
        EXPECT_EQ(out.z, c.z);
        EXPECT_EQ(out.w, 0x10000);
        EXPECT_EQ(out.varyings[0], c.cue);
        for (int i = 1; i < 8; ++i) {
            EXPECT_EQ(out.varyings[i], 0);
        }
    }
}

TEST(GreyBlockShader, WritesTheCueGreyAtItsPixelOnly)
{
    screen = demo_test::rgb565_surface(320, 240);
    SDL_FillRect(screen, nullptr, 0x1234);
    demo::GreyBlockShader<screen> bs;
    const int32_t varyings[8] = {0x800000, 0, 0, 0, 0, 0, 0, 0};
    bs.fragment(319, 239, varyings);
    bs.fragment(5, 1, varyings);
    const auto* px = static_cast<const uint16_t*>(screen->pixels);
    for (int i = 0; i < 320 * 240; ++i) {
        const bool drawn = i == 239 * 320 + 319 || i == 1 * 320 + 5;
        ASSERT_EQ(px[i], drawn ? 0x8410 : 0x1234) << "pixel " << i;
    }
    SDL_FreeSurface(screen);
    screen = nullptr;
}

}  // namespace
