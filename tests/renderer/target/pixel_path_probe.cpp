// Instantiates the rasterizers for block shaders that use every varying,
// with and without depth, so that the cross build can check the objects:
// the pixel loops must call no soft-float routine, and the triangle
// rasterizer no division routine either (a line's set-up divides once per
// line, by design). PROBE_TRIANGLES selects which rasterizers this object
// holds.
#include <cstdint>

#include "renderer/rasterizer.h"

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
