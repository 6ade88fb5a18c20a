// The 16-bit depth buffer of the depth-tested scenes.
//
// The buffer is a 320 x 240 SDL surface of unsigned 16-bit keys (smaller is
// nearer, 0xffff is the cleared far value), laid out in tiles of 8 x 8 entries
// that match the rasterizer's 8 x 8 pixel blocks: a block's 64 entries are
// contiguous (row-major inside the tile), tiles follow each other along a row
// of blocks, and rows of tiles follow each other. The tiling is laid over the
// surface's pixels as one array, so its rows must have no gaps.
//
// The renderer knows nothing of it: a depth-testing block shader calls
// depth_block from its block<full>, with its own function-local tile
// constants rbs2 (entries per tile, 64) and wrbs2 (entries per row of tiles).
#pragma once

#include <SDL.h>

#include <cstdint>

#include "demo/frame.h"
#include "renderer/rasterizer.h"

namespace demo {

// SDL_CreateRGBSurface(1, 320, 240, 16, 0, 0, 0, 0). The tiles cover the
// pixels as one contiguous array, so a surface that cannot be created or
// whose rows are padded ends the process with a message instead of being
// drawn into out of bounds.
inline SDL_Surface* create_depth_surface()
{
    SDL_Surface* z = check_created(
        SDL_CreateRGBSurface(SDL_HWSURFACE, SCREEN_WIDTH, SCREEN_HEIGHT, 16, 0, 0, 0, 0), "depth surface");
    if (z->pitch != SCREEN_WIDTH * 2 || z->pixels == nullptr) {
        fail("depth surface", "rows are not contiguous (pitch is not 640 bytes)");
    }
    return z;
}

// Every entry becomes 0xffff: a 16-bit fill keeps the low half of the value.
inline void clear_depth(SDL_Surface* zbuffer)
{
    SDL_FillRect(zbuffer, nullptr, 0x7fffffff);
}

// Depth test and write of one 8 x 8 block with top-left pixel (x, y), both
// multiples of 8. For every pixel the mask lets through (all of them when
// full), key = fragment z >> 16 as an unsigned value; a key not below the
// stored entry fails (equal depth keeps the earlier fragment). A passing
// pixel gets shade(fragment) in screen, then its key in the buffer. Masked
// pixels touch neither.
template <bool full, typename Shade>
inline void depth_block(SDL_Surface* zbuffer, SDL_Surface* screen, int rbs2, int wrbs2,
                        const swr::Rasterizer::FragmentData (*frag)[8], const bool (*skip_mask)[8],
                        int x, int y, Shade shade)
{
    uint16_t* z = static_cast<uint16_t*>(zbuffer->pixels) + (x >> 3) * rbs2 + (y >> 3) * wrbs2;
    const int w = screen->w;
    uint16_t* row = static_cast<uint16_t*>(screen->pixels) + y * w + x;
    for (int r = 0; r < 8; ++r, z += 8, row += w) {
        for (int c = 0; c < 8; ++c) {
            if (!full && skip_mask[r][c]) {
                continue;
            }
            const uint32_t key = static_cast<uint32_t>(frag[r][c].z) >> 16;
            if (z[c] <= key) {
                continue;
            }
            row[c] = shade(frag[r][c]);
            z[c] = static_cast<uint16_t>(key);
        }
    }
}

}  // namespace demo
