// Renderer state, draw API, vertex loop, batches, culling and hand-over.
#include "renderer/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>

#include "recording_shaders.h"

namespace {

using namespace pipeline_test;
using swr::Renderer;

// Input-record id of a vertex as it reaches the rasterizer (varyings pass
// through projection untouched).
int id_of(const Vertex& v) { return v.varyings[0]; }

// The record ids of a primitive's vertices in ascending order (a culled-in
// back face arrives reversed). An insertion sort: std::sort's depth limit
// counts leading zeros, which the handheld's processor cannot.
std::vector<int> sorted_ids(const std::vector<Vertex>& vs)
{
    std::vector<int> ids;
    for (const Vertex& v : vs) {
        ids.push_back(id_of(v));
        // Each new id sinks past the larger ones before it, so the list is sorted after each push;
        // arrival order 5, 4, 3 becomes 5, then 4 5, then 3 4 5. The k > 0 test comes first and
        // keeps ids[k - 1] in range for the first vertex.
        for (std::size_t k = ids.size() - 1; k > 0 && ids[k - 1] > ids[k]; --k)
            std::swap(ids[k - 1], ids[k]);
    }
    return ids;
}

// Stamps each record with its position in the table, overwriting varyings[0], so that id_of can
// name it after projection. The argument is taken by value, so the caller's own vector stays as it
// was.
std::vector<Vertex> tagged(std::vector<Vertex> vs)
{
    for (std::size_t i = 0; i < vs.size(); ++i)
        vs[i].varyings[0] = static_cast<int32_t>(i);
    return vs;
}

// Later tests build on this state: a fresh renderer has neither a shader nor a loop function
// bound, and back-face culling is on unless a test turns it off.
TEST(RendererState, Defaults)
{
    Renderer r;
    EXPECT_EQ(r.viewport_center_x, 0);
    EXPECT_EQ(r.viewport_center_y, 0);
    EXPECT_EQ(r.viewport_half_width, 0);
    EXPECT_EQ(r.viewport_half_height, 0);
    EXPECT_EQ(r.rasterizer.clip_x0, 0);
    EXPECT_EQ(r.rasterizer.clip_y0, 0);
    EXPECT_EQ(r.rasterizer.clip_x1, 0);
    EXPECT_EQ(r.rasterizer.clip_y1, 0);
    // These are the values that depth_range(0, 0x3fffffff) is expected to give in the next test,
    // so the default is the full range rather than an empty one.
    EXPECT_EQ(r.depth_half, 0x1fffffff);
    EXPECT_EQ(r.depth_center, 0x1fffffff);
    EXPECT_EQ(r.cull, Renderer::CULL_BACK);
    EXPECT_EQ(r.shader, nullptr);
    EXPECT_EQ(r.process_func, nullptr);
    EXPECT_EQ(r.rasterizer.shader, nullptr);
    EXPECT_EQ(r.rasterizer.triangle_func, nullptr);
    EXPECT_EQ(r.rasterizer.line_func, nullptr);
    EXPECT_EQ(r.rasterizer.point_func, nullptr);
    EXPECT_TRUE(r.vertices.empty());
    EXPECT_TRUE(r.indices.empty());
}

TEST(RendererState, SetUpArithmetic)
{
    struct ViewportCase {
        int x, y, w, h;
        int32_t cx, cy, hw, hh;
    };
    // The centre is expected in 16.16 but the half sizes in whole pixels. For 10, 20, 100, 50 the
    // centre is 10 + 50 = 60 and 20 + 25 = 45, each shifted left by 16. In the last case the odd
    // pixel is dropped: 321 / 2 gives 160 for both the centre and the half width.
    for (const ViewportCase& c : {ViewportCase{0, 0, 320, 240, 0xa00000, 0x780000, 160, 120},
                                  ViewportCase{10, 20, 100, 50, 60 << 16, 45 << 16, 50, 25},
                                  ViewportCase{0, 0, 321, 241, 160 << 16, 120 << 16, 160, 120}}) {
        Renderer r;
        r.viewport(c.x, c.y, c.w, c.h);
        EXPECT_EQ(hex(r.viewport_center_x), hex(c.cx)) << c.x << "," << c.y << "," << c.w << "," << c.h;
        EXPECT_EQ(hex(r.viewport_center_y), hex(c.cy));
        EXPECT_EQ(r.viewport_half_width, c.hw);
        EXPECT_EQ(r.viewport_half_height, c.hh);
    }

    struct ClipCase {
        int x, y, w, h;
        int32_t x0, y0, x1, y1;
    };
    // A negative origin is clamped to 0 while the far edge stays at origin plus size: -10 + 20
    // gives x1 = 10 and -5 + 20 gives y1 = 15. When the far edge is negative too, as with -30 + 20
    // = -10, it is clamped as well and leaves a rectangle of no width.
    for (const ClipCase& c : {ClipCase{0, 0, 320, 240, 0, 0, 320, 240}, ClipCase{-10, -5, 20, 20, 0, 0, 10, 15},
                              ClipCase{-30, 0, 20, 10, 0, 0, 0, 10}}) {
        Renderer r;
        r.clip_rect(c.x, c.y, c.w, c.h);
        EXPECT_EQ(r.rasterizer.clip_x0, c.x0);
        EXPECT_EQ(r.rasterizer.clip_y0, c.y0);
        EXPECT_EQ(r.rasterizer.clip_x1, c.x1);
        EXPECT_EQ(r.rasterizer.clip_y1, c.y1);
    }

    Renderer r;
    r.depth_range(0, 0x3fffffff);
    EXPECT_EQ(r.depth_half, 0x1fffffff);
    EXPECT_EQ(r.depth_center, 0x1fffffff);
    // A reversed range must keep its sign: the half extent is (0 - 100) / 2 = -50 around the
    // centre 50.
    r.depth_range(100, 0);
    EXPECT_EQ(r.depth_half, -50);
    EXPECT_EQ(r.depth_center, 50);

    r.cull_mode(Renderer::CULL_NONE);
    EXPECT_EQ(r.cull, Renderer::CULL_NONE);
    int dummy = 0;
    r.vertex_attrib_pointer(3, 24, &dummy);
    EXPECT_EQ(r.attribs[3].stride, 24);
    EXPECT_EQ(r.attribs[3].pointer, &dummy);
}

TEST(RendererDraw, UnboundDrawOnlySetsModeAndNextBoundDrawWorks)
{
    Pipeline p;
    p.scattered_records(3);
    p.r.cull_mode(Renderer::CULL_NONE);
    // Clears the shader object alone; the loop function that Pipeline bound through vertex_shader
    // stays set, which makes this a different case from the fresh renderer below.
    p.r.shader = nullptr;
    int idx[] = {0, 1, 2};

    // A null shader object is a no-op even with a loop bound.
    p.r.draw_lines(3, idx);
    EXPECT_EQ(p.r.primitive_mode, swr::PRIMITIVE_LINES);
    EXPECT_TRUE(p.vs.shaded.empty());

    // Here the loop function is null as well, and the draw must still store its mode before it
    // gives up.
    Renderer fresh;
    fresh.draw_points(3, idx);
    EXPECT_EQ(fresh.primitive_mode, swr::PRIMITIVE_POINTS);
    EXPECT_TRUE(fresh.vertices.empty());

    // Binding the shader again is enough to draw: the attribute pointer set by scattered_records
    // is still in place.
    p.r.vertex_shader(&p.vs);
    p.r.draw_triangles(3, idx);
    EXPECT_EQ(p.r.primitive_mode, swr::PRIMITIVE_TRIANGLES);
    EXPECT_EQ(p.vs.shaded, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(p.bs.calls.size(), 1u);
}

TEST(RendererBatch, PushProcessesAtTheLimitOfEachMode)
{
    struct Case {
        int mode;
        std::size_t limit;  // 0: never
    };
    // The limits are 32 primitives in each known mode: 32 * 3, 32 * 2 and 32 * 1 indices. Mode 7
    // matches none of the three and so has no limit.
    for (const Case& c : {Case{swr::PRIMITIVE_TRIANGLES, 96}, Case{swr::PRIMITIVE_LINES, 64},
                          Case{swr::PRIMITIVE_POINTS, 32}, Case{7, 0}}) {
        SCOPED_TRACE(c.mode);
        Pipeline p;
        p.scattered_records(1);
        p.r.primitive_mode = c.mode;
        // Gives the batch the one vertex that the pushed zeros refer to; processing a full batch
        // reads vertices through its indices.
        p.r.acquire_output_location();
        const std::size_t pushes = c.limit ? c.limit : 200;
        for (std::size_t i = 1; i <= pushes; ++i) {
            const bool processed = p.r.push_vertex_index(0);
            // Only the push that fills the batch may report true. With limit 0 the comparison
            // never holds, since i starts at 1, so the 200 pushes must each return false.
            ASSERT_EQ(processed, i == c.limit) << "push " << i;
        }
        if (c.limit) {
            EXPECT_TRUE(p.r.vertices.empty());
            EXPECT_TRUE(p.r.indices.empty());
            // Processing empties the vector but keeps its storage, so the next batch can fill it
            // without allocating.
            EXPECT_GE(p.r.indices.capacity(), c.limit);
        } else {
            EXPECT_EQ(p.r.indices.size(), 200u);
            p.r.process_end();  // an unknown mode processes nothing
            EXPECT_EQ(p.r.indices.size(), 200u);
        }
    }
}

// Batch sizes as seen by the rasterizer: one entry per batch with at least
// one primitive handed over.
std::map<std::size_t, int> batch_histogram(const std::vector<HandOver>& calls)
{
    std::map<std::size_t, int> h;
    // Batch numbers are never negative, so the first call always opens an entry. Comparing with
    // the previous call is enough because the calls of one batch are adjacent, and it also works
    // when the numbering goes on from an earlier draw.
    int last = -1;
    for (const HandOver& c : calls) {
        if (c.batch != last)
            ++h[c.indices.size()];
        last = c.batch;
    }
    return h;
}

TEST(RendererBatch, DrawsSplitIntoBatches)
{
    struct Case {
        int count;
        std::map<std::size_t, int> batches;  // batch size in indices -> number of batches
    };
    // 1029 indices are 343 triangles: ten full batches take 960 indices and the end of the draw
    // processes the remaining 69.
    for (const Case& c : {Case{36, {{36, 1}}}, Case{96, {{96, 1}}}, Case{1029, {{96, 10}, {69, 1}}}}) {
        SCOPED_TRACE(c.count);
        Pipeline p;
        p.scattered_records(c.count);
        // The scattered triangles face both ways and some may have no area, so culling has to be
        // off for the count of calls to equal count / 3.
        p.r.cull_mode(Renderer::CULL_NONE);
        std::vector<int> idx(c.count);
        std::iota(idx.begin(), idx.end(), 0);
        p.r.draw_triangles(c.count, idx.data());

        // The indices are distinct, so the vertex cache never gets a hit and each record is shaded
        // once, in draw order.
        EXPECT_EQ(p.vs.shaded, idx);
        EXPECT_EQ(static_cast<int>(p.bs.calls.size()), c.count / 3);
        EXPECT_EQ(batch_histogram(p.bs.calls), c.batches);
        // Every triangle arrives, in index order, within its batch.
        for (std::size_t t = 0; t < p.bs.calls.size(); ++t) {
            const HandOver& h = p.bs.calls[t];
            ASSERT_EQ(h.kind, 't');
            const std::vector<int> ids = sorted_ids(h.v);
            // The index list counts up from 0, so triangle t is made of records 3t to 3t + 2;
            // triangle 32, the first of the second batch, has 96, 97 and 98.
            const int first = static_cast<int>(3 * t);
            EXPECT_EQ(ids, (std::vector<int>{first, first + 1, first + 2})) << "triangle " << t;
        }
        EXPECT_TRUE(p.r.vertices.empty());
        EXPECT_TRUE(p.r.indices.empty());
    }
}

TEST(RendererBatch, VertexCache)
{
    struct Case {
        std::vector<int> draw;
        std::vector<int> shaded;
        std::vector<int> batch_indices;
    };
    // Indices that differ by a multiple of 16 compete for one cache entry, as 5, 21 and 37 do, so
    // that draw shades six vertices for three different records. A hit reuses the batch vertex
    // instead: 3, 3, 3, 4, 4, 4 shades two vertices and pushes 0, 0, 0, 1, 1, 1.
    const Case cases[] = {
        {{0, 1, 2, 0, 2, 3}, {0, 1, 2, 3}, {0, 1, 2, 0, 2, 3}},
        // Same cache entry: every occurrence evicts the other. The trailing
        // index is shaded and pushed but forms no triangle.
        {{0, 16, 0, 16}, {0, 16, 0, 16}, {0, 1, 2, 3}},
        {{5, 21, 5, 37, 5, 21}, {5, 21, 5, 37, 5, 21}, {0, 1, 2, 3, 4, 5}},
        {{3, 3, 3, 4, 4, 4}, {3, 4}, {0, 0, 0, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        Pipeline p;
        p.scattered_records(40);
        // Triangles such as 0, 16, 0 and 3, 3, 3 have no area and back-face culling would drop
        // them, leaving no call to read the indices from.
        p.r.cull_mode(Renderer::CULL_NONE);
        std::vector<int> idx = c.draw;
        p.r.draw_triangles(static_cast<int>(idx.size()), idx.data());
        EXPECT_EQ(p.vs.shaded, c.shaded);
        ASSERT_FALSE(p.bs.calls.empty());
        // The renderer's own index vector is empty once the draw returns, so the check uses the
        // copy recorded at the first hand-over.
        EXPECT_EQ(p.bs.calls[0].indices, c.batch_indices);
    }
}

TEST(RendererBatch, VertexSharedAcrossBatchesIsShadedIntoEach)
{
    Pipeline p;
    p.scattered_records(100);
    p.r.cull_mode(Renderer::CULL_NONE);
    std::vector<int> idx;
    for (int i = 0; i < 96; ++i)
        idx.push_back(i);
    idx.insert(idx.end(), {95, 96, 97});  // the 33rd triangle shares vertex 95 with the 32nd
    p.r.draw_triangles(static_cast<int>(idx.size()), idx.data());

    // 96 vertices for the first batch and 3 for the second. This has to be an ASSERT, because the
    // lines below index into shaded.
    ASSERT_EQ(p.vs.shaded.size(), 99u);
    EXPECT_EQ(p.vs.shaded[95], 95);
    // Run 96 shades record 95 a second time: a cache hit here would yield index 95 of a batch that
    // has already been emptied.
    EXPECT_EQ(p.vs.shaded[96], 95);
    // The second batch starts afresh: its first vertex is batch vertex 0.
    EXPECT_EQ(p.vs.batch_position[96], 0);
    ASSERT_EQ(p.bs.calls.size(), 33u);
    EXPECT_EQ(p.bs.calls[32].indices, (std::vector<int>{0, 1, 2}));
}

TEST(RendererBatch, EmptyAndNegativeCountsDrawNothing)
{
    // Both signs of emptiness matter: a loop that tests its count only after the first index would
    // shade a vertex for 0 and for the negative counts.
    for (int count : {0, -1, -100}) {
        Pipeline p;
        p.scattered_records(3);
        int idx[] = {0, 1, 2};
        p.r.draw_triangles(count, idx);
        p.r.draw_lines(count, idx);
        p.r.draw_points(count, idx);
        EXPECT_TRUE(p.vs.shaded.empty());
        EXPECT_TRUE(p.bs.calls.empty());
        EXPECT_TRUE(p.r.vertices.empty());
        EXPECT_TRUE(p.r.indices.empty());
    }
}

TEST(RendererBatch, TrailingPartialTriangleIsShadedButNotDrawn)
{
    for (int count : {4, 5}) {
        Pipeline p;
        p.scattered_records(5);
        p.r.cull_mode(Renderer::CULL_NONE);
        int idx[] = {0, 1, 2, 3, 4};
        p.r.draw_triangles(count, idx);
        EXPECT_EQ(static_cast<int>(p.vs.shaded.size()), count);
        EXPECT_EQ(p.bs.calls.size(), 1u);
        // The one or two leftover indices must not survive the draw, or they would become the
        // first corners of the next draw's first triangle.
        EXPECT_TRUE(p.r.indices.empty());
    }
}

TEST(RendererCulling, OrientationAndCullModes)
{
    // 0, 1, 2 run counter-clockwise in y-up clip space (positive on screen);
    // 3, 4, 5 is a degenerate triangle (collinear).
    const std::vector<Vertex> recs = tagged({
        make_vertex(0, 0, 0, ONE),
        make_vertex(ONE / 2, 0, 0, ONE),
        make_vertex(0, ONE / 2, 0, ONE),
        make_vertex(0, 0, 0, ONE),
        make_vertex(ONE / 4, ONE / 4, 0, ONE),
        make_vertex(ONE / 2, ONE / 2, 0, ONE),
    });
    using Ids = std::vector<std::vector<int>>;
    struct Case {
        int cull;
        Ids front;  // what draw (0, 1, 2) hands over
        Ids back;   // what draw (0, 2, 1) hands over
        Ids zero;   // what draw (3, 4, 5) hands over
    };
    // A front face keeps its order and a back face arrives reversed, so drawing 0, 2, 1 hands over
    // 1, 2, 0. The zero-area triangle is treated like a back face: it is reversed to 5, 4, 3,
    // dropped by CULL_BACK and kept by CULL_FRONT. The value 3 is expected to cull nothing.
    const Case cases[] = {
        {Renderer::CULL_NONE, {{0, 1, 2}}, {{1, 2, 0}}, {{5, 4, 3}}},
        {Renderer::CULL_FRONT, {}, {{1, 2, 0}}, {{5, 4, 3}}},
        {Renderer::CULL_BACK, {{0, 1, 2}}, {}, {}},
        {3, {{0, 1, 2}}, {{1, 2, 0}}, {{5, 4, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cull);
        auto run = [&](std::vector<int> idx) {
            // A new pipeline for each run keeps the recorded calls of one draw apart from those of
            // the next.
            Pipeline p;
            p.set_records(recs);
            p.r.cull_mode(static_cast<Renderer::CullMode>(c.cull));
            p.r.draw_triangles(3, idx.data());
            Ids got;
            for (const HandOver& h : p.bs.calls) {
                // The ids are left unsorted here, since the order of the corners is what tells a
                // reversed triangle from an untouched one.
                got.push_back({id_of(h.v[0]), id_of(h.v[1]), id_of(h.v[2])});
                // Whatever reaches the rasterizer has positive orientation.
                const Vertex &a = h.v[0], &b = h.v[1], &d = h.v[2];
                // Cross product of the edges from b to a and from b to d, in 64 bits so that the
                // products cannot overflow. In pixels, triangle 0, 1, 2 lies at (160, 120), (240,
                // 120) and (160, 60), which gives -80 * -60 - 0 * -80 = 4800. The degenerate
                // triangle gives 0, hence GE rather than GT.
                const int64_t area = int64_t(a.x - b.x) * (d.y - b.y) - int64_t(a.y - b.y) * (d.x - b.x);
                EXPECT_GE(area, 0);
            }
            return got;
        };
        EXPECT_EQ(run({0, 1, 2}), c.front);
        EXPECT_EQ(run({0, 2, 1}), c.back);
        EXPECT_EQ(run({3, 4, 5}), c.zero);
    }
}

TEST(RendererDraw, LinesAndPointsKeepOrderAndBatchLimits)
{
    Pipeline p;
    p.scattered_records(200);
    std::vector<int> idx(130);
    std::iota(idx.begin(), idx.end(), 0);

    p.r.draw_lines(130, idx.data());
    ASSERT_EQ(p.bs.calls.size(), 65u);
    for (std::size_t i = 0; i < 65; ++i) {
        EXPECT_EQ(p.bs.calls[i].kind, 'l');
        EXPECT_EQ(id_of(p.bs.calls[i].v[0]), int(2 * i));
        EXPECT_EQ(id_of(p.bs.calls[i].v[1]), int(2 * i + 1));
    }
    // 65 lines fill two batches of 32 and leave one line, that is 64, 64 and 2 indices.
    EXPECT_EQ(batch_histogram(p.bs.calls), (std::map<std::size_t, int>{{64, 2}, {2, 1}}));

    // Only the recorded calls are cleared; the shader's batch count runs on, so the point batches
    // get numbers after those of the lines.
    p.bs.calls.clear();
    p.r.draw_points(70, idx.data());
    ASSERT_EQ(p.bs.calls.size(), 70u);
    for (std::size_t i = 0; i < 70; ++i) {
        EXPECT_EQ(p.bs.calls[i].kind, 'p');
        EXPECT_EQ(id_of(p.bs.calls[i].v[0]), int(i));
    }
    EXPECT_EQ(batch_histogram(p.bs.calls), (std::map<std::size_t, int>{{32, 2}, {6, 1}}));
}

TEST(RendererDraw, NoBlockShaderBoundHandsNothingOver)
{
    Pipeline p;
    p.scattered_records(40);
    // A default rasterizer has null triangle, line and point functions, so a full batch has
    // nowhere to go and must still be emptied.
    p.r.rasterizer = swr::Rasterizer();
    p.r.cull_mode(Renderer::CULL_NONE);
    std::vector<int> idx(40);
    std::iota(idx.begin(), idx.end(), 0);
    p.r.draw_triangles(39, idx.data());
    p.r.draw_lines(40, idx.data());
    p.r.draw_points(40, idx.data());
    // 39 + 40 + 40: shading does not depend on the rasterizer, and each draw shades its vertices
    // anew although the indices repeat from draw to draw.
    EXPECT_EQ(p.vs.shaded.size(), 119u);
    EXPECT_TRUE(p.bs.calls.empty());
    EXPECT_TRUE(p.r.vertices.empty());
}

TEST(RendererDraw, RebindingBetweenDrawsSwitchesShaders)
{
    Pipeline p;
    p.scattered_records(6);
    p.r.cull_mode(Renderer::CULL_NONE);
    CopyVertexShader vs2;
    // A second shader needs the same base, as it turns record pointers back into input indices by
    // subtracting it, and the renderer to find a vertex's position in the batch.
    vs2.base = p.records.data();
    vs2.renderer = &p.r;
    RecordingBlockShader bs2;
    bs2.renderer = &p.r;

    int idx[] = {0, 1, 2, 3, 4, 5};
    p.r.draw_triangles(3, idx);
    p.r.vertex_shader(&vs2);
    p.r.rasterizer.block_shader(&bs2);
    // The varying count is a field of the renderer, set next to the binding of the block shader
    // just as in Pipeline's constructor.
    p.r.varying_count = 1;
    // The attribute pointer is not set again, so idx + 3 selects records 3, 4 and 5 of the same
    // table.
    p.r.draw_triangles(3, idx + 3);

    EXPECT_EQ(p.vs.shaded, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(vs2.shaded, (std::vector<int>{3, 4, 5}));
    ASSERT_EQ(p.bs.calls.size(), 1u);
    ASSERT_EQ(bs2.calls.size(), 1u);
}

// After the first draw has grown the vectors, further draws keep reusing them.
TEST(RendererDraw, VectorsKeepTheirCapacity)
{
    Pipeline p;
    p.scattered_records(300);
    std::vector<int> idx(300);
    std::iota(idx.begin(), idx.end(), 0);
    p.r.draw_triangles(300, idx.data());
    // The vectors are empty at this point, so these pointers are only compared and never read
    // through. A reallocation during the later draws would show up as a changed address or
    // capacity.
    const Vertex* vdata = p.r.vertices.data();
    const int* idata = p.r.indices.data();
    const std::size_t vcap = p.r.vertices.capacity();
    EXPECT_GE(p.r.indices.capacity(), 96u);
    EXPECT_GE(vcap, 96u);
    p.r.draw_triangles(300, idx.data());
    p.r.draw_lines(300, idx.data());
    EXPECT_EQ(p.r.vertices.data(), vdata);
    EXPECT_EQ(p.r.indices.data(), idata);
    EXPECT_EQ(p.r.vertices.capacity(), vcap);
}

// A draw through clipping: a triangle across the right face reaches the
// rasterizer as its fan, every piece with positive orientation.
TEST(RendererDraw, ClippedTriangleArrivesAsFan)
{
    Pipeline p;
    // The edges from (2, 0) to (0, 1) and to (0, -1) cross the right face x = w at y = 0.5 and y =
    // -0.5. Cutting off the corner leaves four vertices, which make a fan of two triangles.
    p.set_records(tagged({make_vertex(2 * ONE, 0, 0, ONE), make_vertex(0, ONE, 0, ONE), make_vertex(0, -ONE, 0, ONE)}));
    int idx[] = {2, 0, 1};  // counter-clockwise in y-up clip space
    p.r.draw_triangles(3, idx);
    ASSERT_EQ(p.bs.calls.size(), 2u);
    for (const HandOver& h : p.bs.calls) {
        for (const Vertex& v : h.v) {
            // Screen coordinates count sixteenths of a pixel, so the right edge of the 320 pixel
            // viewport is 5120 and the clip-space centre lies at 2560.
            EXPECT_LE(v.x, 320 * 16) << describe(v);
            EXPECT_GE(v.x, 0) << describe(v);
        }
        const Vertex &a = h.v[0], &b = h.v[1], &d = h.v[2];
        // Strictly greater here: neither half of the cut quadrilateral is degenerate, so a zero
        // would mean a wrong fan.
        EXPECT_GT(int64_t(a.x - b.x) * (d.y - b.y) - int64_t(a.y - b.y) * (d.x - b.x), 0);
    }
}

// A draw whose count is no multiple of 3 ends in leftover indices; the fan of
// a clipped triangle is appended behind them and must not be paired with them.
TEST(RendererDraw, LeftoverIndicesDoNotJoinAppendedFan)
{
    // One leftover draws 2, 0, 1, 3 and two draw 2, 0, 1, 3, 3. Record 3 lies far outside the
    // right face, and its id gives it away: vertices cut from records 0 to 2 carry ids between 0
    // and 2.
    for (int leftovers : {1, 2}) {
        Pipeline p;
        p.set_records(tagged({make_vertex(2 * ONE, 0, 0, ONE), make_vertex(0, ONE, 0, ONE),
                              make_vertex(0, -ONE, 0, ONE), make_vertex(5 * ONE, ONE / 2, 0, ONE)}));
        p.r.cull_mode(Renderer::CULL_NONE);
        int idx[] = {2, 0, 1, 3, 3};
        p.r.draw_triangles(3 + leftovers, idx);
        ASSERT_EQ(p.bs.calls.size(), 2u) << leftovers;
        for (const HandOver& h : p.bs.calls)
            for (const Vertex& v : h.v)
                EXPECT_NE(id_of(v), 3) << describe(v);
    }
}

}  // namespace

namespace {

// A negative index drops the primitive it belongs to and nothing else: the
// primitives after it keep their grouping, within a batch and across batch
// limits, and no negative index is shaded or reaches the batch.
TEST(RendererDraw, NegativeIndexDropsItsPrimitive)
{
    struct Case {
        const char* what;
        char kind;
        std::vector<int> draw;
        std::vector<std::vector<int>> drawn;  // record ids of each primitive handed over
    };
    // The draws are read in fixed groups, and a group with a negative index is dropped as a whole:
    // 0, -1, 1, 2, 3, 4, 5, 6, 7 is (0, -1, 1), (2, 3, 4), (5, 6, 7) and loses only the first. In
    // the case cut short by the count, the bad group has just two entries, so skipping it must
    // stop at the end of the list.
    std::vector<Case> cases = {
        {"triangle, first slot", 't', {-1, 0, 1}, {}},
        {"triangle, each slot", 't', {-1, 0, 1, 2, -2, 3, 4, 5, -3, 6, 7, 8}, {{6, 7, 8}}},
        {"triangle, later ones keep their triples", 't', {0, -1, 1, 2, 3, 4, 5, 6, 7}, {{2, 3, 4}, {5, 6, 7}}},
        {"triangle, most negative", 't', {0, 1, 2, INT32_MIN, 3, 4, 5, 6, 7}, {{0, 1, 2}, {5, 6, 7}}},
        {"triangle, in the leftovers", 't', {0, 1, 2, 3, -1}, {{0, 1, 2}}},
        {"triangle, cut short by the count", 't', {0, 1, 2, -1, 3}, {{0, 1, 2}}},
        {"line, each slot", 'l', {-1, 0, 1, 2, 3, -1, 4, 5}, {{1, 2}, {4, 5}}},
        {"line, -16 shares no cache entry with 0", 'l', {0, 1, -16, 0, 2, 3}, {{0, 1}, {2, 3}}},
        {"point", 'p', {0, -1, 2, -17, 3}, {{0}, {2}, {3}}},
    };
    // Across batch limits: the dropped primitive is the last of the first
    // batch, and the next batch starts on a whole primitive.
    for (char kind : {'t', 'l', 'p'}) {
        const int size = kind == 't' ? 3 : (kind == 'l' ? 2 : 1);
        // A full batch holds 32 primitives, so entry batch - 1 is the last corner of the last one.
        // For triangles that is entry 95, which spoils 93, 94, 95; the two extra primitives then
        // start at 96 and 99.
        const int batch = 32 * size;
        Case c{"across a batch limit", kind, {}, {}};
        for (int i = 0; i < batch + 2 * size; ++i)
            c.draw.push_back(i == batch - 1 ? -5 : i);
        for (int first = 0; first + size <= batch + 2 * size; first += size) {
            // Leaves the spoiled primitive out of the expected list: first = 93 for triangles, 62
            // for lines and 31 for points.
            if (first + size == batch)
                continue;
            std::vector<int> ids;
            for (int k = 0; k < size; ++k)
                ids.push_back(first + k);
            c.drawn.push_back(ids);
        }
        cases.push_back(c);
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.kind) + ": " + c.what);
        Pipeline p;
        p.scattered_records(200);
        p.r.cull_mode(Renderer::CULL_NONE);
        std::vector<int> idx = c.draw;
        const int n = static_cast<int>(idx.size());
        if (c.kind == 't')
            p.r.draw_triangles(n, idx.data());
        else if (c.kind == 'l')
            p.r.draw_lines(n, idx.data());
        else
            p.r.draw_points(n, idx.data());

        // The shader computes these ids as distances from the first record, so a negative index
        // that got shaded would appear as a negative id.
        for (int s : p.vs.shaded)
            EXPECT_GE(s, 0);
        std::vector<std::vector<int>> drawn;
        for (const HandOver& h : p.bs.calls) {
            EXPECT_EQ(h.kind, c.kind);
            // The vertices are already cleared after the draw, so the capacity serves as the upper
            // bound for the recorded indices.
            for (int i : h.indices)
                EXPECT_LT(i, static_cast<int>(p.r.vertices.capacity()));
            // With culling off, back faces arrive reversed; sorting makes them comparable with the
            // ascending expected ids.
            drawn.push_back(sorted_ids(h.v));
        }
        EXPECT_EQ(drawn, c.drawn);
        EXPECT_TRUE(p.r.indices.empty());
    }
}

}  // namespace
