// Zoom trail scene: the zoom, the darkening, the pulse and frames of the
// whole scene. The depth-cued shaders it shares with the particles are
// tested in depth_cue_test.cpp.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "demo/scenes/zoom_trail.h"
#include "demo/scenes.h"
#include "scene_driver.h"

namespace {

// A 16-bit surface over pixels of exactly w * h words, rows without gaps, so
// that AddressSanitizer sees any read past the image.
struct Image {
    std::vector<uint16_t>* pixels;
    SDL_Surface* surface;

    Image(int w, int h, uint16_t fill)
        : pixels(new std::vector<uint16_t>(static_cast<std::size_t>(w) * h, fill)),
          surface(SDL_CreateRGBSurfaceFrom(pixels->data(), w, h, 16, 2 * w, 0xf800, 0x07e0,
                                           0x001f, 0))
    {
    }
    ~Image()
    {
        SDL_FreeSurface(surface);
        delete pixels;
    }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int w() const { return surface->w; }
    int h() const { return surface->h; }
    uint16_t& at(int x, int y) { return (*pixels)[static_cast<std::size_t>(y) * w() + x]; }
};

// What Zoom must give, straight from the mapping: destination (X, Y) inside
// the scaled rectangle takes source (floor(100 (X - x0) / zx),
// floor(100 (Y - y0) / zy)) unless that is black.
std::vector<uint16_t> expected_zoom(const std::vector<uint16_t>& dst, int dw, int dh,
                                    const std::vector<uint16_t>& src, int sw, int sh, int x,
                                    int y, unsigned zx, unsigned zy)
{
    std::vector<uint16_t> out = dst;
    const int64_t x0 = x - static_cast<int64_t>(zx * sw / 200);
    const int64_t y0 = y - static_cast<int64_t>(zy * sh / 200);
    const int64_t x1 = x0 + zx * sw / 100;
    const int64_t y1 = y0 + zy * sh / 100;
    for (int64_t Y = std::max<int64_t>(y0, 0); Y < std::min<int64_t>(y1, dh); ++Y) {
        for (int64_t X = std::max<int64_t>(x0, 0); X < std::min<int64_t>(x1, dw); ++X) {
            const int64_t u = 100 * (X - x0) / zx;
            const int64_t v = 100 * (Y - y0) / zy;
            const uint16_t p = src[v * sw + u];
            if (p != 0)
                out[Y * dw + X] = p;
        }
    }
    return out;
}

// Source pixels that tell where they came from: column and row packed, never 0.
void fill_pattern(Image& img)
{
    for (int v = 0; v < img.h(); ++v)
        for (int u = 0; u < img.w(); ++u)
            img.at(u, v) = static_cast<uint16_t>(((v & 0xff) << 8) | ((u * 7 + v * 3) & 0xff) | 1);
}

TEST(Scene6Zoom, MatchesTheMappingAndReadsOnlyTheSource)
{
    // Odd sizes and every kind of overlap, factors above and below 100.
    const struct {
        int dw, dh, sw, sh, x, y;
        unsigned zx, zy;
    } cases[] = {
        {9, 7, 9, 7, 4, 3, 100, 100},     // identity
        {20, 15, 13, 11, 10, 7, 105, 105},
        {20, 15, 13, 11, 10, 7, 250, 170},
        {20, 15, 13, 11, 10, 7, 37, 61},
        {20, 15, 13, 11, 0, 0, 150, 150},  // starts left of and above
        {20, 15, 13, 11, 19, 14, 150, 150},  // runs past the right and bottom
        {20, 15, 13, 11, -3, 20, 300, 300},
        {20, 15, 13, 11, 10, 7, 1, 1},     // a one-pixel image
        {5, 5, 31, 29, 2, 2, 333, 101},    // far larger than the destination
        {20, 15, 13, 11, 10, 7, 1000, 1},  // no rows: nothing
        {1100, 4, 1030, 5, 550, 2, 103, 90},  // wider than one column table
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " onto " << c.dw << "x" << c.dh
                                        << " at (" << c.x << ", " << c.y << ") by " << c.zx << "%, "
                                        << c.zy << "%");
        Image src(c.sw, c.sh, 0), dst(c.dw, c.dh, 0x5555);
        fill_pattern(src);
        const std::vector<uint16_t> expected =
            expected_zoom(*dst.pixels, c.dw, c.dh, *src.pixels, c.sw, c.sh, c.x, c.y, c.zx, c.zy);
        Zoom(dst.surface, src.surface, c.x, c.y, c.zx, c.zy);
        EXPECT_EQ(*dst.pixels, expected);
    }
}

TEST(Scene6Zoom, IdentityAt100PercentKeepsWhatIsUnderBlack)
{
    Image src(320, 240, 0), dst(320, 240, 0x1234);
    fill_pattern(src);
    src.at(10, 20) = 0;       // black: transparent
    src.at(11, 20) = 0x0001;  // the darkest blue is copied
    Zoom(dst.surface, src.surface, 160, 120, 100, 100);
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            if (x != 10 || y != 20) {
                ASSERT_EQ(dst.at(x, y), src.at(x, y)) << x << ", " << y;
            }
        }
    }
    EXPECT_EQ(dst.at(10, 20), 0x1234);
    EXPECT_EQ(dst.at(11, 20), 0x0001);
}

// The scene's own call on two 320 x 240 surfaces.
TEST(Scene6Zoom, ScenesCallMapping)
{
    Image columns(320, 240, 0), rows(320, 240, 0);
    for (int v = 0; v < 240; ++v)
        for (int u = 0; u < 320; ++u) {
            columns.at(u, v) = static_cast<uint16_t>(u + 1);
            rows.at(u, v) = static_cast<uint16_t>(v + 1);
        }
    Image by_column(320, 240, 0), by_row(320, 240, 0);
    Zoom(by_column.surface, columns.surface, 160, 120, 105, 105);
    Zoom(by_row.surface, rows.surface, 160, 120, 105, 105);
    const struct {
        int x, y, u, v;
    } cases[] = {
        {0, 0, 7, 5}, {160, 120, 160, 120}, {319, 239, 311, 233},
        {13, 0, 20, 5}, {14, 0, 20, 5}, {0, 15, 7, 20}, {0, 16, 7, 20},
        {12, 0, 19, 5}, {15, 0, 21, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(by_column.at(c.x, c.y) - 1, c.u) << c.x << ", " << c.y;
        EXPECT_EQ(by_row.at(c.x, c.y) - 1, c.v) << c.x << ", " << c.y;
    }
}

TEST(Scene6Zoom, OutsideOrZeroFactorsDrawNothing)
{
    const struct {
        int x, y;
        unsigned zx, zy;
    } cases[] = {
        {-200, 120, 100, 100},  // wholly left
        {600, 120, 100, 100},   // wholly right
        {160, -200, 100, 100},  // wholly above
        {160, 400, 100, 100},   // wholly below
        {0, 0, 0, 105},         // a factor of 0 would divide by zero
        {0, 0, 105, 0},
        {160, 120, 0, 0},
    };
    for (const auto& c : cases) {
        Image src(320, 240, 0xffff), dst(320, 240, 0x1234);
        const std::vector<uint16_t> before = *dst.pixels;
        Zoom(dst.surface, src.surface, c.x, c.y, c.zx, c.zy);
        EXPECT_EQ(*dst.pixels, before) << c.x << ", " << c.y << " by " << c.zx << ", " << c.zy;
    }
}

TEST(Scene6ColorScale, ValuesAndChannelFormula)
{
    const struct {
        uint16_t c;
        int n;
        uint16_t expected;
    } cases[] = {
        {0xffff, 24, 0xbdd7}, {0xffff, 32, 0xffdf}, {0x07e0, 32, 0x07c0},
        {0x0020, 30, 0x0000}, {0x8410, 24, 0x630c}, {0xffff, 0, 0x0000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(color_scale(c.c, c.n), c.expected)
            << std::hex << "c=0x" << c.c << " n=" << std::dec << c.n;
    // Every pixel and factor against the per-channel floors.
    for (int n = 0; n <= 32; ++n) {
        for (uint32_t c = 0; c <= 0xffff; ++c) {
            const uint32_t r = c >> 11, g = (c >> 5) & 63, b = c & 31;
            const uint32_t want = ((r * n / 32) << 11) | (((g & ~1u) * n / 32) << 5) | (b * n / 32);
            ASSERT_EQ(color_scale(static_cast<uint16_t>(c), n), want)
                << std::hex << "c=0x" << c << " n=" << std::dec << n;
        }
    }
}

TEST(Scene6Pulse, StaysWithin18To30)
{
    EXPECT_EQ(trail_pulse(0), 24);
    int lowest = 99, highest = -99;
    for (uint32_t t = 0; t < 200000; ++t) {
        const int k = trail_pulse(t);
        lowest = std::min(lowest, k);
        highest = std::max(highest, k);
    }
    EXPECT_GE(lowest, 18);
    EXPECT_LE(lowest, 19);
    EXPECT_LE(highest, 30);
    EXPECT_GE(highest, 29);
    // A quarter period (25 pi ms) on, near the top.
    EXPECT_EQ(trail_pulse(79), 29);
}

TEST(Scene6Darken, EveryPixelOfTheSurface)
{
    Image img(7, 3, 0xffff);
    img.at(6, 2) = 0x8410;
    darken(img.surface, 24);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(img.at(x, y), (x == 6 && y == 2) ? 0x630c : 0xbdd7) << x << ", " << y;
}

bool all_grey_or_darkened_grey(const demo_test::Frame& f)
{
    // Lines are greys; darkening a grey keeps red = blue and green within
    // one step of twice red.
    for (uint16_t p : f.pixels) {
        const int r = p >> 11, g = (p >> 5) & 63, b = p & 31;
        if (r != b || g / 2 != r)
            return false;
    }
    return true;
}

// The whole scene at chosen clock values: the opening wipe over the black
// start picture, then a run of 40 ms frames that builds up the trail, and
// the closing wipe. The trail depends on every earlier frame.
TEST(Scene6, Frames)
{
    const uint32_t t = 96000;  // about where the demo starts it
    std::vector<uint32_t> times = {t, t + 500};
    for (uint32_t k = 0; k <= 30; ++k)
        times.push_back(t + 1000 + 40 * k);
    times.push_back(t + 13000);
    times.push_back(t + 13500);
    // Here the cube's model matrix taken as R1 x (R2 x R3) instead of
    // (R1 x R2) x R3 moves a whole edge by a pixel.
    times.push_back(t + 13557);
    // The demo hides the cursor at start-up; without that SDL's software
    // cursor would be part of the start picture, and so of the trail.
    demo_test::open_headless_display();
    SDL_ShowCursor(SDL_DISABLE);
    testing::internal::CaptureStdout();
    const std::vector<demo_test::Frame> frames = demo_test::run_scene(scene6, times);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(frames.size(), times.size() + 1);
    EXPECT_EQ(demo_test::lit_pixels(frames[0]), 0);  // opening wipe at 0: all black
    EXPECT_TRUE(demo_test::matches_reference(frames[1], "zoom_trail_opening"));
    EXPECT_TRUE(demo_test::matches_reference(frames[2], "zoom_trail_first_clear"));
    EXPECT_TRUE(demo_test::matches_reference(frames[12], "zoom_trail_trail"));
    EXPECT_TRUE(demo_test::matches_reference(frames[32], "zoom_trail_long_trail"));
    EXPECT_TRUE(demo_test::matches_reference(frames[34], "zoom_trail_closing"));
    EXPECT_TRUE(demo_test::matches_reference(frames[35], "zoom_trail_closing_late"));
    for (const demo_test::Frame& f : frames)
        EXPECT_TRUE(all_grey_or_darkened_grey(f)) << "at " << f.now;
    EXPECT_EQ(demo_test::lit_pixels(frames.back()), 0);
    EXPECT_NE(out.find("avg. fps: "), std::string::npos);
}

}  // namespace
