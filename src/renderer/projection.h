// Projection to the screen: perspective division and viewport mapping.
//
// After clipping, every vertex that a primitive still references is divided
// by its w and mapped in place:
//   x, y  28.4 screen coordinates (pixels * 16), origin top-left, y down;
//   z     depth_center + depth_half * z/w, in the units of depth_range;
//   w, varyings unchanged (the rasterizers correct perspective with them).
// Vertices that only removed primitives reference stay in clip space.
#pragma once

#include <cstdint>
#include <vector>

#include "math/fixed_point.h"
#include "renderer/detail/fixinv.h"
#include "renderer/renderer.h"

namespace swr {

inline void Renderer::pdiv_and_vt()
{
    // One flag per batch vertex: shared vertices (from the vertex cache and
    // from the clipper's fans) must be mapped exactly once. Made on the first
    // call and kept for the program's life with its capacity; it reserves the
    // largest batch at once, so no later batch allocates.
    static std::vector<int> already_processed = [] {
        std::vector<int> flags;
        flags.reserve(MAX_BATCH_VERTICES);
        return flags;
    }();
    already_processed.clear();
    already_processed.resize(vertices.size(), 0);

    using fixed_raw::add;
    using fixed_raw::mul32;
    using fixed_raw::sub;

    const std::size_t n = indices.size();
    for (std::size_t i = 0; i < n; ++i) {
        const int k = indices[i];
        if (k < 0 || already_processed[k] != 0)
            continue;
        Vertex& v = vertices[k];

        // 1/w with 16 fraction bits; 0x7fffffff for w = 0.
        const int32_t inv = detail::fixinv<16>(v.w);

        // Normalised coordinates, 16.16: full 64-bit products, arithmetic
        // shift, low 32 bits kept.
        const int32_t nx = fixed_raw::mul<16>(v.x, inv);
        const int32_t ny = fixed_raw::mul<16>(v.y, inv);
        const int32_t nz = fixed_raw::mul<16>(v.z, inv);

        // Whole pixels * 16.16 + 16.16 pixels = 16.16; >> 12 leaves 28.4. The
        // multiply-add wraps at 32 bits, the shift is arithmetic.
        v.x = add(mul32(viewport_half_width, nx), viewport_center_x) >> 12;
        v.y = sub(viewport_center_y, mul32(viewport_half_height, ny)) >> 12;
        v.z = add(depth_center, fixed_raw::mul<16>(nz, depth_half));

        already_processed[k] = 1;
    }
}

}  // namespace swr
