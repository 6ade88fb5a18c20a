// The scene kit: the binding, the varying format and the animation angles
// every scene uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "demo/scene_kit.h"

namespace {

TEST(SceneKitVaryings, SixteenSixteenShiftedLeftByEight)
{
    // Independent of the code: a varying is the value times 2^24.
    const struct {
        float value;
        int32_t varying;
    } cases[] = {
        {1.0f, 0x1000000},  {0.5f, 0x800000},           {-1.0f, -0x1000000},
        {0.0f, 0},          {1.0f / 65536.0f, 0x100},  {-127.0f, -127 * 0x1000000},
        {127.5f, 0x7f800000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(demo::pack_varying(fix16(c.value)), c.varying) << c.value;
        EXPECT_EQ(demo::pack_varying(fix16(c.value)), static_cast<int32_t>(std::ldexp(c.value, 24)))
            << c.value;
    }
    EXPECT_EQ(demo::pack_varying(fix16::from_raw(0x7fffff)), 0x7fffff00);  // the largest that fits
    EXPECT_EQ(demo::VARYING_ONE, demo::pack_varying(fix16(1.0f)));
    // 128.0 does not fit 8.24: it wraps (in unsigned arithmetic) to the
    // lowest value instead of being undefined.
    EXPECT_EQ(demo::pack_varying(fix16::from_raw(0x800000)), INT32_MIN);
}

TEST(SceneKitVaryings, UnpackKeepsEveryValueThatFitsAndFloorsTheRest)
{
    for (int32_t raw : {0, 1, -1, 0x10000, -0x10000, 0x7fffff, -0x800000, 0x123456, -0x654321}) {
        EXPECT_EQ(demo::unpack_varying(demo::pack_varying(raw)).raw, raw) << std::hex << raw;
    }
    // The 8 bits below 16.16 are dropped toward minus infinity.
    EXPECT_EQ(demo::unpack_varying(0x1ff).raw, 1);
    EXPECT_EQ(demo::unpack_varying(-1).raw, -1);
    EXPECT_EQ(demo::unpack_varying(-0x101).raw, -2);
}

TEST(SceneKitAngles, TruncateInRangeAndSaturateBeyondIt)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float q;
        int32_t raw;
    } cases[] = {
        {-50.0f, -50 * 65536},
        {-5432.1f, -355998112},             // single-precision product, truncated
        {0.5f / 65536.0f, 0},               // toward zero, from both sides
        {-0.5f / 65536.0f, 0},
        {1.5f / 65536.0f, 1},
        {-1.5f / 65536.0f, -1},
        {32767.998f, 0x7fffff80},           // the largest float below 32768 degrees
        {-32768.0f, INT32_MIN},             // the bottom of the range still fits
        {32768.0f, INT32_MAX},              // one past the top saturates
        {-32768.0039f, INT32_MIN},          // one float below the bottom
        {1.0e6f, INT32_MAX},
        {-1.0e6f, INT32_MIN},
        {inf, INT32_MAX},
        {-inf, INT32_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(demo::angle16(c.q).raw, c.raw)
            << "q=" << c.q << ": got 0x" << std::hex << demo::angle16(c.q).raw;
    }
}

// A triangle with the same value in every varying of every vertex, half of
// it left of the view, so clipping cuts it and makes new vertices. The
// block shader reads three varyings and records every pixel it may draw.
struct FlatVertexShader {
    void shade_vertex(const void* record, swr::Rasterizer::Vertex& out) const
    {
        demo::write_clip_position(out, vec4x16(demo::record_vec3(record, 0), fix16(1.0f)));
        for (int i = 0; i < 3; ++i)
            out.varyings[i] = demo::pack_varying(fix16(0.5f));
    }
};

struct ThreeVaryingShader {
    static constexpr int varying_count = 3;
    static constexpr bool interpolate_z = false;

    std::vector<swr::Rasterizer::FragmentData> drawn;

    template <bool full>
    void block(const swr::Rasterizer::FragmentData (*frag)[8], const bool (*skip_mask)[8], int, int)
    {
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                if (full || !skip_mask[r][c])
                    drawn.push_back(frag[r][c]);
    }

    void fragment(int, int, const int32_t*) {}
};

TEST(SceneKitBind, CutVerticesCarryEveryVaryingTheBlockShaderReads)
{
    // x, y, z in clip space with w = 1.0: from x = -2.0 (outside) to 0.5,
    // counter-clockwise seen with y up.
    int32_t corners[9] = {-0x20000, -0x8000, 0, 0x8000, -0x8000, 0, 0x8000, 0x8000, 0};
    int indices[3] = {0, 1, 2};
    swr::Renderer renderer;
    FlatVertexShader vs;
    ThreeVaryingShader bs;
    demo::bind(renderer, &vs, &bs, 12, corners);
    renderer.draw_triangles(3, indices);

    ASSERT_GT(bs.drawn.size(), 1000u);
    int32_t lowest = INT32_MAX;
    for (const auto& f : bs.drawn) {
        // The last varying the shader reads is interpolated like the first,
        // also between the vertices the clipper made at x = -w.
        ASSERT_EQ(f.varyings[2], f.varyings[0]);
        lowest = std::min(lowest, f.varyings[2]);
    }
    EXPECT_GT(lowest, 0x7f0000);
}

}  // namespace
