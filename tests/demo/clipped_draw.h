// A clipped draw through a scene's block shader, to show that the renderer
// carries every varying the shader reads into the vertices clipping makes.
//
// The triangle has the same varyings at all three corners, so a correct draw
// gives one colour everywhere; it sticks out of the view on the left, so
// part of it is drawn from vertices that clipping made. Had those vertices
// fewer varyings than the shader reads (a varying count too small), the
// missing ones would be 0 there and the colour would change towards the
// clipped edge.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <set>

#include "demo/scene_kit.h"

namespace demo_test {

// Clip position (x, y, 0, 1.0) from a record of two 16.16 words, and the
// given varyings at every vertex.
struct FlatVertexShader {
    int32_t varyings[8] = {};

    void shade_vertex(const void* record, swr::Rasterizer::Vertex& out) const
    {
        out.x = demo::table_word(record, 0);
        out.y = demo::table_word(record, 1);
        out.z = 0;
        out.w = 0x10000;
        for (int i = 0; i < 8; ++i) {
            out.varyings[i] = varyings[i];
        }
    }
};

struct ClippedDraw {
    std::set<uint16_t> colours;  // the values of the pixels drawn
    int drawn = 0;               // pixels that are no longer 0
};

// Binds bs as the scenes do (the varying count from its type), changes the
// count by count_change, and draws the flat triangle from (-2.0, -0.5) to
// (0.5, -0.5) and (0.5, 0.6) in clip space, both windings so that one is
// front-facing, into screen, which is cleared to 0 first (and whatever else
// before_draw clears, such as a depth surface). The shader must draw no
// pixel as 0 from the varyings given.
template <typename BlockShader>
ClippedDraw draw_flat_clipped_triangle(BlockShader& bs, SDL_Surface* screen,
                                       std::initializer_list<int32_t> varyings, int count_change = 0,
                                       const std::function<void()>& before_draw = {})
{
    static int32_t records[6] = {-0x20000, -0x8000, 0x8000, -0x8000, 0x8000, 0x9999};
    static int indices[6] = {0, 1, 2, 2, 1, 0};
    FlatVertexShader vs;
    int i = 0;
    for (int32_t v : varyings) {
        vs.varyings[i++] = v;
    }
    swr::Renderer renderer;
    demo::bind(renderer, &vs, &bs, 8, records);
    renderer.varying_count += count_change;

    SDL_FillRect(screen, nullptr, 0);
    if (before_draw) {
        before_draw();
    }
    SDL_LockSurface(screen);
    renderer.draw_triangles(6, indices);
    SDL_UnlockSurface(screen);

    ClippedDraw result;
    const auto* px = static_cast<const uint16_t*>(screen->pixels);
    for (int p = 0; p < screen->w * screen->h; ++p) {
        if (px[p] != 0) {
            result.colours.insert(px[p]);
            ++result.drawn;
        }
    }
    return result;
}

// The flat triangle drawn with the block shader's own count is one colour
// over thousands of pixels, and with one varying fewer it is not.
template <typename BlockShader>
::testing::AssertionResult keeps_one_colour_when_clipped(BlockShader& bs, SDL_Surface* screen,
                                                         std::initializer_list<int32_t> varyings,
                                                         const std::function<void()>& before_draw = {})
{
    const ClippedDraw right = draw_flat_clipped_triangle(bs, screen, varyings, 0, before_draw);
    if (right.drawn < 10000 || right.colours.size() != 1) {
        return ::testing::AssertionFailure() << right.drawn << " pixels drawn in " << right.colours.size()
                                             << " colours, want over 10000 in one";
    }
    const ClippedDraw fewer = draw_flat_clipped_triangle(bs, screen, varyings, -1, before_draw);
    if (fewer.colours.size() < 2) {
        return ::testing::AssertionFailure() << "with one varying fewer the draw is still one colour: "
                                             << "it does not show the count";
    }
    return ::testing::AssertionSuccess();
}

// A texture of w x h texels whose values differ from texel to texel and are
// never 0.
inline SDL_Surface* distinct_texel_surface(int w, int h)
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xf800, 0x07e0, 0x001f, 0);
    auto* texels = static_cast<uint16_t*>(s->pixels);
    for (int i = 0; i < w * h; ++i) {
        texels[i] = static_cast<uint16_t>(1 + i % 65535);
    }
    return s;
}

}  // namespace demo_test
