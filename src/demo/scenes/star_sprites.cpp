// Star sprites scene: three additive star sprites over a background image.
#include "demo/frame.h"
#include "demo/scene_kit.h"
#include "demo/scenes.h"
#include "demo/scenes/star_sprites.h"
#include "renderer/renderer.h"

namespace {

const demo::SceneTiming timing = {15000, 16000, 1000, 1, false};

}  // namespace

void scene5()
{
    static demo::FpsReport report;

    screen = demo::create_screen();

    swr::Renderer renderer;
    VertexShader vertex_shader;
    BlockShader block_shader;
    demo::bind(renderer, &vertex_shader, &block_shader, VERTEX_STRIDE, vertex_data);

    // The lookup reads 256 x 256 texels as one array: load_texture refuses a
    // smaller image or one with gaps between its rows.
    demo::SurfaceHolder star(demo::load_texture("data/star.png", STAR_TEXTURE_SIZE, STAR_TEXTURE_SIZE));
    block_shader.texture = &star;

    // Each frame starts from a copy of the background: load_background
    // refuses one that would not cover the whole screen and drops any
    // colour key, so that nothing of the previous frame stays under it.
    SDL_Surface* background = demo::load_background("data/background.png");

    const mat4x16 projection = sprite_projection();

    int quad_indices[6] = {0, 1, 2, 0, 2, 3};  // both counter-clockwise, y up

    demo::run_frames(screen, timing, report, [&](uint32_t now, uint32_t) {
        SDL_UpperBlit(background, nullptr, screen, nullptr);

        // Each sprite's matrix just before its draw; every draw is finished
        // when it returns, so sprite 2 adds onto sprite 1 and 3 onto both.
        SDL_LockSurface(screen);
        for (const SpriteMotion& motion : sprite_motion) {
            vertex_shader.mvp = sprite_mvp(projection, motion, now);
            renderer.draw_triangles(6, quad_indices);
        }
        SDL_UnlockSurface(screen);
    });

    SDL_FreeSurface(screen);
    SDL_FreeSurface(background);
}
