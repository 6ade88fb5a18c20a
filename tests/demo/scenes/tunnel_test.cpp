// The tunnel's pieces: its vertex table against the geometry rules, the
// closed mesh, the texture lookup and the coverage of the whole view.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "demo/scenes/tunnel.h"
#include "renderer/renderer.h"
#include "scene_driver.h"
#include "test_support.h"

namespace {

struct Record {
    double x, y, z, u, v;
};

double frac(double x) { return x - std::floor(x); }

Record on_rim(double theta, double z, double u, double v)
{
    const double a = theta * M_PI / 180.0;
    return {std::cos(a), std::sin(a), z, u, v};
}

// The 288 records as the geometry rules give them, in storage order.
std::vector<Record> rule_records()
{
    std::vector<Record> r;
    for (int k = 0; k < 24; ++k) {  // cone at +z
        const double t1 = 30 - 15 * k, t2 = 45 - 15 * k;
        r.push_back(on_rim(t1, 20, -0.520834, frac(0.487216 - t1 / 360)));
        r.push_back({0, 0, 21, 1.979166, 0.515194});
        r.push_back(on_rim(t2, 20, -0.520834, frac(0.487216 - t2 / 360)));
    }
    for (int k = 0; k < 24; ++k) {  // cone at -z
        const double t1 = k <= 20 ? 45 - 15 * k : 405 - 15 * k;
        const double t2 = t1 - 15;
        const Record a = on_rim(t1, -20, 1.821277, 0.323274 - t1 / 360);
        const Record apex = {0, 0, -21, -0.678723, (k >= 6 && k <= 20) ? 0.930721 : -0.069279};
        const Record c = on_rim(t2, -20, 1.821277, 0.323274 - t2 / 360);
        if (k == 23) {  // stored from its apex
            r.insert(r.end(), {apex, c, a});
        } else {
            r.insert(r.end(), {a, apex, c});
        }
    }
    for (int q = 0; q < 24; ++q) {  // tube
        const double ta = 45 + 15 * q, tb = ta + 15;
        const double va = (q == 4) ? 1.0 : frac((105 - ta) / 360), vb = frac((105 - tb) / 360);
        const Record lo_b = on_rim(tb, -20, -9.458333, vb), lo_a = on_rim(ta, -20, -9.458333, va);
        const Record hi_a = on_rim(ta, 20, 10.541665, va), hi_b = on_rim(tb, 20, 10.541665, vb);
        r.insert(r.end(), {lo_b, lo_a, hi_a, lo_b, hi_a, hi_b});
    }
    return r;
}

float* converted_table()
{
    return demo_test::converted_once(vertex_data, TUNNEL_RECORDS * TUNNEL_RECORD_WORDS);
}

int32_t word(int record, int i) { return demo::table_word(converted_table(), record * 5 + i); }

TEST(TunnelTable, EveryValueFollowsTheGeometryRules)
{
    // The stored floats are within 0.000006 of the rule, which after the
    // conversion is at most one unit of the 16.16 value.
    const std::vector<Record> rules = rule_records();
    ASSERT_EQ(rules.size(), 288u);
    for (int i = 0; i < 288; ++i) {
        const double want[5] = {rules[i].x, rules[i].y, rules[i].z, rules[i].u, rules[i].v};
        for (int j = 0; j < 5; ++j) {
            const double exact = want[j] * 65536.0;
            EXPECT_LE(std::fabs(word(i, j) - exact), 1.0)
                << "record " << i << " value " << j << ": got 0x" << std::hex << word(i, j)
                << ", rule " << std::dec << want[j];
        }
    }
}

TEST(TunnelTable, StatedExceptions)
{
    // Triangle 47 starts at its apex.
    EXPECT_EQ(word(141, 0), 0);
    EXPECT_EQ(word(141, 1), 0);
    EXPECT_EQ(word(141, 2), -21 * 65536);
    // Quad 4 (triangles 56 and 57) has v = 1 at its 105 degree vertices, quad
    // 3 (triangles 54 and 55) v = 0 at the same positions.
    for (int rec : {169, 170, 172}) {
        EXPECT_EQ(word(rec, 4), 0x10000) << "record " << rec;
    }
    for (int rec : {162, 165, 167}) {
        EXPECT_EQ(word(rec, 4), 0) << "record " << rec;
    }
}

TEST(TunnelTable, ClosedWatertightMeshFacingTheOrigin)
{
    // A position that several records hold has the same 16.16 values in all of
    // them, and every directed edge is met by its reverse exactly once, so the
    // shape is closed without cracks. Every triangle faces the origin.
    using Pos = std::tuple<int32_t, int32_t, int32_t>;
    auto pos = [](int rec) { return Pos(word(rec, 0), word(rec, 1), word(rec, 2)); };

    std::map<std::tuple<long, long, long>, Pos> by_place;  // rounded to 1/64
    std::map<std::pair<Pos, Pos>, int> edges;
    for (int t = 0; t < 96; ++t) {
        Pos p[3];
        for (int i = 0; i < 3; ++i) {
            p[i] = pos(3 * t + i);
            const auto place = std::make_tuple(std::lround(std::get<0>(p[i]) / 1024.0),
                                               std::lround(std::get<1>(p[i]) / 1024.0),
                                               std::lround(std::get<2>(p[i]) / 1024.0));
            const auto it = by_place.emplace(place, p[i]).first;
            EXPECT_EQ(it->second, p[i]) << "record " << 3 * t + i;
        }
        for (int i = 0; i < 3; ++i) {
            ++edges[{p[i], p[(i + 1) % 3]}];
        }

        double a[3][3];
        for (int i = 0; i < 3; ++i) {
            a[i][0] = std::get<0>(p[i]);
            a[i][1] = std::get<1>(p[i]);
            a[i][2] = std::get<2>(p[i]);
        }
        const double e1[3] = {a[1][0] - a[0][0], a[1][1] - a[0][1], a[1][2] - a[0][2]};
        const double e2[3] = {a[2][0] - a[0][0], a[2][1] - a[0][1], a[2][2] - a[0][2]};
        const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
        EXPECT_GT(-(n[0] * a[0][0] + n[1] * a[0][1] + n[2] * a[0][2]), 0.0) << "triangle " << t;
    }
    EXPECT_EQ(by_place.size(), 24u * 2 + 2);  // two rims of 24 corners, two apexes
    for (const auto& e : edges) {
        EXPECT_EQ(e.second, 1);
        const auto rev = edges.find({e.first.second, e.first.first});
        EXPECT_TRUE(rev != edges.end() && rev->second == 1)
            << "edge without its reverse: (" << std::get<0>(e.first.first) << ", "
            << std::get<1>(e.first.first) << ", " << std::get<2>(e.first.first) << ")";
    }
}

TEST(TunnelTable, IndicesRunInOrder)
{
    for (int i = 0; i < TUNNEL_RECORDS; ++i) {
        ASSERT_EQ(index_data.v[i], i);
    }
}

TEST(TunnelShaders, TexelIndex)
{
    auto shifted = [](float f) {
        return fixed_raw::shl(fix16(f).raw, 8);
    };
    struct Case {
        int32_t u, v;
        int index;
    } cases[] = {
        {0x1000000, 0, 0},                  // u = 1.0: column 0
        {shifted(-9.458333f), 0, 69},       // the tube's ends both sample column 69
        {shifted(10.541665f), 0, 69},
        {0, 0x1000000, 0},                  // v = 1 and v = 0: row 0
        {0x1ffffff, 0x0ffffff, 127 * 128 + 127},
        {-1, -1, 127 * 128 + 127},          // just below 0 wraps to the last texel
        {0x20000, 0x40000, 2 * 128 + 1},
        {shifted(0.958333f), shifted(0.958333f), 122 * 128 + 122},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BlockShader::texel_index(c.u, c.v), c.index)
            << std::hex << "u=0x" << c.u << " v=0x" << c.v;
    }
}

TEST(TunnelShaders, VertexShaderShiftsTheTextureCoordinates)
{
    VertexShader vs;
    vs.mvp = mat4x16::identity();
    const int32_t rec[5] = {0x10000, -0x20000, 0x30000, -619861, 0x10000};
    swr::Rasterizer::Vertex out{};
    vs.shade_vertex(rec, out);
    EXPECT_EQ(out.x, 0x10000);
    EXPECT_EQ(out.y, -0x20000);
    EXPECT_EQ(out.z, 0x30000);
    EXPECT_EQ(out.w, 0x10000);
    EXPECT_EQ(out.varyings[0], -619861 * 256);
    EXPECT_EQ(out.varyings[1], 0x1000000);
    for (int i = 2; i < 8; ++i) {
        EXPECT_EQ(out.varyings[i], 0);
    }
}

TEST(TunnelMatrices, FirstAngleReachesTheBottomOfTheRange)
{
    // At clock 327680 the first rotation is exactly -32768 degrees, the
    // lowest 16.16 value, and is still taken as it is.
    const mat4x16 p = tunnel_projection();
    const vec3x16 diagonal(fix16(1.0f), fix16(0.0f), fix16(1.0f));
    const vec3x16 y_axis(fix16(0.0f), fix16(1.0f), fix16(0.0f));
    const mat4x16 want = p * rotation_matrix(fix16::from_raw(INT32_MIN), diagonal) *
                       rotation_matrix(fix16::from_raw(16384 * 65536), y_axis) *
                       rotation_matrix(demo::angle16(327680.0f / -15.0f), diagonal);
    const mat4x16 got = tunnel_mvp(p, 327680);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(got.m[i].raw, want.m[i].raw) << "element " << i;
    }
}

TEST(TunnelShaders, BlockWritesUnmaskedTexelsIncludingZero)
{
    screen = demo_test::rgb565_surface(320, 240);
    demo::SurfaceHolder texture(demo_test::rgb565_surface(128, 128));
    auto* texels = static_cast<uint16_t*>(texture.surface->pixels);
    for (int i = 0; i < 128 * 128; ++i) {
        texels[i] = static_cast<uint16_t>(i);  // texel 0 holds the value 0
    }
    BlockShader bs;
    bs.texture = &texture;

    // Pixel (c, r) of the block samples texel row r, column c.
    swr::Rasterizer::FragmentData frag[8][8];
    bool mask[8][8];
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            frag[r][c].varyings[0] = c << 17;
            frag[r][c].varyings[1] = r << 17;
            mask[r][c] = ((r + c) % 2) == 1;
        }
    }
    auto* px = static_cast<uint16_t*>(screen->pixels);
    auto at = [&](int x, int y) { return px[y * 320 + x]; };

    SDL_FillRect(screen, nullptr, 0xabcd);
    bs.block<false>(frag, mask, 16, 8);
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            EXPECT_EQ(at(16 + c, 8 + r), mask[r][c] ? 0xabcd : r * 128 + c) << c << "," << r;
        }
    }
    EXPECT_EQ(at(15, 8), 0xabcd);
    EXPECT_EQ(at(24, 8), 0xabcd);

    SDL_FillRect(screen, nullptr, 0xabcd);
    bs.block<true>(frag, mask, 312, 232);  // the mask is not read
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            EXPECT_EQ(at(312 + c, 232 + r), r * 128 + c) << c << "," << r;
        }
    }
    SDL_FreeSurface(screen);
    screen = nullptr;
}

// Clock values at which the tube's axis turns from pointing into the view to
// pointing out of it: there the view looks straight across the tube at the
// wall, which lies nearer than the near plane.
std::vector<uint32_t> wall_times(uint32_t from, uint32_t to, std::size_t count)
{
    std::vector<uint32_t> times;
    int32_t previous = tunnel_mvp(mat4x16::identity(), from).m[10].raw;
    for (uint32_t t = from + 1; t < to && times.size() < count; ++t) {
        const int32_t z = tunnel_mvp(mat4x16::identity(), t).m[10].raw;
        if ((z < 0) != (previous < 0)) {
            times.push_back(t);
        }
        previous = z;
    }
    return times;
}

TEST(TunnelFrame, CoversTheWholeView)
{
    demo_test::open_headless_display();
    screen = demo::create_screen();
    demo::SurfaceHolder texture(demo::load_texture("data/tunnel.png", TEXTURE_SIZE, TEXTURE_SIZE));

    // A colour that the texture lacks marks pixels the draw did not reach.
    std::set<uint16_t> used;
    const auto* texels = static_cast<const uint16_t*>(texture.surface->pixels);
    for (int i = 0; i < TEXTURE_SIZE * TEXTURE_SIZE; ++i) {
        used.insert(texels[i]);
    }
    uint16_t marker = 0xf81f;
    while (used.count(marker)) {
        --marker;
    }

    swr::Renderer renderer;
    renderer.clip_rect(0, 0, 320, 240);
    renderer.viewport(0, 0, 320, 240);
    VertexShader vs;
    BlockShader bs;
    renderer.vertex_shader(&vs);
    renderer.rasterizer.block_shader(&bs);
    renderer.varying_count = BlockShader::varying_count;
    renderer.vertex_attrib_pointer(0, 20, converted_table());
    bs.texture = &texture;
    const mat4x16 projection = tunnel_projection();

    // Across the scene's span in the normal sequence, and where it looks
    // straight at the wall.
    std::vector<uint32_t> times = {0, 47000, 49500, 52000, 54321, 57000, 60000, 63000};
    const std::vector<uint32_t> wall = wall_times(47000, 63000, 4);
    ASSERT_EQ(wall.size(), 4u);
    times.insert(times.end(), wall.begin(), wall.end());

    for (uint32_t now : times) {
        SDL_FillRect(screen, nullptr, marker);
        vs.mvp = tunnel_mvp(projection, now);
        SDL_LockSurface(screen);
        renderer.draw_triangles(TUNNEL_RECORDS, index_data.v);
        const auto* px = static_cast<const uint16_t*>(screen->pixels);
        int missing = 0, first = -1;
        for (int i = 0; i < 320 * 240; ++i) {
            if (px[i] == marker) {
                ++missing;
                if (first < 0) first = i;
            }
        }
        SDL_UnlockSurface(screen);
        EXPECT_EQ(missing, 0) << "now=" << now << ": first uncovered pixel (" << first % 320 << ", "
                              << first / 320 << ")";
    }
    SDL_FreeSurface(screen);
    screen = nullptr;
}

}  // namespace
