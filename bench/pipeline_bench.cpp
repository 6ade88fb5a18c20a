// Renderer pipeline throughput without rasterization: the vertex loop with a
// trivial vertex shader, projection, and clipping of batches that cross the
// volume's faces. No block shader is bound, so primitives stop at hand-over.
#include "renderer/renderer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using Vertex = swr::Rasterizer::Vertex;
constexpr int32_t ONE = 0x10000;

// Records are (x, y, z, w) in 16.16 plus one varying; the shader copies them.
struct CopyShader {
    void shade_vertex(const void* record, Vertex& out)
    {
        const int32_t* r = static_cast<const int32_t*>(record);
        out.x = r[0];
        out.y = r[1];
        out.z = r[2];
        out.w = r[3];
        out.varyings[0] = r[4];
    }
};

// A grid mesh of n x n quads, two triangles each, spread over [-s, s]^2.
struct Mesh {
    std::vector<int32_t> records;
    std::vector<int> indices;

    Mesh(int n, int32_t s)
    {
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                const int32_t x = static_cast<int32_t>(-s + int64_t(2) * s * i / n);
                const int32_t y = static_cast<int32_t>(-s + int64_t(2) * s * j / n);
                records.insert(records.end(), {x, y, 0, ONE, (i + j) << 16});
            }
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const int a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
                indices.insert(indices.end(), {a, b, d, a, d, c});
            }
    }
};

void bind(swr::Renderer& r, CopyShader& vs, Mesh& m)
{
    r.clip_rect(0, 0, 320, 240);
    r.viewport(0, 0, 320, 240);
    r.vertex_shader(&vs);
    r.varying_count = 1;
    r.vertex_attrib_pointer(0, 5 * sizeof(int32_t), m.records.data());
}

// All inside: the vertex loop, the cache, one outcode pass and projection.
void BM_DrawInside(benchmark::State& state)
{
    Mesh m(16, ONE / 2);  // 512 triangles, 1536 indices
    swr::Renderer r;
    CopyShader vs;
    bind(r, vs, m);
    for (auto _ : state) {
        r.draw_triangles(static_cast<int>(m.indices.size()), m.indices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(m.indices.size() / 3));
}
BENCHMARK(BM_DrawInside);

// The mesh reaches twice past the side faces: most batches clip on planes
// 0 to 3.
void BM_DrawCrossing(benchmark::State& state)
{
    Mesh m(16, 2 * ONE);
    swr::Renderer r;
    CopyShader vs;
    bind(r, vs, m);
    for (auto _ : state) {
        r.draw_triangles(static_cast<int>(m.indices.size()), m.indices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(m.indices.size() / 3));
}
BENCHMARK(BM_DrawCrossing);

// Lines and points of random vertices, a third of them outside.
void BM_DrawLinesAndPoints(benchmark::State& state)
{
    std::mt19937 rng(7);
    std::vector<int32_t> records;
    for (int i = 0; i < 512; ++i)
        records.insert(records.end(), {static_cast<int32_t>(rng() % (3 * ONE)) - 3 * ONE / 2,
                                       static_cast<int32_t>(rng() % (3 * ONE)) - 3 * ONE / 2, 0, ONE, 0});
    std::vector<int> indices(512);
    for (int i = 0; i < 512; ++i)
        indices[i] = i;
    swr::Renderer r;
    CopyShader vs;
    r.viewport(0, 0, 320, 240);
    r.vertex_shader(&vs);
    r.varying_count = 1;
    r.vertex_attrib_pointer(0, 5 * sizeof(int32_t), records.data());
    for (auto _ : state) {
        r.draw_lines(512, indices.data());
        r.draw_points(512, indices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_DrawLinesAndPoints);

// clip_triangles alone on a batch of 32 triangles that all cross a face;
// the batch is restored from a copy every iteration (included in the time).
void BM_ClipTriangles(benchmark::State& state)
{
    std::mt19937 rng(3);
    std::vector<Vertex> vertices;
    std::vector<int> indices;
    for (int t = 0; t < 32; ++t) {
        for (int k = 0; k < 3; ++k) {
            Vertex v{};
            v.x = static_cast<int32_t>(rng() % (4 * ONE)) - 2 * ONE;
            v.y = static_cast<int32_t>(rng() % (4 * ONE)) - 2 * ONE;
            v.w = ONE;
            vertices.push_back(v);
            indices.push_back(3 * t + k);
        }
    }
    swr::Renderer r;
    r.varying_count = 2;
    for (auto _ : state) {
        r.vertices = vertices;
        r.indices = indices;
        r.clip_triangles();
        benchmark::DoNotOptimize(r.indices.data());
    }
    state.SetItemsProcessed(state.iterations() * 32);
}
BENCHMARK(BM_ClipTriangles);

}  // namespace
