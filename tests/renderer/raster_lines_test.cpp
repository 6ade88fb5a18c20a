// Point and line rasterizers: the pixel walks, floor-stepped varyings and the
// clip test.
#include "renderer/rasterizer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using swr::Rasterizer;
using Vertex = Rasterizer::Vertex;

// One recorded fragment. Equality covers position and both varyings, so a pixel at the right place
// with a wrong varying still fails a comparison.
struct Pixel {
    int x, y;
    int32_t v0, v1;
    bool operator==(const Pixel& o) const { return x == o.x && y == o.y && v0 == o.v0 && v1 == o.v1; }
};

// Lets the test framework print a readable pixel when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Pixel& p)
{
    return os << "(" << p.x << "," << p.y << " v " << p.v0 << "," << p.v1 << ")";
}

// Stands in for a real shader: fragment() appends each pixel in drawing order, so tests can check
// the sequence of the walk as well as the set of pixels. The block callback records nothing.
struct Recorder {
    static constexpr int varying_count = 2;
    static constexpr bool interpolate_z = false;
    std::vector<Pixel> pixels;
    template <bool full>
    void block(const Rasterizer::FragmentData (*)[8], const bool (*)[8], int, int)
    {
    }
    // Reads two varyings, matching varying_count; the values are copied because the vector
    // outlives the call.
    void fragment(int x, int y, const int32_t* v) { pixels.push_back({x, y, v[0], v[1]}); }
};

// A vertex in the middle of a pixel, with sub-pixel parts that must not matter.
Vertex at(int px, int py, int32_t v0 = 0, int32_t v1 = 0, int sub = 7)
{
    Vertex v{};
    v.x = px * 16 + sub;
    v.y = py * 16 + (15 - sub);
    v.w = 0x10000;
    v.varyings[0] = v0;
    v.varyings[1] = v1;
    return v;
}

// The rectangle is half open: with the defaults, column 319 and row 239 are drawn, column 320 and
// row 240 are not.
Rasterizer clipped(int x0 = 0, int y0 = 0, int x1 = 320, int y1 = 240)
{
    Rasterizer r;
    r.clip_x0 = x0;
    r.clip_y0 = y0;
    r.clip_x1 = x1;
    r.clip_y1 = y1;
    return r;
}

// Takes the rasterizer by value, so the pointer to the local recorder is set in a copy and does
// not outlive this call in the caller's object.
std::vector<Pixel> line(Rasterizer r, const Vertex& a, const Vertex& b)
{
    Recorder s;
    r.block_shader(&s);
    (r.*r.line_func)(a, b);
    return s.pixels;
}

std::vector<Pixel> point(Rasterizer r, const Vertex& v)
{
    Recorder s;
    r.block_shader(&s);
    (r.*r.point_func)(v);
    return s.pixels;
}

// Expected pixels leave out the start and include the end. The minor coordinate is floored: from
// (0,3) to (5,0), y is 2.4, 1.8, 1.2, 0.6, 0, giving rows 2, 1, 1, 0, 0. Two ends in the same
// pixel take no steps and draw nothing.
TEST(LineRaster, PixelWalks)
{
    struct Case {
        const char* what;
        Vertex a, b;
        std::vector<std::pair<int, int>> pixels;
    } cases[] = {
        {"same pixel", at(5, 5, 0, 0, 0), at(5, 5, 0, 0, 15), {}},
        {"neighbours", at(5, 5), at(6, 5), {{6, 5}}},
        {"horizontal", at(2, 5), at(6, 5), {{3, 5}, {4, 5}, {5, 5}, {6, 5}}},
        {"x major", at(0, 0), at(4, 1), {{1, 0}, {2, 0}, {3, 0}, {4, 1}}},
        {"x major reversed", at(4, 1), at(0, 0), {{3, 0}, {2, 0}, {1, 0}, {0, 0}}},
        {"y major", at(0, 0), at(1, 4), {{0, 1}, {0, 2}, {0, 3}, {1, 4}}},
        {"diagonal, tie to y", at(3, 3), at(0, 6), {{2, 4}, {1, 5}, {0, 6}}},
        {"vertical up", at(7, 9), at(7, 6), {{7, 8}, {7, 7}, {7, 6}}},
        {"x major, negative minor", at(0, 3), at(5, 0), {{1, 2}, {2, 1}, {3, 1}, {4, 0}, {5, 0}}},
    };
    for (const Case& c : cases) {
        const auto got = line(clipped(), c.a, c.b);
        ASSERT_EQ(got.size(), c.pixels.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].x, c.pixels[i].first) << c.what << " step " << i;
            EXPECT_EQ(got[i].y, c.pixels[i].second) << c.what << " step " << i;
        }
    }
}

// At step k of n a varying is a + floor(k * (b - a) / n). From 0 to -2 over 4 steps the exact
// values -0.5, -1, -1.5, -2 become -1, -1, -2, -2; truncation toward zero would give 0 first.
TEST(LineRaster, VaryingsAreFloorStepped)
{
    struct Case {
        const char* what;
        Vertex a, b;
        std::vector<int32_t> v0;
    } cases[] = {
        {"0 to 2 over 4", at(0, 0, 0), at(4, 0, 2), {0, 1, 1, 2}},
        {"0 to -2 over 4", at(0, 0, 0), at(4, 0, -2), {-1, -1, -2, -2}},
        {"vertical 0 to 3", at(2, 0, 0), at(2, 4, 3), {0, 1, 2, 3}},
        // The 32-bit difference wraps: INT32_MIN - INT32_MAX is +1.
        {"wrapped difference", at(0, 0, INT32_MAX), at(2, 0, INT32_MIN), {INT32_MAX, INT32_MIN}},
        {"difference of -2^31", at(0, 0, 0), at(2, 0, INT32_MIN), {int32_t(0xc0000000), INT32_MIN}},
        {"negative, exact", at(0, 0, 9), at(0, 3, 0), {6, 3, 0}},
    };
    for (const Case& c : cases) {
        // A size mismatch ends the test here, which keeps the indexing below within both vectors.
        const auto got = line(clipped(), c.a, c.b);
        ASSERT_EQ(got.size(), c.v0.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i].v0, c.v0[i]) << c.what << " step " << i;
    }
    // Two varyings step independently; the last pixel gets b's values.
    const auto got = line(clipped(), at(10, 10, 1000, -7), at(3, 13, -1000, 0x7654321));
    ASSERT_EQ(got.size(), 7u);
    for (size_t k = 1; k <= got.size(); ++k) {
        const int64_t d0 = -2000, d1 = 0x7654321 + 7;
        // C++ division truncates toward zero, so negative numerators are rounded up in magnitude
        // first. For k = 1, -2000 / 7 becomes -(2006 / 7) = -286, and v0 is 714.
        auto floordiv = [](int64_t a, int64_t n) { return (a >= 0) ? a / n : -((-a + n - 1) / n); };
        EXPECT_EQ(got[k - 1].v0, 1000 + floordiv(int64_t(k) * d0, 7)) << k;
        EXPECT_EQ(got[k - 1].v1, -7 + floordiv(int64_t(k) * d1, 7)) << k;
    }
    EXPECT_EQ(got.back(), (Pixel{3, 13, -1000, 0x7654321}));
}

// A line skips its start pixel, so (9,4) comes from the first line's end and not again from the
// second. All pairs are compared, which also catches repeats within one line.
TEST(LineRaster, ChainsDrawSharedEndOnce)
{
    auto a = line(clipped(), at(1, 1), at(9, 4));
    const auto b = line(clipped(), at(9, 4), at(2, 11));
    a.insert(a.end(), b.begin(), b.end());
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = i + 1; j < a.size(); ++j)
            EXPECT_FALSE(a[i].x == a[j].x && a[i].y == a[j].y) << a[i];
}

TEST(LineRaster, WalkIsClippedPixelByPixel)
{
    // From (-3, 2) to (8, 2) with the rectangle x 0..5: the varying keeps its
    // unclipped values, and only pixels 0..4 are handed on.
    const auto got = line(clipped(0, 0, 5, 240), at(-3, 2, 0), at(8, 2, 11 * 16));
    ASSERT_EQ(got.size(), 5u);
    // Pixel 0 is the third step from -3, so its varying is 3 * 16 = 48; restarting the
    // interpolation at the clip edge would change it.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(got[i], (Pixel{i, 2, (i + 3) * 16, 0}));
    // Across the top and bottom edges of a narrow rectangle.
    const auto v = line(clipped(0, 3, 320, 6), at(4, 0), at(4, 9));
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v.front().y, 3);
    EXPECT_EQ(v.back().y, 5);
    // Wholly outside: the walk runs, nothing is drawn.
    EXPECT_TRUE(line(clipped(), at(-20, -5), at(-2, -9)).empty());
}

// The pixel is the floor of the 28.4 coordinate: 95 gives 5, and -1 gives -1. Truncation would
// turn -1 into pixel 0 and wrongly draw it. Varyings arrive unchanged.
TEST(PointRaster, ClipTest)
{
    struct Case {
        int32_t x, y;  // 28.4
        bool drawn;
        int px, py;
    } cases[] = {
        {16 * 5 + 15, 16 * 7, true, 5, 7},
        {0, 0, true, 0, 0},
        {16 * 319 + 15, 16 * 239 + 15, true, 319, 239},
        {16 * 320, 16 * 7, false, 0, 0},   // px = clip_x1
        {16 * 7, 16 * 240, false, 0, 0},   // py = clip_y1
        {-1, 16 * 7, false, 0, 0},         // left of clip_x0: pixel -1
        {16 * 7, -1, false, 0, 0},         // above clip_y0
    };
    for (const Case& c : cases) {
        Vertex v{};
        v.x = c.x;
        v.y = c.y;
        v.varyings[0] = 0x1234567;
        v.varyings[1] = -5;
        const auto got = point(clipped(), v);
        ASSERT_EQ(got.size(), c.drawn ? 1u : 0u) << c.x << "," << c.y;
        if (c.drawn) {
            EXPECT_EQ(got[0], (Pixel{c.px, c.py, 0x1234567, -5}));
        }
    }
    // 28.4 (-1, -1) lies in pixel (-1, -1).
    Vertex v{};
    v.x = -1;
    v.y = -1;
    // The rectangle starts at -4 so that the negative pixel passes the clip test and its floored
    // position can be seen.
    const auto got = point(clipped(-4, -4, 4, 4), v);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].x, -1);
    EXPECT_EQ(got[0].y, -1);
}

}  // namespace
