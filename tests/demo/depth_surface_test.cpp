// The tiled 16-bit depth buffer: creation, clear, tile layout and the test
// and write of a depth-tested block.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "demo/depth_surface.h"
#include "scene_driver.h"
#include "test_support.h"

namespace {

using Fragments = swr::Rasterizer::FragmentData[8][8];

class DepthBlock : public ::testing::Test {
protected:
    void SetUp() override
    {
        demo_test::open_headless_display();
        zbuffer = demo::create_depth_surface();
        screen = demo_test::rgb565_surface(320, 240);
        SDL_FillRect(screen, nullptr, 0x1234);
        demo::clear_depth(zbuffer);
        for (auto& row : frag)
            for (auto& f : row)
                f = {};
        for (auto& row : mask)
            for (bool& m : row)
                m = true;
    }
    void TearDown() override
    {
        SDL_FreeSurface(zbuffer);
        SDL_FreeSurface(screen);
    }

    uint16_t entry(int i) const { return static_cast<const uint16_t*>(zbuffer->pixels)[i]; }
    uint16_t pixel(int x, int y) const { return static_cast<const uint16_t*>(screen->pixels)[y * 320 + x]; }

    // One block<false> at the block holding (px, py), with only that pixel
    // unmasked, at depth key `key`, shading `colour`.
    void draw_pixel(int px, int py, uint32_t key, uint16_t colour)
    {
        const int x = px & ~7, y = py & ~7;
        frag[py - y][px - x].z = static_cast<int32_t>((key << 16) | 0x8000u);
        mask[py - y][px - x] = false;
        demo::depth_block<false>(zbuffer, screen, 64, 64 * (screen->w >> 3), frag, mask, x, y,
                                 [colour](const swr::Rasterizer::FragmentData&) { return colour; });
        mask[py - y][px - x] = true;
    }

    SDL_Surface* zbuffer = nullptr;
    SDL_Surface* screen = nullptr;
    Fragments frag;
    bool mask[8][8];
};

TEST_F(DepthBlock, SurfaceIsContiguousAndClearsToFarthest)
{
    EXPECT_EQ(zbuffer->w, 320);
    EXPECT_EQ(zbuffer->h, 240);
    EXPECT_EQ(zbuffer->pitch, 640);
    EXPECT_EQ(zbuffer->format->BitsPerPixel, 16);
    for (int i = 0; i < 320 * 240; ++i) {
        ASSERT_EQ(entry(i), 0xffff) << "entry " << i;
    }
}

// The entry a pixel writes, found by drawing it alone and looking which of the
// 76800 entries changed.
TEST_F(DepthBlock, TileEntryOfPixel)
{
    const struct {
        int x, y, index;
    } cases[] = {
        {0, 0, 0}, {1, 1, 9}, {8, 0, 64}, {0, 8, 2560}, {7, 7, 63}, {319, 239, 76799}, {13, 21, 1 * 64 + 2 * 2560 + 5 * 8 + 5},
    };
    for (const auto& c : cases) {
        demo::clear_depth(zbuffer);
        draw_pixel(c.x, c.y, 0x1234, 0);
        std::vector<int> changed;
        for (int i = 0; i < 320 * 240; ++i)
            if (entry(i) != 0xffff)
                changed.push_back(i);
        EXPECT_EQ(changed, std::vector<int>{c.index}) << "pixel (" << c.x << ", " << c.y << ")";
        EXPECT_EQ(pixel(c.x, c.y), 0);
    }
}

TEST_F(DepthBlock, KeyAgainstStoredEntry)
{
    // After the clear only 0xffff fails.
    draw_pixel(3, 4, 0xffff, 0xaaaa);
    EXPECT_EQ(pixel(3, 4), 0x1234);
    EXPECT_EQ(entry(4 * 8 + 3), 0xffff);

    draw_pixel(3, 4, 0xfffe, 0xaaaa);
    EXPECT_EQ(pixel(3, 4), 0xaaaa);
    EXPECT_EQ(entry(4 * 8 + 3), 0xfffe);

    // Equal keys keep the first fragment; nearer replaces, farther does not.
    const struct {
        uint32_t key;
        uint16_t colour;
        uint16_t want_pixel, want_entry;
    } steps[] = {
        {0x8000, 0x0001, 0x0001, 0x8000},
        {0x8000, 0x0002, 0x0001, 0x8000},
        {0x8001, 0x0003, 0x0001, 0x8000},
        {0x7fff, 0x0004, 0x0004, 0x7fff},
        {0x0000, 0x0005, 0x0005, 0x0000},
        {0x0000, 0x0006, 0x0005, 0x0000},
    };
    for (const auto& s : steps) {
        draw_pixel(100, 50, s.key, s.colour);
        const int i = (100 >> 3) * 64 + (50 >> 3) * 2560 + (50 & 7) * 8 + (100 & 7);
        EXPECT_EQ(pixel(100, 50), s.want_pixel) << std::hex << "key 0x" << s.key;
        EXPECT_EQ(entry(i), s.want_entry) << std::hex << "key 0x" << s.key;
    }
}

TEST_F(DepthBlock, KeyIsTheUnsignedTopHalfOfFragmentZ)
{
    // A fragment z with the sign bit set is a far key, not a negative one.
    for (auto& row : frag)
        for (auto& f : row)
            f.z = static_cast<int32_t>(0xfffe0000u);
    demo::depth_block<true>(zbuffer, screen, 64, 2560, frag, mask, 16, 8,
                            [](const swr::Rasterizer::FragmentData&) { return uint16_t{0x00ff}; });
    EXPECT_EQ(entry(2 * 64 + 2560), 0xfffe);
    EXPECT_EQ(pixel(16, 8), 0x00ff);
    EXPECT_EQ(pixel(23, 15), 0x00ff);
}

TEST_F(DepthBlock, MaskedPixelsAreUntouchedAndFullBlocksIgnoreTheMask)
{
    // Checkerboard mask in block (8, 16): only unmasked pixels change.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            mask[r][c] = ((r + c) & 1) != 0;
            frag[r][c].z = 0x10000 * (r * 8 + c);
        }
    auto shade = [](const swr::Rasterizer::FragmentData& f) { return static_cast<uint16_t>(f.z >> 16); };
    demo::depth_block<false>(zbuffer, screen, 64, 2560, frag, mask, 8, 16, shade);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            const bool masked = mask[r][c];
            const int i = 64 + 2 * 2560 + r * 8 + c;
            EXPECT_EQ(entry(i), masked ? 0xffff : r * 8 + c) << r << "," << c;
            EXPECT_EQ(pixel(8 + c, 16 + r), masked ? 0x1234 : r * 8 + c) << r << "," << c;
        }
    // The same block as full: every pixel is drawn whatever the mask says.
    demo::clear_depth(zbuffer);
    demo::depth_block<true>(zbuffer, screen, 64, 2560, frag, mask, 8, 16, shade);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(entry(64 + 2 * 2560 + r * 8 + c), r * 8 + c);
}

}  // namespace
