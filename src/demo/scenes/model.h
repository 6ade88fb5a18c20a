// Shaders and constants of the extruded model scene. Included by scene2.cpp
// (and by its tests) into the including file's own unnamed namespace.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "demo/depth_surface.h"
#include "math/fixed_point.h"
#include "math/mat4.h"
#include "math/vec3.h"
#include "math/vec4.h"
#include "renderer/rasterizer.h"

namespace {

using fix16 = fixed_point<16>;
using vec3f = vec3<fix16>;

SDL_Surface* screen;
SDL_Surface* zbuffer;

constexpr fix16 raw16(int32_t r) { return fix16::from_raw(r); }

const vec3f AMBIENT(raw16(0x3333), raw16(0x3333), raw16(0x3333));                // 0.2
const vec3f LIGHT_POS(raw16(0x41374), raw16(-0x1b74b), raw16(0x5e76c));         // (4.076, -1.716, 5.904)
const vec3f LIGHT_COLOR(raw16(0x10000), raw16(0x10000), raw16(0x10000));
const vec3f PART_ONE_MATERIAL(raw16(0xcccc), raw16(0xcccc), raw16(0xcccc));
const vec3f PART_TWO_MATERIAL(raw16(0x10000), raw16(0x41d5), raw16(0x1f7c));  // orange red

inline vec3f componentwise(const vec3f& a, const vec3f& b)
{
    return vec3f(a.x * b.x, a.y * b.y, a.z * b.z);
}

// Lit once per vertex: colour = material (.) (material (.) ambient +
// light_color * max(0, n . l)), each channel clamped at 1.0 from above only,
// handed on as three varyings in 16.16 shifted left by 8.
struct VertexShader {
    mat4<fix16> viewproj;  // fixed camera and projection
    mat4<fix16> model;     // the model's rotation, rebuilt every frame
    vec3f material;        // set before each of the two draws
    vec3f ambient;
    vec3f light_pos;       // world coordinates, after the model rotation
    vec3f light_color;

    // record: position x, y, z, unit normal x, y, z, 16.16 each.
    void shade_vertex(const void* record, swr::Rasterizer::Vertex& out) const
    {
        const vec3f position(raw16(demo::table_word(record, 0)), raw16(demo::table_word(record, 1)),
                             raw16(demo::table_word(record, 2)));
        const vec3f normal(raw16(demo::table_word(record, 3)), raw16(demo::table_word(record, 4)),
                           raw16(demo::table_word(record, 5)));

        const vec3f p = transform_point(model, position);
        const vec3f n = transform_vector(model, normal);  // not renormalised

        vec3f acc = componentwise(ambient, material);
        const vec3f l = normalize(light_pos - p);  // 0 at the light itself: no diffuse term
        fix16 d = dot(n, l);
        if (d.raw <= 0) {
            d = raw16(0);
        }
        acc += vec3f(light_color.x * d, light_color.y * d, light_color.z * d);
        vec3f col = componentwise(acc, material);
        for (fix16* ch : {&col.x, &col.y, &col.z}) {
            if (ch->raw > 0xffff) {
                ch->raw = 0x10000;
            }
        }

        const vec4<fix16> clip = viewproj * vec4<fix16>(p, fix16(1.0f));
        out.x = clip.x.raw;
        out.y = clip.y.raw;
        out.z = clip.z.raw;
        out.w = clip.w.raw;
        out.varyings[0] = fixed_raw::shl(col.x.raw, 8);
        out.varyings[1] = fixed_raw::shl(col.y.raw, 8);
        out.varyings[2] = fixed_raw::shl(col.z.raw, 8);
    }
};

// One RGB565 pixel from the three colour varyings (1.0 = 0x1000000): each
// channel's top bits, clamped to the field (arithmetic shifts, so a slightly
// negative interpolated value gives 0).
inline uint16_t model_pixel(const int32_t* v)
{
    auto clamp = [](int32_t c, int32_t hi) { return c < 0 ? 0 : (c > hi ? hi : c); };
    const int32_t red = clamp(v[0] >> 19, 31);
    const int32_t green = clamp(v[1] >> 18, 63);
    const int32_t blue = clamp(v[2] >> 19, 31);
    return static_cast<uint16_t>((red << 11) | (green << 5) | blue);
}

struct BlockShader {
    static constexpr int varying_count = 3;
    static constexpr bool interpolate_z = true;

    template <bool full>
    void block(const swr::Rasterizer::FragmentData (*frag)[8], const bool (*skip_mask)[8], int x, int y)
    {
        static int rbs2 = 64;
        static int wrbs2 = rbs2 * (screen->w >> 3);
        demo::depth_block<full>(zbuffer, screen, rbs2, wrbs2, frag, skip_mask, x, y,
                                [](const swr::Rasterizer::FragmentData& f) { return model_pixel(f.varyings); });
    }

    void fragment(int, int, const int32_t*) {}  // the scene draws no lines or points
};

}  // namespace
