// The zoom trail scene's surface, image operations, pulse and shaders, kept
// apart from the frame loop so that its tests can reach them. Included by
// zoom_trail.cpp (and its tests) only; like the rest of the scene it lives in
// the including file's unnamed namespace.
#pragma once

#include <SDL.h>
#include <math.h>

#include <cstddef>
#include <cstdint>

#include "demo/depth_cue.h"
#include "demo/scene_kit.h"
#include "math/fixed_point.h"
#include "math/mat4.h"
#include "math/vec3.h"
#include "math/vec4.h"
#include "renderer/rasterizer.h"

namespace {

// The frame being drawn; the block shader writes its pixels directly.
SDL_Surface* screen;

// Copies source, scaled by zx percent across and zy percent down, into
// destination, centred on destination pixel (x, y) and clipped to it.
// Destination pixel (X, Y) takes source pixel
// (floor(100 (X - x0) / zx), floor(100 (Y - y0) / zy)), where (x0, y0) is
// the scaled image's top-left corner, unless that pixel is 0 (black): black
// is transparent. Neither surface is locked; rows are taken to be w pixels
// long. A factor of 0 draws nothing.
//
// The column stepping is the same for every row, so it runs once per call
// into a table of source columns; per pixel there is a table read, a load,
// a test and a store. Rows step with additions and comparisons. The stepping
// moves past the last source pixel of a row after the row's last destination
// pixel, and past the last row after the last destination row; those
// positions are never read, and they are kept as indices, not pointers.
inline void Zoom(SDL_Surface* destination, const SDL_Surface* source, int x, int y, unsigned zx,
                 unsigned zy)
{
    if (zx == 0 || zy == 0)
        return;

    // The scaled size is W / 100 by H / 100 pixels; W and H are 32-bit
    // products (they only wrap for absurd factors, and a wrapped size is
    // smaller, so the mapping below still stays inside the source). The
    // corners are taken in 64 bits, so no sum can overflow.
    const uint32_t W = zx * static_cast<uint32_t>(source->w);
    const uint32_t H = zy * static_cast<uint32_t>(source->h);
    int64_t x0 = static_cast<int64_t>(x) - W / 200;
    const int64_t x1 = x0 + W / 100;
    const int64_t xe = x1 <= destination->w ? x1 : destination->w;
    int64_t y0 = static_cast<int64_t>(y) - H / 200;
    const int64_t y1 = y0 + H / 100;
    const int64_t ye = y1 <= destination->h ? y1 : destination->h;

    // Left of or above the destination: start the source where the
    // unclipped stepping would be at the destination's edge.
    uint64_t first_column = 0;
    uint32_t column_acc = 0;
    if (x0 < 0) {
        const uint64_t n = static_cast<uint64_t>(-x0) * 100;
        first_column = n / zx;
        column_acc = static_cast<uint32_t>(n % zx);
        x0 = 0;
    }
    uint64_t first_row = 0;
    uint32_t first_row_acc = 0;
    if (y0 < 0) {
        const uint64_t n = static_cast<uint64_t>(-y0) * 100;
        first_row = n / zy;
        first_row_acc = static_cast<uint32_t>(n % zy);
        y0 = 0;
    }
    // With no rows or no columns to draw nothing is read or written.
    // Otherwise the mapping keeps every position that is read inside the
    // source (X - x0 < W / 100 <= zx * w / 100, likewise for rows), so the
    // first column and row are below the source's size and the loops can
    // step in native-width indices.
    if (ye - y0 <= 0 || xe - x0 <= 0)
        return;

    uint16_t* const dst = static_cast<uint16_t*>(destination->pixels);
    const uint16_t* const src = static_cast<const uint16_t*>(source->pixels);
    const std::size_t dst_w = static_cast<std::size_t>(destination->w);
    const std::size_t src_w = static_cast<std::size_t>(source->w);
    const std::size_t columns = static_cast<std::size_t>(xe - x0);

    // The table holds byte offsets into a source row and covers the screen's
    // width in one piece; a wider destination is done in strips of table
    // width, each strip top to bottom.
    constexpr std::size_t TABLE = 512;
    std::size_t source_offset[TABLE];
    std::size_t column = static_cast<std::size_t>(first_column);
    for (std::size_t strip = 0; strip < columns; strip += TABLE) {
        const std::size_t n = columns - strip < TABLE ? columns - strip : TABLE;
        for (std::size_t i = 0; i < n; ++i) {
            source_offset[i] = column * sizeof(uint16_t);
            column_acc += 100;
            while (column_acc >= zx) {
                column_acc -= zx;
                ++column;
            }
        }

        std::size_t row = static_cast<std::size_t>(first_row);
        uint32_t row_acc = first_row_acc;
        for (int64_t Y = y0; Y < ye; ++Y) {
            // Formed only for a row that is read: row < source->h here.
            const unsigned char* const src_row = reinterpret_cast<const unsigned char*>(src + row * src_w);
            uint16_t* const dst_row =
                dst + static_cast<std::size_t>(Y) * dst_w + static_cast<std::size_t>(x0) + strip;
            // Two pixels per pass; each is stored before the next is read.
            const std::size_t* offset = source_offset;
            uint16_t* out = dst_row;
            uint16_t* const pairs_end = dst_row + (n & ~static_cast<std::size_t>(1));
            for (; out != pairs_end; out += 2, offset += 2) {
                const uint16_t p0 = *reinterpret_cast<const uint16_t*>(src_row + offset[0]);
                if (p0 != 0)
                    out[0] = p0;
                const uint16_t p1 = *reinterpret_cast<const uint16_t*>(src_row + offset[1]);
                if (p1 != 0)
                    out[1] = p1;
            }
            if ((n & 1) != 0) {
                const uint16_t p = *reinterpret_cast<const uint16_t*>(src_row + offset[0]);
                if (p != 0)
                    out[0] = p;
            }
            row_acc += 100;
            while (row_acc >= zy) {
                row_acc -= zy;
                ++row;
            }
        }
    }
}

// Scales each channel of an RGB565 pixel by n / 32 (n in 0 .. 32), in two
// multiplications: red and blue together (for n <= 32 the blue product stays
// below bit 10, so the fields do not mix), and green taken without its
// lowest bit, so green 1 is lost at once.
inline uint16_t color_scale(uint16_t c, int n)
{
    // The products are formed in unsigned arithmetic and then shifted
    // arithmetically, as 32-bit signed values would be: no overflow is
    // possible for any n.
    const uint32_t un = static_cast<uint32_t>(n);
    const int32_t rb = fixed_raw::wrap((c & 0xf81fu) * un) >> 5;
    const int32_t g = fixed_raw::wrap((c & 0x7c0u) * un) >> 5;
    return static_cast<uint16_t>((rb & 0xf81f) | (g & 0x7e0));
}

// The trail's darkening factor for absolute time t in ms: 24 +- 6 (of 32),
// with a period of 100 pi ms.
inline int trail_pulse(uint32_t t)
{
    const float tf = static_cast<float>(t);
    return static_cast<int>(sinf(tf / 50.0f) * 6.0f + 24.0f);
}

// Darkens every pixel of a surface whose rows have no gaps, as one run of
// w * h words.
inline void darken(SDL_Surface* s, int k)
{
    uint16_t* p = static_cast<uint16_t*>(s->pixels);
    const std::size_t n = static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h);
    for (std::size_t i = 0; i < n; ++i)
        p[i] = color_scale(p[i], k);
}

// The cube's edges as grey lines, brighter nearer the camera.
using VertexShader = demo::DepthCueVertexShader;
using BlockShader = demo::GreyBlockShader<screen>;

}  // namespace
