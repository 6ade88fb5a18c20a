// swr::Rasterizer: the clip rectangle, the bound block shader and the three
// primitive rasterizers instantiated for it.
#pragma once

#include <algorithm>
#include <cstdint>

namespace swr {

class Rasterizer {
public:
    // One vertex of a batch. In clip space x, y, z, w are 16.16; after
    // projection x and y are 28.4 screen positions (y downwards), z is the
    // depth value and w the clip-space w. Varyings keep the vertex shader's
    // own fixed-point format (the scenes use 16.16 shifted left by 8).
    struct Vertex {
        int32_t x;
        int32_t y;
        int32_t z;
        int32_t w;
        int32_t varyings[8];
    };

    // Per-pixel record handed to block shaders, 8x8 of them per block, row
    // major. z (only for shaders with interpolate_z) has four fraction bits
    // more than the vertex depth and wraps modulo 2^32; varyings beyond the
    // shader's varying_count are not written.
    struct FragmentData {
        int32_t z;
        int32_t varyings[8];
    };

    int32_t clip_x0 = 0;  // inclusive
    int32_t clip_y0 = 0;  // inclusive
    int32_t clip_x1 = 0;  // exclusive
    int32_t clip_y1 = 0;  // exclusive
    void* shader = nullptr;
    void (Rasterizer::*triangle_func)(const Vertex&, const Vertex&, const Vertex&) = nullptr;
    void (Rasterizer::*line_func)(const Vertex&, const Vertex&) = nullptr;
    void (Rasterizer::*point_func)(const Vertex&) = nullptr;

    template <typename S>
    void block_shader(S* s)
    {
        shader = s;
        triangle_func = &Rasterizer::triangle_template<S>;
        line_func = &Rasterizer::line_template<S>;
        point_func = &Rasterizer::point_template<S>;
    }

    // The pixel test shared by the point, line and triangle rasterizers.
    bool clip_test(int32_t px, int32_t py) const
    {
        return clip_x0 <= px && px < clip_x1 && clip_y0 <= py && py < clip_y1;
    }

    // The rasterizers, instantiated for a block-shader class S that supplies:
    //   static constexpr int varying_count;      // 0 to 8
    //   static constexpr bool interpolate_z;     // build the z plane
    //   template <bool full>
    //   void block(const FragmentData (*frag)[8], const bool (*skip_mask)[8], int x, int y);
    //   void fragment(int x, int y, const int32_t* varyings);
    // block<true> is called only for blocks wholly inside the triangle and the
    // clip rectangle (its mask is all false); block<false> must leave alone
    // every pixel whose mask entry is true. fragment serves lines and points,
    // with varying_count values and no depth.
    template <typename S>
    void triangle_template(const Vertex& v1, const Vertex& v2, const Vertex& v3);
    template <typename S>
    void line_template(const Vertex& v1, const Vertex& v2);
    template <typename S>
    void point_template(const Vertex& v);
};

}  // namespace swr

// The template bodies live beside the class, one file per primitive kind.
#include "renderer/raster_points_lines.h"
#include "renderer/raster_triangle.h"
