/*
 * Plays a scene against a scripted list of clock times, keeping a copy of each frame it shows, and
 * checks such frames pixel by pixel against stored PNG images. Frames are 320x240 RGB565 values in
 * row order, which the PNG writer widens to 8-bit RGB and the reader packs again. That round trip
 * loses nothing, so the comparison can demand equality. A mismatch leaves the frame beside its
 * reference.
 */
#include "scene_driver.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>

namespace demo_test {

std::vector<Frame> run_scene(void (*scene)(), const std::vector<uint32_t>& times)
{
    std::vector<Frame> frames;
    // Starts at 1 because times[0] already went to drive. With {0, 16000, 16001} the first
    // callback returns 16000 and the second 16001.
    std::size_t next_time = 1;
    drive(scene, times.empty() ? 0 : times[0], [&](SDL_Surface* display, uint32_t now) {
        frames.push_back({now, frame_pixels(display)});
        if (next_time < times.size()) {
            return times[next_time++];
        }
        // The list is used up: jump an hour, so that a scene ending at, say, 16000 ms finds its
        // end time passed.
        return now + 3600u * 1000u;
    });
    return frames;
}

// Needs at least 320 * 240 values in pixels. Returns false if the file cannot be opened or libpng
// reports an error.
bool write_png(const std::string& path, const std::vector<uint16_t>& pixels)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here with a nonzero value, so this has to be set
    // before the calls below.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, 320, 240, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(320 * 3);
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            const uint16_t p = pixels[static_cast<std::size_t>(y) * 320 + x];
            // Widen 5/6/5 bits to 8 so that reading back gives the same pixel.
            const int r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
            // Red 16 becomes 128 | 4 = 132, and 132 >> 3 is 16 again; 31 becomes 255, so white
            // stays full white.
            row[x * 3 + 0] = static_cast<png_byte>((r << 3) | (r >> 2));
            row[x * 3 + 1] = static_cast<png_byte>((g << 2) | (g >> 4));
            row[x * 3 + 2] = static_cast<png_byte>((b << 3) | (b >> 2));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return true;
}

// Leaves pixels untouched until the size is accepted; an error while decoding rows can leave it
// partly filled.
bool read_png(const std::string& path, std::vector<uint16_t>& pixels)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    if (png_get_image_width(png, info) != 320 || png_get_image_height(png, info) != 240) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    // These conversions turn palette, grey, 16-bit and alpha images into three bytes per pixel,
    // which the x * 3 indexing relies on.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    // Must follow the conversions and precede png_get_rowbytes, which then gives the converted row
    // size, 960 bytes.
    png_read_update_info(png, info);
    std::vector<png_byte> row(png_get_rowbytes(png, info));
    pixels.assign(320 * 240, 0);
    for (int y = 0; y < 240; ++y) {
        png_read_row(png, row.data(), nullptr);
        for (int x = 0; x < 320; ++x) {
            const int r = row[x * 3 + 0], g = row[x * 3 + 1], b = row[x * 3 + 2];
            pixels[static_cast<std::size_t>(y) * 320 + x] =
                static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return true;
}

::testing::AssertionResult matches_reference(const Frame& frame, const std::string& name)
{
    const std::string reference = "tests/demo/reference/" + name + ".png";
    const char* update = std::getenv("SWDEMO_UPDATE_REFERENCES");
    // Only the exact value "1" rewrites the reference, and the check then passes without
    // comparing.
    if (update && std::string(update) == "1") {
        if (!write_png(reference, frame.pixels)) {
            return ::testing::AssertionFailure() << "cannot write " << reference;
        }
        return ::testing::AssertionSuccess();
    }
    std::vector<uint16_t> expected;
    // Also fails for an image of another size or one that cannot be decoded.
    if (!read_png(reference, expected)) {
        write_png("tests/demo/reference/" + name + ".got.png", frame.pixels);
        return ::testing::AssertionFailure() << "no reference image " << reference;
    }
    int differing = 0, first_x = -1, first_y = -1;
    for (int i = 0; i < 320 * 240; ++i) {
        if (expected[i] != frame.pixels[i]) {
            // Only the first difference sets the position: i = 6500 gives (100, 20).
            if (differing++ == 0) {
                first_x = i % 320;
                first_y = i / 320;
            }
        }
    }
    if (differing == 0) {
        return ::testing::AssertionSuccess();
    }
    write_png("tests/demo/reference/" + name + ".got.png", frame.pixels);
    return ::testing::AssertionFailure()
           << differing << " pixels differ from " << reference << ", the first at (" << first_x
           << ", " << first_y << "); the frame got is in tests/demo/reference/" << name
           << ".got.png";
}

}  // namespace demo_test
