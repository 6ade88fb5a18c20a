// What every scene does the same way: the fixed-point types it computes in,
// binding its shaders to the renderer, writing a vertex's clip position and
// varyings, and turning its float animation values into 16.16 angles.
//
// Formats, as the renderer and the block shaders see them:
//
//   | value                                  | format            | 1.0 is    |
//   |----------------------------------------|-------------------|-----------|
//   | positions, normals, matrices, colours  | 16.16             | 0x10000   |
//   | angles (degrees or radians per caller) | 16.16             | 0x10000   |
//   | varyings                               | 16.16 << 8 (8.24) | 0x1000000 |
//
// A varying's 24 fraction bits leave 7 integer bits and a sign: a value must
// lie in [-128, 128) before the shift, or it wraps.
#pragma once

#include <cstdint>

#include "demo/frame.h"
#include "math/fixed_point.h"
#include "math/mat4.h"
#include "math/vec3.h"
#include "math/vec4.h"
#include "renderer/renderer.h"

// The scenes' fixed-point types: 16 fraction bits throughout.
using fix16 = fixed_point<16>;
using vec3x16 = vec3<fix16>;
using vec4x16 = vec4<fix16>;
using mat4x16 = mat4<fix16>;

namespace demo {

// Binds the vertex and block shader, their varying count and attribute
// stream 0. The count is the block shader's own, so the vertices clipping
// makes carry exactly the varyings the shader reads.
template <typename VertexShader, typename BlockShader>
void bind_shaders(swr::Renderer& renderer, VertexShader* vs, BlockShader* bs, int stride, void* stream)
{
    renderer.vertex_shader(vs);
    renderer.rasterizer.block_shader(bs);
    renderer.varying_count = BlockShader::varying_count;
    renderer.vertex_attrib_pointer(0, stride, stream);
}

// The set-up binding: the whole screen as clip rectangle and viewport, then
// the shaders and the stream. A scene that draws objects with different
// shaders calls bind_shaders again before each of them.
template <typename VertexShader, typename BlockShader>
void bind(swr::Renderer& renderer, VertexShader* vs, BlockShader* bs, int stride, void* stream)
{
    renderer.clip_rect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    renderer.viewport(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    bind_shaders(renderer, vs, bs, stride, stream);
}

// ---------------------------------------------------------------------------
// Vertex input.

// Word i of a record of a converted table (or of integers), as 16.16, and
// three consecutive words from word i on as a vector.
inline fix16 record_word(const void* record, int i) { return fix16::from_raw(table_word(record, i)); }
inline vec3x16 record_vec3(const void* record, int i)
{
    return vec3x16(record_word(record, i), record_word(record, i + 1), record_word(record, i + 2));
}

// The index list 0, 1, ..., N - 1: every record once, in order.
template <int N>
struct IndexList {
    int v[N];
    constexpr IndexList() : v()
    {
        for (int i = 0; i < N; ++i)
            v[i] = i;
    }
};

// ---------------------------------------------------------------------------
// Vertex output.

inline void write_clip_position(swr::Rasterizer::Vertex& out, const vec4x16& clip)
{
    out.x = clip.x.raw;
    out.y = clip.y.raw;
    out.z = clip.z.raw;
    out.w = clip.w.raw;
}

constexpr int VARYING_SHIFT = 8;
constexpr int32_t VARYING_ONE = 0x1000000;

// A 16.16 value as a varying: shifted left by 8 (wrapping, in unsigned
// arithmetic), so 1.0 becomes 0x1000000.
constexpr int32_t pack_varying(int32_t raw16) { return fixed_raw::shl(raw16, VARYING_SHIFT); }
constexpr int32_t pack_varying(fix16 v) { return pack_varying(v.raw); }

// A varying back as 16.16: the low 8 fraction bits dropped (an arithmetic
// shift, so it rounds toward minus infinity).
constexpr fix16 unpack_varying(int32_t varying) { return fix16::from_raw(varying >> VARYING_SHIFT); }

// ---------------------------------------------------------------------------
// Animation angles.

// (int)f, truncating toward zero. Outside the 32-bit range it saturates, as
// the handheld's float-to-int conversion does, instead of being undefined.
inline int32_t truncate_saturating(float f)
{
    if (!(f > -2147483648.0f))
        return INT32_MIN;
    if (f >= 2147483648.0f)
        return INT32_MAX;
    return static_cast<int32_t>(f);
}

// A float angle q (degrees for the rotation builders, radians for the sine
// and cosine) as 16.16: (int)(q * 65536.0f), the product in single
// precision. The scenes' angles grow with the clock and leave the 16.16
// range minutes after the demo's run is over (the first, the tunnel's
// now / -10 degrees, at 327680 ms); from there on they saturate.
inline fix16 angle16(float q) { return fix16::from_raw(truncate_saturating(q * 65536.0f)); }

}  // namespace demo
