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
void model_set_up();
void model_frame(uint32_t now);
const uint16_t* model_pixels();
void sprites_set_up();
void sprites_frame(uint32_t now);
const uint16_t* sprites_pixels();
void particles_set_up();
void particles_prepare(uint32_t now);
void particles_frame(uint32_t now);
const uint16_t* particles_pixels();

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

// Clock values: nine frames over each scene's middle stretch, clear of its
// opening and closing transitions, 1500 ms apart (1100 ms in the shorter
// model scene). Scene starts in the normal sequence: particles 4000 ms,
// model 36000, tunnel 47000, lava room 63000, star sprites 79000, zoom trail
// 95000. A tunnel frame's cost depends much on the tunnel's orientation (4.6
// to 8.2 M ARM instructions over the scene); the median of these nine is the
// median of 25 frames 500 ms apart.
const Workload all[] = {
    {"tunnel", tunnel_set_up, nullptr, tunnel_frame, tunnel_pixels,
     {48000, 49500, 51000, 52500, 54000, 55500, 57000, 58500, 60000}},
    {"lava", lava_set_up, nullptr, lava_frame, lava_pixels,
     {64000, 65500, 67000, 68500, 70000, 71500, 73000, 74500, 76000}},
    {"zoom", zoom_set_up, nullptr, zoom_frame, zoom_pixels,
     {96000, 97500, 99000, 100500, 102000, 103500, 105000, 106500, 108000}},
    {"model", model_set_up, nullptr, model_frame, model_pixels,
     {37000, 38100, 39200, 40300, 41400, 42500, 43600, 44700, 45800}},
    {"sprites", sprites_set_up, nullptr, sprites_frame, sprites_pixels,
     {80000, 81500, 83000, 84500, 86000, 87500, 89000, 90500, 92000}},
    {"particles", particles_set_up, particles_prepare, particles_frame, particles_pixels,
     {5000, 6500, 8000, 9500, 11000, 12500, 14000, 15500, 17000}},
    {nullptr, nullptr, nullptr, nullptr, nullptr, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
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
