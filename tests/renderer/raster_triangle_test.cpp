// Triangle rasterizer: coverage against a direct evaluation of the edge
// functions, block choice at clip borders, planes and perspective-correct
// varyings, and the boundary triangles.
#include "renderer/rasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

using swr::Rasterizer;
using Vertex = Rasterizer::Vertex;
using FragmentData = Rasterizer::FragmentData;

struct Call {
    bool full;
    int x, y;
    bool mask[8][8];
    FragmentData frag[8][8];
};

// Records every block call.
template <int V, bool Z>
struct Recorder {
    static constexpr int varying_count = V;
    static constexpr bool interpolate_z = Z;
    std::vector<Call> calls;

    template <bool full>
    void block(const FragmentData (*frag)[8], const bool (*mask)[8], int x, int y)
    {
        Call c;
        c.full = full;
        c.x = x;
        c.y = y;
        std::memcpy(c.mask, mask, sizeof c.mask);
        // Copy only what the rasterizer writes; the rest is left unset.
        for (int r = 0; r < 8; ++r)
            for (int k = 0; k < 8; ++k) {
                c.frag[r][k] = FragmentData{};
                if (Z)
                    c.frag[r][k].z = frag[r][k].z;
                for (int i = 0; i < V; ++i)
                    c.frag[r][k].varyings[i] = frag[r][k].varyings[i];
            }
        calls.push_back(c);
    }
    void fragment(int, int, const int32_t*) {}
};

Vertex vtx(int32_t x, int32_t y, int32_t w = 0x10000, int32_t v0 = 0, int32_t v1 = 0, int32_t z = 0)
{
    Vertex v{};
    v.x = x;
    v.y = y;
    v.z = z;
    v.w = w;
    v.varyings[0] = v0;
    v.varyings[1] = v1;
    return v;
}

Rasterizer screen_rasterizer(int x0 = 0, int y0 = 0, int x1 = 320, int y1 = 240)
{
    Rasterizer r;
    r.clip_x0 = x0;
    r.clip_y0 = y0;
    r.clip_x1 = x1;
    r.clip_y1 = y1;
    return r;
}

template <typename S>
std::vector<Call> draw(Rasterizer r, const Vertex& a, const Vertex& b, const Vertex& c)
{
    S s;
    r.block_shader(&s);
    (r.*r.triangle_func)(a, b, c);
    return s.calls;
}

std::vector<Call> draw0(const Rasterizer& r, const Vertex& a, const Vertex& b, const Vertex& c)
{
    return draw<Recorder<0, false>>(r, a, b, c);
}

// Per-pixel count of drawn (unmasked) pixels over a window of the screen.
struct Coverage {
    int x0, y0, w, h;
    std::vector<int> count;
    Coverage(int x0_, int y0_, int w_, int h_) : x0(x0_), y0(y0_), w(w_), h(h_), count(w_ * h_, 0) {}

    // Returns false when a drawn pixel falls outside the window.
    bool add(const std::vector<Call>& calls)
    {
        bool ok = true;
        for (const Call& c : calls)
            for (int r = 0; r < 8; ++r)
                for (int k = 0; k < 8; ++k) {
                    if (!c.full && c.mask[r][k])
                        continue;
                    const int px = c.x + k - x0, py = c.y + r - y0;
                    if (px < 0 || py < 0 || px >= w || py >= h)
                        ok = false;
                    else
                        ++count[py * w + px];
                }
        return ok;
    }
    int at(int px, int py) const { return count[(py - y0) * w + (px - x0)]; }
    int total() const
    {
        int t = 0;
        for (int c : count)
            t += c;
        return t;
    }
};

// Direct evaluation of the three edge functions with the fill rule, exact in
// 64 bits.
bool inside(const Vertex& p1, const Vertex& p2, const Vertex& p3, int px, int py)
{
    const Vertex* v[3] = {&p1, &p2, &p3};
    for (int k = 0; k < 3; ++k) {
        const Vertex& a = *v[k];
        const Vertex& b = *v[(k + 1) % 3];
        const int64_t dx = int64_t(a.x) - b.x, dy = int64_t(a.y) - b.y;
        int64_t c = dy * a.x - dx * a.y;
        if (dy < 0 || (dy == 0 && dx > 0))
            c += 1;
        if (c + dx * 16 * py - dy * 16 * px <= 0)
            return false;
    }
    return true;
}

int64_t area2(const Vertex& a, const Vertex& b, const Vertex& c)
{
    return (int64_t(a.x) - b.x) * (int64_t(c.y) - a.y) - (int64_t(a.y) - b.y) * (int64_t(c.x) - a.x);
}

// Only entry [r][c] unmasked.
bool only_unmasked(const Call& call, int r0, int c0)
{
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if (call.mask[r][c] != !(r == r0 && c == c0))
                return false;
    return true;
}

TEST(TriangleRaster, TinyTrianglesAndOrientation)
{
    const Rasterizer r = screen_rasterizer();
    // Doubled area 15: nothing.
    EXPECT_TRUE(draw0(r, vtx(0, 0), vtx(0, 3), vtx(5, 0)).empty());
    // Doubled area 16: pixel (0, 0) alone, one partial block.
    auto calls = draw0(r, vtx(0, 0), vtx(0, 4), vtx(4, 0));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].full);
    EXPECT_EQ(calls[0].x, 0);
    EXPECT_EQ(calls[0].y, 0);
    EXPECT_TRUE(only_unmasked(calls[0], 0, 0));
    // Reversed order, negative area: nothing.
    EXPECT_TRUE(draw0(r, vtx(4, 0), vtx(0, 4), vtx(0, 0)).empty());
    EXPECT_TRUE(draw0(r, vtx(5, 0), vtx(0, 3), vtx(0, 0)).empty());
    // Covers only the sample point of pixel (13, 21).
    calls = draw0(r, vtx(204, 332), vtx(204, 344), vtx(216, 332));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].full);
    EXPECT_EQ(calls[0].x, 8);
    EXPECT_EQ(calls[0].y, 16);
    EXPECT_TRUE(only_unmasked(calls[0], 5, 5));
}

TEST(TriangleRaster, SharedEdgeOfSquareDrawnOnce)
{
    const Rasterizer r = screen_rasterizer();
    const Vertex a = vtx(160, 160), b = vtx(160, 480), c = vtx(480, 480), d = vtx(480, 160);
    Coverage cov1(0, 0, 320, 240), cov2(0, 0, 320, 240), both(0, 0, 320, 240);
    const auto t1 = draw0(r, a, b, c), t2 = draw0(r, a, c, d);
    ASSERT_TRUE(cov1.add(t1) && cov2.add(t2) && both.add(t1) && both.add(t2));
    EXPECT_EQ(cov1.total(), 190);
    EXPECT_EQ(cov2.total(), 210);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            const bool in_square = x >= 10 && x <= 29 && y >= 10 && y <= 29;
            ASSERT_EQ(both.at(x, y), in_square ? 1 : 0) << "pixel " << x << "," << y;
        }
}

// A triangle far larger than the screen.
const Vertex big1 = vtx(-4000, -4000), big2 = vtx(-4000, 20000), big3 = vtx(20000, -4000);

TEST(TriangleRaster, FullScreenIsAllFullBlocksInOrder)
{
    const auto calls = draw0(screen_rasterizer(), big1, big2, big3);
    ASSERT_EQ(calls.size(), 1200u);
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_TRUE(calls[i].full) << i;
        EXPECT_EQ(calls[i].x, int(i % 40) * 8) << i;
        EXPECT_EQ(calls[i].y, int(i / 40) * 8) << i;
    }
}

TEST(TriangleRaster, ClipRectangleBordersGetMaskedBlocks)
{
    const auto calls = draw0(screen_rasterizer(3, 5, 317, 235), big1, big2, big3);
    ASSERT_EQ(calls.size(), 1200u);
    int full = 0;
    for (const Call& c : calls) {
        const bool wholly_inside = c.x >= 3 && c.x + 7 < 317 && c.y >= 5 && c.y + 7 < 235;
        EXPECT_EQ(c.full, wholly_inside) << c.x << "," << c.y;
        full += c.full;
    }
    EXPECT_EQ(full, 1064);
    Coverage cov(0, 0, 320, 240);
    ASSERT_TRUE(cov.add(calls));
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(cov.at(x, y), (x >= 3 && x < 317 && y >= 5 && y < 235) ? 1 : 0) << x << "," << y;
}

TEST(TriangleRaster, BoxOutsideClipRectangleDrawsNothing)
{
    const Rasterizer r = screen_rasterizer(40, 40, 80, 80);
    struct Case {
        const char* where;
        Vertex a, b, c;
    } cases[] = {
        // Right triangles with legs of 10 pixels, like (0,0),(0,16),(16,0).
        {"left", vtx(16 * 20, 16 * 50), vtx(16 * 20, 16 * 60), vtx(16 * 30, 16 * 50)},
        {"right", vtx(16 * 80, 16 * 50), vtx(16 * 80, 16 * 60), vtx(16 * 90, 16 * 50)},
        {"above", vtx(16 * 50, 16 * 20), vtx(16 * 50, 16 * 30), vtx(16 * 60, 16 * 20)},
        {"below", vtx(16 * 50, 16 * 80), vtx(16 * 50, 16 * 90), vtx(16 * 60, 16 * 80)},
        // Touches column 40 only with its box end (exclusive): still nothing.
        {"left, touching", vtx(16 * 30, 16 * 50), vtx(16 * 30, 16 * 60), vtx(16 * 40, 16 * 50)},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(draw0(r, c.a, c.b, c.c).empty()) << c.where;
    // Control: the same shape inside the rectangle is drawn.
    EXPECT_FALSE(draw0(r, vtx(16 * 50, 16 * 50), vtx(16 * 50, 16 * 60), vtx(16 * 60, 16 * 50)).empty());
}

TEST(TriangleRaster, PlaneOfARightTriangleAndItsVaryingAtEveryPixel)
{
    // (0,0), (0,256), (256,0): DX1 = 0, DY1 = -256, DX3 = 256, DY3 = 0.
    const int32_t area = 65536;
    const int32_t inv = swr::detail::fixinv<8>(area);
    EXPECT_EQ(inv, 65536);
    const auto p = swr::detail::setup_plane(0, 0, 16, 0, 0, 0, -256, 256, 0, area, inv);
    EXPECT_EQ(p.gx8, 128);
    EXPECT_EQ(p.gy8, 0);
    EXPECT_EQ(p.c0, 0);
    const auto w = swr::detail::setup_plane(0x10000, 0x10000, 0x10000, 0, 0, 0, -256, 256, 0, area, inv);
    EXPECT_EQ(w.gx8, 0);
    EXPECT_EQ(w.gy8, 0);
    EXPECT_EQ(w.c0, 1048576);

    // Through the rasterizer: the x position in pixels as a varying (with
    // w = 1.0 a varying is a plain affine value) lands exactly on every pixel.
    const auto calls = draw<Recorder<1, false>>(screen_rasterizer(), vtx(0, 0, 0x10000, 0),
                                                vtx(0, 256, 0x10000, 0), vtx(256, 0, 0x10000, 16));
    ASSERT_FALSE(calls.empty());
    for (const Call& c : calls)
        for (int r = 0; r < 8; ++r)
            for (int k = 0; k < 8; ++k)
                ASSERT_EQ(c.frag[r][k].varyings[0], c.x + k) << c.x << "," << c.y << " [" << r << "][" << k << "]";
}

// Perspective-correct varyings and affine depth at a block's top-left
// corner, against a double-precision evaluation.
TEST(TriangleRaster, PerspectiveCorrectAtBlockCorners)
{
    const Vertex a = vtx(16 * 10, 16 * 10, 0x10000, 0, 0x1000000, 0x100000);
    const Vertex b = vtx(16 * 20, 16 * 200, 0x40000, 0x1000000, 0, 0x2000000);
    const Vertex c = vtx(16 * 300, 16 * 30, 0x20000, 0x800000, 0x400000, 0x800000);
    ASSERT_GT(area2(a, b, c), 0);
    const auto calls = draw<Recorder<2, true>>(screen_rasterizer(), a, b, c);
    ASSERT_FALSE(calls.empty());
    const Vertex* v[3] = {&a, &b, &c};
    const double inv_scale = swr::detail::fixinv<8>(int32_t(area2(a, b, c))) * double(area2(a, b, c)) / 4294967296.0;
    int checked = 0;
    for (const Call& call : calls) {
        const double px = call.x * 16.0, py = call.y * 16.0;
        // Barycentric weights in screen space (corners outside the triangle
        // extrapolate the same planes).
        double l[3];
        const double area = double(area2(a, b, c));
        for (int k = 0; k < 3; ++k) {
            const Vertex& p = *v[(k + 1) % 3];
            const Vertex& q = *v[(k + 2) % 3];
            l[k] = ((px - p.x) * (q.y - py) - (py - p.y) * (q.x - px)) / area;
        }
        double inv_w = 0, z = 0, num[2] = {0, 0};
        for (int k = 0; k < 3; ++k) {
            const double w = v[k]->w / 65536.0;
            inv_w += l[k] / w;
            z += l[k] * v[k]->z;
            for (int i = 0; i < 2; ++i)
                num[i] += l[k] * v[k]->varyings[i] / w;
        }
        if (l[0] < 0 || l[1] < 0 || l[2] < 0)
            continue;  // keep to corners inside, where the planes are well in range
        const FragmentData& f = call.frag[0][0];
        // The corner's w has 12 fraction bits, so values of up to 1.0 carry
        // an error of a few 2^-12; an affine (uncorrected) value would be off
        // by a large fraction of the range with these w.
        for (int i = 0; i < 2; ++i)
            EXPECT_NEAR(f.varyings[i], num[i] / inv_w, 0x1000000 / 4096.0)
                << "block " << call.x << "," << call.y << " varying " << i;
        // Depth is not divided by w, so the truncated reciprocal of the area
        // (about 2^32 / area, here only a few hundred) scales it as a whole.
        EXPECT_NEAR(double(uint32_t(f.z)), 16.0 * z * inv_scale, 64.0) << "block " << call.x << "," << call.y;
        ++checked;
    }
    EXPECT_GT(checked, 50);
}

// Inside a block every value is stepped by floors of an eighth: row 0 runs
// from TL by (TR - TL) >> 3 and column 7 gets L + 7s, not TR; the left column
// runs by (BL - TL) >> 3. TR and BL are the top-left values of the right and
// lower neighbours, which take their corner from the same plane point.
TEST(TriangleRaster, BlockInteriorUsesFloorSteps)
{
    Vertex a = big1, b = big2, c = big3;
    a.w = 0x10000;
    b.w = 0x30000;
    c.w = 0x18000;
    a.varyings[0] = 0x123456;
    b.varyings[0] = 0x1fedcba;
    c.varyings[0] = -0x777777;
    const auto calls = draw<Recorder<1, false>>(screen_rasterizer(), a, b, c);
    ASSERT_EQ(calls.size(), 1200u);
    auto at = [&](int bx, int by) -> const Call& { return calls[by * 40 + bx]; };
    int differs_from_tr = 0;
    for (int by = 0; by < 29; ++by)
        for (int bx = 0; bx < 39; ++bx) {
            const auto& f = at(bx, by).frag;
            const int32_t tl = f[0][0].varyings[0];
            const int32_t tr = at(bx + 1, by).frag[0][0].varyings[0];
            const int32_t bl = at(bx, by + 1).frag[0][0].varyings[0];
            const int32_t s = (tr - tl) >> 3;
            const int32_t dl = (bl - tl) >> 3;
            for (int k = 0; k < 8; ++k)
                ASSERT_EQ(f[0][k].varyings[0], tl + k * s) << bx << "," << by << " col " << k;
            for (int r = 0; r < 8; ++r)
                ASSERT_EQ(f[r][0].varyings[0], tl + r * dl) << bx << "," << by << " row " << r;
            differs_from_tr += f[0][7].varyings[0] != tr;
        }
    EXPECT_GT(differs_from_tr, 0);
}

// Random triangles over and around the screen: the unmasked pixels are
// exactly those the edge functions put inside, and block<true> comes only
// for blocks wholly inside the triangle and the clip rectangle.
TEST(TriangleRaster, RandomCoverageMatchesDirectEvaluation)
{
    std::mt19937 rng(12345);
    struct Clip {
        int x0, y0, x1, y1;
    } clips[] = {{0, 0, 320, 240}, {3, 5, 317, 235}, {41, 17, 150, 99}};
    for (const Clip& clip : clips) {
        const Rasterizer r = screen_rasterizer(clip.x0, clip.y0, clip.x1, clip.y1);
        for (int n = 0; n < 300; ++n) {
            // Mix of sizes: mostly small, some screen-sized.
            const int span = (n % 3 == 0) ? 16 * 400 : (n % 3 == 1) ? 16 * 40 : 16 * 6;
            std::uniform_int_distribution<int> cx(-16 * 40, 16 * 360), cy(-16 * 40, 16 * 280), d(-span, span);
            const int ox = cx(rng), oy = cy(rng);
            Vertex p[3];
            for (auto& v : p)
                v = vtx(ox + d(rng), oy + d(rng));
            if (area2(p[0], p[1], p[2]) < 0)
                std::swap(p[1], p[2]);
            const auto calls = draw0(r, p[0], p[1], p[2]);
            Coverage cov(-64, -64, 448, 368);
            ASSERT_TRUE(cov.add(calls));
            const bool drawn_at_all = area2(p[0], p[1], p[2]) > 15;
            // block<true> exactly for the blocks whose 64 pixels are all
            // inside the triangle and the clip rectangle.
            for (const Call& c : calls) {
                bool all_in = true;
                for (int y = c.y; y < c.y + 8; ++y)
                    for (int x = c.x; x < c.x + 8; ++x)
                        all_in &= r.clip_test(x, y) && inside(p[0], p[1], p[2], x, y);
                ASSERT_EQ(c.full, all_in) << "block " << c.x << "," << c.y;
            }
            for (int y = -64; y < 304; ++y)
                for (int x = -64; x < 384; ++x) {
                    const int expect = drawn_at_all && r.clip_test(x, y) && inside(p[0], p[1], p[2], x, y);
                    ASSERT_EQ(cov.at(x, y), expect)
                        << "pixel " << x << "," << y << " triangle (" << p[0].x << "," << p[0].y << ") ("
                        << p[1].x << "," << p[1].y << ") (" << p[2].x << "," << p[2].y << ")";
                }
        }
    }
}

// A jittered grid of quads, each split along a random diagonal, reaching
// beyond the screen: every screen pixel is drawn exactly once.
TEST(TriangleRaster, RandomMeshCoversEveryPixelOnce)
{
    std::mt19937 rng(777);
    for (int mesh = 0; mesh < 4; ++mesh) {
        const int cell = 16 * (mesh == 0 ? 7 : 13 + 10 * mesh);  // 28.4
        const int nx = 320 * 16 / cell + 4, ny = 240 * 16 / cell + 4;
        // Below a quarter of the cell every quad stays convex, so both
        // diagonals split it into two triangles of the grid's orientation.
        std::uniform_int_distribution<int> jit(-cell / 5, cell / 5);
        std::vector<Vertex> grid(nx * ny);
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
                grid[j * nx + i] = vtx((i - 1) * cell + jit(rng), (j - 1) * cell + jit(rng));
        Coverage cov(-64, -64, 448, 368);
        // Grid order (a, b, c) winds negatively on the screen: swap to draw.
        auto tri = [&](const Vertex& a, const Vertex& c, const Vertex& b) {
            ASSERT_GT(area2(a, b, c), 0);
            cov.add(draw0(screen_rasterizer(), a, b, c));
        };
        for (int j = 0; j + 1 < ny; ++j)
            for (int i = 0; i + 1 < nx; ++i) {
                const Vertex &a = grid[j * nx + i], &b = grid[j * nx + i + 1];
                const Vertex &c = grid[(j + 1) * nx + i + 1], &d = grid[(j + 1) * nx + i];
                if (rng() & 1) {
                    tri(a, b, c);
                    tri(a, c, d);
                } else {
                    tri(a, b, d);
                    tri(b, c, d);
                }
            }
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                ASSERT_EQ(cov.at(x, y), 1) << "mesh " << mesh << " pixel " << x << "," << y;
    }
}

// The block loop written out step by step, with nothing carried between
// blocks: every corner code of every edge, all four corner reciprocals, and
// all three edges tested at every pixel of a partial block, in 32-bit values
// that wrap as they will. The rasterizer must make exactly these calls.
template <int V, bool Z>
std::vector<Call> straightforward_blocks(const Rasterizer& r, const Vertex& p1, const Vertex& p2,
                                         const Vertex& p3)
{
    using fixed_raw::add;
    using fixed_raw::mul32;
    using fixed_raw::sub;
    using swr::detail::fixinv;
    std::vector<Call> calls;
    const Vertex* p[3] = {&p1, &p2, &p3};
    int32_t dx[3], dy[3], ck[3];
    for (int k = 0; k < 3; ++k) {
        const Vertex& a = *p[k];
        const Vertex& b = *p[(k + 1) % 3];
        dx[k] = sub(a.x, b.x);
        dy[k] = sub(a.y, b.y);
        ck[k] = sub(mul32(dy[k], a.x), mul32(dx[k], a.y));
        if (dy[k] < 0 || (dy[k] == 0 && dx[k] > 0))
            ck[k] = add(ck[k], 1);
    }
    const int32_t area = sub(mul32(dx[0], dy[2]), mul32(dy[0], dx[2]));
    if (area <= 15)
        return calls;
    auto ceil_px = [](int32_t v) { return (v >> 4) + ((v & 15) != 0 ? 1 : 0); };
    int32_t minx = std::max(ceil_px(std::min({p1.x, p2.x, p3.x})), r.clip_x0);
    const int32_t maxx = std::min(ceil_px(std::max({p1.x, p2.x, p3.x})), r.clip_x1);
    int32_t miny = std::max(ceil_px(std::min({p1.y, p2.y, p3.y})), r.clip_y0);
    const int32_t maxy = std::min(ceil_px(std::max({p1.y, p2.y, p3.y})), r.clip_y1);
    if (minx >= maxx || miny >= maxy)
        return calls;
    minx &= ~7;
    miny &= ~7;

    const int32_t inv = fixinv<8>(area);
    int32_t iw[3];
    for (int k = 0; k < 3; ++k)
        iw[k] = fixinv<16>(p[k]->w);
    auto plane = [&](int32_t q1, int32_t q2, int32_t q3) {
        return swr::detail::setup_plane(q1, q2, q3, p1.x, p1.y, dx[0], dy[0], dx[2], dy[2], area, inv);
    };
    const auto wp = plane(iw[0], iw[1], iw[2]);
    const auto zp = plane(p1.z, p2.z, p3.z);
    swr::detail::Plane vp[V > 0 ? V : 1];
    for (int i = 0; i < V; ++i)
        vp[i] = plane(fixed_raw::mul<16>(iw[0], p1.varyings[i]), fixed_raw::mul<16>(iw[1], p2.varyings[i]),
                      fixed_raw::mul<16>(iw[2], p3.varyings[i]));
    auto edge = [&](int k, int32_t px, int32_t py) {
        return sub(add(ck[k], mul32(mul32(dx[k], 16), py)), mul32(mul32(dy[k], 16), px));
    };
    // Step 10 for one value from its four corner values.
    auto fill = [](Call& c, int32_t tl, int32_t tr, int32_t bl, int32_t br, int i) {
        const int32_t dl = sub(bl, tl) >> 3, dr = sub(br, tr) >> 3;
        int32_t l = tl, rr = tr;
        for (int row = 0; row < 8; ++row, l = add(l, dl), rr = add(rr, dr)) {
            const int32_t st = sub(rr, l) >> 3;
            int32_t v = l;
            for (int col = 0; col < 8; ++col, v = add(v, st))
                (i < 0 ? c.frag[row][col].z : c.frag[row][col].varyings[i]) = v;
        }
    };

    for (int32_t y = miny; y < maxy; y += 8)
        for (int32_t x = minx; x < maxx; x += 8) {
            bool outside = false, full = true;
            for (int k = 0; k < 3; ++k) {
                const int code = (edge(k, x, y) > 0 ? 1 : 0) | (edge(k, x + 7, y) > 0 ? 2 : 0) |
                                 (edge(k, x, y + 7) > 0 ? 4 : 0) | (edge(k, x + 7, y + 7) > 0 ? 8 : 0);
                outside |= code == 0;
                full &= code == 15;
            }
            if (outside)
                continue;
            Call c{};
            const bool in_clip = r.clip_test(x, y) && r.clip_test(x + 7, y) && r.clip_test(x, y + 7) &&
                                 r.clip_test(x + 7, y + 7);
            c.full = full && in_clip;
            c.x = x;
            c.y = y;
            const int32_t bx = x >> 3, by = y >> 3;
            auto corners = [&](const swr::detail::Plane& q, int32_t out[4]) {  // TL, TR, BL, BR
                out[0] = q.at_block(bx, by);
                out[1] = add(out[0], q.gx8);
                out[3] = add(out[1], q.gy8);
                out[2] = sub(out[3], q.gx8);
            };
            int32_t w[4], cw[4];
            corners(wp, w);
            for (int j = 0; j < 4; ++j)
                cw[j] = fixinv<16>(w[j]);
            if (Z) {
                int32_t z[4];
                corners(zp, z);
                fill(c, z[0], z[1], z[2], z[3], -1);
            }
            for (int i = 0; i < V; ++i) {
                int32_t v[4];
                corners(vp[i], v);
                for (int j = 0; j < 4; ++j)
                    v[j] = fixed_raw::mul<16>(v[j], cw[j]);
                fill(c, v[0], v[1], v[2], v[3], i);
            }
            for (int row = 0; row < 8; ++row)
                for (int col = 0; col < 8; ++col) {
                    bool m = !in_clip && !r.clip_test(x + col, y + row);
                    if (!full)
                        for (int k = 0; k < 3; ++k)
                            m |= edge(k, x + col, y + row) <= 0;
                    c.mask[row][col] = m;
                }
            calls.push_back(c);
        }
    return calls;
}

void expect_same_calls(const std::vector<Call>& got, const std::vector<Call>& want, const char* what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        const Call& g = got[i];
        const Call& w = want[i];
        ASSERT_TRUE(g.x == w.x && g.y == w.y && g.full == w.full) << what << " call " << i;
        ASSERT_EQ(std::memcmp(g.mask, w.mask, sizeof g.mask), 0) << what << " mask of " << g.x << "," << g.y;
        for (int r = 0; r < 8; ++r)
            for (int k = 0; k < 8; ++k) {
                ASSERT_EQ(g.frag[r][k].z, w.frag[r][k].z) << what << " z of " << g.x << "," << g.y;
                for (int v = 0; v < 8; ++v)
                    ASSERT_EQ(g.frag[r][k].varyings[v], w.frag[r][k].varyings[v])
                        << what << " varying " << v << " of " << g.x << "," << g.y;
            }
    }
}

// Screen-sized and larger triangles with perspective, clip rectangles that
// cut blocks, and wild ones whose edge values wrap: the same calls, masks and
// fragments as the step-by-step loop, bit for bit.
TEST(TriangleRaster, SameCallsAsStepByStepBlockLoop)
{
    std::mt19937 rng(2024);
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
    const Rasterizer clips[] = {screen_rasterizer(), screen_rasterizer(3, 5, 317, 235)};
    for (int n = 0; n < 500; ++n) {
        const Rasterizer& r = clips[n % 2];
        const int kind = n % 5;
        Vertex p[3];
        for (auto& v : p) {
            v = Vertex{};
            if (kind == 0) {  // small, on screen
                v.x = 16 * 160 + (any(rng) >> 20);
                v.y = 16 * 120 + (any(rng) >> 20);
            } else if (kind == 1 || kind == 2) {  // screen-sized, reaching beyond it
                v.x = 16 * 160 + (any(rng) >> 18);
                v.y = 16 * 120 + (any(rng) >> 18);
            } else if (kind == 3) {  // about as wide as the narrow loop takes
                v.x = 16 * 160 + (any(rng) >> 16);
                v.y = 16 * 120 + (any(rng) >> 16);
            } else {  // projected range, edge values wrap
                v.x = any(rng) >> 12;
                v.y = any(rng) >> 12;
            }
            v.w = 0x8000 + (static_cast<uint32_t>(any(rng)) >> 13);
            v.z = any(rng) >> 3;
            for (int i = 0; i < 3; ++i)
                v.varyings[i] = any(rng) >> 8;
        }
        if (area2(p[0], p[1], p[2]) < 0)
            std::swap(p[1], p[2]);
        SCOPED_TRACE(testing::Message() << "triangle " << n << " (" << p[0].x << "," << p[0].y << ") ("
                                        << p[1].x << "," << p[1].y << ") (" << p[2].x << "," << p[2].y << ")");
        expect_same_calls(draw<Recorder<3, true>>(r, p[0], p[1], p[2]),
                          straightforward_blocks<3, true>(r, p[0], p[1], p[2]), "3 varyings and z");
        expect_same_calls(draw<Recorder<2, false>>(r, p[0], p[1], p[2]),
                          straightforward_blocks<2, false>(r, p[0], p[1], p[2]), "2 varyings");
    }
}

// Checks every block call against the clip rectangle without storing it.
struct ClipChecker {
    static constexpr int varying_count = 3;
    static constexpr bool interpolate_z = true;
    const Rasterizer* r = nullptr;
    long blocks = 0, stray = 0;

    template <bool full>
    void block(const FragmentData (*frag)[8], const bool (*mask)[8], int x, int y)
    {
        ++blocks;
        int32_t sink = 0;
        for (int i = 0; i < 8; ++i)
            for (int k = 0; k < 8; ++k) {
                sink ^= frag[i][k].varyings[0] ^ frag[i][k].z;  // fragments are written
                if ((full || !mask[i][k]) && !r->clip_test(x + k, y + i))
                    ++stray;
                if (full && mask[i][k])
                    ++stray;
            }
        (void)sink;
    }
    void fragment(int, int, const int32_t*) {}
};

// Wild input for the sanitizers: huge, tiny and far-away triangles with any
// w, z and varyings never draw outside the clip rectangle.
TEST(TriangleRaster, WildTrianglesStayInsideClipRectangle)
{
    std::mt19937 rng(4242);
    Rasterizer r = screen_rasterizer(3, 5, 317, 235);
    ClipChecker s;
    s.r = &r;
    r.block_shader(&s);
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
    for (int n = 0; n < 4000; ++n) {
        Vertex p[3];
        const int kind = n % 4;
        for (auto& v : p) {
            if (kind == 0) {  // anything at all
                v.x = any(rng);
                v.y = any(rng);
            } else if (kind == 1) {  // huge, around the screen
                v.x = any(rng) >> 8;
                v.y = any(rng) >> 8;
            } else if (kind == 2) {  // tiny
                v.x = 16 * 100 + (any(rng) >> 28);
                v.y = 16 * 100 + (any(rng) >> 28);
            } else {  // screen-sized
                v.x = (any(rng) >> 19) + 2560;
                v.y = (any(rng) >> 19) + 1920;
            }
            v.z = any(rng);
            v.w = (n & 8) ? any(rng) : (any(rng) >> 12);
            for (auto& q : v.varyings)
                q = any(rng);
        }
        (r.*r.triangle_func)(p[0], p[1], p[2]);
    }
    EXPECT_EQ(s.stray, 0);
    EXPECT_GT(s.blocks, 0);
}

}  // namespace
