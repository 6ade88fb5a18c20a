// Clipping in homogeneous space: triangles, lines, points and cut vertices.
#include "renderer/renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

#include "recording_shaders.h"

namespace {

using namespace pipeline_test;

// A renderer holding a batch set by hand.
struct Batch {
    swr::Renderer r;
    Batch(std::vector<Vertex> v, std::vector<int> i, int varyings = 2)
    {
        r.vertices = std::move(v);
        r.indices = std::move(i);
        r.varying_count = varyings;
    }
};

Vertex vx(double x, double y, double z, double w)
{
    return make_vertex(int32_t(x * ONE), int32_t(y * ONE), int32_t(z * ONE), int32_t(w * ONE));
}

// Signed doubled area of the triangle in the xy plane (all w equal here).
int64_t area_xy(const Vertex& a, const Vertex& b, const Vertex& c)
{
    return int64_t(a.x - b.x) * (c.y - b.y) - int64_t(a.y - b.y) * (c.x - b.x);
}

// Lowest clip distance over the side and far faces and w, in raw units.
int64_t worst_distance(const Vertex& v)
{
    const int64_t x = v.x, y = v.y, z = v.z, w = v.w;
    return std::min({w - x, w + x, w - y, w + y, w - z, w});
}

// Clip distances in 64 bits: w - x, w + x, w - y, w + y, w - z, w.
std::array<int64_t, 6> distances(const Vertex& v)
{
    const int64_t x = v.x, y = v.y, z = v.z, w = v.w;
    return {w - x, w + x, w - y, w + y, w - z, w};
}

TEST(ClipTriangles, InsideBatchIsUntouched)
{
    // Some vertices exactly on faces, one in front of the near face with
    // w > 0: plane 5 is active but cuts at w = 0 and removes nothing.
    const std::vector<Vertex> v = {vx(1, 0, 0, 1), vx(0, -1, 1, 1), vx(-0.5, 0.5, -3, 1), vx(0, 0, 0, 1)};
    const std::vector<int> idx = {0, 1, 3, 3, 2, 0, 1};
    for (int plane5_active : {0, 1}) {
        Batch b(v, idx);
        if (!plane5_active)
            b.r.vertices[2].z = 0;
        const std::vector<Vertex> before = b.r.vertices;
        b.r.clip_triangles();
        EXPECT_EQ(b.r.indices, idx);
        ASSERT_EQ(b.r.vertices.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i)
            EXPECT_TRUE(same(b.r.vertices[i], before[i]));
    }
}

TEST(ClipTriangles, OneVertexPastAPlaneGivesTwoTrianglesAndHalvedVaryings)
{
    Batch b({vx(2, 0, 0, 1), vx(0, 1, 0, 1), vx(0, -1, 0, 1)}, {0, 1, 2});
    b.r.vertices[0].varyings[0] = 0x1000000;
    b.r.vertices[0].varyings[2] = 77;  // beyond varying_count: not interpolated
    b.r.clip_triangles();
    ASSERT_EQ(b.r.vertices.size(), 5u);
    EXPECT_EQ(b.r.indices, (std::vector<int>{3, 1, 2, 3, 2, 4}));
    Vertex n1 = vx(1, 0.5, 0, 1), n2 = vx(1, -0.5, 0, 1);
    n1.varyings[0] = n2.varyings[0] = 0x800000;
    EXPECT_TRUE(same(b.r.vertices[3], n1)) << describe(b.r.vertices[3]);
    EXPECT_TRUE(same(b.r.vertices[4], n2)) << describe(b.r.vertices[4]);
}

TEST(ClipTriangles, VaryingCountNeverSetInterpolatesNone)
{
    // A draw that clips before the caller has set varying_count: the cut
    // vertices get no varyings instead of an indeterminate number of them.
    swr::Renderer r;
    r.vertices = {vx(2, 0, 0, 1), vx(0, 1, 0, 1), vx(0, -1, 0, 1)};
    r.indices = {0, 1, 2};
    for (Vertex& v : r.vertices)
        for (int32_t& q : v.varyings)
            q = 0x1000000;
    r.clip_triangles();
    ASSERT_EQ(r.vertices.size(), 5u);
    for (std::size_t i = 3; i < 5; ++i)
        for (int32_t q : r.vertices[i].varyings)
            EXPECT_EQ(q, 0) << describe(r.vertices[i]);
}

TEST(ClipTriangles, RemovedAndReducedTriangles)
{
    struct Case {
        const char* what;
        std::vector<Vertex> v;
        std::vector<int> indices_after;
        std::size_t vertices_after;
    };
    const Case cases[] = {
        // Wholly outside plane 0: removed, no vertex made.
        {"outside", {vx(2, 0, 0, 1), vx(3, 1, 0, 1), vx(2, -1, 0, 1)}, {-1, -1, -1}, 3},
        // Two vertices outside: a smaller triangle, nothing appended.
        {"two out", {vx(2, 0, 0, 1), vx(2, 1, 0, 1), vx(0, 0, 0, 1)}, {3, 2, 4}, 5},
        // On the plane with both others outside: one vertex left, removed.
        {"on plane, two out", {vx(1, 0, 0, 1), vx(2, 1, 0, 1), vx(2, -1, 0, 1)}, {-1, -1, -1}, 3},
        // Behind the eye (w < 0 everywhere): removed.
        {"behind", {vx(0, 0, 0, -1), vx(0.5, 0, 0, -1), vx(0, 0.5, 0, -1)}, {-1, -1, -1}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Batch b(c.v, {0, 1, 2});
        b.r.clip_triangles();
        EXPECT_EQ(b.r.indices, c.indices_after);
        EXPECT_EQ(b.r.vertices.size(), c.vertices_after);
    }
}

// Across the corner of x = w and y = w: five polygon vertices, two appended
// triples, every piece inside and wound like the original.
TEST(ClipTriangles, TwoPlanesKeepOrientation)
{
    for (bool reversed : {false, true}) {
        std::vector<int> idx = reversed ? std::vector<int>{0, 2, 1} : std::vector<int>{0, 1, 2};
        Batch b({vx(0.2, 1.5, 0, 1), vx(0, 0, 0, 1), vx(1.5, 0.2, 0, 1)}, idx);
        const int64_t sign = area_xy(b.r.vertices[idx[0]], b.r.vertices[idx[1]], b.r.vertices[idx[2]]) > 0 ? 1 : -1;
        b.r.clip_triangles();
        ASSERT_EQ(b.r.indices.size(), 9u);
        for (std::size_t i = 0; i < 9; i += 3) {
            const Vertex& p = b.r.vertices[b.r.indices[i]];
            const Vertex& q = b.r.vertices[b.r.indices[i + 1]];
            const Vertex& s = b.r.vertices[b.r.indices[i + 2]];
            EXPECT_GT(sign * area_xy(p, q, s), 0) << i;
            for (const Vertex* v : {&p, &q, &s})
                EXPECT_GE(worst_distance(*v), -1) << describe(*v);
        }
    }
}

// An on-plane vertex between two strictly inside ones comes out three times;
// the two fan triangles holding two of its copies have zero area.
TEST(ClipTriangles, OnPlaneVertexBetweenInsideNeighbours)
{
    // Vertex 3 is referenced by nothing but makes plane 0 active.
    Batch b({vx(0, 0.5, 0, 1), vx(1, 0, 0, 1), vx(0, -0.5, 0, 1), vx(5, 0, 0, 1)}, {0, 1, 2});
    b.r.clip_triangles();
    // Polygon 0, 4 (copy of 1), 1, 5 (copy of 1), 2.
    EXPECT_EQ(b.r.indices, (std::vector<int>{0, 4, 1, 0, 1, 5, 0, 5, 2}));
    ASSERT_EQ(b.r.vertices.size(), 6u);
    EXPECT_TRUE(same(b.r.vertices[4], b.r.vertices[1]));
    EXPECT_TRUE(same(b.r.vertices[5], b.r.vertices[1]));
}

TEST(ClipTriangles, AppendedTriplesAndTrailingIndicesLeftAlone)
{
    // Triangle 0 is cut into a fan; the trailing 7 7 are no triangle.
    Batch b({vx(2, 0, 0, 1), vx(0, 1, 0, 1), vx(0, -1, 0, 1), vx(0, 0, 0, 1), vx(0.5, 0, 0, 1)}, {0, 1, 2, 3, 4, 1, 7, 7});
    b.r.clip_triangles();
    EXPECT_EQ(b.r.indices, (std::vector<int>{5, 1, 2, 3, 4, 1, 7, 7, 5, 2, 6}));
}

// Both triangles of a quad cut their common edge from its outside end, so
// they make identical vertices for it.
TEST(ClipTriangles, SharedEdgeGivesIdenticalCuts)
{
    const std::vector<Vertex> v = {vx(-0.5, -0.5, 0, 1), vx(1.7, -0.3, 0.2, 1.1), vx(-0.2, 0.6, 0.1, 0.9),
                                   vx(1.9, 0.8, -0.4, 1.3)};
    for (auto idx : {std::vector<int>{0, 1, 2, 2, 1, 3}, std::vector<int>{0, 1, 2, 1, 2, 3}}) {
        Batch b(v, idx, 0);
        b.r.clip_triangles();
        // Cut vertices on edge 1-2 (on x = w): compare every pair of cut vertices.
        int matches = 0;
        for (std::size_t i = 4; i < b.r.vertices.size(); ++i)
            for (std::size_t j = i + 1; j < b.r.vertices.size(); ++j)
                if (same(b.r.vertices[i], b.r.vertices[j]))
                    ++matches;
        EXPECT_EQ(matches, 1);
    }
}

// A vertex at the origin with w = 0 lies on all six planes; with every plane
// active, each one would add two more copies of it (3, 5, 7, ... 15). The
// polygon must stay within its buffers and keep what is inside: up to 12
// vertices it follows the edge walk exactly, beyond that it leaves out the
// exact copies.
TEST(ClipTriangles, DegeneratePolygonStaysBounded)
{
    // Vertices 3 to 8 each make one plane active.
    const std::vector<Vertex> extra = {vx(2, 0, 0, 1),  vx(-2, 0, 0, 1), vx(0, 2, 0, 1),
                                       vx(0, -2, 0, 1), vx(0, 0, 2, 1),  vx(0, 0, -2, 1)};
    struct Case {
        int planes;             // planes made active, from plane 0
        std::size_t triangles;  // fan size
    };
    for (const Case& c : {Case{1, 3}, Case{4, 9}, Case{5, 9}, Case{6, 9}}) {
        SCOPED_TRACE(c.planes);
        std::vector<Vertex> v = {vx(0, 0, 0, 0), vx(0.5, 0.25, 0, 1), vx(0.25, 0.5, 0, 1)};
        v.insert(v.end(), extra.begin(), extra.begin() + c.planes);
        Batch b(v, {0, 1, 2});
        b.r.clip_triangles();
        ASSERT_EQ(b.r.indices.size(), 3 * c.triangles);
        for (int k : b.r.indices) {
            ASSERT_GE(k, 0);
            const Vertex& p = b.r.vertices[k];
            EXPECT_TRUE(k == 1 || k == 2 || same(p, v[0])) << k << " " << describe(p);
        }
    }
}

TEST(ClipTriangles, NearSideCutsAtWZero)
{
    // One vertex behind the eye: the triangle is cut where w reaches 0,
    // not at z = -w, and the part in front of the near face stays.
    Batch b({vx(0, 0, -0.5, -1), vx(0.5, 0, -3, 1), vx(0, 0.5, -3, 1)}, {0, 1, 2});
    b.r.clip_triangles();
    ASSERT_GE(b.r.indices.size(), 3u);
    ASSERT_GE(b.r.indices[0], 0);
    bool near_front_kept = false;
    for (int k : b.r.indices) {
        const Vertex& p = b.r.vertices[k];
        EXPECT_GE(worst_distance(p), -1) << describe(p);
        near_front_kept |= (k == 1 || k == 2);
    }
    EXPECT_TRUE(near_front_kept);
}

TEST(ClipLines, Cases)
{
    struct Case {
        const char* what;
        Vertex a, b;
        bool rejected;
        bool a_replaced, b_replaced;
        Vertex a_after, b_after;
    };
    const Case cases[] = {
        {"both outside one plane", vx(2, 0, 0, 1), vx(3, 1, 0, 1), true, false, false, {}, {}},
        {"outside to on the plane", vx(2, 0, 0, 1), vx(1, 0.5, 0, 1), true, false, false, {}, {}},
        {"past a corner", vx(0.8, 1.6, 0, 1), vx(1.6, 0.8, 0, 1), true, false, false, {}, {}},
        {"crossing one plane", vx(0, 0, 0, 1), vx(2, 0.5, 0, 1), false, false, true, vx(0, 0, 0, 1),
         vx(1, 0.25, 0, 1)},
        {"worked example", vx(-2, 0, 0, 1), vx(2, 0, 0, 1), false, true, true, vx(-1, 0, 0, 1), vx(1, 0, 0, 1)},
        // Outside on y only, so the x cut stays 0: the end is replaced by
        // a copy of itself ... and the far end keeps its index.
        {"inside end keeps index", vx(0.5, 0, 0, 1), vx(0.5, 3, 0, 1), false, false, true, vx(0.5, 0, 0, 1),
         vx(0.5, 1, 0, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Batch b({c.a, c.b}, {0, 1, 1, 0, 1});  // the trailing index is ignored
        b.r.clip_lines();
        ASSERT_EQ(b.r.indices.size(), 5u);
        EXPECT_EQ(b.r.indices[4], 1);
        for (int line = 0; line < 2; ++line) {
            const int ia = b.r.indices[2 * line], ib = b.r.indices[2 * line + 1];
            const Vertex& ea = line == 0 ? c.a_after : c.b_after;
            const Vertex& eb = line == 0 ? c.b_after : c.a_after;
            const bool ra = line == 0 ? c.a_replaced : c.b_replaced;
            const bool rb = line == 0 ? c.b_replaced : c.a_replaced;
            if (c.rejected) {
                EXPECT_EQ(ia, -1);
                EXPECT_EQ(ib, -1);
                continue;
            }
            EXPECT_EQ(ia >= 2, ra);
            EXPECT_EQ(ib >= 2, rb);
            ASSERT_GE(ia, 0);
            ASSERT_GE(ib, 0);
            EXPECT_TRUE(same(b.r.vertices[ia], ea)) << describe(b.r.vertices[ia]);
            EXPECT_TRUE(same(b.r.vertices[ib], eb)) << describe(b.r.vertices[ib]);
        }
    }
}

TEST(ClipLines, EndsCutOnTheOriginalSegment)
{
    // Planes 1 and 2 both cut; the second cut must be measured on the
    // original segment, not on the already cut one. Start cut 0.5 (plane
    // 1), end cut 1/3 truncated to 0x555555 (plane 2).
    Batch b({vx(-3, 0, 0, 1), vx(1, 1.5, 0, 1)}, {0, 1}, 0);
    b.r.clip_lines();
    ASSERT_EQ(b.r.indices, (std::vector<int>{2, 3}));
    EXPECT_TRUE(same(b.r.vertices[2], make_vertex(-ONE, 0xc000, 0, ONE))) << describe(b.r.vertices[2]);
    EXPECT_TRUE(same(b.r.vertices[3], make_vertex(-21846, ONE, 0, ONE))) << describe(b.r.vertices[3]);
}

TEST(ClipPoints, FacesAndOutside)
{
    Batch b({vx(1, 0, 0, 1), vx(0, -1, 1, 1), vx(1.01, 0, 0, 1), vx(0, 0, -1.5, 1), vx(0, 0, 0, -1)}, {0, 1, 2, 3, 4, 0});
    b.r.clip_points();
    EXPECT_EQ(b.r.indices, (std::vector<int>{0, 1, -1, -1, -1, 0}));
    EXPECT_EQ(b.r.vertices.size(), 5u);
}

TEST(AddInterpVertex, EndsExactAndRounding)
{
    Vertex a = make_vertex(-7, INT32_MAX, 3, ONE), bv = make_vertex(INT32_MIN, -1, 3, 2 * ONE);
    for (int i = 0; i < 8; ++i) {
        a.varyings[i] = 100 * i - 5;
        bv.varyings[i] = -100 * i;
    }
    for (int count : {0, 3, 8}) {
        Batch b({a, bv}, {}, count);
        b.r.add_interp_vertex(0, 0, 1);
        b.r.add_interp_vertex(0x1000000, 0, 1);
        b.r.add_interp_vertex(0x800000, 1, 0);
        ASSERT_EQ(b.r.vertices.size(), 5u);
        Vertex want_a = a, want_b = bv;
        for (int i = count; i < 8; ++i)
            want_a.varyings[i] = want_b.varyings[i] = 0;
        EXPECT_TRUE(same(b.r.vertices[2], want_a)) << describe(b.r.vertices[2]);
        EXPECT_TRUE(same(b.r.vertices[3], want_b)) << describe(b.r.vertices[3]);
        // Halfway: the floor of half the (wrapped) difference.
        const Vertex& h = b.r.vertices[4];
        EXPECT_EQ(hex(h.x), hex(-0x40000004));  // INT32_MIN + 0x7ffffff9 / 2
        EXPECT_EQ(hex(h.y), hex(-0x40000001));  // the difference wraps to INT32_MIN
        EXPECT_EQ(h.z, 3);
        EXPECT_EQ(h.w, ONE + ONE / 2);
        if (count > 1) {
            EXPECT_EQ(h.varyings[1], -100 + 97);  // -100 + floor(195 / 2)
        }
    }
}

// Random primitives, many far outside, on faces or behind the eye: the
// clipper never touches memory it must not (sanitizers) and everything it
// hands on lies inside the side and far faces with w >= 0, up to the rounding
// of the cuts. The cut parameter truncates toward the outside end and the
// interpolation floors each component, so a cut vertex can lie outside the
// face it was cut at, and a later plane's cut between two such vertices can
// add to that:
//  - w - x, w - y, w - z and w: the floors of the two components partly
//    cancel, each cut errs by less than one unit, and the bound of one raw
//    unit holds through all later planes;
//  - w + x and w + y: the two floors add up, a cut lands up to two units
//    outside, and each later active plane can add one more: at most 2 + 4
//    for w + x (planes 2 to 5 follow) and 2 + 2 for w + y.
// These bounds need coordinate differences below 256.0 (2^24 raw), so that
// the truncation of t costs less than one unit.
TEST(ClipRandom, OutputInsideUpToRounding)
{
    std::mt19937 rng(2024);
    auto coord = [&](int32_t w) -> int32_t {
        switch (rng() % 6) {
        case 0: return w;  // on a face
        case 1: return static_cast<int32_t>(0u - static_cast<uint32_t>(w));
        case 2: return static_cast<int32_t>(rng() % (64u << 16)) - (32 << 16);  // far out
        case 3: return 0;
        default: return static_cast<int32_t>(rng() % (4u << 16)) - (2 << 16);
        }
    };
    auto vertex = [&]() {
        int32_t w;
        switch (rng() % 5) {
        case 0: w = 0; break;
        case 1: w = -static_cast<int32_t>(rng() % (4u << 16)); break;
        default: w = static_cast<int32_t>(rng() % (8u << 16)); break;
        }
        Vertex v = make_vertex(coord(w), coord(w), coord(w), w);
        v.varyings[0] = static_cast<int32_t>(rng());
        return v;
    };

    const int64_t bound[6] = {-1, -6, -1, -4, -1, -1};
    int64_t worst[6] = {0, 0, 0, 0, 0, 0};
    std::size_t handed = 0;
    for (int round = 0; round < 3000; ++round) {
        const int kind = round % 3;
        const int nv = 1 + static_cast<int>(rng() % 24);
        std::vector<Vertex> v;
        for (int i = 0; i < nv; ++i)
            v.push_back(vertex());
        const int limit = kind == 0 ? 96 : (kind == 1 ? 64 : 32);
        const int ni = static_cast<int>(rng() % (limit + 1));
        std::vector<int> idx;
        for (int i = 0; i < ni; ++i)
            idx.push_back(static_cast<int>(rng() % nv));

        Batch b(v, idx, 1 + static_cast<int>(rng() % 3));
        const std::size_t per = kind == 0 ? 3 : (kind == 1 ? 2 : 1);
        if (kind == 0)
            b.r.clip_triangles();
        else if (kind == 1)
            b.r.clip_lines();
        else
            b.r.clip_points();

        // Primitives on the batch's own part, then (triangles) the appended
        // fan triples, which start right after any leftover indices.
        const std::vector<int>& out = b.r.indices;
        std::vector<std::size_t> starts;
        for (std::size_t i = 0; i + per <= idx.size(); i += per)
            starts.push_back(i);
        for (std::size_t i = idx.size(); i + per <= out.size(); i += per)
            starts.push_back(i);
        if (kind != 0) {
            ASSERT_EQ(out.size(), idx.size());
        }
        for (std::size_t i : starts) {
            if (out[i] < 0) {
                for (std::size_t k = 0; k < per; ++k)
                    ASSERT_EQ(out[i + k], -1);
                continue;
            }
            ++handed;
            for (std::size_t k = 0; k < per; ++k) {
                ASSERT_GE(out[i + k], 0);
                ASSERT_LT(static_cast<std::size_t>(out[i + k]), b.r.vertices.size());
                const Vertex& p = b.r.vertices[out[i + k]];
                if (kind == 2) {
                    ASSERT_EQ(swr::detail::outcode(p), 0) << describe(p);
                    continue;
                }
                const std::array<int64_t, 6> d = distances(p);
                for (int plane = 0; plane < 6; ++plane) {
                    worst[plane] = std::min(worst[plane], d[plane]);
                    ASSERT_GE(d[plane], bound[plane]) << "round " << round << " plane " << plane << " " << describe(p);
                }
            }
        }
    }
    for (int plane = 0; plane < 6; ++plane)
        std::printf("plane %d: lowest distance %lld\n", plane, static_cast<long long>(worst[plane]));
    EXPECT_GT(handed, 1000u);
}

}  // namespace
