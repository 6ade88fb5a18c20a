// Clipping in homogeneous space, the first step of every batch.
//
// The clip volume is -w <= x, y, z <= w; a point exactly on a face is inside.
// Points must lie inside all of it. Triangles and lines are cut at the four
// side faces and the far face (z = w); on the near side they are cut at w = 0
// instead of z = -w, so geometry between the eye and the near face survives
// (with depths below the near end of the depth range). Plane 5 is therefore
// made active by w + z < 0 but measures its distance as w alone.
//
// Removed primitives get -1 in their index slots. Cut vertices are appended
// to `vertices`; a triangle that becomes a polygon is written back as a fan,
// its first triangle in the old slots and the rest appended to `indices`.
//
// Formats: positions 16.16; cut parameters t are 0.24 fractions (0x1000000
// is 1.0) along a segment from the vertex named first. All clip distances are
// 32-bit sums with wrap-around (done unsigned), so components that reach
// +-16384.0 (2^30 raw) can be misclassified.
#pragma once

#include <cstdint>
#include <vector>

#include "math/fixed_point.h"
#include "renderer/renderer.h"

namespace swr {
namespace detail {

// Clip distance of a vertex to plane 0..5; not negative inside.
inline int32_t clip_distance(const Rasterizer::Vertex& v, int plane)
{
    switch (plane) {
    case 0: return fixed_raw::sub(v.w, v.x);
    case 1: return fixed_raw::add(v.w, v.x);
    case 2: return fixed_raw::sub(v.w, v.y);
    case 3: return fixed_raw::add(v.w, v.y);
    case 4: return fixed_raw::sub(v.w, v.z);
    default: return v.w;  // near side: cut at w = 0
    }
}

// Six bits, one per plane, set when the vertex is strictly outside it.
inline int outcode(const Rasterizer::Vertex& v)
{
    using fixed_raw::add;
    using fixed_raw::sub;
    return ((sub(v.w, v.x) < 0) ? 1 : 0) | ((add(v.w, v.x) < 0) ? 2 : 0) |
           ((sub(v.w, v.y) < 0) ? 4 : 0) | ((add(v.w, v.y) < 0) ? 8 : 0) |
           ((sub(v.w, v.z) < 0) ? 16 : 0) | ((add(v.w, v.z) < 0) ? 32 : 0);
}

// Cut parameter (d << 24) / (d - other), 0.24. The divisor is the 32-bit
// wrapped difference, sign-extended; the quotient truncates toward zero and
// keeps its low 32 bits. The callers only ask when exactly one of the two
// distances is negative or d and other straddle 0, so the divisor is never 0.
inline int32_t clip_parameter(int32_t d, int32_t other)
{
    const int64_t divisor = fixed_raw::sub(d, other);
    const int64_t t = fixed_raw::sdiv64(static_cast<int64_t>(d) * 0x1000000, divisor);  // |d * 2^24| < 2^55
    return fixed_raw::low32(t);
}

// A polygon edge whose ends lie on different sides (an end exactly on the
// plane counts as outside when the other end is strictly inside).
inline bool is_crossing(int32_t d0, int32_t d1)
{
    return (d0 > 0 && d1 <= 0) || (d0 <= 0 && d1 > 0);
}

}  // namespace detail

inline void Renderer::add_interp_vertex(int t, int from, int to)
{
    // Append first: growth may move the storage, so the sources are read by
    // position afterwards.
    vertices.emplace_back();
    Vertex& nv = vertices.back();
    const Vertex& a = vertices[from];
    const Vertex& b = vertices[to];

    // a + ((t * (b - a)) >> 24): 32-bit wrapped difference, 64-bit product
    // (|t| < 2^31, so it fits), arithmetic shift (the floor), low 32 bits
    // added with wrap-around. t = 0 gives a, t = 0x1000000 gives b exactly.
    const int64_t t64 = t;
    auto lerp = [t64](int32_t av, int32_t bv) {
        const int64_t step = (t64 * fixed_raw::sub(bv, av)) >> 24;
        return fixed_raw::add(av, fixed_raw::low32(step));
    };
    nv.x = lerp(a.x, b.x);
    nv.y = lerp(a.y, b.y);
    nv.z = lerp(a.z, b.z);
    nv.w = lerp(a.w, b.w);

    // Only the varyings the shaders use; the rest stay 0. A count outside
    // 0..8 is taken as the nearest of the two.
    const int count = varying_count < 0 ? 0 : (varying_count > 8 ? 8 : varying_count);
    for (int i = 0; i < count; ++i)
        nv.varyings[i] = lerp(a.varyings[i], b.varyings[i]);
}

// The outcode of every batch vertex, referenced or not, into `outcodes`;
// returns their OR, the active planes.
inline int Renderer::compute_outcodes()
{
    outcodes.resize(vertices.size());
    int active = 0;
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        outcodes[i] = detail::outcode(vertices[i]);
        active |= outcodes[i];
    }
    return active;
}

inline void Renderer::clip_triangles()
{
    const int active = compute_outcodes();
    if (active == 0)
        return;

    // A proper cut adds at most one vertex per plane (3 + 6 = 9), and a
    // vertex exactly on a plane between two strictly inside neighbours comes
    // out three times. The buffers hold 12 vertices plus the closing copy of
    // the first. Only degenerate input (vertices on several planes at once)
    // can need more; then that plane's walk leaves out the exact copies of
    // on-plane vertices, which changes nothing of the polygon's shape, and
    // should it still not fit, the vertices past the 12th are left out. Every
    // vertex kept lies inside, in the triangle's order, so what remains is
    // inside and keeps the orientation.
    constexpr int MAX_POLYGON = static_cast<int>(CLIP_POLYGON_MAX);
    int buffer_a[MAX_POLYGON + 1];
    int buffer_b[MAX_POLYGON + 1];
    int32_t dist[MAX_POLYGON + 1];

    const std::size_t n = indices.size();  // appended fan triples are not clipped again
    for (std::size_t i = 0; i + 3 <= n; i += 3) {
        int* in = buffer_a;
        int* out = buffer_b;
        for (int k = 0; k < 3; ++k) {
            in[k] = indices[i + k];
            indices[i + k] = -1;
        }
        int count = 3;

        for (int plane = 0; plane < 6; ++plane) {
            if ((active & (1 << plane)) == 0)
                continue;

            in[count] = in[0];
            for (int k = 0; k < count; ++k)
                dist[k] = detail::clip_distance(vertices[in[k]], plane);
            dist[count] = dist[0];

            int needed = 0;
            for (int k = 0; k < count; ++k)
                needed += (dist[k] >= 0 ? 1 : 0) + (detail::is_crossing(dist[k], dist[k + 1]) ? 1 : 0);
            const bool skip_copies = needed > MAX_POLYGON;

            int out_count = 0;
            for (int k = 0; k < count; ++k) {
                const int32_t d0 = dist[k];
                const int32_t d1 = dist[k + 1];
                if (d0 >= 0 && out_count < MAX_POLYGON)
                    out[out_count++] = in[k];
                if (!detail::is_crossing(d0, d1))
                    continue;
                if (skip_copies && (d0 == 0 || d1 == 0))
                    continue;
                if (out_count >= MAX_POLYGON)
                    continue;
                // Always cut from the outside end, so two triangles sharing
                // the edge make the same vertex whichever way they walk it.
                if (d1 >= 0)
                    add_interp_vertex(detail::clip_parameter(d0, d1), in[k], in[k + 1]);
                else
                    add_interp_vertex(detail::clip_parameter(d1, d0), in[k + 1], in[k]);
                out[out_count++] = static_cast<int>(vertices.size() - 1);
            }

            count = out_count;
            if (count <= 2)
                break;  // removed: its slots keep -1
            int* swap = in;
            in = out;
            out = swap;
        }
        if (count <= 2)
            continue;

        for (int k = 0; k < 3; ++k)
            indices[i + k] = in[k];
        for (int k = 3; k < count; ++k) {
            indices.push_back(in[0]);
            indices.push_back(in[k - 1]);
            indices.push_back(in[k]);
        }
    }
}

inline void Renderer::clip_lines()
{
    const int active = compute_outcodes();
    if (active == 0 || indices.empty())
        return;

    const std::size_t n = indices.size();
    for (std::size_t j = 0; j + 2 <= n; j += 2) {
        const int a = indices[j];
        const int b = indices[j + 1];
        // Both cuts are 0.24 fractions of the uncut segment, from its own end.
        int32_t start_cut = 0;
        int32_t end_cut = 0;
        bool rejected = false;
        for (int plane = 0; plane < 6 && !rejected; ++plane) {
            if ((active & (1 << plane)) == 0)
                continue;
            const int32_t da = detail::clip_distance(vertices[a], plane);
            const int32_t db = detail::clip_distance(vertices[b], plane);
            if (da < 0 && db < 0) {
                rejected = true;
                break;
            }
            if (da < 0) {
                const int32_t t = detail::clip_parameter(da, db);
                if (t > start_cut)
                    start_cut = t;
            } else if (db < 0) {
                const int32_t t = detail::clip_parameter(db, da);
                if (t > end_cut)
                    end_cut = t;
            }
            if (static_cast<int64_t>(start_cut) + end_cut > 0xffffff)
                rejected = true;
        }
        if (rejected) {
            indices[j] = -1;
            indices[j + 1] = -1;
            continue;
        }
        // An end that is outside anything is always replaced, by a copy of
        // itself when its cut stayed 0; b's cut is made from the original a.
        if (outcodes[a] != 0) {
            add_interp_vertex(start_cut, a, b);
            indices[j] = static_cast<int>(vertices.size() - 1);
        }
        if (outcodes[b] != 0) {
            add_interp_vertex(end_cut, b, a);
            indices[j + 1] = static_cast<int>(vertices.size() - 1);
        }
    }
}

inline void Renderer::clip_points()
{
    const int active = compute_outcodes();
    if (active == 0 || indices.empty())
        return;

    for (int& index : indices) {
        if (index >= 0 && outcodes[index] != 0)
            index = -1;
    }
}

}  // namespace swr
