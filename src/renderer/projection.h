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

#include "renderer/detail/fixinv.h"
#include "renderer/renderer.h"

namespace swr {

inline void Renderer::pdiv_and_vt()
{
    // One flag per batch vertex: shared vertices (from the vertex cache and
    // from the clipper's fans) must be mapped exactly once. Static so that it
    // keeps its capacity from batch to batch; this makes the projection
    // non-re-entrant, and only one renderer may process a batch at a time.
    static std::vector<int> already_processed;
    already_processed.clear();
    already_processed.resize(vertices.size(), 0);

    const uint32_t half_w = static_cast<uint32_t>(viewport_half_width);
    const uint32_t half_h = static_cast<uint32_t>(viewport_half_height);
    const uint32_t center_x = static_cast<uint32_t>(viewport_center_x);
    const uint32_t center_y = static_cast<uint32_t>(viewport_center_y);
    const int64_t dhalf = depth_half;

    const std::size_t n = indices.size();
    for (std::size_t i = 0; i < n; ++i) {
        const int k = indices[i];
        if (k < 0 || already_processed[k] != 0)
            continue;
        Vertex& v = vertices[k];

        // 1/w with 16 fraction bits; 0x7fffffff for w = 0.
        const int64_t inv = detail::fixinv_sat<16>(v.w);

        // Normalised coordinates, 16.16: full 64-bit products, arithmetic
        // shift, low 32 bits kept.
        const uint32_t nx = static_cast<uint32_t>((v.x * inv) >> 16);
        const uint32_t ny = static_cast<uint32_t>((v.y * inv) >> 16);
        const int64_t nz = static_cast<int32_t>(static_cast<uint32_t>((v.z * inv) >> 16));

        // Whole pixels * 16.16 + 16.16 pixels = 16.16; >> 12 leaves 28.4. The
        // multiply-add wraps at 32 bits (unsigned), the shift is arithmetic.
        v.x = static_cast<int32_t>(half_w * nx + center_x) >> 12;
        v.y = static_cast<int32_t>(center_y - half_h * ny) >> 12;
        v.z = static_cast<int32_t>(static_cast<uint32_t>(depth_center) +
                                   static_cast<uint32_t>((nz * dhalf) >> 16));

        already_processed[k] = 1;
    }
}

}  // namespace swr
