// The whole renderer with the real rasterizer: a quad drawn through the vertex
// loop, clipping, projection and the block rasterizer covers its pixels once.
#include "renderer/renderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Vertex = swr::Rasterizer::Vertex;
using FragmentData = swr::Rasterizer::FragmentData;
constexpr int32_t ONE = 0x10000;

struct CopyShader {
    void shade_vertex(const void* record, Vertex& out) { out = *static_cast<const Vertex*>(record); }
};

// Counts how often each pixel of a 320x240 target is drawn.
struct CountingShader {
    static constexpr int varying_count = 1;
    static constexpr bool interpolate_z = false;
    std::vector<int> hits = std::vector<int>(320 * 240, 0);

    template <bool full>
    void block(const FragmentData (*)[8], const bool (*mask)[8], int x, int y)
    {
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                if (full || !mask[r][c])
                    ++hits[(y + r) * 320 + x + c];
    }
    void fragment(int x, int y, const int32_t*) { ++hits[y * 320 + x]; }
};

Vertex v(int32_t x, int32_t y, int32_t w)
{
    Vertex r{};
    r.x = x;
    r.y = y;
    r.w = w;
    return r;
}

// A quad reaching past the left and top faces: after clipping it covers the
// viewport from x = 0 to 240 and y = 0 to 180, each pixel exactly once.
TEST(Pipeline, ClippedQuadCoversItsPixelsOnce)
{
    std::vector<Vertex> records = {v(-3 * ONE, -ONE / 2, ONE), v(ONE / 2, -ONE / 2, ONE), v(ONE / 2, 3 * ONE, ONE),
                                   v(-3 * ONE, 3 * ONE, ONE)};
    int idx[] = {0, 1, 2, 0, 2, 3};
    swr::Renderer r;
    CopyShader vs;
    CountingShader bs;
    r.clip_rect(0, 0, 320, 240);
    r.viewport(0, 0, 320, 240);
    r.vertex_shader(&vs);
    r.rasterizer.block_shader(&bs);
    r.varying_count = 1;
    r.vertex_attrib_pointer(0, sizeof(Vertex), records.data());
    r.draw_triangles(6, idx);

    int wrong = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const int want = (x < 240 && y < 180) ? 1 : 0;
            if (bs.hits[y * 320 + x] != want && ++wrong < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " drawn " << bs.hits[y * 320 + x] << " times";
        }
    EXPECT_EQ(wrong, 0);
}

// Lines and points through the pipeline: a line leaving the volume is cut,
// a point outside it is dropped.
TEST(Pipeline, LinesAndPointsAreClipped)
{
    std::vector<Vertex> records = {v(0, 0, ONE), v(4 * ONE, 0, ONE), v(2 * ONE, 0, ONE)};
    swr::Renderer r;
    CopyShader vs;
    CountingShader bs;
    r.clip_rect(0, 0, 320, 240);
    r.viewport(0, 0, 320, 240);
    r.vertex_shader(&vs);
    r.rasterizer.block_shader(&bs);
    r.varying_count = 1;
    r.vertex_attrib_pointer(0, sizeof(Vertex), records.data());
    int line[] = {0, 1};
    r.draw_lines(2, line);
    int points[] = {0, 2};
    r.draw_points(2, points);

    int total = 0;
    for (int h : bs.hits)
        total += h;
    // From pixel 160 to the cut end at 320 (outside the clip rectangle):
    // pixels 161 to 319 of row 120, and the point at the centre.
    EXPECT_EQ(total, 159 + 1);
    EXPECT_EQ(bs.hits[120 * 320 + 160], 1);
    EXPECT_EQ(bs.hits[120 * 320 + 319], 1);
}

}  // namespace
