// Extruded model scene: a two-coloured model in a point light, depth-buffered.
#include <cstdint>

#include "demo/depth_surface.h"
#include "demo/frame.h"
#include "demo/scene_kit.h"
#include "demo/scenes.h"
#include "math/matrix_builders.h"
#include "renderer/renderer.h"

#include "demo/scenes/model.h"

namespace {

#include "demo/scenes/model_data.inc"

const demo::SceneTiming timing = {10000, 11000, 1000, 1, false};

}  // namespace

void scene2()
{
    static demo::FpsReport report;

    screen = demo::create_screen();
    zbuffer = demo::create_depth_surface();

    demo::convert_to_fixed(vertex_data, sizeof vertex_data / sizeof vertex_data[0]);

    swr::Renderer renderer;
    VertexShader vs;
    BlockShader bs;
    demo::bind(renderer, &vs, &bs, 24, vertex_data);
    renderer.depth_range(0, 0x3fffffff);

    vs.ambient = AMBIENT;
    vs.light_pos = LIGHT_POS;
    vs.light_color = LIGHT_COLOR;

    const mat4x16 projection = perspective_matrix(fix16(50.0f), raw16(0x15555), fix16(1.0f), fix16(100.0f));
    const mat4x16 rx = rotation_matrix(raw16(0xdf333), vec3x16(fix16(1.0f), fix16(0.0f), fix16(0.0f)));
    const mat4x16 ry = rotation_matrix(raw16(-0x88fdf), vec3x16(fix16(0.0f), fix16(1.0f), fix16(0.0f)));
    const mat4x16 rz = rotation_matrix(raw16(-0xc8666), vec3x16(fix16(0.0f), fix16(0.0f), fix16(1.0f)));
    // minus the camera position (1.463, 2.817, 11.875)
    mat4x16 translation = mat4x16::identity();
    translation.m[3] = raw16(-0x17687);
    translation.m[7] = raw16(-0x2d126);
    translation.m[11] = raw16(-0xbe000);
    vs.viewproj = (((projection * rx) * ry) * rz) * translation;

    demo::run_frames(screen, timing, report, [&](uint32_t now, uint32_t) {
        static const uint32_t fill_color = SDL_MapRGB(screen->format, 0, 64, 128);
        SDL_FillRect(screen, nullptr, fill_color);
        demo::clear_depth(zbuffer);

        SDL_LockSurface(screen);
        vs.model = rotation_matrix(model_angle(now), vec3x16(fix16(0.0f), fix16(1.0f), fix16(0.0f)));
        vs.material = PART_ONE_MATERIAL;
        renderer.draw_triangles(1029, index_data);
        vs.material = PART_TWO_MATERIAL;
        renderer.draw_triangles(486, index_data + 1029);
        SDL_UnlockSurface(screen);
    });

    SDL_FreeSurface(screen);
    SDL_FreeSurface(zbuffer);
}
