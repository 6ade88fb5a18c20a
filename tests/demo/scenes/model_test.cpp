// The extruded model scene: its per-vertex lighting, its pixel formula and
// frames against reference images.
#include <gtest/gtest.h>

#include <cstdint>

#include "demo/scenes.h"
#include "math/fixed_func.h"
#include "clipped_draw.h"
#include "scene_driver.h"
#include "test_support.h"

#include "demo/scenes/model.h"

namespace {

struct Lit {
    int32_t r, g, b;
};

// Shades one record with the scene's light, no rotation and an identity
// camera; returns the three colour varyings.
Lit shade(const vec3x16& material, const int32_t (&record)[6])
{
    VertexShader vs;
    vs.viewproj = mat4x16::identity();
    vs.model = mat4x16::identity();
    vs.material = material;
    vs.ambient = AMBIENT;
    vs.light_pos = LIGHT_POS;
    vs.light_color = LIGHT_COLOR;
    swr::Rasterizer::Vertex out{};
    vs.shade_vertex(record, out);
    EXPECT_EQ(out.x, record[0]);
    EXPECT_EQ(out.w, 0x10000);
    for (int i = 3; i < 8; ++i)
        EXPECT_EQ(out.varyings[i], 0);
    return {out.varyings[0], out.varyings[1], out.varyings[2]};
}

// material (.) material (.) ambient, shifted into the varying format.
int32_t unlit(int32_t m) { return fixed_raw::shl(fixed_raw::mul<16>(fixed_raw::mul<16>(0x3333, m), m), 8); }

TEST(Scene2Lighting, UnlitVerticesGetTheAmbientTermTwiceThroughTheMaterial)
{
    const int32_t lx = LIGHT_POS.x.raw, ly = LIGHT_POS.y.raw, lz = LIGHT_POS.z.raw;
    const struct {
        const char* what;
        int32_t record[6];
    } cases[] = {
        {"facing away from the light", {0, 0, 0, 0, 0, -0x10000}},
        {"at the light itself", {lx, ly, lz, 0, 0, 0x10000}},
    };
    for (const auto& c : cases) {
        const Lit one = shade(PART_ONE_MATERIAL, c.record);
        EXPECT_EQ(one.r, unlit(0xcccc)) << c.what;
        EXPECT_EQ(one.g, unlit(0xcccc)) << c.what;
        EXPECT_EQ(one.b, unlit(0xcccc)) << c.what;
        EXPECT_NEAR(one.r / double(1 << 24), 0.128, 0.001);
        const Lit two = shade(PART_TWO_MATERIAL, c.record);
        EXPECT_EQ(two.r, unlit(0x10000)) << c.what;
        EXPECT_EQ(two.g, unlit(0x41d5)) << c.what;
        EXPECT_EQ(two.b, unlit(0x1f7c)) << c.what;
    }
}

TEST(Scene2Lighting, FullyLitChannelClampsAtOne)
{
    // Right below the light, facing it: n . l is 1.0 (within a unit).
    const int32_t record[6] = {LIGHT_POS.x.raw, LIGHT_POS.y.raw, 0, 0, 0, 0x10000};
    const Lit two = shade(PART_TWO_MATERIAL, record);
    EXPECT_EQ(two.r, 0x1000000);
    EXPECT_NEAR(two.g / double(1 << 24), 0.27, 0.01);
    EXPECT_NEAR(two.b / double(1 << 24), 0.13, 0.01);
    const int32_t v[3] = {two.r, two.g, two.b};
    EXPECT_EQ(model_pixel(v) >> 11, 31);

    const Lit one = shade(PART_ONE_MATERIAL, record);  // 0.8 * (0.16 + 1) stays below 1
    EXPECT_NEAR(one.r / double(1 << 24), 0.928, 0.002);
}

TEST(Scene2Pixel, ChannelsClampToTheirFields)
{
    const struct {
        int32_t v[3];
        uint16_t pixel;
    } cases[] = {
        {{0x1000000, 0x1000000, 0x1000000}, 0xffff},
        {{0xffffff, 0xffffff, 0xffffff}, 0xffff},
        {{0x7fffffff, 0x7fffffff, 0x7fffffff}, 0xffff},
        {{-1, -1, -1}, 0x0000},
        {{INT32_MIN, 0, 0}, 0x0000},
        {{0x800000, 0x800000, 0x800000}, (16 << 11) | (32 << 5) | 16},
        {{0x7ffff, 0x3ffff, 0x7ffff}, 0x0000},
        {{0x80000, 0x40000, 0x80000}, (1 << 11) | (1 << 5) | 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(model_pixel(c.v), c.pixel) << std::hex << c.v[0] << " " << c.v[1] << " " << c.v[2];
}

// The scene's frames animate on the absolute clock: the model turns -90
// degrees per second. Start 20 s into the program, like the real sequence.
TEST(Scene2Frames, MatchReferences)
{
    const auto frames = demo_test::run_scene(scene2, {20000, 21500, 23100, 24000, 25250, 30700});
    ASSERT_EQ(frames.size(), 7u);
    // 24000 shows the front (a whole number of turns), 23100 the model edge on.
    const char* names[] = {nullptr, "model_1500", "model_3100", "model_4000", "model_5250", "model_10700"};
    for (int k = 1; k < 6; ++k)
        EXPECT_TRUE(demo_test::matches_reference(frames[k], names[k]));
    // The background is the clear colour wherever the model is not.
    EXPECT_EQ(frames[2].at(2, 2), 0x0210);
    // Opening frame fully black; the ending frame is wiped black too.
    for (int k : {0, 6})
        for (int y = 0; y < 240; y += 7)
            for (int x = 0; x < 320; x += 7)
                ASSERT_EQ(frames[k].at(x, y), 0) << k << " " << x << "," << y;
}

// The three colour channels all reach the vertices clipping makes.
TEST(Scene2Pixel, ClippedTriangleOfOneColourStaysOneColour)
{
    demo_test::open_headless_display();
    screen = demo_test::rgb565_surface(320, 240);
    zbuffer = demo::create_depth_surface();
    BlockShader bs;
    EXPECT_TRUE(demo_test::keeps_one_colour_when_clipped(bs, screen, {0x8c8000, 0x4c8000, 0xcc8000},
                                                         [] { demo::clear_depth(zbuffer); }));
    SDL_FreeSurface(zbuffer);
    SDL_FreeSurface(screen);
    zbuffer = nullptr;
    screen = nullptr;
}

}  // namespace
