// The tunnel's pieces: its vertex table against the geometry rules, the
// closed mesh, the texture lookup and the coverage of the whole view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "demo/scenes.h"
#include "demo/scenes/tunnel.h"
#include "renderer/renderer.h"
#include "scene_driver.h"
#include "clipped_draw.h"
#include "test_support.h"

namespace {

float* converted_table()
{
    return demo_test::converted_once(vertex_data, TUNNEL_RECORDS * TUNNEL_RECORD_WORDS);
}

int32_t word(int record, int i) { return demo::table_word(converted_table(), record * 5 + i); }

double value(int record, int i) { return word(record, i) / 65536.0; }

double angle_of(int record)
{
    const double a = std::atan2(value(record, 1), value(record, 0)) * 180.0 / M_PI;
    return a < 0 ? a + 360.0 : a;
}

bool is_apex(int record) { return value(record, 0) == 0 && value(record, 1) == 0; }

// The shape: a tube of radius 1 from z = -20 to 20 in 24 columns of 15
// degrees, closed by a cone at each end with its apex on the axis at +-21.
TEST(TunnelTable, TubeOfRadiusOneClosedByTwoCones)
{
    const double tol = 3.0 / 65536;  // the stored floats lie within a unit of 16.16
    for (int t = 0; t < 96; ++t) {
        int apexes = 0;
        for (int k = 0; k < 3; ++k) {
            const int r = 3 * t + k;
            if (is_apex(r)) {
                ++apexes;
                EXPECT_NEAR(std::fabs(value(r, 2)), 21.0, tol) << "record " << r;
                EXPECT_EQ(value(r, 2) > 0, t < 24) << "record " << r << ": the +z cone is triangles 0 to 23";
                continue;
            }
            EXPECT_NEAR(std::hypot(value(r, 0), value(r, 1)), 1.0, tol) << "record " << r;
            EXPECT_NEAR(std::fabs(value(r, 2)), 20.0, tol) << "record " << r;
            const double a = angle_of(r);
            EXPECT_NEAR(a / 15.0, std::round(a / 15.0), 0.001) << "record " << r << " at " << a << " degrees";
        }
        EXPECT_EQ(apexes, t < 48 ? 1 : 0) << "triangle " << t;
    }
}

// The texture: it repeats exactly 20 times along the tube and 2.5 times
// between a cone's rim and its apex, and goes once around: v falls by 1/24
// per column. Two rim corners of a triangle are a column apart in v too, so
// the triangle takes a column's share of the texture, with one exception:
// triangle 15 of the +z cone has v = 0.029 and 0.987 at its rim corners and
// squeezes the whole texture, less a column, between them (its rim v is
// frac(0.487216 - angle / 360), which wraps there). The cone is 20 units
// away at the end of the tunnel, a few pixels across; the picture keeps it.
TEST(TunnelTable, TextureRepeats20TimesAlongAndOnceAround)
{
    const double tol = 3.0 / 65536;
    const int tube_end = TUNNEL_RECORDS, cone_end = 144;
    double u_lo = 0, u_hi = 0;
    for (int r = cone_end; r < tube_end; ++r) {
        (value(r, 2) < 0 ? u_lo : u_hi) = value(r, 3);
    }
    EXPECT_NEAR(u_hi - u_lo, 20.0, tol);
    EXPECT_EQ(BlockShader::texel_index(demo::pack_varying(word(cone_end, 3)), 0) % 128,
              BlockShader::texel_index(demo::pack_varying(static_cast<int32_t>(u_hi * 65536)), 0) % 128);
    for (int r = cone_end; r < tube_end; ++r) {
        EXPECT_NEAR(value(r, 3), value(r, 2) < 0 ? u_lo : u_hi, tol) << "record " << r;
        // v + angle / 360 is the same at every tube vertex, modulo whole turns.
        const double phase = value(r, 4) + angle_of(r) / 360.0;
        const double first = value(cone_end, 4) + angle_of(cone_end) / 360.0;
        const double d = phase - first;
        EXPECT_NEAR(d, std::round(d), tol) << "record " << r;
    }
    for (int cone = 0; cone < 2; ++cone) {
        for (int r = 72 * cone; r < 72 * cone + 72; ++r) {
            const int rim = is_apex(72 * cone) ? 72 * cone + 1 : 72 * cone;
            const double want = is_apex(r) ? value(rim, 3) + (cone == 0 ? 2.5 : -2.5) : value(rim, 3);
            EXPECT_NEAR(value(r, 3), want, tol) << "record " << r;
        }
    }
    for (int t = 0; t < 96; ++t) {
        double lo = 1e9, hi = -1e9, rim_lo = 1e9, rim_hi = -1e9;  // v
        for (int k = 0; k < 3; ++k) {
            const double v = value(3 * t + k, 4);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            if (!is_apex(3 * t + k)) {
                rim_lo = std::min(rim_lo, v);
                rim_hi = std::max(rim_hi, v);
            }
        }
        EXPECT_NEAR(rim_hi - rim_lo, t == 15 ? 1.0 - 1.0 / 24 : 1.0 / 24, tol) << "triangle " << t;
        if (t >= 48) {
            EXPECT_LT(hi - lo, 0.5) << "tube triangle " << t << " interpolates across the texture's seam";
        }
    }
}

// Where records of the same piece meet, they sample the same texel: equal
// texture coordinates, or (at the tube's seam) v = 1 beside v = 0.
TEST(TunnelTable, SharedCornersSampleTheSameTexel)
{
    const int pieces[][2] = {{0, 72}, {72, 144}, {144, 288}};  // the two cones, the tube
    for (const auto& piece : pieces) {
        for (int a = piece[0]; a < piece[1]; ++a) {
            for (int b = a + 1; b < piece[1]; ++b) {
                if (word(a, 0) != word(b, 0) || word(a, 1) != word(b, 1) || word(a, 2) != word(b, 2)) {
                    continue;
                }
                EXPECT_EQ(BlockShader::texel_index(demo::pack_varying(word(a, 3)), demo::pack_varying(word(a, 4))),
                          BlockShader::texel_index(demo::pack_varying(word(b, 3)), demo::pack_varying(word(b, 4))))
                    << "records " << a << " and " << b;
            }
        }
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
    // The block shader reads the texel by its byte offset: the same texel.
    std::vector<uint16_t> texels(TEXTURE_SIZE * TEXTURE_SIZE);
    for (std::size_t i = 0; i < texels.size(); ++i)
        texels[i] = static_cast<uint16_t>(i * 37 + 11);
    for (const Case& c : cases) {
        EXPECT_EQ(BlockShader::texel_index(c.u, c.v), c.index)
            << std::hex << "u=0x" << c.u << " v=0x" << c.v;
        EXPECT_EQ(BlockShader::texel_at(texels.data(), c.u, c.v), texels[c.index])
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

// The doubled areas (1/256 pixel^2) of the triangles whose inside, by the
// rasterizer's edge rule, holds the sample point (16 px, 16 py) in 28.4: the
// tunnel's triangles one at a time through the renderer's own clipping and
// projection, oriented as the rasterizer gets them, and evaluated directly.
std::vector<int64_t> areas_covering(uint32_t now, int px, int py)
{
    swr::Renderer r;
    r.clip_rect(0, 0, 320, 240);
    r.viewport(0, 0, 320, 240);
    r.varying_count = BlockShader::varying_count;
    VertexShader vs;
    vs.mvp = tunnel_mvp(tunnel_projection(), now);
    const auto* records = reinterpret_cast<const int32_t*>(converted_table());
    std::vector<int64_t> areas;
    for (int t = 0; t < TUNNEL_RECORDS / 3; ++t) {
        r.vertices.clear();
        r.indices.clear();
        for (int k = 0; k < 3; ++k) {
            r.vertices.emplace_back();
            vs.shade_vertex(records + 5 * (3 * t + k), r.vertices.back());
            r.indices.push_back(k);
        }
        r.clip_triangles();
        r.pdiv_and_vt();
        for (std::size_t i = 0; i + 3 <= r.indices.size(); i += 3) {
            if (r.indices[i] < 0) {
                continue;
            }
            const swr::Rasterizer::Vertex* v[3] = {&r.vertices[r.indices[i]], &r.vertices[r.indices[i + 1]],
                                                   &r.vertices[r.indices[i + 2]]};
            int64_t area = int64_t(v[0]->x - v[1]->x) * (v[2]->y - v[1]->y) -
                           int64_t(v[0]->y - v[1]->y) * (v[2]->x - v[1]->x);
            if (area < 0) {
                std::swap(v[0], v[2]);
                area = -area;
            }
            bool inside = area > 0;
            for (int e = 0; e < 3 && inside; ++e) {
                const int64_t dx = v[e]->x - v[(e + 1) % 3]->x, dy = v[e]->y - v[(e + 1) % 3]->y;
                // On a left or top edge the sample point is inside.
                const int64_t on_edge = (dy < 0 || (dy == 0 && dx > 0)) ? 1 : 0;
                inside = dy * v[e]->x - dx * v[e]->y + on_edge + dx * 16 * py - dy * 16 * px > 0;
            }
            if (inside) {
                areas.push_back(area);
            }
        }
    }
    return areas;
}

// Every pixel of the view is drawn in every frame of the scene's span in the
// normal sequence, with one exception. Row 0 samples at y = 0, on the top
// face of the clip volume, where the clipped triangles end. When a vertex of
// the tube projects a sixteenth of a pixel or two below that edge, the cut
// leaves around it triangles of a doubled area below 16 (1/256 pixel^2), too
// small for the rasterizer, and a row-0 pixel that only they cover stays
// undrawn: in the 32 frames below, one pixel each. Column 0 has no such gap:
// a vertex cut at x = -w projects to x = -1/16, left of its sample point.
struct TopRowGap {
    uint32_t now;
    int x;
};
const TopRowGap top_row_gaps[] = {
    {47286, 0},   {47287, 0},   {48356, 62},  {48360, 56},  {48365, 55},  {48376, 84},
    {48384, 89},  {48391, 77},  {49680, 233}, {49707, 252}, {49711, 249}, {49713, 233},
    {50645, 0},   {52974, 0},   {53105, 0},   {53399, 0},   {53483, 254}, {53518, 271},
    {53528, 255}, {53542, 269}, {53547, 239}, {53548, 239}, {53570, 246}, {56550, 0},
    {56688, 0},   {56819, 0},   {58030, 0},   {58033, 0},   {58374, 133}, {58395, 122},
    {62973, 0},   {63038, 0},
};

TEST(TunnelFrame, CoversTheWholeViewButTinyClippedTrianglesOnTheTopRow)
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
    VertexShader vs;
    BlockShader bs;
    demo::bind(renderer, &vs, &bs, TUNNEL_RECORD_WORDS * 4, converted_table());
    bs.texture = &texture;
    const mat4x16 projection = tunnel_projection();

    // Every clock millisecond of the scene in the sequence and 100 ms past
    // its end (from 47000 to 63100); the unoptimised build
    // under the sanitizers and the handheld's build under its emulator take
    // every 41st and the frames with a gap.
#if defined(__SANITIZE_ADDRESS__) || defined(__arm__)
    const uint32_t step = 41;
#else
    const uint32_t step = 1;
#endif
    std::set<uint32_t> times;
    const demo::SceneEntry& scene = *demo::find_scene("tunnel");
    for (uint32_t now = scene.start; now <= scene.start + scene.length + 100; now += step) {
        times.insert(now);
    }
    std::map<uint32_t, int> gap_at;
    for (const TopRowGap& g : top_row_gaps) {
        times.insert(g.now);
        gap_at[g.now] = g.x;
    }

    for (uint32_t now : times) {
        SDL_FillRect(screen, nullptr, marker);
        vs.mvp = tunnel_mvp(projection, now);
        SDL_LockSurface(screen);
        renderer.draw_triangles(TUNNEL_RECORDS, index_data.v);
        SDL_UnlockSurface(screen);
        const auto* px = static_cast<const uint16_t*>(screen->pixels);
        std::vector<int> undrawn;
        for (int i = 0; i < 320 * 240; ++i) {
            if (px[i] == marker) {
                undrawn.push_back(i);
            }
        }
        const auto gap = gap_at.find(now);
        const std::vector<int> expected =
            gap == gap_at.end() ? std::vector<int>{} : std::vector<int>{gap->second};
        ASSERT_EQ(undrawn, expected) << "now=" << now << ": undrawn pixel indices (y * 320 + x)";
    }
    SDL_FreeSurface(screen);
    screen = nullptr;

    // Why: only triangles too small to draw hold the sample point of each gap.
    for (const TopRowGap& g : top_row_gaps) {
        const std::vector<int64_t> areas = areas_covering(g.now, g.x, 0);
        ASSERT_FALSE(areas.empty()) << "now=" << g.now << ": no triangle holds (" << g.x << ", 0)";
        for (int64_t a : areas) {
            EXPECT_LT(a, 16) << "now=" << g.now << ": (" << g.x << ", 0) is held by a triangle of "
                             << "doubled area " << a;
        }
    }
    // And a drawn neighbour is held by a triangle big enough.
    const std::vector<int64_t> beside = areas_covering(53570, 245, 0);
    EXPECT_TRUE(std::any_of(beside.begin(), beside.end(), [](int64_t a) { return a >= 16; }));
}

// Both texture coordinates reach the vertices clipping makes: texel (37, 90)
// everywhere.
TEST(TunnelShaders, ClippedTriangleOfOneTexelStaysOneTexel)
{
    screen = demo_test::rgb565_surface(320, 240);
    demo::SurfaceHolder texture(demo_test::distinct_texel_surface(TEXTURE_SIZE, TEXTURE_SIZE));
    BlockShader bs;
    bs.texture = &texture;
    EXPECT_TRUE(demo_test::keeps_one_colour_when_clipped(bs, screen, {(2 * 37 + 1) << 16, (2 * 90 + 1) << 16}));
    SDL_FreeSurface(screen);
    screen = nullptr;
}

}  // namespace
