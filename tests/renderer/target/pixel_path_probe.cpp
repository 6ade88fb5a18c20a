// Instantiates the rasterizers for block shaders that use every varying,
// with and without depth, and the whole draw path in front of them, so that
// the cross build can check the objects: they must call no soft-float
// routine and no division routine (the line set-up and the clipper divide
// with the math library's own steps), and hold no instruction the ARMv4T
// lacks. PROBE_TRIANGLES selects which primitives this object holds.
#include <cstdint>

#include "math/fixed_func.h"
#include "math/fixed_point.h"
#include "renderer/renderer.h"

namespace {

using swr::Rasterizer;

int32_t sink[64];

template <int V, bool Z>
struct ProbeShader {
    static constexpr int varying_count = V;
    static constexpr bool interpolate_z = Z;

    template <bool full>
    void block(const Rasterizer::FragmentData (*frag)[8], const bool (*mask)[8], int x, int y)
    {
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                if (full || !mask[r][c])
                    sink[r * 8 + c] += frag[r][c].z + frag[r][c].varyings[V - 1] + x + y;
    }
    void fragment(int x, int y, const int32_t* v) { sink[(x + y) & 63] += v[V - 1]; }
};

ProbeShader<8, true> with_depth;
ProbeShader<8, false> without_depth;
ProbeShader<1, false> one_varying;

}  // namespace

template <typename S>
void probe(Rasterizer& r, S* s, const Rasterizer::Vertex* v)
{
    r.shader = s;
#if PROBE_TRIANGLES
    r.triangle_template<S>(v[0], v[1], v[2]);
#else
    r.line_template<S>(v[0], v[1]);
    r.point_template<S>(v[2]);
#endif
}

void probe_all(Rasterizer& r, const Rasterizer::Vertex* v)
{
    probe(r, &with_depth, v);
    probe(r, &without_depth, v);
    probe(r, &one_varying, v);
}

// The whole draw path: vertex loop, batches, clipping, projection and the
// hand-over to the rasterizers.
struct ProbeVertexShader {
    void shade_vertex(const void* record, Rasterizer::Vertex& out)
    {
        out = *static_cast<const Rasterizer::Vertex*>(record);
    }
};

void probe_draws(swr::Renderer& r, int count, int* indices)
{
    static ProbeVertexShader vs;
    r.vertex_shader(&vs);
    r.rasterizer.block_shader(&with_depth);
#if PROBE_TRIANGLES
    r.draw_triangles(count, indices);
#else
    r.draw_lines(count, indices);
    r.draw_points(count, indices);
#endif
}

// The math library's inline routines, which the scenes and shaders expand.
int32_t probe_math(int32_t x, int32_t y)
{
    using fix = fixed_point<16>;
    return fixinv<16>(x) + fixsqrt16(x) + fixrsqrt16(x) + fixsin16(x) + fixcos16(y) +
           CountLeadingZeros(static_cast<uint32_t>(x)) + (fix::from_raw(x) / fix::from_raw(y)).raw +
           (fix::from_raw(x) * fix::from_raw(y)).raw;
}
