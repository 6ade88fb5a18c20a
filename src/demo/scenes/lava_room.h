// Globals, camera and shaders of the lava room scene. Included by lava_room.cpp
// (and by its tests) into the including file's own unnamed namespace.
//
// Varyings are 16.16 values shifted left by 8: 1.0 is 0x1000000, 0.5 is
// 0x800000. Texture coordinates are bits 16 to 23 of a varying, so lookups
// wrap every 1.0 and never divide.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "demo/depth_surface.h"
#include "demo/frame.h"
#include "demo/scene_kit.h"
#include "math/fixed_func.h"
#include "math/fixed_point.h"
#include "math/mat4.h"
#include "math/matrix_builders.h"
#include "math/vec3.h"
#include "math/vec4.h"
#include "renderer/rasterizer.h"

namespace {

SDL_Surface* screen;
SDL_Surface* zbuffer;
demo::SurfaceHolder* tex;             // the lava texture, 256 x 256 texels
vec3x16 pos;                            // the eye, this frame
mat4x16 modelviewprojection_matrix;

constexpr fix16 raw16(int32_t r) { return fix16::from_raw(r); }

// Half the elapsed seconds as 16.16 radians: (int)((float)e / 1000 * 65536) / 2,
// the halving an integer division of the converted angle.
inline int32_t camera_angle(uint32_t elapsed)
{
    return demo::angle16(static_cast<float>(elapsed) / 1000.0f).raw / 2;
}

// The eye on its circle around the z axis, bobbing by a quarter of its x.
inline vec3x16 camera_position(int32_t a)
{
    const int32_t s = fixsin16(a);
    return vec3x16(raw16(s), raw16(fixcos16(a)), raw16(s / 4));
}

inline uint16_t texel(uint32_t col, uint32_t row)
{
    return static_cast<const uint16_t*>(tex->surface->pixels)[(row << 8) + col];
}

// Room record: x, y, z, u, v.
struct VertexShader {
    void shade_vertex(const void* record, swr::Rasterizer::Vertex& out) const
    {
        const vec4x16 p(demo::record_vec3(record, 0), fix16(1.0f));
        demo::write_clip_position(out, modelviewprojection_matrix * p);
        out.varyings[0] = demo::pack_varying(demo::table_word(record, 3));
        out.varyings[1] = demo::pack_varying(demo::table_word(record, 4));
    }
};

// The room: a plain texel copy, no depth test, no depth write.
struct BlockShader {
    static constexpr int varying_count = 2;
    static constexpr bool interpolate_z = false;

    template <bool full>
    void block(const swr::Rasterizer::FragmentData (*frag)[8], const bool (*skip_mask)[8], int x, int y)
    {
        const int w = screen->w;
        uint16_t* row = static_cast<uint16_t*>(screen->pixels) + y * w + x;
        for (int r = 0; r < 8; ++r, row += w) {
            for (int c = 0; c < 8; ++c) {
                if (!full && skip_mask[r][c]) {
                    continue;
                }
                const uint32_t u = static_cast<uint32_t>(frag[r][c].varyings[0]);
                const uint32_t v = static_cast<uint32_t>(frag[r][c].varyings[1]);
                row[c] = texel((u >> 16) & 255, (v >> 16) & 255);
            }
        }
    }

    void fragment(int, int, const int32_t*) {}  // the scene draws no lines or points
};

// Star record: position and unit normal, world coordinates. The varyings are
// the eye ray mirrored about the normal, normalised.
struct StarVertexShader {
    void shade_vertex(const void* record, swr::Rasterizer::Vertex& out) const
    {
        const vec3x16 p = demo::record_vec3(record, 0);
        const vec3x16 n = demo::record_vec3(record, 3);
        demo::write_clip_position(out, modelviewprojection_matrix * vec4x16(p, fix16(1.0f)));

        const vec3x16 d = p - pos;
        const fix16 k = dot(n, d) * fix16(2.0f);
        const vec3x16 mirrored = normalize(d - n * k);
        out.varyings[0] = demo::pack_varying(mirrored.x);
        out.varyings[1] = demo::pack_varying(mirrored.y);
        out.varyings[2] = demo::pack_varying(mirrored.z);
    }
};

enum class Face { x, y, z };

inline uint32_t magnitude(int32_t v)
{
    return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}

// The face of a cube map the direction (X, Y, Z) points at, with comparisons
// only: Y beats X only when strictly larger, Z beats the winner only when
// strictly larger.
inline Face pick_face(int32_t X, int32_t Y, int32_t Z)
{
    const bool y_side = magnitude(Y) > magnitude(X);
    const uint32_t side = y_side ? magnitude(Y) : magnitude(X);
    if (magnitude(Z) > side) {
        return Face::z;
    }
    return y_side ? Face::y : Face::x;
}

// Texel index (row * 256 + col) of the mirrored direction, without dividing
// by the major component. Sums wrap (unsigned), so negative coordinates wrap
// modulo 256 texels.
inline uint32_t star_texel_index(int32_t X, int32_t Y, int32_t Z)
{
    const uint32_t half = 0x800000;  // 0.5
    const uint32_t x = static_cast<uint32_t>(X), y = static_cast<uint32_t>(Y), z = static_cast<uint32_t>(Z);
    uint32_t u, v;
    switch (pick_face(X, Y, Z)) {
    case Face::z:
        u = Z > 0 ? half + x : half - x;
        v = half - y;
        break;
    case Face::x:
        u = X > 0 ? half - z : half + z;
        v = half - y;
        break;
    default:  // Face::y
        u = half + x;
        v = half + magnitude(Y);
        break;
    }
    return (((v >> 16) & 255) << 8) | ((u >> 16) & 255);
}

// Half brightness: each of red, green and blue halved, losing its lowest bit.
constexpr uint16_t star_pixel(uint16_t t) { return static_cast<uint16_t>((t & 0xF7DF) >> 1); }

struct StarBlockShader {
    static constexpr int varying_count = 3;
    static constexpr bool interpolate_z = true;

    template <bool full>
    void block(const swr::Rasterizer::FragmentData (*frag)[8], const bool (*skip_mask)[8], int x, int y)
    {
        static int rbs2 = 64;
        static int wrbs2 = rbs2 * (screen->w >> 3);
        const uint16_t* texels = static_cast<const uint16_t*>(tex->surface->pixels);
        demo::depth_block<full>(zbuffer, screen, rbs2, wrbs2, frag, skip_mask, x, y,
                                [texels](const swr::Rasterizer::FragmentData& f) {
                                    return star_pixel(texels[star_texel_index(f.varyings[0], f.varyings[1],
                                                                              f.varyings[2])]);
                                });
    }

    void fragment(int, int, const int32_t*) {}  // the scene draws no lines or points
};

// The room's and the star's vertex and index tables, generated by
// tools/lava_room. Floats until set-up converts them in place to 16.16.
#include "demo/scenes/lava_room_data.inc"

}  // namespace
