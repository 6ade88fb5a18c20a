// The crystal scene's pieces: the vertex table, the per-vertex lighting, the
// colour block shader and the noise background.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "demo/scenes/crystal.h"
#include "scene_driver.h"
#include "clipped_draw.h"
#include "test_support.h"

namespace {

float* converted_table()
{
    return demo_test::converted_once(vertex_data, CRYSTAL_RECORDS * CRYSTAL_RECORD_WORDS);
}

double value(int record, int i)
{
    return demo::table_word(converted_table(), record * 6 + i) / 65536.0;
}

TEST(CrystalTable, RecordsFollowTheFacesInStorageOrder)
{
    // Vertex names per record: E0 ... E5 on the equator, T and B the apexes.
    const char* order[36] = {"E0", "T", "E1", "E1", "T", "E2", "E2", "T", "E3", "E3", "T", "E4",
                             "E4", "T", "E5", "T",  "E0", "E5", "B", "E0", "E1", "E2", "B", "E1",
                             "E3", "B", "E2", "E4", "B", "E3", "E5", "B", "E4", "E0", "B", "E5"};
    const double deg = M_PI / 180.0;
    for (int i = 0; i < 36; ++i) {
        const std::string name = order[i];
        double want[3] = {0, 0, name == "T" ? 2.0 : -2.0};
        if (name[0] == 'E') {
            const int k = name[1] - '0';
            want[0] = std::cos((45 - 60 * k) * deg);
            want[1] = std::sin((45 - 60 * k) * deg);
            want[2] = 0;
        }
        // Face normals: normalize(cos m / cos 30, sin m / cos 30, +-1/2),
        // m = 15 - 60k, upper faces first.
        const int face = i / 3, k = face % 6;
        const double m = (15 - 60 * k) * deg, c30 = std::cos(30 * deg);
        double n[3] = {std::cos(m) / c30, std::sin(m) / c30, face < 6 ? 0.5 : -0.5};
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(value(i, j), want[j], 0.00003) << "record " << i << " (" << name << ")";
            EXPECT_NEAR(value(i, 3 + j), n[j] / len, 0.00003) << "record " << i << " normal";
        }
    }
}

TEST(CrystalTable, FacesWindCounterClockwiseAroundTheirNormals)
{
    for (int t = 0; t < 12; ++t) {
        double p[3][3];
        for (int v = 0; v < 3; ++v)
            for (int j = 0; j < 3; ++j)
                p[v][j] = value(3 * t + v, j);
        const double a[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const double b[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        for (int v = 0; v < 3; ++v) {
            const double d = c[0] * value(3 * t + v, 3) + c[1] * value(3 * t + v, 4) + c[2] * value(3 * t + v, 5);
            const double cl = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
            EXPECT_GT(d / cl, 0.999) << "triangle " << t;  // the normal is the face's
        }
    }
    for (int i = 0; i < CRYSTAL_RECORDS; ++i) {
        ASSERT_EQ(index_data.v[i], i);
    }
}

using demo_test::raw;
using demo_test::raw3;

TEST(CrystalLighting, ConstantsAndNormalisedLights)
{
    VertexShader vs;
    set_lighting(vs);
    EXPECT_EQ(vs.material, raw3(0xcccc, 0xcccc, 0xcccc));
    EXPECT_EQ(vs.ambient, raw3(0x4ccc, 0x4ccc, 0x4ccc));
    EXPECT_EQ(vs.lights[0].light_color, raw3(0x8000, 0x8000, 0x8000));
    EXPECT_EQ(vs.lights[1].light_color, raw3(0x4ccc, 0x4ccc, 0x4ccc));
    const int32_t c = fixrsqrt16(24 << 16), c2 = fixrsqrt16(51 << 16);
    EXPECT_EQ(vs.lights[0].light_dir, raw3(-4 * c, 2 * c, -2 * c));
    EXPECT_EQ(vs.lights[1].light_dir, raw3(5 * c2, 5 * c2, c2));
}

swr::Rasterizer::Vertex shade(const VertexShader& vs, const int32_t (&record)[6])
{
    swr::Rasterizer::Vertex out{};
    vs.shade_vertex(record, out);
    return out;
}

// A shader with identity matrices, no ambient and no second light.
VertexShader plain_shader()
{
    VertexShader vs;
    vs.model = mat4x16::identity();
    vs.viewproj = mat4x16::identity();
    vs.material = raw3(0x10000, 0x10000, 0x10000);
    vs.ambient = raw3(0, 0, 0);
    vs.lights[0] = {raw3(0, 0, -0x10000), raw3(0, 0, 0)};
    vs.lights[1] = {raw3(0, 0, -0x10000), raw3(0, 0, 0)};
    return vs;
}

TEST(CrystalLighting, ChannelsAboveOneClampToExactlyOne)
{
    VertexShader vs = plain_shader();
    vs.material = raw3(0x10000, 0x10000, 0x8000);
    vs.ambient = raw3(0x8000, 0x8000, 0x8000);
    vs.lights[0].light_color = raw3(0x10000, 0x4000, 0);
    // acc = (0.5, 0.5, 0.25) + (1, 0.25, 0) = (1.5, 0.75, 0.25); times the
    // material (1.5, 0.75, 0.125): red clamps to 1.0.
    const auto out = shade(vs, {0x10000, 0x20000, 0x30000, 0, 0, 0x10000});
    EXPECT_EQ(out.varyings[0], 0x1000000);
    EXPECT_EQ(out.varyings[1], 0xc00000);
    EXPECT_EQ(out.varyings[2], 0x200000);
    for (int i = 3; i < 8; ++i) {
        EXPECT_EQ(out.varyings[i], 0);
    }
    EXPECT_EQ(out.x, 0x10000);
    EXPECT_EQ(out.y, 0x20000);
    EXPECT_EQ(out.z, 0x30000);
    EXPECT_EQ(out.w, 0x10000);
    // 255 red, 192 green, 32 blue.
    EXPECT_EQ(BlockShader::rgb565(out.varyings), 0xfe04);
    const int32_t full[3] = {0x1000000, 0x1000000, 0x1000000};
    EXPECT_EQ(BlockShader::rgb565(full), 0xffff);
}

TEST(CrystalLighting, FaceTurnedFromBothLightsShowsAmbientAlone)
{
    VertexShader vs;
    set_lighting(vs);
    vs.model = mat4x16::identity();
    vs.viewproj = mat4x16::identity();
    // +y faces away from light 1 (lit from (4, -2, 2)) and from light 2 (lit
    // from (-5, -5, -1)). 0.8 x 0.8 x 0.3 in 16.16 products: 0x3125 = 0.19197.
    const auto out = shade(vs, {0, 0, 0, 0, 0x10000, 0});
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(out.varyings[i], 0x312500) << std::hex << out.varyings[i];
    }
    // Lit by light 1 head on: ambient plus 0.5 x 0.8 in each channel.
    const auto lit = shade(vs, {0, 0, 0, vs.lights[0].light_dir.x.raw * -1,
                                vs.lights[0].light_dir.y.raw * -1, vs.lights[0].light_dir.z.raw * -1});
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(lit.varyings[i] / double(1 << 24), 0.192 + 0.4, 0.002);
    }
}

TEST(CrystalLighting, DirectionIsNegatedBeforeTheProducts)
{
    // (-dir.x) n.x and -(dir.x n.x) differ by one unit here: 0x10001 x 0x8001
    // is 0x8001.8001, which rounds down to 0x8001 while its negation rounds
    // down to -0x8002.
    VertexShader vs = plain_shader();
    vs.lights[0] = {raw3(-0x10001, 0, 0), raw3(0x10000, 0x10000, 0x10000)};
    const auto out = shade(vs, {0, 0, 0, 0x8001, 0, 0});
    EXPECT_EQ(out.varyings[0], 0x8001 << 8) << std::hex << out.varyings[0];
}

TEST(CrystalBlock, ChannelsClampTo8Bits)
{
    struct Case {
        int32_t varying;
        int channel;
    } cases[] = {
        {-1, 0},  // interpolated slightly below 0
        {INT_MIN, 0},  {0, 0},        {0xffff, 0},       {0x10000, 1},      {0x7fffff, 127},
        {0xff0000, 255}, {0xffffff, 255}, {0x1000000, 255}, {0x1ffffff, 255}, {INT_MAX, 255},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BlockShader::channel(c.varying), c.channel) << std::hex << "0x" << c.varying;
    }
    const int32_t negative[3] = {-5, 0x800000, -0x10000};
    EXPECT_EQ(BlockShader::rgb565(negative), (128 >> 2) << 5);  // green 128 alone
}

TEST(CrystalBlock, MaskedPixelsAreLeftAlone)
{
    screen = demo_test::rgb565_surface(320, 240);
    SDL_FillRect(screen, nullptr, 0x1234);
    swr::Rasterizer::FragmentData frag[8][8];
    bool mask[8][8];
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            frag[r][c].varyings[0] = 0x1000000;
            frag[r][c].varyings[1] = 0;
            frag[r][c].varyings[2] = -1;
            mask[r][c] = c > r;
        }
    }
    BlockShader bs;
    bs.block<false>(frag, mask, 8, 16);
    const auto* px = static_cast<const uint16_t*>(screen->pixels);
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            EXPECT_EQ(px[(16 + r) * 320 + 8 + c], mask[r][c] ? 0x1234 : 0xf800) << c << "," << r;
        }
    }
    SDL_FreeSurface(screen);
    screen = nullptr;
}

TEST(CrystalNoise, GreyPerLevel)
{
    EXPECT_EQ(noise_grey(0), 0x0000);
    EXPECT_EQ(noise_grey(1), 0x0020);
    EXPECT_EQ(noise_grey(2), 0x0841);
    EXPECT_EQ(noise_grey(62), 0xffdf);
    EXPECT_EQ(noise_grey(63), 0xffff);
}

TEST(CrystalNoise, RunsStopAtTheLastPixel)
{
    // Run j has level j (masked to 6 bits) and length 1 for j = 0, 2 after:
    // 1 + 2 x 65535 pixels leave one pixel for run 65536, which stops there.
    int calls = 0;
    auto script = [&calls] {
        const int call = calls++;
        const int run = call / 2;
        if (call % 2 == 0)
            return run + 64;     // & 63 gives run % 64
        return run == 0 ? 4 : 7;  // % 2 + 1 gives 1, then 2
    };
    std::vector<uint16_t> image(NOISE_PIXELS + 8, 0xdead);
    fill_noise(image.data(), NOISE_WIDTH, script);
    EXPECT_EQ(calls, 2 * 65537);
    EXPECT_EQ(image[0], noise_grey(0));
    for (int p = 1; p < NOISE_PIXELS; ++p) {
        const int run = (p - 1) / 2 + 1;
        ASSERT_EQ(image[p], noise_grey(run % 64)) << "pixel " << p;
    }
    for (int p = NOISE_PIXELS; p < NOISE_PIXELS + 8; ++p) {
        EXPECT_EQ(image[p], 0xdead);
    }
}

// The image, worked out here run by run from the rand() values: a grey level
// from the first call, a run of 1 or 2 pixels from the second, in row order
// over rows of 512 pixels, the last run cut at the image's end. Exactly
// those calls are used: the scenes after this one see the rand() values
// that follow.
TEST(CrystalNoise, ImageIsRunsOfGreysDrawnFromRandInOrder)
{
    demo_test::open_headless_display();
    std::srand(4242);
    Noise noise;
    const int next_after_image = std::rand();
    ASSERT_EQ(noise.surface->w, NOISE_WIDTH);
    ASSERT_EQ(noise.surface->h, NOISE_HEIGHT);

    std::srand(4242);
    std::vector<uint16_t> want;
    while (want.size() < 512u * 256u) {
        const int level = std::rand() & 63;
        const int run = std::rand() % 2 + 1;
        for (int i = 0; i < run && want.size() < 512u * 256u; ++i) {
            want.push_back(noise_grey(level));
        }
    }
    EXPECT_EQ(std::rand(), next_after_image) << "the image used another number of rand() values";

    SDL_LockSurface(noise.surface);
    for (int y = 0; y < 256; ++y) {
        const auto* row = reinterpret_cast<const uint16_t*>(
            static_cast<const unsigned char*>(noise.surface->pixels) + y * noise.surface->pitch);
        for (int x = 0; x < 512; ++x) {
            ASSERT_EQ(row[x], want[static_cast<std::size_t>(y) * 512 + x]) << "pixel (" << x << ", " << y << ")";
        }
    }
    SDL_UnlockSurface(noise.surface);
}

// The noise image replaced by a pattern that tells its pixels apart.
uint16_t pattern(int x, int y) { return static_cast<uint16_t>((x * 7 + y * 3) & 0x7fff); }

TEST(CrystalNoise, TilesFromTheOrigin)
{
    demo_test::open_headless_display();
    Noise noise;
    auto* img = static_cast<uint16_t*>(noise.surface->pixels);
    for (int y = 0; y < NOISE_HEIGHT; ++y)
        for (int x = 0; x < NOISE_WIDTH; ++x)
            img[y * NOISE_WIDTH + x] = pattern(x, y);

    SDL_Surface* target = demo_test::rgb565_surface(320, 240);
    const uint16_t untouched = 0xffff;  // never in the pattern
    struct Case {
        int x0, y0;
    } cases[] = {
        {1, 1},        // column 0 and row 0 keep what they held
        {1, -100},     // column 0 only
        {0, 0},        // one blit
        {-192, -16},   // one blit still covers everything
        {-193, -16},   // a second column at x = 319
        {-192, -17},   // a second row at y = 239
        {-510, -254},  // four blits
    };
    for (const Case& c : cases) {
        SDL_FillRect(target, nullptr, untouched);
        noise.draw_at(target, c.x0, c.y0);
        const auto* px = static_cast<const uint16_t*>(target->pixels);
        int wrong = 0;
        for (int y = 0; y < 240; ++y) {
            for (int x = 0; x < 320; ++x) {
                const bool covered = x >= c.x0 && y >= c.y0;
                const uint16_t want = covered ? pattern((x - c.x0) % 512, (y - c.y0) % 256) : untouched;
                if (px[y * 320 + x] != want && wrong++ == 0) {
                    ADD_FAILURE() << "origin (" << c.x0 << ", " << c.y0 << "): pixel (" << x << ", " << y
                                  << ") is 0x" << std::hex << px[y * 320 + x] << ", want 0x" << want;
                }
            }
        }
    }

    // draw takes x0, then y0, from rand.
    std::srand(77);
    const int x0 = 1 - std::rand() % 512;
    const int y0 = 1 - std::rand() % 256;
    SDL_Surface* other = demo_test::rgb565_surface(320, 240);
    SDL_FillRect(target, nullptr, untouched);
    SDL_FillRect(other, nullptr, untouched);
    std::srand(77);
    noise.draw(target);
    noise.draw_at(other, x0, y0);
    EXPECT_EQ(0, std::memcmp(target->pixels, other->pixels, 320 * 240 * 2));
    SDL_FreeSurface(other);
    SDL_FreeSurface(target);
}

// The three colour channels all reach the vertices clipping makes.
TEST(CrystalBlock, ClippedTriangleOfOneColourStaysOneColour)
{
    screen = demo_test::rgb565_surface(320, 240);
    BlockShader bs;
    EXPECT_TRUE(demo_test::keeps_one_colour_when_clipped(bs, screen, {0x8c8000, 0x4c8000, 0xcc8000}));
    SDL_FreeSurface(screen);
    screen = nullptr;
}

}  // namespace
