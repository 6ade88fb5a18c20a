// What the particle and zoom trail scenes share: the same camera, projection
// and tumbling model rotation, a vertex shader that adds a depth cue
// (brightness by distance in front of the camera) to the clip position, and
// a block shader that draws lines and points in the grey of that cue.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "demo/scene_kit.h"
#include "math/matrix_builders.h"
#include "renderer/rasterizer.h"

namespace demo {

// Brightness by distance d in front of the camera, as a varying (16.16
// shifted left by 8): full up to 2.0, falling linearly to nothing at 6.0.
inline int32_t depth_cue(fix16 d)
{
    if (d.raw < 0x20000)
        return VARYING_ONE;
    if (d.raw > 0x60000)
        return 0;
    // (d - 2.0) / 4.0 as a 16.16 quotient; the dividend is 0 .. 4.0 here, so
    // the truncating quotient is the shift, and no division is needed per
    // vertex. The result, 0 .. 1.0, fits the shift by 8.
    const int32_t fraction = (d.raw - 0x20000) >> 2;
    return pack_varying(0x10000 - fraction);
}

// The grey pixel for a depth cue: level i = cue >> 19 clamped to 0 .. 31,
// as RGB565 red i, green 2i, blue i.
inline uint16_t grey_pixel(int32_t cue)
{
    int32_t i = cue >> 19;
    if (i < 0)
        i = 0;
    if (i > 31)
        i = 31;
    return static_cast<uint16_t>(i | (i << 6) | (i << 11));
}

// Shades one point of a record that begins with its position (three 16.16
// values): the clip position, and the depth cue as varying 0. Both matrices
// are rebuilt every frame before the draw.
struct DepthCueVertexShader {
    mat4x16 modelview;  // camera x model; row 2 gives the depth
    mat4x16 mvp;        // projection x modelview

    void shade_vertex(const void* record, swr::Rasterizer::Vertex& out) const
    {
        const vec3x16& p = *static_cast<const vec3x16*>(record);
        write_clip_position(out, mvp * vec4x16(p, fix16(1.0f)));
        // Row 2 of the modelview gives eye-space z; the eye looks down -z.
        const fix16 d = -(modelview(2, 0) * p.x + modelview(2, 1) * p.y + modelview(2, 2) * p.z +
                          modelview(2, 3));
        out.varyings[0] = depth_cue(d);
    }
};

// Lines and points in the grey of their depth cue, written into the scene's
// off-screen surface (each scene file has its own `screen`, hence the
// template parameter). The scenes draw no triangles: block is empty.
template <SDL_Surface*& screen>
struct GreyBlockShader {
    static constexpr int varying_count = 1;
    static constexpr bool interpolate_z = false;

    template <bool full>
    void block(const swr::Rasterizer::FragmentData (*)[8], const bool (*)[8], int, int)
    {
    }

    void fragment(int x, int y, const int32_t* varyings)
    {
        uint16_t* pixels = static_cast<uint16_t*>(screen->pixels);
        pixels[y * screen->w + x] = grey_pixel(varyings[0]);
    }
};

// The projection, 60 degrees high, 4/3 wide, from 0.1 to 20.
inline mat4x16 depth_cue_projection()
{
    return perspective_matrix(fix16(60.0f), fix16::from_raw(0x15555), fix16::from_raw(0x1999), fix16(20.0f));
}

// The camera at (2, -3, 0) looking at the origin, z up: about 3.6 units from
// the centre of what it looks at.
inline mat4x16 depth_cue_camera()
{
    const fix16 zero = fix16::from_raw(0);
    return look_at_matrix(vec3x16(fix16(2.0f), fix16(-3.0f), zero), vec3x16(zero, zero, zero),
                          vec3x16(zero, zero, fix16(1.0f)));
}

// The model's tumble on the absolute clock: -50, +25 and -33.3 degrees per
// second about x, y and z, as (Rx x Ry) x Rz.
inline mat4x16 tumble_rotation(uint32_t now)
{
    const float t = static_cast<float>(now);
    const fix16 zero = fix16::from_raw(0);
    const fix16 one(1.0f);
    const mat4x16 rx = rotation_matrix(angle16(t / -20.0f), vec3x16(one, zero, zero));
    const mat4x16 ry = rotation_matrix(angle16(t / 40.0f), vec3x16(zero, one, zero));
    const mat4x16 rz = rotation_matrix(angle16(t / -30.0f), vec3x16(zero, zero, one));
    return (rx * ry) * rz;
}

// This frame's matrices: modelview = camera x model, mvp = P x modelview.
inline void set_tumble_matrices(DepthCueVertexShader& vs, const mat4x16& projection, uint32_t now)
{
    vs.modelview = depth_cue_camera() * tumble_rotation(now);
    vs.mvp = projection * vs.modelview;
}

}  // namespace demo
