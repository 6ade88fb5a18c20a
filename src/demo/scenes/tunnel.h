// The tunnel scene's pieces: its off-screen surface, vertex table, shaders
// and per-frame matrix. Included by scene3.cpp, whose unnamed namespace
// these belong to, and by the scene's tests, which get their own copy.
#pragma once

#include <SDL.h>

#include <cmath>
#include <cstdint>

#include "demo/frame.h"
#include "math/fixed_point.h"
#include "math/mat4.h"
#include "math/matrix_builders.h"
#include "math/vec3.h"
#include "math/vec4.h"
#include "renderer/rasterizer.h"

namespace {

using fix16 = fixed_point<16>;
using vec3f = vec3<fix16>;
using vec4f = vec4<fix16>;
using mat4f = mat4<fix16>;

// The frame being drawn; the block shader writes its pixels directly.
SDL_Surface* screen;

// 96 triangles of three records (x, y, z, u, v): the cones at both ends and
// the tube between them. Floats until set-up converts them in place to 16.16.
constexpr int TUNNEL_RECORDS = 288;
constexpr int TUNNEL_RECORD_WORDS = 5;

float vertex_data[TUNNEL_RECORDS * TUNNEL_RECORD_WORDS] = {
#include "demo/scenes/tunnel_data.inc"
};

// Every record once, in order: record 3t, 3t + 1, 3t + 2 is triangle t.
struct IndexList {
    int v[TUNNEL_RECORDS];
    constexpr IndexList() : v()
    {
        for (int i = 0; i < TUNNEL_RECORDS; ++i)
            v[i] = i;
    }
};
IndexList index_data;

// The texture is 128 x 128 texels, read as one array with a row length of 128.
constexpr int TEXTURE_SIZE = 128;

class VertexShader {
public:
    mat4f mvp;

    // record: x, y, z, u, v in 16.16. The varyings are u and v shifted left by
    // 8 (24 fraction bits); |u| stays below 11, so the shift cannot overflow.
    void shade_vertex(const void* record, swr::Rasterizer::Vertex& out) const
    {
        const vec4f p(fix16::from_raw(demo::table_word(record, 0)),
                      fix16::from_raw(demo::table_word(record, 1)),
                      fix16::from_raw(demo::table_word(record, 2)), fix16(1.0f));
        const vec4f clip = mvp * p;
        out.x = clip.x.raw;
        out.y = clip.y.raw;
        out.z = clip.z.raw;
        out.w = clip.w.raw;
        out.varyings[0] = static_cast<int32_t>(static_cast<uint32_t>(demo::table_word(record, 3)) << 8);
        out.varyings[1] = static_cast<int32_t>(static_cast<uint32_t>(demo::table_word(record, 4)) << 8);
    }
};

class BlockShader {
public:
    static constexpr int varying_count = 2;
    static constexpr bool interpolate_z = false;

    // The texture's holder; its pixels are looked up at draw time.
    demo::SurfaceHolder* texture = nullptr;

    // Texel column and row are bits 17 to 23 of u and v (24 fraction bits):
    // floor(u * 128) and floor(v * 128) modulo 128, so the texture wraps both
    // ways, negative coordinates included. Nearest texel, no filtering.
    static int texel_index(int32_t u, int32_t v)
    {
        const uint32_t col = (static_cast<uint32_t>(u) >> 17) & 127u;
        const uint32_t row = (static_cast<uint32_t>(v) >> 17) & 127u;
        return static_cast<int>((row * TEXTURE_SIZE) + col);
    }

    template <bool full>
    void block(const swr::Rasterizer::FragmentData (*fragments)[8], const bool (*skip_mask)[8], int x,
               int y)
    {
        const uint16_t* texels = static_cast<const uint16_t*>(texture->surface->pixels);
        uint16_t* pixels = static_cast<uint16_t*>(screen->pixels);
        const int row_length = screen->w;
        for (int r = 0; r < 8; ++r) {
            uint16_t* out = pixels + ((y + r) * row_length) + x;
            for (int c = 0; c < 8; ++c) {
                if (full || !skip_mask[r][c]) {
                    const swr::Rasterizer::FragmentData& f = fragments[r][c];
                    out[c] = texels[texel_index(f.varyings[0], f.varyings[1])];
                }
            }
        }
    }

    // The scene draws triangles only.
    void fragment(int, int, const int32_t*) {}
};

// The raw 16.16 form of an angle of q degrees, (int)(q * 65536.0f). The
// clock-driven angles leave the 16.16 range after some minutes (the first
// rotation once the clock passes 327680 ms); such an angle is first reduced
// by whole turns, which keeps the orientation and the conversion defined.
inline int32_t degrees_raw(float q)
{
    float p = q * 65536.0f;
    if (!(p >= -2147483648.0f && p < 2147483648.0f)) {
        p = std::fmod(q, 360.0f) * 65536.0f;
    }
    return static_cast<int32_t>(p);
}

// The tunnel's three rotations follow the absolute clock, in single
// precision: now / -10, now / 20 and now / -15 degrees.
inline mat4f tunnel_mvp(const mat4f& projection, uint32_t now)
{
    const float t = static_cast<float>(now);
    const fix16 a1 = fix16::from_raw(degrees_raw(t / -10.0f));
    const fix16 a2 = fix16::from_raw(degrees_raw(t / 20.0f));
    const fix16 a3 = fix16::from_raw(degrees_raw(t / -15.0f));
    const vec3f diagonal(fix16(1.0f), fix16(0.0f), fix16(1.0f));
    const vec3f y_axis(fix16(0.0f), fix16(1.0f), fix16(0.0f));

    mat4f m = projection * rotation_matrix(a1, diagonal);
    m = m * rotation_matrix(a2, y_axis);
    return m * rotation_matrix(a3, diagonal);
}

inline mat4f tunnel_projection()
{
    return perspective_matrix(fix16::from_raw(0x320000), fix16::from_raw(0x15555),
                              fix16::from_raw(0x10000), fix16::from_raw(0x320000));
}

}  // namespace
