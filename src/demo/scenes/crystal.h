// The crystal scene's pieces: its off-screen surface, the crystal's vertex
// table, the lit vertex shader, the colour block shader, the noise
// background and the per-frame matrices. Included by crystal.cpp, whose
// unnamed namespace these belong to, and by the scene's tests, which get
// their own copy.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <cstdlib>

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

// The frame being drawn; the block shader writes its pixels directly.
SDL_Surface* screen;

// ---------------------------------------------------------------------------
// The crystal: a hexagonal bipyramid, the hexagon of radius 1 in z = 0 and
// the apexes at z = +-2. Each face carries its own three records with its
// flat normal, wound counter-clockwise seen from outside.

constexpr int CRYSTAL_RECORDS = 36;
constexpr int CRYSTAL_RECORD_WORDS = 6;  // position x, y, z, normal x, y, z

// Equator points E0 ... E5 at 45 - 60k degrees, apexes T = (0, 0, 2) and
// B = (0, 0, -2); face k joins E_k and E_(k+1 mod 6) with an apex. The
// normals' z is +-0.39736. Floats until set-up converts them in place to
// 16.16.
float vertex_data[CRYSTAL_RECORDS * CRYSTAL_RECORD_WORDS] = {
    // upper face 0: E0, T, E1
    0.707107f, 0.707107f, 0.0f, 0.886394f, 0.237509f, 0.39736f,
    0.0f, 0.0f, 2.0f, 0.886394f, 0.237509f, 0.39736f,
    0.965926f, -0.258819f, 0.0f, 0.886394f, 0.237509f, 0.39736f,
    // upper face 1: E1, T, E2
    0.965926f, -0.258819f, 0.0f, 0.648886f, -0.648885f, 0.39736f,
    0.0f, 0.0f, 2.0f, 0.648886f, -0.648885f, 0.39736f,
    0.258819f, -0.965926f, 0.0f, 0.648886f, -0.648885f, 0.39736f,
    // upper face 2: E2, T, E3
    0.258819f, -0.965926f, 0.0f, -0.237508f, -0.886395f, 0.39736f,
    0.0f, 0.0f, 2.0f, -0.237508f, -0.886395f, 0.39736f,
    -0.707106f, -0.707107f, 0.0f, -0.237508f, -0.886395f, 0.39736f,
    // upper face 3: E3, T, E4
    -0.707106f, -0.707107f, 0.0f, -0.886394f, -0.237509f, 0.39736f,
    0.0f, 0.0f, 2.0f, -0.886394f, -0.237509f, 0.39736f,
    -0.965926f, 0.258818f, 0.0f, -0.886394f, -0.237509f, 0.39736f,
    // upper face 4: E4, T, E5
    -0.965926f, 0.258818f, 0.0f, -0.648886f, 0.648885f, 0.39736f,
    0.0f, 0.0f, 2.0f, -0.648886f, 0.648885f, 0.39736f,
    -0.25882f, 0.965926f, 0.0f, -0.648886f, 0.648885f, 0.39736f,
    // upper face 5: T, E0, E5
    0.0f, 0.0f, 2.0f, 0.237508f, 0.886395f, 0.39736f,
    0.707107f, 0.707107f, 0.0f, 0.237508f, 0.886395f, 0.39736f,
    -0.25882f, 0.965926f, 0.0f, 0.237508f, 0.886395f, 0.39736f,
    // lower face 0: B, E0, E1
    0.0f, 0.0f, -2.0f, 0.886394f, 0.237509f, -0.39736f,
    0.707107f, 0.707107f, 0.0f, 0.886394f, 0.237509f, -0.39736f,
    0.965926f, -0.258819f, 0.0f, 0.886394f, 0.237509f, -0.39736f,
    // lower face 1: E2, B, E1
    0.258819f, -0.965926f, 0.0f, 0.648886f, -0.648885f, -0.39736f,
    0.0f, 0.0f, -2.0f, 0.648886f, -0.648885f, -0.39736f,
    0.965926f, -0.258819f, 0.0f, 0.648886f, -0.648885f, -0.39736f,
    // lower face 2: E3, B, E2
    -0.707106f, -0.707107f, 0.0f, -0.237508f, -0.886395f, -0.39736f,
    0.0f, 0.0f, -2.0f, -0.237508f, -0.886395f, -0.39736f,
    0.258819f, -0.965926f, 0.0f, -0.237508f, -0.886395f, -0.39736f,
    // lower face 3: E4, B, E3
    -0.965926f, 0.258818f, 0.0f, -0.886394f, -0.237509f, -0.39736f,
    0.0f, 0.0f, -2.0f, -0.886394f, -0.237509f, -0.39736f,
    -0.707106f, -0.707107f, 0.0f, -0.886394f, -0.237509f, -0.39736f,
    // lower face 4: E5, B, E4
    -0.25882f, 0.965926f, 0.0f, -0.648886f, 0.648885f, -0.39736f,
    0.0f, 0.0f, -2.0f, -0.648886f, 0.648885f, -0.39736f,
    -0.965926f, 0.258818f, 0.0f, -0.648886f, 0.648885f, -0.39736f,
    // lower face 5: E0, B, E5
    0.707107f, 0.707107f, 0.0f, 0.237508f, 0.886395f, -0.39736f,
    0.0f, 0.0f, -2.0f, 0.237508f, 0.886395f, -0.39736f,
    -0.25882f, 0.965926f, 0.0f, 0.237508f, 0.886395f, -0.39736f,
};

// Every record once, in order: 12 triangles.
demo::IndexList<CRYSTAL_RECORDS> index_data;

// ---------------------------------------------------------------------------
// Shaders.

// A directional light: the direction in which it travels (unit length) and
// its colour. A surface is lit by the opposite direction.
struct Light {
    vec3x16 light_dir;
    vec3x16 light_color;
};

class VertexShader {
public:
    mat4x16 viewproj;  // projection x camera
    mat4x16 model;     // the crystal's rotation
    vec3x16 material;
    vec3x16 ambient;
    Light lights[2];

    // Lit per vertex: colour = material (material ambient + sum of
    // light colour max(0, n . -dir)), each channel clamped at 1.0 from above
    // (no term is negative). The normal is not renormalised after the
    // rotation. Colours go out as three varyings of 16.16 shifted left by 8.
    void shade_vertex(const void* record, swr::Rasterizer::Vertex& out) const
    {
        const vec3x16 p = transform_point(model, demo::record_vec3(record, 0));
        const vec3x16 n = transform_vector(model, demo::record_vec3(record, 3));

        vec3x16 acc(ambient.x * material.x, ambient.y * material.y, ambient.z * material.z);
        for (const Light& light : lights) {
            fix16 d = dot(-light.light_dir, n);
            if (d.raw <= 0)
                d = fix16::from_raw(0);
            acc += light.light_color * d;
        }
        fix16 col[3] = {acc.x * material.x, acc.y * material.y, acc.z * material.z};
        for (fix16& c : col) {
            if (c.raw > 0xffff)
                c = fix16::from_raw(0x10000);
        }

        demo::write_clip_position(out, viewproj * vec4x16(p, fix16(1.0f)));
        // At most 1.0 and never far below 0, so the shift cannot overflow.
        for (int i = 0; i < 3; ++i)
            out.varyings[i] = demo::pack_varying(col[i]);
    }
};

// The constant part of the lighting: a grey material under a grey ambient
// and two grey directional lights.
inline void set_lighting(VertexShader& vs)
{
    const fix16 grey8 = fix16::from_raw(0xcccc);  // 0.8
    const fix16 grey3 = fix16::from_raw(0x4ccc);  // 0.3
    const fix16 grey5 = fix16::from_raw(0x8000);  // 0.5
    vs.material = vec3x16(grey8, grey8, grey8);
    vs.ambient = vec3x16(grey3, grey3, grey3);
    vs.lights[0].light_dir = normalize(vec3x16(fix16(-4.0f), fix16(2.0f), fix16(-2.0f)));
    vs.lights[0].light_color = vec3x16(grey5, grey5, grey5);
    vs.lights[1].light_dir = normalize(vec3x16(fix16(5.0f), fix16(5.0f), fix16(1.0f)));
    vs.lights[1].light_color = vec3x16(grey3, grey3, grey3);
}

class BlockShader {
public:
    static constexpr int varying_count = 3;
    static constexpr bool interpolate_z = false;

    // A varying (16.16 shifted left by 8) to an 8-bit channel: its integer
    // part above 1/256, clamped to 0 ... 255, so a value interpolated slightly
    // below 0 gives 0 and 1.0 or more gives 255.
    static int channel(int32_t varying)
    {
        int k = varying >> 16;
        if (k <= 0)
            k = 0;
        if (k >= 256)
            k = 255;
        return k;
    }

    static uint16_t rgb565(const int32_t* varyings)
    {
        const int r = channel(varyings[0]), g = channel(varyings[1]), b = channel(varyings[2]);
        return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    }

    template <bool full>
    void block(const swr::Rasterizer::FragmentData (*fragments)[8], const bool (*skip_mask)[8], int x,
               int y)
    {
        uint16_t* pixels = static_cast<uint16_t*>(screen->pixels);
        const int row_length = screen->w;
        for (int r = 0; r < 8; ++r) {
            uint16_t* out = pixels + ((y + r) * row_length) + x;
            for (int c = 0; c < 8; ++c) {
                if (full || !skip_mask[r][c])
                    out[c] = rgb565(fragments[r][c].varyings);
            }
        }
    }

    // The scene draws triangles only.
    void fragment(int, int, const int32_t*) {}
};

// ---------------------------------------------------------------------------
// The noise background: a 512 x 256 grey image, tiled over the frame from a
// new random origin every frame.

constexpr int NOISE_WIDTH = 512;
constexpr int NOISE_HEIGHT = 256;
constexpr int NOISE_PIXELS = NOISE_WIDTH * NOISE_HEIGHT;  // 0x20000

// The grey of 6-bit level v in RGB565: red and blue v / 2, green v.
constexpr uint16_t noise_grey(int v)
{
    return static_cast<uint16_t>((v >> 1) | (v << 5) | ((v >> 1) << 11));
}

// Runs of one or two pixels of a random grey, row after row: per run the
// first number gives the level, the second the length. The last run stops
// at the image's last pixel, even in its middle. row_words is the distance
// between rows in pixels.
template <typename Random>
void fill_noise(uint16_t* pixels, int row_words, Random&& random)
{
    int written = 0;
    while (written < NOISE_PIXELS) {
        const int v = random() & 63;
        const int run = random() % 2 + 1;
        const uint16_t grey = noise_grey(v);
        for (int i = 0; i < run && written < NOISE_PIXELS; ++i, ++written) {
            pixels[((written / NOISE_WIDTH) * row_words) + (written % NOISE_WIDTH)] = grey;
        }
    }
}

class Noise {
public:
    Noise()
    {
        SDL_Surface* made = demo::check_created(
            SDL_CreateRGBSurface(SDL_HWSURFACE, NOISE_WIDTH, NOISE_HEIGHT, 16, 0, 0, 0, 0), "noise surface");
        surface = demo::check_created(SDL_DisplayFormat(made), "noise surface");
        SDL_FreeSurface(made);
        SDL_LockSurface(surface);
        fill_noise(static_cast<uint16_t*>(surface->pixels), surface->pitch / 2, [] { return std::rand(); });
        SDL_UnlockSurface(surface);
    }
    ~Noise() { SDL_FreeSurface(surface); }
    Noise(const Noise&) = delete;
    Noise& operator=(const Noise&) = delete;

    // Tiles the image over target from a random origin in [-510, 1] x
    // [-254, 1]: one to four blits on the 320 x 240 frame.
    void draw(SDL_Surface* target)
    {
        const int x0 = 1 - (std::rand() % NOISE_WIDTH);
        const int y0 = 1 - (std::rand() % NOISE_HEIGHT);
        draw_at(target, x0, y0);
    }

    // Tiles with the top-left tile at (x0, y0), both at most 1. At 1 the left
    // column (top row) of target is not covered and keeps what it held.
    void draw_at(SDL_Surface* target, int x0, int y0)
    {
        for (int y = y0; y < target->h; y += NOISE_HEIGHT) {
            for (int x = x0; x < target->w; x += NOISE_WIDTH) {
                SDL_Rect rect;
                rect.x = static_cast<Sint16>(x);
                rect.y = static_cast<Sint16>(y);
                rect.w = NOISE_WIDTH;
                rect.h = NOISE_HEIGHT;
                SDL_UpperBlit(surface, nullptr, target, &rect);
            }
        }
    }

    SDL_Surface* surface;
};

// ---------------------------------------------------------------------------
// Per-frame matrices, from the absolute clock t in milliseconds.

inline mat4x16 crystal_projection()
{
    return perspective_matrix(fix16(54.0f), fix16::from_raw(0x15555), fix16::from_raw(0x1999),
                              fix16(50.0f));
}

// -90 degrees per second about the crystal's axis.
inline mat4x16 crystal_model(uint32_t t)
{
    const float q = static_cast<float>(t) / -1000.0f * 90.0f;
    return rotation_matrix(demo::angle16(q), vec3x16(fix16(0.0f), fix16(0.0f), fix16(1.0f)));
}

// The camera sways within x in [-3, 3], y in [2, 6], z in [-1, 1]; y never
// comes near 0, so the look-at's side vector never degenerates.
inline vec3x16 crystal_eye(uint32_t t)
{
    const float ft = static_cast<float>(t);
    const uint32_t t2 = t * 2u;  // wraps, as the clock does
    const int32_t ex = 3 * fixsin16(demo::angle16(static_cast<float>(t2) / 1000.0f).raw);
    const int32_t ey = 2 * fixsin16(demo::angle16(ft * 1.5f / 1000.0f).raw) + 0x40000;
    const int32_t ez = fixsin16(demo::angle16(ft / 1000.0f).raw);
    return vec3x16(fix16::from_raw(ex), fix16::from_raw(ey), fix16::from_raw(ez));
}

inline mat4x16 crystal_viewproj(const mat4x16& projection, uint32_t t)
{
    const vec3x16 centre(fix16(0.0f), fix16(0.0f), fix16(0.0f));
    const vec3x16 up(fix16(0.0f), fix16(0.0f), fix16(1.0f));
    return projection * look_at_matrix(crystal_eye(t), centre, up);
}

}  // namespace
