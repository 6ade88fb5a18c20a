// A draw allocates nothing: the renderer reserves what its largest batch can
// need when it is made, and the projection its flags on the first draw. This
// program counts the allocations made while draws run.
#include "renderer/renderer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "allocation_counter.h"

namespace {

using Vertex = swr::Rasterizer::Vertex;
using FragmentData = swr::Rasterizer::FragmentData;
constexpr int32_t ONE = 0x10000;

struct CopyShader {
    void shade_vertex(const void* record, Vertex& out) { out = *static_cast<const Vertex*>(record); }
};

struct CountingShader {
    static constexpr int varying_count = 1;
    static constexpr bool interpolate_z = false;
    long blocks = 0;
    long pixels = 0;

    template <bool full>
    void block(const FragmentData (*)[8], const bool (*)[8], int, int)
    {
        ++blocks;
    }
    void fragment(int, int, const int32_t*) { ++pixels; }
};

Vertex v(int32_t x, int32_t y, int32_t z, int32_t w)
{
    Vertex r{};
    r.x = x;
    r.y = y;
    r.z = z;
    r.w = w;
    r.varyings[0] = x;
    return r;
}

// Records and index lists for every kind of draw, inside the clip volume and
// across it. Each list spans several batches and ends in a partial one.
struct Scene {
    std::vector<Vertex> records;
    std::vector<int> inside_triangles, clipped_triangles;
    std::vector<int> inside_lines, clipped_lines;
    std::vector<int> inside_points, clipped_points;

    Scene()
    {
        // A row of small triangles well inside the volume.
        for (int i = 0; i < 100; ++i) {
            const int32_t x = -ONE / 2 + i * (ONE / 100);
            const int base = static_cast<int>(records.size());
            records.push_back(v(x, -ONE / 2, 0, ONE));
            records.push_back(v(x + ONE / 50, -ONE / 2, 0, ONE));
            records.push_back(v(x, ONE / 2, 0, ONE));
            for (int k = 0; k < 3; ++k)
                inside_triangles.push_back(base + k);
        }
        // Triangles that reach out of every face: the side faces, the far
        // face, and behind the eye (w < 0), so that the clipper cuts each of
        // them on several planes and builds fans.
        for (int i = 0; i < 100; ++i) {
            const int32_t s = ONE / 64 * (i % 16);
            const int base = static_cast<int>(records.size());
            records.push_back(v(-3 * ONE - s, -3 * ONE, -ONE, ONE));
            records.push_back(v(3 * ONE + s, -2 * ONE, 3 * ONE, ONE));
            records.push_back(v(s, 3 * ONE + s, 0, (i % 2) ? ONE : -ONE / 2));
            for (int k = 0; k < 3; ++k)
                clipped_triangles.push_back(base + k);
        }
        const int first_inside = 0;
        const int first_clipped = 300;
        for (int i = 0; i < 150; ++i) {
            inside_lines.push_back(first_inside + (i % 100) * 3);
            inside_lines.push_back(first_inside + (i % 100) * 3 + 1);
            clipped_lines.push_back(first_clipped + (i % 100) * 3);
            clipped_lines.push_back(first_clipped + (i % 100) * 3 + 1 + (i % 2));
        }
        for (int i = 0; i < 300; ++i) {
            inside_points.push_back(first_inside + i);
            clipped_points.push_back(first_clipped + i);
        }
    }
};

TEST(Allocation, NoDrawAllocatesOnceTheRendererIsMade)
{
    Scene scene;
    CopyShader vs;
    CountingShader bs;
    swr::Renderer r;
    r.clip_rect(0, 0, 320, 240);
    r.viewport(0, 0, 320, 240);
    r.vertex_shader(&vs);
    r.rasterizer.block_shader(&bs);
    r.varying_count = 1;
    r.vertex_attrib_pointer(0, sizeof(Vertex), scene.records.data());

    struct Draw {
        const char* name;
        void (swr::Renderer::*call)(int, int*);
        std::vector<int>* list;
    };
    const Draw draws[] = {
        {"triangles inside", &swr::Renderer::draw_triangles, &scene.inside_triangles},
        {"triangles clipped", &swr::Renderer::draw_triangles, &scene.clipped_triangles},
        {"lines inside", &swr::Renderer::draw_lines, &scene.inside_lines},
        {"lines clipped", &swr::Renderer::draw_lines, &scene.clipped_lines},
        {"points inside", &swr::Renderer::draw_points, &scene.inside_points},
        {"points clipped", &swr::Renderer::draw_points, &scene.clipped_points},
    };
    // The projection makes its flags, for the largest batch, on the first
    // draw in the process; from then on no draw of any kind allocates.
    allocation_counter::allocations = 0;
    allocation_counter::start();
    r.draw_points(1, scene.inside_points.data());
    allocation_counter::stop();
    EXPECT_LE(allocation_counter::allocations, 1) << "first draw";

    for (int round = 0; round < 2; ++round) {
        for (const Draw& d : draws) {
            allocation_counter::allocations = 0;
            allocation_counter::start();
            (r.*d.call)(static_cast<int>(d.list->size()), d.list->data());
            allocation_counter::stop();
            EXPECT_EQ(allocation_counter::allocations, 0) << d.name << ", draw " << (round + 1);
        }
    }
    // The draws did reach the rasterizers.
    EXPECT_GT(bs.blocks, 0);
    EXPECT_GT(bs.pixels, 0);
}

// The counting itself works: a vector that grows is seen.
TEST(Allocation, CountsAGrowingVector)
{
    allocation_counter::allocations = 0;
    allocation_counter::start();
    std::vector<int> grown;
    grown.push_back(1);
    allocation_counter::stop();
    EXPECT_EQ(allocation_counter::allocations, 1);
}

}  // namespace
