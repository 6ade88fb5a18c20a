#include "workloads.h"

#include <cstring>

namespace workloads {

// Each workload lives in a source file of its own, because each scene's
// header brings its own globals.
void tunnel_set_up();
void tunnel_frame(uint32_t now);
const uint16_t* tunnel_pixels();
void lava_set_up();
void lava_frame(uint32_t now);
const uint16_t* lava_pixels();
void zoom_set_up();
void zoom_frame(uint32_t now);
const uint16_t* zoom_pixels();

namespace {

TextureLoader texture_loader = nullptr;

}  // namespace

void set_texture_loader(TextureLoader loader)
{
    texture_loader = loader;
}

void fill_texture(const char* path, int width, int height, uint16_t* texels)
{
    if (texture_loader && texture_loader(path, width, height, texels)) {
        return;
    }
    // A fixed pseudo-random pattern: every texel differs from its
    // neighbours, as in a photograph, and none is black.
    uint32_t state = 0x2545f491u;
    for (int i = 0; i < width * height; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        texels[i] = static_cast<uint16_t>(state | 0x0821u);
    }
}

// Clock values: nine frames 1500 ms apart over each scene's middle stretch,
// clear of its opening and closing transitions. The tunnel starts at
// 47000 ms in the normal sequence, the lava room at 63000 ms, the zoom trail
// at 95000 ms. A tunnel frame's cost depends much on the tunnel's
// orientation (4.6 to 8.2 M ARM instructions over the scene); the median of
// these nine is the median of 25 frames 500 ms apart.
const Workload all[] = {
    {"tunnel", tunnel_set_up, tunnel_frame, tunnel_pixels,
     {48000, 49500, 51000, 52500, 54000, 55500, 57000, 58500, 60000}},
    {"lava", lava_set_up, lava_frame, lava_pixels,
     {64000, 65500, 67000, 68500, 70000, 71500, 73000, 74500, 76000}},
    {"zoom", zoom_set_up, zoom_frame, zoom_pixels,
     {96000, 97500, 99000, 100500, 102000, 103500, 105000, 106500, 108000}},
    {nullptr, nullptr, nullptr, nullptr, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
};

const Workload* find(const char* name)
{
    for (const Workload* w = all; w->name; ++w) {
        if (std::strcmp(w->name, name) == 0) {
            return w;
        }
    }
    return nullptr;
}

}  // namespace workloads
