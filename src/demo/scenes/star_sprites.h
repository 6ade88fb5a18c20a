// Star sprites: the sprite quad, its shaders (blending with sadd) and the
// sprites' motion. Included into the unnamed namespace of the star sprites
// scene (and of its tests, which get their own copy of everything here,
// `screen` included).
#pragma once

#include <SDL.h>

#include <cstdint>

#include "demo/frame.h"
#include "demo/scene_kit.h"
#include "demo/scenes/star_sprites_blend.h"
#include "math/fixed_func.h"
#include "math/fixed_point.h"
#include "math/mat4.h"
#include "math/matrix_builders.h"
#include "math/vec3.h"
#include "math/vec4.h"
#include "renderer/rasterizer.h"

namespace {

// The scene's off-screen surface; the block shader blends straight into it.
SDL_Surface* screen;

// 16.16 raw value of a whole number.
constexpr int32_t whole(int32_t v) { return v * 65536; }

// The sprite quad, records of x, y, u, v in 16.16. It spans 255 units
// (-128 to 127) on both axes, so its centre is half a unit below and left of
// the origin; u and v run from 0 to 1.0 across it. Plain integers, ready
// before main: nothing to convert at set-up.
int32_t vertex_data[16] = {
    whole(-128), whole(-128), whole(0), whole(0),
    whole(127),  whole(-128), whole(1), whole(0),
    whole(127),  whole(127),  whole(1), whole(1),
    whole(-128), whole(127),  whole(0), whole(1),
};

constexpr int VERTEX_STRIDE = 16;  // bytes per record

// Places the quad: clip position = mvp x (x, y, 0, 1.0); u and v become
// varyings 0 and 1 in the renderer's 24-fraction-bit form (16.16 << 8).
struct VertexShader {
    mat4x16 mvp;

    void shade_vertex(const void* record, swr::Rasterizer::Vertex& out) const
    {
        const vec4x16 position(demo::record_word(record, 0), demo::record_word(record, 1), fix16::from_raw(0),
                               fix16::from_raw(whole(1)));
        demo::write_clip_position(out, mvp * position);
        out.varyings[0] = demo::pack_varying(demo::table_word(record, 2));
        out.varyings[1] = demo::pack_varying(demo::table_word(record, 3));
    }
};

// Texture size the lookup reads: rows of exactly 256 texels, 256 rows.
constexpr int STAR_TEXTURE_SIZE = 256;

// Blends the star texture additively into `screen`. Texel 0 is transparent.
struct BlockShader {
    static constexpr int varying_count = 2;
    static constexpr bool interpolate_z = false;

    demo::SurfaceHolder* texture;  // reached at draw time

    template <bool full>
    void block(const swr::Rasterizer::FragmentData (*frag)[8], const bool (*skip_mask)[8], int x,
               int y)
    {
        const uint16_t* texels = static_cast<const uint16_t*>(texture->surface->pixels);
        const int row_length = screen->w;
        uint16_t* dst = static_cast<uint16_t*>(screen->pixels) + y * row_length + x;
        for (int r = 0; r < 8; ++r, dst += row_length) {
            for (int c = 0; c < 8; ++c) {
                if (!full && skip_mask[r][c])
                    continue;
                // Bits 16 to 23 of the 24-fraction-bit u and v: floor(u * 256)
                // modulo 256, so the texture repeats and u = 1.0 reads column 0.
                const uint32_t column = (static_cast<uint32_t>(frag[r][c].varyings[0]) >> 16) & 255u;
                const uint32_t row = (static_cast<uint32_t>(frag[r][c].varyings[1]) >> 16) & 255u;
                const uint16_t texel = texels[(row << 8) | column];
                if (texel == 0)
                    continue;
                dst[c] = sadd(texel, dst[c]);
            }
        }
    }

    // Only triangles are drawn.
    void fragment(int, int, const int32_t*) {}
};

// ---------------------------------------------------------------------------
// Motion. Every sprite follows the absolute clock t (milliseconds).

// One coordinate of a centre: base + amplitude x (+-)sin or cos of
// (t + offset) / divisor radians.
struct Swing {
    fix16 base;
    fix16 amplitude;
    uint32_t offset;  // ms, added to t in 32-bit unsigned arithmetic
    float divisor;    // ms per radian
    bool cosine;
    bool negated;     // the sine or cosine is negated before the product
};

inline fix16 swing_value(const Swing& s, uint32_t t)
{
    const int32_t angle = demo::angle16(static_cast<float>(t + s.offset) / s.divisor).raw;
    int32_t wave = s.cosine ? fixcos16(angle) : fixsin16(angle);
    if (s.negated)
        wave = fixed_raw::neg(wave);
    return s.base + s.amplitude * fix16::from_raw(wave);
}

struct SpriteMotion {
    Swing x;
    Swing y;
    float ms_per_degree;  // spin
};

const SpriteMotion sprite_motion[3] = {
    {{160.0f, 125.0f, 0, 1000.0f, false, false}, {120.0f, 100.0f, 0, 2000.0f, false, false}, 40.0f},
    {{160.0f, 75.0f, 5123, 1000.0f, false, false}, {120.0f, 80.0f, 85645, 2000.0f, true, true}, 30.0f},
    {{160.0f, 125.0f, 8875, 1000.0f, false, true}, {120.0f, 100.0f, 451, 2000.0f, false, true}, 20.0f},
};

// Spin about the sprite's own centre, 16.16 degrees.
inline fix16 spin_angle(const SpriteMotion& m, uint32_t t)
{
    return demo::angle16(static_cast<float>(t) / m.ms_per_degree);
}

// The translation to the sprite's centre.
inline mat4x16 sprite_translation(const SpriteMotion& m, uint32_t t)
{
    mat4x16 tr = mat4x16::identity();
    tr(0, 3) = swing_value(m.x, t);
    tr(1, 3) = swing_value(m.y, t);
    tr(2, 3) = fix16::from_raw(0);
    return tr;
}

// (P x T) x R, in that order.
inline mat4x16 sprite_mvp(const mat4x16& projection, const SpriteMotion& m, uint32_t t)
{
    const mat4x16 pt = projection * sprite_translation(m, t);
    const mat4x16 r = rotation_matrix(spin_angle(m, t), vec3x16(0.0f, 0.0f, 1.0f));
    return pt * r;
}

// One scene unit per pixel, y upwards, (0, 0) at the lower left.
inline mat4x16 sprite_projection()
{
    return ortho_matrix(0.0f, static_cast<float>(demo::SCREEN_WIDTH), 0.0f,
                        static_cast<float>(demo::SCREEN_HEIGHT), -1.0f, 1.0f);
}

}  // namespace
