// Tunnel scene: a textured tunnel tumbling around the viewer.
//
// The camera stays at the origin on the tube's axis, one unit from the wall
// and so nearer to it than the near plane; the clipper keeps everything in
// front of w = 0, so the tunnel covers the whole view in every frame and
// needs neither a background nor a depth buffer.
#include "demo/frame.h"
#include "demo/scene_kit.h"
#include "demo/scenes/tunnel.h"
#include "demo/scenes.h"
#include "renderer/renderer.h"

namespace {

const demo::SceneTiming timing = {15000, 16000, 1000, 1, false};

}  // namespace

void scene3()
{
    static demo::FpsReport report;

    screen = demo::create_screen();
    demo::convert_to_fixed(vertex_data, TUNNEL_RECORDS * TUNNEL_RECORD_WORDS);

    swr::Renderer renderer;
    VertexShader vertex_shader;
    BlockShader block_shader;
    demo::bind(renderer, &vertex_shader, &block_shader, TUNNEL_RECORD_WORDS * 4, vertex_data);

    demo::SurfaceHolder texture(demo::load_texture("data/tunnel.png", TEXTURE_SIZE, TEXTURE_SIZE));
    block_shader.texture = &texture;

    const mat4x16 projection = tunnel_projection();

    demo::run_frames(screen, timing, report, [&](uint32_t now, uint32_t) {
        vertex_shader.mvp = tunnel_mvp(projection, now);
        SDL_LockSurface(screen);
        renderer.draw_triangles(TUNNEL_RECORDS, index_data.v);
        SDL_UnlockSurface(screen);
    });

    SDL_FreeSurface(screen);
}
