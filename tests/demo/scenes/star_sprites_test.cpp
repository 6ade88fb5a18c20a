// Star sprites: the saturating blend, the sprites' motion and matrix order,
// the block shader's texel rules and a sprite clipped at the screen edge.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "renderer/renderer.h"

#include "demo/scenes/star_sprites.h"
#include "clipped_draw.h"
#include "test_support.h"

namespace {

using demo_test::hex;

// ---------------------------------------------------------------------------
// sadd

TEST(Scene5Sadd, HandWorkedSumsSaturateAndCarry)
{
    struct Case {
        uint16_t a, b, expected;
    } cases[] = {
        {0x0010, 0x0010, 0x001f},  // blue 16 + 16 saturates
        {0x07e0, 0x0020, 0x07c0},  // full green + 1 comes out as 62
        {0x07e0, 0x0040, 0x07e0},  // full green + 2: 63
        {0xf800, 0x0800, 0xf800},  // red saturates
        {0xffff, 0x0001, 0xffff},
        {0x8410, 0x8410, 0xffdf},  // red 31, green 62, blue 31
        {0x001f, 0x07e1, 0xffff},  // blue carry runs through green 63 into red 0
        {0x081f, 0x07e1, 0x07ff},  // ... and red 1 becomes 0
        {0x0841, 0x0841, 0x1082},  // no overflow: exact in every channel
        {0x0000, 0x0000, 0x0000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hex(sadd(c.a, c.b)), hex(c.expected)) << "sadd(" << hex(c.a) << ", " << hex(c.b) << ")";
    }
}

TEST(Scene5Sadd, ZeroIsNeutralAndOrderDoesNotMatter)
{
    for (uint32_t a = 0; a <= 0xffff; ++a) {
        ASSERT_EQ(sadd(static_cast<uint16_t>(a), 0), a) << hex(a);
        ASSERT_EQ(sadd(0, static_cast<uint16_t>(a)), a) << hex(a);
    }
    // Every a against a spread of b (a prime step reaches every field value).
    for (uint32_t a = 0; a <= 0xffff; ++a) {
        for (uint32_t b = a % 7; b <= 0xffff; b += 251) {
            const uint16_t x = static_cast<uint16_t>(a), y = static_cast<uint16_t>(b);
            ASSERT_EQ(sadd(x, y), sadd(y, x)) << hex(a) << ", " << hex(b);
        }
    }
}

// The per-channel effect of the blend, written from the channel sums rather
// than from the bit trick.
uint16_t channel_model(uint32_t ra, uint32_t ga, uint32_t ba, uint32_t rb, uint32_t gb, uint32_t bb)
{
    const uint32_t rs = ra + rb, gs = ga + gb, bs = ba + bb;
    const uint32_t blue = bs > 31 ? 31 : bs;
    const uint32_t green = gs > 63 ? 62 + (gs & 1) : gs;
    uint32_t red = rs > 31 ? 31 : rs;
    if (gs == 63 && bs > 31)  // blue's carry runs on through green into red
        red = (rs == 0 || rs >= 31) ? 31 : rs - 1;
    return static_cast<uint16_t>((red << 11) | (green << 5) | blue);
}

uint16_t pixel(uint32_t r, uint32_t g, uint32_t b)
{
    return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

// The channels meet only through blue's carry into green and green's into
// red, so every pair of blue and green values is tried against a set of red
// pairs around red's limits, and every pair of red and green values against a
// set of blue pairs that do and do not carry.
TEST(Scene5Sadd, MatchesAModelOfTheChannelSums)
{
    const uint32_t red_pairs[][2] = {{0, 0}, {0, 1}, {1, 0}, {5, 9}, {15, 16}, {16, 15}, {0, 31},
                                     {30, 0}, {31, 0}, {16, 16}, {20, 30}, {31, 31}};
    for (const auto& rp : red_pairs)
        for (uint32_t ga = 0; ga < 64; ++ga)
            for (uint32_t gb = 0; gb < 64; ++gb)
                for (uint32_t ba = 0; ba < 32; ++ba)
                    for (uint32_t bb = 0; bb < 32; ++bb) {
                        const uint16_t a = pixel(rp[0], ga, ba), b = pixel(rp[1], gb, bb);
                        const uint16_t want = channel_model(rp[0], ga, ba, rp[1], gb, bb);
                        ASSERT_EQ(sadd(a, b), want) << "sadd(" << hex(a) << ", " << hex(b) << ") = " << hex(sadd(a, b))
                                                    << ", want " << hex(want);
                    }

    const uint32_t blue_pairs[][2] = {{0, 0}, {1, 30}, {31, 0}, {0, 31}, {1, 31}, {16, 16}, {31, 31}};
    for (const auto& bp : blue_pairs)
        for (uint32_t ra = 0; ra < 32; ++ra)
            for (uint32_t rb = 0; rb < 32; ++rb)
                for (uint32_t ga = 0; ga < 64; ++ga)
                    for (uint32_t gb = 0; gb < 64; ++gb) {
                        const uint16_t a = pixel(ra, ga, bp[0]), b = pixel(rb, gb, bp[1]);
                        const uint16_t want = channel_model(ra, ga, bp[0], rb, gb, bp[1]);
                        ASSERT_EQ(sadd(a, b), want) << "sadd(" << hex(a) << ", " << hex(b) << ") = " << hex(sadd(a, b))
                                                    << ", want " << hex(want);
                    }
}

// ---------------------------------------------------------------------------
// Motion and the matrix order

double to_double(fix16 v) { return v.raw / 65536.0; }

TEST(Scene5Motion, CentresFollowTheirSineCurves)
{
    // Centre = base + amplitude * wave((t + offset) / divisor radians), from
    // each sprite's row of offsets and divisors, with the argument in single
    // precision: the quotient first, then the scale to 16.16, truncated.
    struct Expect {
        int32_t x_amp;  // x: 160 + x_amp * sin
        uint32_t x_off;
        float x_div;
        int32_t y_amp;  // y: 120 + y_amp * (sin or cos)
        uint32_t y_off;
        float y_div;
        bool y_cos;
    } expect[3] = {
        {125, 0, 1000.0f, 100, 0, 2000.0f, false},
        {75, 5123, 1000.0f, -80, 85645, 2000.0f, true},
        {-125, 8875, 1000.0f, -100, 451, 2000.0f, false},
    };
    const auto arg = [](uint32_t t, uint32_t off, float div) {
        volatile float q = static_cast<float>(t + off) / div;  // rounded to float here
        return static_cast<int32_t>(q * 65536.0f);
    };
    std::vector<uint32_t> clock = {0u, 1u, 999u, 4567u, 80000u, 91234u, 123456u};
    for (uint32_t t = 80000; t < 97000; t += 37)  // the scene's stretch of the sequence
        clock.push_back(t);
    for (uint32_t t : clock) {
        for (int i = 0; i < 3; ++i) {
            const Expect& e = expect[i];
            const int32_t want_x = 0xa00000 + e.x_amp * fixsin16(arg(t, e.x_off, e.x_div));
            const int32_t ya = arg(t, e.y_off, e.y_div);
            const int32_t want_y = 0x780000 + e.y_amp * (e.y_cos ? fixcos16(ya) : fixsin16(ya));
            const mat4x16 tr = sprite_translation(sprite_motion[i], t);
            ASSERT_EQ(hex(tr(0, 3).raw), hex(want_x)) << "sprite " << i + 1 << " t=" << t;
            ASSERT_EQ(hex(tr(1, 3).raw), hex(want_y)) << "sprite " << i + 1 << " t=" << t;
            ASSERT_EQ(tr(2, 3).raw, 0);
            // And roughly the true curve while the angles are small.
            if (t < 5000) {
                EXPECT_NEAR(to_double(tr(0, 3)), 160 + e.x_amp * std::sin((t + e.x_off) / double(e.x_div)), 0.5);
                const double yr = (t + e.y_off) / double(e.y_div);
                EXPECT_NEAR(to_double(tr(1, 3)), 120 + e.y_amp * (e.y_cos ? std::cos(yr) : std::sin(yr)), 1.0);
            }
        }
    }
    // sin(0) is exactly 0: sprite 1 starts at the screen's centre.
    const mat4x16 at0 = sprite_translation(sprite_motion[0], 0);
    EXPECT_EQ(hex(at0(0, 3).raw), hex(0xa00000));
    EXPECT_EQ(hex(at0(1, 3).raw), hex(0x780000));
}

TEST(Scene5Motion, SpinAnglesIgnoreTheOffsets)
{
    // 25, 33.3 and 50 degrees per second from the absolute clock.
    EXPECT_EQ(spin_angle(sprite_motion[0], 3000).raw, 75 * 65536);
    EXPECT_EQ(spin_angle(sprite_motion[1], 3000).raw, 100 * 65536);
    EXPECT_EQ(spin_angle(sprite_motion[2], 3000).raw, 150 * 65536);
    EXPECT_EQ(spin_angle(sprite_motion[1], 1000).raw, static_cast<int32_t>(1000.0f / 30.0f * 65536.0f));
    EXPECT_EQ(spin_angle(sprite_motion[2], 0).raw, 0);
}

TEST(Scene5Motion, FarClockSaturatesAsTheHandheldDoes)
{
    // Past the 16.16 range the angles saturate, as the handheld's float to
    // int conversion does: the spin of sprite 3 an hour on, and the centre
    // arguments near the end of the 32-bit clock.
    EXPECT_EQ(hex(spin_angle(sprite_motion[2], 3600000).raw), hex(0x7fffffff));
    EXPECT_EQ(hex(spin_angle(sprite_motion[0], 0xffffffffu).raw), hex(0x7fffffff));
    const uint32_t t = 4000000000u;
    const mat4x16 tr = sprite_translation(sprite_motion[0], t);
    EXPECT_EQ(hex(tr(0, 3).raw), hex(0xa00000 + 125 * fixsin16(0x7fffffff)));
    EXPECT_EQ(hex(tr(1, 3).raw), hex(0x780000 + 100 * fixsin16(0x7fffffff)));
    // Still exact just inside the range: 655359 ms / 20 in 16.16 degrees.
    EXPECT_EQ(spin_angle(sprite_motion[2], 655359).raw,
              static_cast<int32_t>(655359.0f / 20.0f * 65536.0f));
}

// Each corner lands where the composition in double puts it: the quad's
// corner turned by the spin rotation about its own centre, moved to the
// sprite's centre, and mapped by the projection (the matrices as the
// builders make them, tested with the math library). Turning about the
// screen's origin instead, or by the inverse rotation, misses by many
// pixels; the tolerance of 0.005 (under half a pixel) covers the products
// in 16.16, where the projection's scale of 2 / 320 is only 409 raw units
// and one unit lost in a product moves a corner by a sixth of a pixel.
TEST(Scene5Motion, CornersLandOnTheQuadTurnedAboutTheSpritesCentre)
{
    const mat4x16 p = sprite_projection();
    VertexShader vs;
    for (uint32_t t = 0; t < 200000; t += 997) {
        for (int i = 0; i < 3; ++i) {
            const SpriteMotion& m = sprite_motion[i];
            const mat4x16 tr = sprite_translation(m, t);  // the centre, tested above
            const mat4x16 r = rotation_matrix(spin_angle(m, t), vec3x16(0.0f, 0.0f, 1.0f));
            auto at = [](const mat4x16& mat, int row, int col) { return mat(row, col).raw / 65536.0; };
            vs.mvp = sprite_mvp(p, m, t);
            for (int c = 0; c < 4; ++c) {
                const double qx = vertex_data[4 * c] / 65536.0, qy = vertex_data[4 * c + 1] / 65536.0;
                const double x = at(tr, 0, 3) + at(r, 0, 0) * qx + at(r, 0, 1) * qy;
                const double y = at(tr, 1, 3) + at(r, 1, 0) * qx + at(r, 1, 1) * qy;
                swr::Rasterizer::Vertex out{};
                vs.shade_vertex(&vertex_data[4 * c], out);
                ASSERT_NEAR(out.x / 65536.0, at(p, 0, 0) * x + at(p, 0, 3), 0.005) << "t=" << t << " sprite " << i + 1 << " corner " << c;
                ASSERT_NEAR(out.y / 65536.0, at(p, 1, 1) * y + at(p, 1, 3), 0.005) << "t=" << t << " sprite " << i + 1 << " corner " << c;
                ASSERT_EQ(out.w, 0x10000);  // orthographic: w stays 1.0
                ASSERT_EQ(out.varyings[0], vertex_data[4 * c + 2] << 8);
                ASSERT_EQ(out.varyings[1], vertex_data[4 * c + 3] << 8);
                for (int v = 2; v < 8; ++v)
                    ASSERT_EQ(out.varyings[v], 0);
            }
        }
    }
}

TEST(Scene5Motion, QuadIsTheIntegerSquare)
{
    const int32_t want[16] = {
        static_cast<int32_t>(0xff800000u), static_cast<int32_t>(0xff800000u), 0, 0,
        0x7f0000, static_cast<int32_t>(0xff800000u), 0x10000, 0,
        0x7f0000, 0x7f0000, 0x10000, 0x10000,
        static_cast<int32_t>(0xff800000u), 0x7f0000, 0, 0x10000,
    };
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(hex(static_cast<uint32_t>(vertex_data[i])), hex(static_cast<uint32_t>(want[i]))) << i;
}

// ---------------------------------------------------------------------------
// Block shader and renderer

uint16_t& px(SDL_Surface* s, int x, int y)
{
    return static_cast<uint16_t*>(s->pixels)[y * s->w + x];
}

class Scene5Shader : public ::testing::Test {
protected:
    void SetUp() override
    {
        screen = demo_test::rgb565_surface(320, 240);
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->pitch, 640);
        holder = new demo::SurfaceHolder(demo_test::rgb565_surface(256, 256));
        ASSERT_NE(holder->surface, nullptr);
        ASSERT_EQ(holder->surface->pitch, 512);
        shader.texture = holder;
    }
    void TearDown() override
    {
        delete holder;
        SDL_FreeSurface(screen);
        screen = nullptr;
    }

    demo::SurfaceHolder* holder = nullptr;
    BlockShader shader;
};

TEST_F(Scene5Shader, TexelZeroIsTransparentAndTheDarkestBlueBlends)
{
    SDL_Surface* tex = holder->surface;
    SDL_FillRect(tex, nullptr, 0);
    px(tex, 3, 5) = 0x0001;
    px(tex, 0, 0) = 0x0841;
    px(tex, 255, 255) = 0x8410;
    px(tex, 7, 9) = 0x0020;

    struct Case {
        int32_t u, v;        // 24 fraction bits
        uint16_t texel;      // the texel they must read
        uint16_t dst, want;  // destination before and after
    } cases[] = {
        {3 << 16, 5 << 16, 0x0001, 0x1234, 0x1235},                  // 0x0001 is blended
        {(3 << 16) | 0xffff, (5 << 16) | 0x8000, 0x0001, 0x001f, 0x001f},  // fraction ignored; blue stays 31
        {4 << 16, 5 << 16, 0x0000, 0xbeef, 0xbeef},                  // texel 0: unchanged
        {0x1000000, 0x1000000, 0x0841, 0x1082, 0x18c3},              // u = v = 1.0 read texel (0, 0)
        {-(1 << 16), -(1 << 16), 0x8410, 0x8410, 0xffdf},            // negative wraps to 255
        {0x7000000 | (7 << 16), 0x3000000 | (9 << 16), 0x0020, 0x07e0, 0x07c0},  // bits above 23 ignored
    };

    swr::Rasterizer::FragmentData frag[8][8] = {};
    bool mask[8][8] = {};
    const int bx = 200, by = 104;
    for (int i = 0; i < 6; ++i) {
        frag[i][i].varyings[0] = cases[i].u;
        frag[i][i].varyings[1] = cases[i].v;
    }
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (x != y || x >= 6)  // the rest read texel (0, 0) but are masked off
                mask[y][x] = true;
    SDL_FillRect(screen, nullptr, 0x4208);
    for (int i = 0; i < 6; ++i)
        px(screen, bx + i, by + i) = cases[i].dst;

    shader.block<false>(frag, mask, bx, by);

    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(hex(px(screen, bx + i, by + i)), hex(cases[i].want)) << "case " << i;
    int changed = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            if (!(x - bx == y - by && x - bx >= 0 && x - bx < 6) && px(screen, x, y) != 0x4208)
                ++changed;
    EXPECT_EQ(changed, 0) << "masked or outside pixels were written";

    // A full block ignores the mask and writes all 64 pixels: the diagonal
    // reads the cases' texels, every other pixel texel (0, 0).
    shader.block<true>(frag, mask, 0, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const uint16_t texel = (x == y && x < 6) ? cases[x].texel : 0x0841;
            const uint16_t want = texel != 0 ? sadd(texel, 0x4208) : 0x4208;
            EXPECT_EQ(hex(px(screen, x, y)), hex(want)) << "(" << x << ", " << y << ")";
        }
    EXPECT_EQ(hex(px(screen, 8, 0)), hex(0x4208));  // beyond the block
    EXPECT_EQ(hex(px(screen, 0, 8)), hex(0x4208));
}

// Draws the sprite quad through the renderer with a chosen clip-space matrix.
// The texture encodes each texel's own position (row << 8 | column), and on a
// black screen sadd(texel, 0) is the texel, so every drawn pixel shows the
// texture coordinates that reached it.
std::vector<uint16_t> draw_quad(BlockShader& shader, const mat4x16& mvp)
{
    SDL_FillRect(screen, nullptr, 0);
    swr::Renderer renderer;
    renderer.clip_rect(0, 0, 320, 240);
    renderer.viewport(0, 0, 320, 240);
    VertexShader vs;
    vs.mvp = mvp;
    renderer.vertex_shader(&vs);
    renderer.rasterizer.block_shader(&shader);
    renderer.varying_count = BlockShader::varying_count;
    renderer.vertex_attrib_pointer(0, VERTEX_STRIDE, vertex_data);
    int quad_indices[6] = {0, 1, 2, 0, 2, 3};
    renderer.draw_triangles(6, quad_indices);
    const uint16_t* p = static_cast<const uint16_t*>(screen->pixels);
    return std::vector<uint16_t>(p, p + 320 * 240);
}

TEST_F(Scene5Shader, SpriteCutAtTheLeftEdgeKeepsItsTextureCoordinates)
{
    SDL_Surface* tex = holder->surface;
    for (int j = 0; j < 256; ++j)
        for (int i = 0; i < 256; ++i)
            px(tex, i, j) = static_cast<uint16_t>((j << 8) | i);

    // Scale 1/256 (exact in 16.16): the quad is half of clip space wide. The
    // whole sprite sits at the screen's centre; the cut one is exactly 160
    // pixels (a multiple of the block size) further left, across x = -w.
    mat4x16 m = mat4x16::identity();
    m(0, 0) = fix16::from_raw(256);
    m(1, 1) = fix16::from_raw(256);
    const std::vector<uint16_t> whole_sprite = draw_quad(shader, m);
    m(0, 3) = fix16::from_raw(-0x10000);
    const std::vector<uint16_t> cut = draw_quad(shader, m);

    int visible = 0, exact = 0;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            const uint16_t got = cut[y * 320 + x];
            if (x >= 160) {
                ASSERT_EQ(got, 0) << "pixel (" << x << ", " << y << ") drawn right of the cut sprite";
                continue;
            }
            const uint16_t want = whole_sprite[y * 320 + x + 160];
            ASSERT_EQ(got != 0, want != 0) << "coverage differs at (" << x << ", " << y << ")";
            if (got == 0)
                continue;
            ++visible;
            const int du = (got & 255) - (want & 255), dv = (got >> 8) - (want >> 8);
            ASSERT_LE(std::abs(du), 1) << "u at (" << x << ", " << y << "): " << hex(got) << " vs " << hex(want);
            ASSERT_LE(std::abs(dv), 1) << "v at (" << x << ", " << y << "): " << hex(got) << " vs " << hex(want);
            if (got == want)
                ++exact;
        }
    }
    // The left half of the sprite is gone: about 80 x 120 pixels remain, and
    // the first visible column reads the middle of the texture.
    EXPECT_GT(visible, 79 * 119);
    EXPECT_LT(visible, 81 * 121);
    EXPECT_GT(exact, visible * 9 / 10);
    const uint16_t left = cut[120 * 320 + 0];
    EXPECT_NEAR(left & 255, 128, 1) << hex(left);
    // Row 0 of the texture (v = 0) lies along the lower edge (row 180 of the
    // screen), row 255 along the upper one (from row 61).
    const uint16_t low = whole_sprite[179 * 320 + 160];
    EXPECT_LE(low >> 8, 3) << hex(low);
    const uint16_t high = whole_sprite[61 * 320 + 160];
    EXPECT_GE(high >> 8, 253) << hex(high);
}

// Both texture coordinates reach the vertices clipping makes: texel (37, 90)
// added to black everywhere.
TEST(Scene5Blend, ClippedTriangleOfOneTexelStaysOneTexel)
{
    screen = demo_test::rgb565_surface(320, 240);
    demo::SurfaceHolder texture(demo_test::distinct_texel_surface(STAR_TEXTURE_SIZE, STAR_TEXTURE_SIZE));
    BlockShader bs;
    bs.texture = &texture;
    EXPECT_TRUE(demo_test::keeps_one_colour_when_clipped(bs, screen, {(37 << 16) + 0x8000, (90 << 16) + 0x8000}));
    SDL_FreeSurface(screen);
    screen = nullptr;
}

}  // namespace
