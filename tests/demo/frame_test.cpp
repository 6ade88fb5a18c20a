// The frame every scene shares: wipe, transitions, end test, frame-rate
// report, average line, table conversion and image loading.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "demo/frame.h"
#include "scene_driver.h"
#include "test_support.h"

namespace {

using demo::WipeForm;

std::vector<int> sides(WipeForm form, uint32_t e)
{
    std::vector<int> s;
    for (int x = 0; x < 320; x += 16) {
        s.push_back(demo::wipe_side(form, x, e));
    }
    return s;
}

TEST(SquareWipe, SidesPerColumn)
{
    const std::vector<int> none(20, 0), full(20, 16);
    struct Case {
        WipeForm form;
        uint32_t e;
        std::vector<int> expected;
    } cases[] = {
        {WipeForm::closing, 0, none},
        {WipeForm::closing, 15, none},
        {WipeForm::closing, 16, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {WipeForm::closing, 500, {16, 15, 14, 13, 13, 12, 11, 10, 9, 8, 8, 7, 6, 5, 4, 3, 3, 2, 1, 0}},
        {WipeForm::closing, 985, full},
        {WipeForm::closing, 1000, full},
        {WipeForm::closing, 0xffffffffu, full},
        {WipeForm::opening, 0, full},
        {WipeForm::opening, 15, full},
        {WipeForm::opening, 16, {15, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16}},
        {WipeForm::opening, 500, {0, 1, 2, 3, 3, 4, 5, 6, 7, 8, 8, 9, 10, 11, 12, 13, 13, 14, 15, 16}},
        {WipeForm::opening, 985, none},
        {WipeForm::opening, 999, none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sides(c.form, c.e), c.expected)
            << (c.form == WipeForm::closing ? "closing" : "opening") << " e=" << c.e;
    }
}

// Counts the black pixels of one 16 x 16 cell along its first row and column
// that a square covers, after wiping a white surface.
struct WipedCell {
    int first_x = -1, last_x = -1, first_y = -1, last_y = -1;
};

WipedCell wipe_white_cell(WipeForm form, uint32_t e, int cell_x)
{
    SDL_Surface* s = demo_test::rgb565_surface(320, 240);
    SDL_FillRect(s, nullptr, 0xffff);
    demo::square_wipe(s, form, e);
    WipedCell c;
    const auto* px = static_cast<const uint16_t*>(s->pixels);
    const int row_len = s->pitch / 2;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            if (px[y * row_len + cell_x + x] == 0) {
                if (c.first_x < 0 || x < c.first_x) c.first_x = x;
                if (x > c.last_x) c.last_x = x;
                if (c.first_y < 0 || y < c.first_y) c.first_y = y;
                if (y > c.last_y) c.last_y = y;
            }
        }
    }
    SDL_FreeSurface(s);
    return c;
}

TEST(SquareWipe, SquaresAreCentredInTheirCells)
{
    // Opening at e = 16: the leftmost column has side 15, covering 1..15.
    const WipedCell fifteen = wipe_white_cell(WipeForm::opening, 16, 0);
    EXPECT_EQ(fifteen.first_x, 1);
    EXPECT_EQ(fifteen.last_x, 15);
    EXPECT_EQ(fifteen.first_y, 1);
    EXPECT_EQ(fifteen.last_y, 15);
    // Closing at e = 16: side 1 covers pixel 8 of the cell.
    const WipedCell one = wipe_white_cell(WipeForm::closing, 16, 0);
    EXPECT_EQ(one.first_x, 8);
    EXPECT_EQ(one.last_x, 8);
    EXPECT_EQ(one.first_y, 8);
    EXPECT_EQ(one.last_y, 8);
    // The next column has side 0 and stays white.
    EXPECT_EQ(wipe_white_cell(WipeForm::closing, 16, 16).first_x, -1);
}

TEST(FpsReport, StaysOnItsGridAndMultipliesTheCount)
{
    uint32_t now = 0;
    static uint32_t* clock;
    clock = &now;
    demo::set_clock_for_testing([] { return *clock; });

    testing::internal::CaptureStdout();
    demo::FpsReport report;
    // First frame ends at 100: the grid starts there.
    for (uint32_t t : {100u, 600u, 1099u, 1100u}) {
        now = t;
        demo::fps_report(report, 1000, 1);
    }
    // Frames slower than the period report on consecutive frames until the
    // grid catches up with the clock.
    for (uint32_t t : {4500u, 4600u, 4700u, 4800u}) {
        now = t;
        demo::fps_report(report, 1000, 1);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "   4 fps\n   1 fps\n   1 fps\n   1 fps\n");
    EXPECT_EQ(report.fpst, 4100u);

    testing::internal::CaptureStdout();
    demo::FpsReport doubled;
    for (uint32_t t : {0u, 100u, 200u, 500u, 999u, 1000u}) {
        now = t;
        demo::fps_report(doubled, 500, 2);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "   8 fps\n   4 fps\n");
    demo::set_clock_for_testing(nullptr);
}

TEST(ConvertToFixed, TruncatesTowardZeroInPlace)
{
    float table[] = {1.0f, -1.0f, 0.5f, 1.0f / 65536.0f, -1.0f / 65536.0f,
                     0.99999f / 65536.0f, -1.5f / 65536.0f, 100.25f, -0.000001f};
    const int32_t expected[] = {0x10000, -0x10000, 0x8000, 1, -1, 0, -1, 0x644000, 0};
    demo::convert_to_fixed(table, 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(demo::table_word(table, i), expected[i]) << "element " << i;
    }
}

// The bytes of a file, and a file made of bytes.
std::vector<unsigned char> file_bytes(const std::string& path)
{
    std::vector<unsigned char> bytes;
    if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
        for (int c; (c = std::fgetc(in)) != EOF;) {
            bytes.push_back(static_cast<unsigned char>(c));
        }
        std::fclose(in);
    }
    return bytes;
}

void write_file(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
}

uint32_t big_endian32(const unsigned char* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// Offset of the first chunk of the given type in a PNG (its length field).
std::size_t chunk_at(const std::vector<unsigned char>& png, const char* type)
{
    for (std::size_t pos = 8; pos + 12 <= png.size(); pos += 12 + big_endian32(&png[pos])) {
        if (std::memcmp(&png[pos + 4], type, 4) == 0) {
            return pos;
        }
    }
    return png.size();
}

enum class Use { splash, background, texture };

// What a scene's load refuses: the same checks the start-up makes, for a
// file that changed after it. Each refusal is the one line "demo: <path>:
// <why>", none of libpng's, and status 2; alarm() turns a load that blocks
// into a failure.
TEST(LoadImage, RefusesWhatItCannotUse)
{
    demo_test::open_headless_display();
    char dir_template[] = "/tmp/load_image_test.XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    const std::string dir = dir_template;
    const std::string fifo = dir + "/fifo.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The splash with a header that declares 16000 x 16000.
    const std::string huge = dir + "/huge.png";
    std::vector<unsigned char> bytes = file_bytes("data/splash.png");
    ASSERT_GT(bytes.size(), 33u);
    const unsigned char size[8] = {0, 0, 0x3e, 0x80, 0, 0, 0x3e, 0x80};
    std::copy(size, size + 8, bytes.begin() + 16);
    write_file(huge, bytes);
    // The tunnel texture with one bit of its image data's CRC flipped.
    const std::string damaged = dir + "/damaged.png";
    bytes = file_bytes("data/tunnel.png");
    const std::size_t idat = chunk_at(bytes, "IDAT");
    ASSERT_LT(idat, bytes.size());
    bytes[idat + 8 + big_endian32(&bytes[idat]) + 3] ^= 1;
    write_file(damaged, bytes);

    struct Case {
        std::string path;
        Use use;
        int texture_size;
        std::string message;
    };
    const Case cases[] = {
        {"data/no-such-image.png", Use::splash, 0, "No such file or directory"},
        {"data", Use::splash, 0, "is not a regular file"},
        {fifo, Use::splash, 0, "is not a regular file"},
        {fifo, Use::texture, 128, "is not a regular file"},
        {huge, Use::splash, 0, "is 16000x16000, larger than the 320x240 screen"},
        {huge, Use::texture, 256, "is 16000x16000, the texture must be 256x256"},
        {"data/splash.png", Use::texture, 512, "is 320x240, the texture must be 512x512"},
        // Larger than its lookups: drawn sheared before.
        {"data/lava.png", Use::texture, 128, "is 256x256, the texture must be 128x128"},
        {"data/tunnel.png", Use::texture, 256, "is 128x128, the texture must be 256x256"},
        // Smaller than the screen: what it leaves uncovered kept old frames.
        {"data/tunnel.png", Use::background, 0, "is 128x128, the background must be 320x240"},
        // Decoding found it before, after libpng's own line.
        {damaged, Use::texture, 128, "is a damaged PNG image \\(IDAT: CRC error\\)"},
        {damaged, Use::splash, 0, "is a damaged PNG image \\(IDAT: CRC error\\)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " as " + std::to_string(static_cast<int>(c.use)));
        EXPECT_EXIT(
            {
                alarm(10);
                if (c.use == Use::splash) {
                    demo::load_image(c.path.c_str());
                } else if (c.use == Use::background) {
                    demo::load_background(c.path.c_str());
                } else {
                    demo::load_texture(c.path.c_str(), c.texture_size, c.texture_size);
                }
                std::exit(0);
            },
            testing::ExitedWithCode(2), "^demo: " + c.path + ": " + c.message + "\n$");
    }
    unlink(fifo.c_str());
    unlink(huge.c_str());
    unlink(damaged.c_str());
    rmdir(dir.c_str());

    SDL_Surface* t = demo::load_texture("data/tunnel.png", 128, 128);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->pitch, 2 * t->w);
    SDL_FreeSurface(t);
    // The splash may be smaller than the screen.
    SDL_Surface* small = demo::load_image("data/tunnel.png");
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->w, 128);
    SDL_FreeSurface(small);
}

// The background with a transparent colour (a tRNS chunk naming the colour
// of its top-left pixel): SDL_image keys that colour, but the background is
// still copied opaque, pixel for pixel the image without its key, over
// whatever the screen held before.
TEST(LoadBackground, IsCopiedOpaqueEvenWithATransparentColour)
{
    demo_test::open_headless_display();
    std::vector<unsigned char> png = file_bytes("data/background.png");
    ASSERT_GT(png.size(), 33u);
    ASSERT_EQ(png[25], 2) << "the committed background is 8-bit RGB";
    SDL_Surface* plain_rgb = IMG_Load("data/background.png");
    ASSERT_NE(plain_rgb, nullptr);
    ASSERT_EQ(plain_rgb->format->BytesPerPixel, 3);
    const unsigned char* first = static_cast<const unsigned char*>(plain_rgb->pixels);
    Uint8 r, g, b;
    SDL_GetRGB(first[0] | (first[1] << 8) | (first[2] << 16), plain_rgb->format, &r, &g, &b);
    SDL_FreeSurface(plain_rgb);

    unsigned char trns[18] = {0, 0, 0, 6, 't', 'R', 'N', 'S', 0, r, 0, g, 0, b};
    const uLong crc = crc32(0, trns + 4, 10);
    for (int i = 0; i < 4; ++i) {
        trns[14 + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
    }
    png.insert(png.begin() + 33, trns, trns + 18);  // right after the header chunk
    char path_template[] = "/tmp/keyed_background.XXXXXX";
    const int fd = mkstemp(path_template);
    ASSERT_GE(fd, 0);
    close(fd);
    write_file(path_template, png);

    SDL_Surface* keyed_rgb = IMG_Load(path_template);
    ASSERT_NE(keyed_rgb, nullptr);
    EXPECT_TRUE(keyed_rgb->flags & SDL_SRCCOLORKEY) << "the fixture has no transparent colour";
    SDL_FreeSurface(keyed_rgb);

    SDL_Surface* plain = demo::load_background("data/background.png");
    SDL_Surface* keyed = demo::load_background(path_template);
    unlink(path_template);
    EXPECT_EQ(keyed->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA), 0u);
    SDL_Surface* over_black = demo_test::rgb565_surface(320, 240);
    SDL_Surface* over_white = demo_test::rgb565_surface(320, 240);
    SDL_FillRect(over_black, nullptr, 0);
    SDL_FillRect(over_white, nullptr, 0xffff);
    SDL_UpperBlit(plain, nullptr, over_black, nullptr);
    SDL_UpperBlit(keyed, nullptr, over_white, nullptr);
    const auto* want = static_cast<const uint16_t*>(over_black->pixels);
    const auto* got = static_cast<const uint16_t*>(over_white->pixels);
    int differ = 0;
    for (int i = 0; i < 320 * 240; ++i) {
        differ += (want[i] != got[i]);
    }
    EXPECT_EQ(differ, 0) << "pixels of the keyed background not drawn as without the key";
    SDL_FreeSurface(over_black);
    SDL_FreeSurface(over_white);
    SDL_FreeSurface(plain);
    SDL_FreeSurface(keyed);
}

// A scene that draws nothing but a white frame, to watch the loop itself.
SDL_Surface* test_screen;
demo::SceneTiming test_timing;
demo::FpsReport test_report;
uint32_t frames_drawn;

void white_scene()
{
    test_screen = demo::create_screen();
    frames_drawn = 0;
    demo::run_frames(test_screen, test_timing, test_report, [](uint32_t, uint32_t) {
        SDL_FillRect(test_screen, nullptr, 0xffff);
        ++frames_drawn;
    });
    SDL_FreeSurface(test_screen);
}

int black_pixels(const demo_test::Frame& f)
{
    int n = 0;
    for (uint16_t p : f.pixels) n += (p == 0);
    return n;
}

TEST(FrameLoop, TransitionsAndEndTest)
{
    test_timing = {15000, 16000, 1000, 1, false};
    testing::internal::CaptureStdout();
    const auto frames = demo_test::run_scene(
        white_scene, {5000, 5016, 5500, 6000, 20000, 20001, 20016, 21000, 21001});
    const std::string out = testing::internal::GetCapturedStdout();
    // Elapsed: 0, 16, 500, 1000, 15000, 15001, 15016, 16000, 16001 (the
    // last ends it).
    ASSERT_EQ(frames.size(), 9u);
    EXPECT_EQ(black_pixels(frames[0]), 320 * 240);  // opening, e = 0
    // Opening, e = 16: the left column's squares have side 15, all others 16.
    EXPECT_EQ(black_pixels(frames[1]), 15 * (15 * 15 + 19 * 16 * 16));
    EXPECT_GT(black_pixels(frames[2]), 0);          // opening, e = 500
    EXPECT_LT(black_pixels(frames[2]), 320 * 240);
    EXPECT_EQ(black_pixels(frames[3]), 0);          // running
    EXPECT_EQ(black_pixels(frames[4]), 0);          // elapsed = closing time
    EXPECT_EQ(black_pixels(frames[5]), 0);          // closing ramp 1: every side 0
    EXPECT_EQ(black_pixels(frames[6]), 15);         // closing ramp 16: side 1 in column 0
    EXPECT_EQ(black_pixels(frames[7]), 320 * 240);  // at the end time: shown, goes on
    EXPECT_EQ(black_pixels(frames[8]), 320 * 240);  // past the end: shown, black
    EXPECT_EQ(frames_drawn, 9u);
    // Eight frames counted, the final one not; after the last frame the test
    // clock has moved on by an hour.
    char expected[64];
    std::snprintf(expected, sizeof expected, "avg. fps: %f\n",
                  static_cast<double>(8000.0f / static_cast<float>(16001u + 3600000u)));
    EXPECT_NE(out.find(expected), std::string::npos) << out;
    EXPECT_EQ(out.rfind("avg. fps: "), out.size() - std::string(expected).size());
}

TEST(FrameLoop, EndTestBeforeCopyHidesTheLastFrame)
{
    test_timing = {15000, 16000, 1000, 1, true};
    testing::internal::CaptureStdout();
    const auto frames = demo_test::run_scene(white_scene, {0, 16000, 16001});
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(frames_drawn, 3u);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames.back().now, 16000u);
}

// The event arrives while the first frame is shown, in the opening wipe: the
// next frame ends the process before it draws or shows anything.
uint8_t pending_event;

void post_event_at_flip(SDL_Surface*)
{
    std::fputs("shown\n", stderr);
    SDL_Event e{};
    e.type = pending_event;
    SDL_PushEvent(&e);
}

void report_frames_drawn()
{
    std::fprintf(stderr, "drawn %u\n", frames_drawn);
}

TEST(FrameLoop, QuitAndButtonEventsEndTheProcess)
{
    demo_test::open_headless_display();
    test_timing = {15000, 16000, 1000, 1, false};
    for (uint8_t type : {uint8_t(SDL_QUIT), uint8_t(SDL_JOYBUTTONDOWN)}) {
        EXPECT_EXIT(
            {
                pending_event = type;
                std::atexit(report_frames_drawn);
                demo::set_clock_for_testing([]() -> uint32_t { return 500; });
                demo::set_flip_observer_for_testing(post_event_at_flip);
                white_scene();
            },
            testing::ExitedWithCode(1), "^shown\ndrawn 1\n$");
    }
}

// The display wipe reads the clock once for its start, once for the test
// whether to run at all, and once per pass.
std::vector<uint32_t> readings;
std::size_t next_reading;
std::vector<int> display_black;

uint32_t read_next()
{
    return readings[next_reading < readings.size() ? next_reading++ : readings.size() - 1];
}

void count_display_black(SDL_Surface* display)
{
    int n = 0;
    SDL_LockSurface(display);
    for (int y = 0; y < 240; ++y) {
        const auto* row = reinterpret_cast<const uint16_t*>(
            static_cast<const unsigned char*>(display->pixels) + y * display->pitch);
        for (int x = 0; x < 320; ++x) n += (row[x] == 0);
    }
    SDL_UnlockSurface(display);
    display_black.push_back(n);
}

TEST(DisplayWipe, PassesUntilTheDisplayIsBlack)
{
    demo_test::open_headless_display();
    int at500 = 0;
    for (int x = 0; x < 320; x += 16) {
        const int side = demo::wipe_side(WipeForm::closing, x, 500);
        at500 += 15 * side * side;
    }
    struct Case {
        std::vector<uint32_t> readings;
        std::vector<int> black_at_flips;
    } cases[] = {
        // The first two readings 1000 ms apart: no pass, the splash stays.
        {{0, 1000}, {}},
        // A pass at e = 0 only flips; a pass at 999 is black already, yet the
        // loop leaves only after a pass with e >= 1000.
        {{0, 999, 0, 16, 500, 999, 1000}, {0, 15, at500, 320 * 240, 320 * 240}},
        // The clock wraps between the readings.
        {{0xfffffff0u, 0xfffffff8u, 0x400u}, {320 * 240}},
    };
    for (const Case& c : cases) {
        SDL_FillRect(SDL_GetVideoSurface(), nullptr, 0xffff);
        readings = c.readings;
        next_reading = 0;
        display_black.clear();
        demo::set_clock_for_testing(read_next);
        demo::set_flip_observer_for_testing(count_display_black);
        demo::wipe_display();
        demo::set_flip_observer_for_testing(nullptr);
        demo::set_clock_for_testing(nullptr);
        EXPECT_EQ(display_black, c.black_at_flips) << "first reading 0x" << std::hex << c.readings[0];
        EXPECT_EQ(next_reading, c.readings.size());
    }
}

}  // namespace
