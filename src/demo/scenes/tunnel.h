// The tunnel scene's pieces: its off-screen surface, vertex table, shaders
// and per-frame matrix. Included by tunnel.cpp, whose unnamed namespace
// these belong to, and by the scene's tests, which get their own copy.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "demo/frame.h"
#include "demo/scene_kit.h"
#include "math/fixed_point.h"
#include "math/mat4.h"
#include "math/matrix_builders.h"
#include "math/vec3.h"
#include "math/vec4.h"
#include "renderer/rasterizer.h"

namespace {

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
demo::IndexList<TUNNEL_RECORDS> index_data;

// The texture is 128 x 128 texels, read as one array with a row length of 128.
constexpr int TEXTURE_SIZE = 128;

class VertexShader {
public:
    mat4x16 mvp;

    // record: x, y, z, u, v in 16.16. The varyings are u and v shifted left by
    // 8 (24 fraction bits); |u| stays below 11, so the shift cannot overflow.
    void shade_vertex(const void* record, swr::Rasterizer::Vertex& out) const
    {
        demo::write_clip_position(out, mvp * vec4x16(demo::record_vec3(record, 0), fix16(1.0f)));
        out.varyings[0] = demo::pack_varying(demo::table_word(record, 3));
        out.varyings[1] = demo::pack_varying(demo::table_word(record, 4));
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

    // The same texel, addressed by its byte offset: row bits 17 to 23 of v
    // land at bits 8 to 14 (row * 128 texels * 2 bytes) and column bits 17
    // to 23 of u at bits 1 to 7 (column * 2 bytes), one shift and one mask
    // each.
    static uint16_t texel_at(const uint16_t* texels, int32_t u, int32_t v)
    {
        const uint32_t offset = ((static_cast<uint32_t>(v) >> 9) & 0x7f00u) |
                                ((static_cast<uint32_t>(u) >> 16) & 0xfeu);
        return *reinterpret_cast<const uint16_t*>(reinterpret_cast<const unsigned char*>(texels) + offset);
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
                    out[c] = texel_at(texels, f.varyings[0], f.varyings[1]);
                }
            }
        }
    }

    // The scene draws triangles only.
    void fragment(int, int, const int32_t*) {}
};

// The tunnel's three rotations follow the absolute clock, in single
// precision: now / -10, now / 20 and now / -15 degrees.
inline mat4x16 tunnel_mvp(const mat4x16& projection, uint32_t now)
{
    const float t = static_cast<float>(now);
    const fix16 a1 = demo::angle16(t / -10.0f);
    const fix16 a2 = demo::angle16(t / 20.0f);
    const fix16 a3 = demo::angle16(t / -15.0f);
    const vec3x16 diagonal(fix16(1.0f), fix16(0.0f), fix16(1.0f));
    const vec3x16 y_axis(fix16(0.0f), fix16(1.0f), fix16(0.0f));

    mat4x16 m = projection * rotation_matrix(a1, diagonal);
    m = m * rotation_matrix(a2, y_axis);
    return m * rotation_matrix(a3, diagonal);
}

inline mat4x16 tunnel_projection()
{
    return perspective_matrix(fix16::from_raw(0x320000), fix16::from_raw(0x15555),
                              fix16::from_raw(0x10000), fix16::from_raw(0x320000));
}

}  // namespace
