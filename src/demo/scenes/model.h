// Shaders and constants of the extruded model scene. Included by model.cpp
// (and by its tests) into the including file's own unnamed namespace.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "demo/depth_surface.h"
#include "demo/scene_kit.h"
#include "math/fixed_point.h"
#include "math/mat4.h"
#include "math/matrix_builders.h"
#include "math/vec3.h"
#include "math/vec4.h"
#include "renderer/rasterizer.h"
#include "renderer/renderer.h"

namespace {

SDL_Surface* screen;
SDL_Surface* zbuffer;

constexpr fix16 raw16(int32_t r) { return fix16::from_raw(r); }

const vec3x16 AMBIENT(raw16(0x3333), raw16(0x3333), raw16(0x3333));                // 0.2
const vec3x16 LIGHT_POS(raw16(0x41374), raw16(-0x1b74b), raw16(0x5e76c));         // (4.076, -1.716, 5.904)
const vec3x16 LIGHT_COLOR(raw16(0x10000), raw16(0x10000), raw16(0x10000));
const vec3x16 PART_ONE_MATERIAL(raw16(0xcccc), raw16(0xcccc), raw16(0xcccc));
const vec3x16 PART_TWO_MATERIAL(raw16(0x10000), raw16(0x41d5), raw16(0x1f7c));  // orange red

inline vec3x16 componentwise(const vec3x16& a, const vec3x16& b)
{
    return vec3x16(a.x * b.x, a.y * b.y, a.z * b.z);
}

// Lit once per vertex: colour = material (.) (material (.) ambient +
// light_color * max(0, n . l)), each channel clamped at 1.0 from above only,
// handed on as three varyings in 16.16 shifted left by 8.
struct VertexShader {
    mat4x16 viewproj;  // fixed camera and projection
    mat4x16 model;     // the model's rotation, rebuilt every frame
    vec3x16 material;        // set before each of the two draws
    vec3x16 ambient;
    vec3x16 light_pos;       // world coordinates, after the model rotation
    vec3x16 light_color;

    // record: position x, y, z, unit normal x, y, z, 16.16 each.
    void shade_vertex(const void* record, swr::Rasterizer::Vertex& out) const
    {
        const vec3x16 p = transform_point(model, demo::record_vec3(record, 0));
        const vec3x16 n = transform_vector(model, demo::record_vec3(record, 3));  // not renormalised

        vec3x16 acc = componentwise(ambient, material);
        const vec3x16 l = normalize(light_pos - p);  // 0 at the light itself: no diffuse term
        fix16 d = dot(n, l);
        if (d.raw <= 0) {
            d = raw16(0);
        }
        acc += vec3x16(light_color.x * d, light_color.y * d, light_color.z * d);
        vec3x16 col = componentwise(acc, material);
        for (fix16* ch : {&col.x, &col.y, &col.z}) {
            if (ch->raw > 0xffff) {
                ch->raw = 0x10000;
            }
        }

        demo::write_clip_position(out, viewproj * vec4x16(p, fix16(1.0f)));
        out.varyings[0] = demo::pack_varying(col.x);
        out.varyings[1] = demo::pack_varying(col.y);
        out.varyings[2] = demo::pack_varying(col.z);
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

// The model turns -90 degrees per second about y on the absolute tick count.
inline fix16 model_angle(uint32_t t)
{
    return demo::angle16(static_cast<float>(t) / -1000.0f * 90.0f);
}

// The fixed camera: projection, the three turns of the view, then minus the
// camera position (1.463, 2.817, 11.875), multiplied in this order.
inline mat4x16 model_viewproj()
{
    const mat4x16 projection = perspective_matrix(fix16(50.0f), raw16(0x15555), fix16(1.0f), fix16(100.0f));
    const mat4x16 rx = rotation_matrix(raw16(0xdf333), vec3x16(fix16(1.0f), fix16(0.0f), fix16(0.0f)));
    const mat4x16 ry = rotation_matrix(raw16(-0x88fdf), vec3x16(fix16(0.0f), fix16(1.0f), fix16(0.0f)));
    const mat4x16 rz = rotation_matrix(raw16(-0xc8666), vec3x16(fix16(0.0f), fix16(0.0f), fix16(1.0f)));
    mat4x16 translation = mat4x16::identity();
    translation.m[3] = raw16(-0x17687);
    translation.m[7] = raw16(-0x2d126);
    translation.m[11] = raw16(-0xbe000);
    return (((projection * rx) * ry) * rz) * translation;
}

// The renderer's set-up once the table is converted: binding (records of
// six words: position and normal), the depth range the depth test reads,
// the light and the camera.
inline void set_up_model(swr::Renderer& renderer, VertexShader& vs, BlockShader& bs, void* vertex_data)
{
    demo::bind(renderer, &vs, &bs, 24, vertex_data);
    renderer.depth_range(0, 0x3fffffff);
    vs.ambient = AMBIENT;
    vs.light_pos = LIGHT_POS;
    vs.light_color = LIGHT_COLOR;
    vs.viewproj = model_viewproj();
}

// One frame's draws: the model turned for the clock value now, its two parts
// in their two materials, from the index list of every record in order.
inline void draw_model(swr::Renderer& renderer, VertexShader& vs, int* index_data, uint32_t now)
{
    vs.model = rotation_matrix(model_angle(now), vec3x16(fix16(0.0f), fix16(1.0f), fix16(0.0f)));
    vs.material = PART_ONE_MATERIAL;
    renderer.draw_triangles(1029, index_data);
    vs.material = PART_TWO_MATERIAL;
    renderer.draw_triangles(486, index_data + 1029);
}

}  // namespace
