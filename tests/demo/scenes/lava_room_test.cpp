// The lava room scene: its tables, camera, face pick, star pixel, the room's
// coverage of the view, and frames against reference images.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>

#include "demo/scenes.h"
#include "renderer/renderer.h"
#include "scene_driver.h"
#include "clipped_draw.h"
#include "test_support.h"

#include "demo/scenes/lava_room.h"

namespace {

// The room: six walls of two triangles on the faces of the cube -1 .. 1,
// each showing the whole texture once (u and v 0 or 1, the two triangles
// splitting the unit square), continuous across its diagonal, and none
// mirrored: seen from inside, (u, v) turns the same way on every triangle.
// After the conversion every coordinate is within one raw unit of +-1.0.
TEST(Scene4Tables, EveryWallShowsTheTextureOnceTheSameWayRound)
{
    float cube[180];
    std::memcpy(cube, cube_vertices, sizeof cube);
    demo::convert_to_fixed(cube, 180);
    auto word = [&cube](int record, int k) { return demo::table_word(cube, 5 * record + k); };
    for (int wall = 0; wall < 6; ++wall) {
        SCOPED_TRACE(testing::Message() << "wall " << wall);
        // The wall's axis: the coordinate all six records share.
        int axis = -1;
        for (int k = 0; k < 3; ++k) {
            bool same = true;
            for (int r = 6 * wall; r < 6 * wall + 6; ++r) {
                same = same && std::abs(word(r, k) - word(6 * wall, k)) <= 1;
            }
            if (same) {
                axis = k;
            }
        }
        ASSERT_GE(axis, 0);
        double uv_area = 0;
        for (int t = 2 * wall; t < 2 * wall + 2; ++t) {
            double p[3][3], uv[3][2];
            for (int c = 0; c < 3; ++c) {
                const int r = 3 * t + c;
                for (int k = 0; k < 3; ++k) {
                    ASSERT_LE(std::abs(std::abs(word(r, k)) - 65536), 1) << "record " << r;
                    p[c][k] = word(r, k) / 65536.0;
                }
                for (int k = 0; k < 2; ++k) {
                    ASSERT_TRUE(word(r, 3 + k) == 0 || word(r, 3 + k) == 65536) << "record " << r;
                    uv[c][k] = word(r, 3 + k) / 65536.0;
                }
                // Corners that meet carry the same texture coordinates.
                for (int q = 6 * wall; q < r; ++q) {
                    bool meet = true;
                    for (int k = 0; k < 3; ++k) {
                        meet = meet && std::abs(word(q, k) - word(r, k)) <= 1;
                    }
                    if (meet) {
                        EXPECT_EQ(word(q, 3), word(r, 3)) << "records " << q << " and " << r;
                        EXPECT_EQ(word(q, 4), word(r, 4)) << "records " << q << " and " << r;
                    }
                }
            }
            // The triangle's turn seen from inside (against the wall's
            // outward axis) and its turn in (u, v) agree.
            const double e1[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
            const double e2[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
            const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                 e1[0] * e2[1] - e1[1] * e2[0]};
            const double inside_turn = -n[axis] * p[0][axis];
            const double uv_turn = (uv[1][0] - uv[0][0]) * (uv[2][1] - uv[0][1]) -
                                   (uv[1][1] - uv[0][1]) * (uv[2][0] - uv[0][0]);
            EXPECT_GT(inside_turn * uv_turn, 0.0) << "triangle " << t << " shows the texture mirrored";
            uv_area += std::fabs(uv_turn) / 2;
        }
        EXPECT_DOUBLE_EQ(uv_area, 1.0);
    }
    for (int i = 0; i < 36; ++i) {
        EXPECT_EQ(cube_indices[i], i);
    }
}

// The star: every corner on the grid of tenths, every record's normal of
// unit length, at right angles to its triangle and pointing away from the
// star's centre (0, 0, -0.1).
TEST(Scene4Tables, StarNormalsAreOutwardUnitNormalsOfTheirTriangles)
{
    float star[432];
    std::memcpy(star, star_vertices, sizeof star);
    demo::convert_to_fixed(star, 432);
    auto value = [&star](int record, int k) { return demo::table_word(star, 6 * record + k) / 65536.0; };
    for (int t = 0; t < 24; ++t) {
        double p[3][3];
        for (int c = 0; c < 3; ++c) {
            for (int k = 0; k < 3; ++k) {
                p[c][k] = value(3 * t + c, k);
                EXPECT_NEAR(p[c][k] * 10, std::round(p[c][k] * 10), 0.0002) << "record " << 3 * t + c;
            }
        }
        for (int c = 0; c < 3; ++c) {
            const int r = 3 * t + c;
            const double n[3] = {value(r, 3), value(r, 4), value(r, 5)};
            EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0, 0.0002) << "record " << r;
            double along_edges[2] = {0, 0}, outward = 0;
            for (int k = 0; k < 3; ++k) {
                along_edges[0] += n[k] * (p[1][k] - p[0][k]);
                along_edges[1] += n[k] * (p[2][k] - p[0][k]);
                const double centre = k == 2 ? -0.1 : 0.0;
                outward += n[k] * ((p[0][k] + p[1][k] + p[2][k]) / 3 - centre);
            }
            EXPECT_NEAR(along_edges[0], 0.0, 0.0002) << "record " << r;
            EXPECT_NEAR(along_edges[1], 0.0, 0.0002) << "record " << r;
            EXPECT_GT(outward, 0.0) << "record " << r;
        }
    }
    for (int i = 0; i < 72; ++i) {
        EXPECT_EQ(star_indices[i], i);
    }
}

// Every room triangle faces the eye while it is inside the cube, and every
// star triangle is counter-clockwise seen from outside (along its normal).
TEST(Scene4Tables, Winding)
{
    float cube[180], star[432];
    std::memcpy(cube, cube_vertices, sizeof cube);
    std::memcpy(star, star_vertices, sizeof star);
    auto check = [](const float* t, int stride, int count, bool inward) {
        for (int k = 0; k < count; ++k) {
            const float* a = t + stride * 3 * k;
            const float* b = a + stride;
            const float* c = b + stride;
            const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const double e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            const double g[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                 e1[0] * e2[1] - e1[1] * e2[0]};
            // towards the centre for the room, along the stored normal for the star
            const double ref[3] = {inward ? -a[0] : a[3], inward ? -a[1] : a[4], inward ? -a[2] : a[5]};
            EXPECT_GT(g[0] * ref[0] + g[1] * ref[1] + g[2] * ref[2], 0.0) << "triangle " << k;
        }
    };
    check(cube, 5, 12, true);
    check(star, 6, 24, false);
}

TEST(Scene4Camera, AngleAndEye)
{
    const struct {
        uint32_t elapsed;
        int32_t a;
    } cases[] = {{0, 0}, {1234, 40435}, {16000, 524288}};
    for (const auto& c : cases)
        EXPECT_EQ(camera_angle(c.elapsed), c.a) << "elapsed " << c.elapsed;
    const vec3x16 eye = camera_position(0);
    EXPECT_EQ(eye.x.raw, 0);
    EXPECT_EQ(eye.y.raw, 65534);
    EXPECT_EQ(eye.z.raw, 0);
    EXPECT_GT(camera_angle(0xffffffffu), 0);  // saturates, no undefined conversion
}

TEST(Scene4Star, FacePick)
{
    const int32_t H = 0x400000, L = 0x100000;
    const struct {
        int32_t x, y, z;
        Face face;
    } cases[] = {
        {0, 0, 0, Face::x},
        {H, L, L, Face::x},    {-H, L, -L, Face::x},
        {L, H, L, Face::y},    {L, -H, L, Face::y},
        {L, L, H, Face::z},    {L, L, -H, Face::z},
        {H, H, L, Face::x},    {H, -H, L, Face::x},  // |X| = |Y| > |Z|
        {H, L, H, Face::x},    {-H, H, -H, Face::x}, // |Z| = |X| >= |Y|
        {L, H, H, Face::y},    {L, -H, -H, Face::y}, // |Z| = |Y| > |X|
        {INT32_MIN, 0, 0, Face::x}, {0, 0, INT32_MIN, Face::z},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pick_face(c.x, c.y, c.z), c.face) << std::hex << c.x << " " << c.y << " " << c.z;
}

TEST(Scene4Star, TexelLookup)
{
    const int32_t q = 0x400000;  // 0.25
    const struct {
        int32_t x, y, z;
        uint32_t col, row;
    } cases[] = {
        {0, 0, 0, 128, 128},
        {q, 0, 0, 128, 128},                     // X face, X > 0: u = 0.5 - Z
        {q, 0x100000, 0x200000, 96, 112},        // u = 0.5 - 0.125, v = 0.5 - 0.0625
        {-q, 0, 0x200000, 160, 128},             // X < 0: u = 0.5 + Z
        {0x100000, 0, q, 144, 128},              // Z face, Z > 0: u = 0.5 + X
        {0x100000, 0x100000, -q, 112, 112},      // Z < 0: u = 0.5 - X
        {0x100000, q, 0, 144, 192},              // Y face: v = 0.5 + |Y|
        {0x100000, -q, 0, 144, 192},
        {-0x1100000, 0x1800000, 0, 112, 0},      // wraps: u = -0.5625, v = 2.0
    };
    for (const auto& c : cases)
        EXPECT_EQ(star_texel_index(c.x, c.y, c.z), c.row * 256 + c.col)
            << std::hex << c.x << " " << c.y << " " << c.z;
}

TEST(Scene4Star, HalfBrightPixel)
{
    const struct {
        uint16_t texel, pixel;
    } cases[] = {{0xffff, 0x7bef}, {0xf800, 0x7800}, {0x07e0, 0x03e0}, {0x001f, 0x000f}, {0x0821, 0x0000}, {0x1082, 0x0841}};
    for (const auto& c : cases)
        EXPECT_EQ(star_pixel(c.texel), c.pixel) << std::hex << c.texel;
}

// A texture whose texel (col, row) holds row * 256 + col, so every pixel
// written names the texel it came from.
struct IndexTexture {
    IndexTexture() : holder(demo_test::rgb565_surface(256, 256))
    {
        auto* t = static_cast<uint16_t*>(holder.surface->pixels);
        for (int i = 0; i < 256 * 256; ++i)
            t[i] = static_cast<uint16_t>(i);
        tex = &holder;
    }
    demo::SurfaceHolder holder;
};

class Scene4Blocks : public ::testing::Test {
protected:
    void SetUp() override
    {
        demo_test::open_headless_display();
        screen = demo_test::rgb565_surface(320, 240);
        SDL_FillRect(screen, nullptr, 0xbeef);
        for (auto& row : frag)
            for (auto& f : row)
                f = {};
        for (auto& row : mask)
            for (bool& m : row)
                m = true;
    }
    void TearDown() override { SDL_FreeSurface(screen); }
    uint16_t pixel(int x, int y) const { return static_cast<const uint16_t*>(screen->pixels)[y * 320 + x]; }

    IndexTexture texture;
    swr::Rasterizer::FragmentData frag[8][8];
    bool mask[8][8];
};

// Room coordinates are bits 16 to 23 of the varyings: 1.0 reads column or
// row 0 again, and a value just below 0 wraps to 255.
TEST_F(Scene4Blocks, RoomTexelCopyWraps)
{
    const struct {
        int32_t u, v;
        uint32_t col, row;
    } cases[] = {
        {0, 0, 0, 0},
        {0x1000000, 0x1000000, 0, 0},
        {0xffffff, 0x800000, 255, 128},
        {-1, 0x10000, 255, 1},
        {0x2030000, -0x10000, 3, 255},
    };
    int c = 0;
    for (const auto& k : cases) {
        frag[2][c].varyings[0] = k.u;
        frag[2][c].varyings[1] = k.v;
        mask[2][c] = false;
        ++c;
    }
    BlockShader bs;
    bs.block<false>(frag, mask, 40, 16);
    for (int i = 0; i < c; ++i)
        EXPECT_EQ(pixel(40 + i, 18), cases[i].row * 256 + cases[i].col)
            << std::hex << cases[i].u << " " << cases[i].v;
    EXPECT_EQ(pixel(40 + c, 18), 0xbeef);  // masked
    EXPECT_EQ(pixel(40, 17), 0xbeef);
}

// The star block: depth-tested against the tiled buffer, the mirrored
// direction's texel at half brightness, equal keys not drawn.
TEST_F(Scene4Blocks, StarPixelsAreDepthTestedHalfBrightTexels)
{
    zbuffer = demo::create_depth_surface();
    demo::clear_depth(zbuffer);
    for (auto& row : frag)
        for (auto& f : row)
            f.z = static_cast<int32_t>(0x12340000u);
    frag[0][0].z = static_cast<int32_t>(0xffff0000u);  // the cleared value: rejected
    StarBlockShader bs;
    bs.block<true>(frag, mask, 24, 8);
    const uint16_t centre = star_pixel(128 * 256 + 128);  // all-zero varyings
    EXPECT_EQ(pixel(24, 8), 0xbeef);
    EXPECT_EQ(pixel(25, 8), centre);
    EXPECT_EQ(pixel(31, 15), centre);
    const auto* z = static_cast<const uint16_t*>(zbuffer->pixels);
    EXPECT_EQ(z[3 * 64 + 2560], 0xffff);
    EXPECT_EQ(z[3 * 64 + 2560 + 1], 0x1234);
    EXPECT_EQ(z[3 * 64 + 2560 + 63], 0x1234);

    // Same key again, other texel: the first fragment stays.
    frag[1][1].varyings[1] = 0x400000;
    mask[1][1] = false;
    bs.block<false>(frag, mask, 24, 8);
    EXPECT_EQ(pixel(25, 9), centre);
    SDL_FreeSurface(zbuffer);
}

// The star's varyings are the eye ray mirrored about the vertex normal, of
// unit length: checked against the same reflection in double precision.
TEST(Scene4Star, MirroredEyeRay)
{
    float star[432];
    std::memcpy(star, star_vertices, sizeof star);
    demo::convert_to_fixed(star, 432);
    modelviewprojection_matrix = mat4x16::identity();
    for (uint32_t elapsed : {0u, 3000u, 11000u}) {
        pos = camera_position(camera_angle(elapsed));
        const double e[3] = {pos.x.raw / 65536.0, pos.y.raw / 65536.0, pos.z.raw / 65536.0};
        StarVertexShader vs;
        for (int i = 0; i < 72; ++i) {
            const int32_t* rec = reinterpret_cast<const int32_t*>(star) + 6 * i;
            swr::Rasterizer::Vertex out{};
            vs.shade_vertex(rec, out);
            double d[3], n[3], dn = 0, len = 0;
            for (int k = 0; k < 3; ++k) {
                d[k] = rec[k] / 65536.0 - e[k];
                n[k] = rec[3 + k] / 65536.0;
                dn += d[k] * n[k];
            }
            double r[3];
            for (int k = 0; k < 3; ++k) {
                r[k] = d[k] - 2 * dn * n[k];
                len += r[k] * r[k];
            }
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(out.varyings[k] / double(1 << 24), r[k] / std::sqrt(len), 2e-3)
                    << "record " << i << " component " << k << " elapsed " << elapsed;
            EXPECT_EQ(out.varyings[3], 0);
            EXPECT_EQ(out.x, rec[0]);
        }
    }
}

// The room alone, drawn as the scene draws it, leaves no pixel of the view
// uncovered wherever the camera is on its circle.
TEST(Scene4Room, CoversTheWholeView)
{
    demo_test::open_headless_display();
    screen = demo_test::rgb565_surface(320, 240);
    demo::SurfaceHolder texture(demo_test::rgb565_surface(256, 256));
    SDL_FillRect(texture.surface, nullptr, 0x0001);
    tex = &texture;
    demo::convert_to_fixed(cube_vertices, 180);

    swr::Renderer renderer;
    renderer.clip_rect(0, 0, 320, 240);
    renderer.viewport(0, 0, 320, 240);
    VertexShader vs;
    BlockShader bs;
    renderer.vertex_shader(&vs);
    renderer.rasterizer.block_shader(&bs);
    renderer.varying_count = 2;
    renderer.vertex_attrib_pointer(0, 20, cube_vertices);
    const mat4x16 projection = perspective_matrix(fix16(50.0f), raw16(0x15555), fix16(1.0f), fix16(50.0f));
    const vec3x16 centre(fix16(0.0f), fix16(0.0f), fix16(0.0f)), up(fix16(0.0f), fix16(0.0f), fix16(1.0f));

    for (uint32_t elapsed : {0u, 1234u, 2500u, 4000u, 6283u, 9424u, 12000u, 15999u, 16000u}) {
        SDL_FillRect(screen, nullptr, 0xf000);
        pos = camera_position(camera_angle(elapsed));
        modelviewprojection_matrix = projection * look_at_matrix(pos, centre, up);
        renderer.draw_triangles(36, cube_indices);
        const auto* px = static_cast<const uint16_t*>(screen->pixels);
        int uncovered = 0;
        for (int i = 0; i < 320 * 240; ++i)
            uncovered += px[i] != 0x0001;
        EXPECT_EQ(uncovered, 0) << "elapsed " << elapsed;
    }
    SDL_FreeSurface(screen);
}

TEST(Scene4Frames, MatchReferences)
{
    const auto frames = demo_test::run_scene(scene4, {50000, 50600, 52000, 55500, 61000, 65700});
    ASSERT_EQ(frames.size(), 7u);
    const char* names[] = {nullptr, "lava_room_600", "lava_room_2000", "lava_room_5500", "lava_room_11000", "lava_room_15700"};
    for (int k = 1; k < 6; ++k)
        EXPECT_TRUE(demo_test::matches_reference(frames[k], names[k]));
}

// The room's two texture coordinates and the star's three mirrored
// components all reach the vertices clipping makes.
TEST(Scene4Clipping, TrianglesOfOneTexelStayOneTexel)
{
    demo_test::open_headless_display();
    screen = demo_test::rgb565_surface(320, 240);
    zbuffer = demo::create_depth_surface();
    demo::SurfaceHolder texture(demo_test::distinct_texel_surface(256, 256));
    tex = &texture;
    BlockShader room;
    EXPECT_TRUE(demo_test::keeps_one_colour_when_clipped(room, screen, {(37 << 16) + 0x8000, (90 << 16) + 0x8000}))
        << "room";
    // Mirrored (0.55, 0.14, 0.07): the x face, at u = 0.5 - z, v = 0.5 - y.
    StarBlockShader star;
    EXPECT_TRUE(demo_test::keeps_one_colour_when_clipped(star, screen, {0x8c8000, 0x238000, 0x118000},
                                                         [] { demo::clear_depth(zbuffer); }))
        << "star";
    tex = nullptr;
    SDL_FreeSurface(zbuffer);
    SDL_FreeSurface(screen);
    zbuffer = nullptr;
    screen = nullptr;
}

}  // namespace
