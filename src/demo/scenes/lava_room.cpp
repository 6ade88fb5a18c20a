// Lava room scene: the camera circles inside a lava room around a mirroring star.
#include <cstdint>

#include "demo/depth_surface.h"
#include "demo/frame.h"
#include "demo/scene_kit.h"
#include "demo/scenes.h"
#include "math/matrix_builders.h"
#include "renderer/renderer.h"

#include "demo/scenes/lava_room.h"

namespace {

const demo::SceneTiming timing = {15000, 16000, 500, 2, false};

}  // namespace

void scene4()
{
    static demo::FpsReport report;

    screen = demo::create_screen();
    zbuffer = demo::create_depth_surface();

    demo::convert_to_fixed(cube_vertices, sizeof cube_vertices / sizeof cube_vertices[0]);
    demo::convert_to_fixed(star_vertices, sizeof star_vertices / sizeof star_vertices[0]);

    swr::Renderer renderer;
    VertexShader room_vs;
    BlockShader room_bs;
    StarVertexShader star_vs;
    StarBlockShader star_bs;
    // Every frame binds again before drawing; this binding draws nothing.
    demo::bind(renderer, &room_vs, &room_bs, 20, cube_vertices);

    demo::SurfaceHolder texture(demo::load_texture("data/lava.png", 256, 256));
    tex = &texture;

    const mat4x16 projection = perspective_matrix(fix16(50.0f), raw16(0x15555), fix16(1.0f), fix16(50.0f));
    const vec3x16 centre(fix16(0.0f), fix16(0.0f), fix16(0.0f));
    const vec3x16 up(fix16(0.0f), fix16(0.0f), fix16(1.0f));

    demo::run_frames(screen, timing, report, [&](uint32_t, uint32_t elapsed) {
        demo::clear_depth(zbuffer);  // no background: the room's walls cover the frame

        pos = camera_position(camera_angle(elapsed));
        modelviewprojection_matrix = projection * look_at_matrix(pos, centre, up);

        SDL_LockSurface(screen);
        // The room, then the star over it, each with its own shaders.
        demo::bind_shaders(renderer, &room_vs, &room_bs, 20, cube_vertices);
        renderer.draw_triangles(36, cube_indices);
        demo::bind_shaders(renderer, &star_vs, &star_bs, 24, star_vertices);
        renderer.draw_triangles(72, star_indices);
        SDL_UnlockSurface(screen);
    });

    SDL_FreeSurface(screen);
    SDL_FreeSurface(zbuffer);
}
