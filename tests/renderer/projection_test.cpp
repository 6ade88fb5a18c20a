// Perspective division and viewport mapping of a batch.
#include "renderer/renderer.h"

#include <gtest/gtest.h>

#include "recording_shaders.h"

namespace {

using namespace pipeline_test;

struct ProjectionCase {
    Vertex clip;
    int32_t x, y, z;  // expected screen values; w stays
};

TEST(Projection, RawValuesWithFullScreenViewport)
{
    const ProjectionCase cases[] = {
        {make_vertex(0, 0, 0, ONE), 2560, 1920, 0x1fffffff},
        {make_vertex(2 * ONE, -2 * ONE, 2 * ONE, 2 * ONE), 5120, 3840, 0x3ffffffe},
        {make_vertex(-ONE, ONE, -ONE, ONE), 0, 0, 0},
        // 1/3 truncates: inv = 0x5555, so X = Y = 0x5555.
        {make_vertex(ONE, ONE, 0, 3 * ONE), 3413, 1280, 0x1fffffff},
        // Negative normalised values round toward minus infinity.
        {make_vertex(-1, 1, 0, ONE), 2559, 1919, 0x1fffffff},
    };
    for (const ProjectionCase& c : cases) {
        swr::Renderer r;
        r.viewport(0, 0, 320, 240);
        Vertex in = c.clip;
        in.varyings[0] = 0x123456;
        in.varyings[7] = -5;
        r.vertices = {in};
        r.indices = {0};
        r.pdiv_and_vt();
        const Vertex& v = r.vertices[0];
        SCOPED_TRACE(describe(c.clip));
        EXPECT_EQ(hex(v.x), hex(c.x));
        EXPECT_EQ(hex(v.y), hex(c.y));
        EXPECT_EQ(hex(v.z), hex(c.z));
        EXPECT_EQ(v.w, c.clip.w);
        EXPECT_EQ(v.varyings[0], 0x123456);
        EXPECT_EQ(v.varyings[7], -5);
    }
}

TEST(Projection, ViewportOffsetAndDepthRange)
{
    swr::Renderer r;
    r.viewport(10, 20, 100, 50);
    r.depth_range(100, 0);  // reversed: half -50, centre 50
    r.vertices = {make_vertex(ONE, ONE, ONE, ONE), make_vertex(-ONE, -ONE, -ONE, ONE)};
    r.indices = {0, 1};
    r.pdiv_and_vt();
    EXPECT_EQ(r.vertices[0].x, 110 * 16);
    EXPECT_EQ(r.vertices[0].y, 20 * 16);
    EXPECT_EQ(r.vertices[0].z, 0);
    EXPECT_EQ(r.vertices[1].x, 10 * 16);
    EXPECT_EQ(r.vertices[1].y, 70 * 16);
    EXPECT_EQ(r.vertices[1].z, 100);
}

// Shared vertices are mapped once; unreferenced ones and those of removed
// primitives stay in clip space. The flag buffer is reset for every batch,
// including a larger one after a smaller one.
TEST(Projection, EachReferencedVertexOnce)
{
    swr::Renderer r;
    r.viewport(0, 0, 320, 240);
    const Vertex a = make_vertex(ONE / 2, ONE / 4, 0, ONE);
    const Vertex b = make_vertex(ONE, 0, 0, 2 * ONE);
    const Vertex unused = make_vertex(5 * ONE, 6 * ONE, 7 * ONE, ONE);

    r.vertices = {a};
    r.indices = {0};
    r.pdiv_and_vt();
    const Vertex once = r.vertices[0];

    r.vertices = {a, b, unused, unused};
    r.indices = {0, 1, 0, -1, -1, -1, 0, 0, 1};
    r.pdiv_and_vt();
    EXPECT_TRUE(same(r.vertices[0], once)) << describe(r.vertices[0]);
    EXPECT_EQ(r.vertices[1].x, 3840);  // normalised x 0.5
    EXPECT_EQ(r.vertices[1].y, 1920);
    EXPECT_TRUE(same(r.vertices[2], unused));
    EXPECT_TRUE(same(r.vertices[3], unused));

    // A new batch at the same positions is projected again.
    r.vertices = {a};
    r.indices = {0, 0, 0};
    r.pdiv_and_vt();
    EXPECT_TRUE(same(r.vertices[0], once));
}

// w = 0 reaching the projection (a point of a line or triangle clipped at
// w = 0) gives inv = 0x7fffffff; the result is meaningless but defined.
TEST(Projection, ZeroAndExtremeValuesAreDefined)
{
    swr::Renderer r;
    r.viewport(0, 0, 320, 240);
    r.vertices = {make_vertex(INT32_MAX, INT32_MIN, INT32_MAX, 0), make_vertex(INT32_MIN, INT32_MAX, INT32_MIN, 1),
                  make_vertex(0, 0, 0, 0)};
    r.indices = {0, 1, 2};
    r.pdiv_and_vt();
    EXPECT_EQ(r.vertices[2].x, 2560);
    EXPECT_EQ(r.vertices[2].y, 1920);
    EXPECT_EQ(r.vertices[2].z, 0x1fffffff);
}

}  // namespace
