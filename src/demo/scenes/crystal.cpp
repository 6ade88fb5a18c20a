// Crystal scene: a lit crystal turning over grey noise.
//
// The crystal is convex, so back-face culling alone hides its far side and
// the scene needs no depth buffer. Each face has one normal, so it comes out
// in one colour although the renderer interpolates the vertex colours.
#include "demo/frame.h"
#include "demo/scenes/crystal.h"
#include "demo/scenes.h"
#include "renderer/renderer.h"

namespace {

// The end test comes before the copy, so the frame that ends the scene is
// drawn but never shown.
const demo::SceneTiming timing = {15000, 16000, 1000, 1, true};

}  // namespace

void scene1()
{
    static demo::FpsReport report;

    screen = demo::create_screen();

    swr::Renderer renderer;
    VertexShader vertex_shader;
    BlockShader block_shader;
    set_lighting(vertex_shader);
    demo::convert_to_fixed(vertex_data, CRYSTAL_RECORDS * CRYSTAL_RECORD_WORDS);
    demo::bind(renderer, &vertex_shader, &block_shader, CRYSTAL_RECORD_WORDS * 4, vertex_data);

    const mat4x16 projection = crystal_projection();

    Noise noise;

    demo::run_frames(screen, timing, report, [&](uint32_t now, uint32_t) {
        noise.draw(screen);
        vertex_shader.model = crystal_model(now);
        vertex_shader.viewproj = crystal_viewproj(projection, now);
        SDL_LockSurface(screen);
        renderer.draw_triangles(CRYSTAL_RECORDS, index_data.v);
        SDL_UnlockSurface(screen);
    });

    SDL_FreeSurface(screen);
}
