// Rasterizer throughput through a trivial block shader that stores one
// 16-bit word per drawn pixel, so the fragment values are really consumed.
#include "renderer/rasterizer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using swr::Rasterizer;
using Vertex = Rasterizer::Vertex;
using FragmentData = Rasterizer::FragmentData;

// Row-major target with 320 pixels per row. The shader writes here without a bounds check, so the
// clip rectangle must not exceed these dimensions.
uint16_t screen[320 * 240];

// The varying count and the use of z are compile-time constants, so a loop over V or a test of Z
// costs nothing per pixel.
template <int V, bool Z>
struct Shader {
    static constexpr int varying_count = V;
    static constexpr bool interpolate_z = Z;

    template <bool full>
    void block(const FragmentData (*frag)[8], const bool (*mask)[8], int x, int y)
    {
        for (int r = 0; r < 8; ++r) {
            uint16_t* row = screen + (y + r) * 320 + x;
            for (int c = 0; c < 8; ++c) {
                // A true mask entry means the pixel is skipped. With full set the mask is never
                // read, and the test drops out of that instantiation.
                if (!full && mask[r][c])
                    continue;
                uint32_t v = 0;
                if (Z)
                    v ^= static_cast<uint32_t>(frag[r][c].z) >> 16;
                // A varying of 0x1000000 adds 32 and one of 0x800000 adds 16. The unsigned cast
                // makes the shift bring in zeros even for a negative varying.
                for (int i = 0; i < V; ++i)
                    v += static_cast<uint32_t>(frag[r][c].varyings[i]) >> 19;
                row[c] = static_cast<uint16_t>(v);
            }
        }
    }
    void fragment(int x, int y, const int32_t* v) { screen[y * 320 + x] = static_cast<uint16_t>(v[0] >> 19); }
};

// Note the argument order: w comes before z. Varyings past the third stay zero through the value
// initialisation.
Vertex vtx(int32_t x, int32_t y, int32_t w, int32_t z, int32_t v0, int32_t v1, int32_t v2)
{
    Vertex v{};
    v.x = x;
    v.y = y;
    v.z = z;
    v.w = w;
    v.varyings[0] = v0;
    v.varyings[1] = v1;
    v.varyings[2] = v2;
    return v;
}

Rasterizer screen_rasterizer()
{
    Rasterizer r;
    r.clip_x0 = 0;
    r.clip_y0 = 0;
    r.clip_x1 = 320;
    r.clip_y1 = 240;
    return r;
}

// One triangle covering the whole 320x240 rectangle: 1200 full blocks.
template <bool Z>
void BM_FullScreenTriangle(benchmark::State& state)
{
    Rasterizer r = screen_rasterizer();
    Shader<3, Z> s;
    r.block_shader(&s);
    // Positions count sixteenths of a pixel, so the corners lie at (-250, -250), (-250, 1250) and
    // (1250, -250) pixels. The long side runs along x + y = 1000, while the far screen corner has
    // only 320 + 240 = 560, so the whole screen is inside.
    const Vertex a = vtx(-4000, -4000, 0x10000, 0x100000, 0, 0x1000000, 0x800000);
    const Vertex b = vtx(-4000, 20000, 0x30000, 0x3000000, 0x1000000, 0, 0x400000);
    const Vertex c = vtx(20000, -4000, 0x18000, 0x2000000, 0x800000, 0x400000, 0);
    for (auto _ : state) {
        (r.*r.triangle_func)(a, b, c);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 320 * 240);
    state.SetLabel("items = pixels");
}
BENCHMARK_TEMPLATE(BM_FullScreenTriangle, false)->Name("FullScreenTriangle/3varyings");
BENCHMARK_TEMPLATE(BM_FullScreenTriangle, true)->Name("FullScreenTriangle/3varyings+z");

// A jittered grid mesh of small triangles over the screen; range(0) is the
// cell size in pixels (two triangles per cell).
void BM_SmallTriangleMesh(benchmark::State& state)
{
    // For an argument of 4 the cell is 64 units, giving 80 x 60 cells and 9600 triangles. The
    // argument has to divide both 320 and 240, otherwise the integer division leaves a strip at
    // the right or bottom uncovered.
    const int cell = static_cast<int>(state.range(0)) * 16;
    const int nx = 320 * 16 / cell, ny = 240 * 16 / cell;
    std::mt19937 rng(1);
    // At a fifth of a cell per coordinate no triangle can turn over: the difference of two corners
    // changes by at most 0.4 cell, so twice the area stays at least 0.6 * 0.6 - 0.4 * 0.4 = 0.2 of
    // a cell.
    std::uniform_int_distribution<int> jit(-cell / 5, cell / 5);
    std::vector<Vertex> grid((nx + 1) * (ny + 1));
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) {
            // Border vertices are not moved, which keeps the mesh's outline exactly on the
            // screen's edges.
            const bool edge = i == 0 || j == 0 || i == nx || j == ny;
            grid[j * (nx + 1) + i] = vtx(i * cell + (edge ? 0 : jit(rng)), j * cell + (edge ? 0 : jit(rng)),
                                         0x10000 + 0x100 * i, 0x1000000 + j, i << 20, j << 20, (i + j) << 19);
        }
    Rasterizer r = screen_rasterizer();
    Shader<3, false> s;
    r.block_shader(&s);
    for (auto _ : state) {
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                // a is the top left corner and b, c, d follow clockwise on screen. The two
                // triangles share the diagonal a-c and have the same winding, so neither differs
                // from the other in facing.
                const Vertex& a = grid[j * (nx + 1) + i];
                const Vertex& b = grid[j * (nx + 1) + i + 1];
                const Vertex& c = grid[(j + 1) * (nx + 1) + i + 1];
                const Vertex& d = grid[(j + 1) * (nx + 1) + i];
                (r.*r.triangle_func)(a, c, b);
                (r.*r.triangle_func)(a, d, c);
            }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * nx * ny * 2);
    state.SetLabel("items = triangles");
}
BENCHMARK(BM_SmallTriangleMesh)->Name("SmallTriangleMesh/cell")->Arg(4)->Arg(8)->Arg(16);

// 1000 random lines inside the screen with one varying.
void BM_Lines(benchmark::State& state)
{
    std::mt19937 rng(2);
    // The largest x, 5119 sixteenths, still falls in pixel 319, and the largest y, 3839, in pixel
    // 239.
    std::uniform_int_distribution<int> px(0, 320 * 16 - 1), py(0, 240 * 16 - 1), v(0, 0x1000000);
    std::vector<Vertex> ends(2000);
    for (auto& e : ends)
        e = vtx(px(rng), py(rng), 0x10000, 0, v(rng), 0, 0);
    Rasterizer r = screen_rasterizer();
    Shader<1, false> s;
    r.block_shader(&s);
    for (auto _ : state) {
        // Entries 2k and 2k + 1 are the ends of line k, hence 1000 lines from 2000 vertices.
        for (size_t i = 0; i < ends.size(); i += 2)
            (r.*r.line_func)(ends[i], ends[i + 1]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    state.SetLabel("items = lines");
}
BENCHMARK(BM_Lines)->Name("Lines/1000");

}  // namespace
