// Draws single frames of the cost workloads (bench/workloads.h), each between
// two calls of frame_cost_mark, so that an instruction count of the whole
// run can be cut into frames at the marker's address
// (bench/arm_frame_cost.sh does that under qemu-arm).
//
//   frame_cost --list                   workloads and their clock values
//   frame_cost <workload> <clock> [<n>] set up, then n frames (default 1) at
//                                       that clock; prints each frame's hash
//   frame_cost --check <hash list> <workload>
//                                       draws the workload's clock values and
//                                       compares the frames with a
//                                       frame-identity list (desktop)
//
// With --data first, textures are read from data/*.png where the build can
// read PNG files (run from the source tree); otherwise they are a generated
// pattern of the same size.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "workloads.h"

#ifdef FRAME_COST_PNG
#include <png.h>
#endif

extern "C" __attribute__((noinline, noclone, used)) void frame_cost_mark()
{
    __asm__ volatile("" ::: "memory");
}

namespace {

// FNV-1a 64 over the pixels row by row, low byte first: the hash the
// frame-identity guard uses for a presented frame.
uint64_t frame_hash(const uint16_t* pixels)
{
    uint64_t h = 14695981039346656037ull;
    for (int i = 0; i < 320 * 240; ++i) {
        h = (h ^ (pixels[i] & 0xffu)) * 1099511628211ull;
        h = (h ^ (pixels[i] >> 8)) * 1099511628211ull;
    }
    return h;
}

#ifdef FRAME_COST_PNG
// An 8-bit RGB PNG of exactly width x height, in RGB565 as the demo's
// display-format conversion gives it (each channel's top bits).
bool read_texture(const char* path, int width, int height, uint16_t* texels)
{
    FILE* f = std::fopen(path, "rb");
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
    const bool ok = static_cast<int>(png_get_image_width(png, info)) == width &&
                    static_cast<int>(png_get_image_height(png, info)) == height &&
                    png_get_bit_depth(png, info) == 8 &&
                    png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB;
    if (ok) {
        png_bytep row = static_cast<png_bytep>(std::malloc(png_get_rowbytes(png, info)));
        for (int y = 0; y < height; ++y) {
            png_read_row(png, row, nullptr);
            for (int x = 0; x < width; ++x) {
                const unsigned r = row[3 * x], g = row[3 * x + 1], b = row[3 * x + 2];
                texels[y * width + x] = static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
            }
        }
        std::free(row);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return ok;
}
#endif

int usage()
{
    std::fprintf(stderr,
                 "usage: frame_cost [--data] --list\n"
                 "       frame_cost [--data] <workload> <clock> [<frames>]\n"
                 "       frame_cost [--data] --check <hash list> <workload>\n");
    return 2;
}

int check(const char* list, const workloads::Workload& w)
{
    w.set_up();
    int failures = 0;
    for (uint32_t clock : w.clocks) {
        FILE* f = std::fopen(list, "r");
        if (!f) {
            std::fprintf(stderr, "frame_cost: cannot read %s\n", list);
            return 1;
        }
        unsigned long now;
        unsigned long long hash;
        bool found = false;
        uint64_t expected = 0;
        while (std::fscanf(f, "%lu %llx", &now, &hash) == 2) {
            if (now == clock) {
                found = true;
                expected = hash;
                break;
            }
        }
        std::fclose(f);
        if (w.prepare) {
            w.prepare(clock);
        }
        w.frame(clock);
        const uint64_t got = frame_hash(w.pixels());
        if (!found || got != expected) {
            ++failures;
        }
        std::printf("%s %" PRIu32 " %016" PRIx64 " %s\n", w.name, clock, got,
                    !found ? "not in the list" : got == expected ? "matches" : "DIFFERS");
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    int a = 1;
    if (a < argc && std::strcmp(argv[a], "--data") == 0) {
#ifdef FRAME_COST_PNG
        workloads::set_texture_loader(read_texture);
#else
        std::fprintf(stderr, "frame_cost: this build reads no PNG files; textures are generated\n");
#endif
        ++a;
    }
    if (a < argc && std::strcmp(argv[a], "--list") == 0) {
        for (const workloads::Workload* w = workloads::all; w->name; ++w) {
            std::printf("%s", w->name);
            for (uint32_t clock : w->clocks) {
                std::printf(" %" PRIu32, clock);
            }
            std::printf("\n");
        }
        return 0;
    }
    if (a < argc && std::strcmp(argv[a], "--check") == 0) {
        if (argc - a != 3) {
            return usage();
        }
        const workloads::Workload* w = workloads::find(argv[a + 2]);
        if (!w) {
            return usage();
        }
        return check(argv[a + 1], *w);
    }
    if (argc - a < 2 || argc - a > 3) {
        return usage();
    }
    const workloads::Workload* w = workloads::find(argv[a]);
    if (!w) {
        return usage();
    }
    const uint32_t clock = static_cast<uint32_t>(std::strtoul(argv[a + 1], nullptr, 10));
    const long frames = argc - a == 3 ? std::strtol(argv[a + 2], nullptr, 10) : 1;
    w->set_up();
    for (long i = 0; i < frames; ++i) {
        if (w->prepare) {
            w->prepare(clock);
        }
        frame_cost_mark();
        w->frame(clock);
        frame_cost_mark();
        std::printf("%s %" PRIu32 " %016" PRIx64 "\n", w->name, clock, frame_hash(w->pixels()));
    }
    return 0;
}
