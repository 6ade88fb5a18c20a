// The star sprites' frame: the background copied, then the three sprites,
// each added onto what the others drew.
#include "demo/scenes/star_sprites.h"
#include "renderer/renderer.h"
#include "workloads.h"

namespace {

swr::Renderer renderer;
VertexShader vertex_shader;
BlockShader block_shader;
demo::SurfaceHolder* star = nullptr;
SDL_Surface* background = nullptr;
mat4x16 projection;
// Two triangles share the diagonal from vertex 0 to vertex 2, so four vertices make the quad.
int quad_indices[6] = {0, 1, 2, 0, 2, 3};

// The texels are written as one run of width x height values, so the surface's rows must have no
// padding: 320 pixels take 640 bytes. The caller owns the result.
SDL_Surface* image(const char* path, int width, int height)
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, 16, 0xf800, 0x07e0, 0x001f, 0);
    workloads::fill_texture(path, width, height, static_cast<uint16_t*>(s->pixels));
    return s;
}

}  // namespace

namespace workloads {

void sprites_set_up()
{
    // A non-null screen marks set-up as done.
    if (screen) {
        return;
    }
    screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 16, 0xf800, 0x07e0, 0x001f, 0);
    demo::bind(renderer, &vertex_shader, &block_shader, VERTEX_STRIDE, vertex_data);
    star = new demo::SurfaceHolder(image("data/star.png", STAR_TEXTURE_SIZE, STAR_TEXTURE_SIZE));
    block_shader.texture = star;
    background = image("data/background.png", 320, 240);
    projection = sprite_projection();
}

void sprites_frame(uint32_t now)
{
    // Copying over the whole screen also removes the last frame's sprites, which would otherwise
    // keep adding up.
    SDL_UpperBlit(background, nullptr, screen, nullptr);
    for (const SpriteMotion& motion : sprite_motion) {
        // The renderer was given this shader's address at set-up, so a new matrix is enough
        // between draws.
        vertex_shader.mvp = sprite_mvp(projection, motion, now);
        renderer.draw_triangles(6, quad_indices);
    }
}

const uint16_t* sprites_pixels()
{
    return static_cast<const uint16_t*>(screen->pixels);
}

}  // namespace workloads
