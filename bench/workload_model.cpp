// The extruded model's frame: clear colour and depth cleared, the model's
// rotation from the clock, its two parts in their two materials.
#include "demo/depth_surface.h"
#include "demo/scenes/model.h"
#include "math/matrix_builders.h"
#include "renderer/renderer.h"
#include "workloads.h"

namespace {

#include "demo/scenes/model_data.inc"

swr::Renderer renderer;
VertexShader vs;
BlockShader bs;

}  // namespace

namespace workloads {

void model_set_up()
{
    if (screen) {
        return;
    }
    screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 16, 0xf800, 0x07e0, 0x001f, 0);
    zbuffer = demo::create_depth_surface();
    demo::convert_to_fixed(vertex_data, sizeof vertex_data / sizeof vertex_data[0]);
    demo::bind(renderer, &vs, &bs, 24, vertex_data);
    renderer.depth_range(0, 0x3fffffff);
    vs.ambient = AMBIENT;
    vs.light_pos = LIGHT_POS;
    vs.light_color = LIGHT_COLOR;

    const mat4x16 projection = perspective_matrix(fix16(50.0f), raw16(0x15555), fix16(1.0f), fix16(100.0f));
    const mat4x16 rx = rotation_matrix(raw16(0xdf333), vec3x16(fix16(1.0f), fix16(0.0f), fix16(0.0f)));
    const mat4x16 ry = rotation_matrix(raw16(-0x88fdf), vec3x16(fix16(0.0f), fix16(1.0f), fix16(0.0f)));
    const mat4x16 rz = rotation_matrix(raw16(-0xc8666), vec3x16(fix16(0.0f), fix16(0.0f), fix16(1.0f)));
    mat4x16 translation = mat4x16::identity();
    translation.m[3] = raw16(-0x17687);
    translation.m[7] = raw16(-0x2d126);
    translation.m[11] = raw16(-0xbe000);
    vs.viewproj = (((projection * rx) * ry) * rz) * translation;
}

void model_frame(uint32_t now)
{
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 64, 128));
    demo::clear_depth(zbuffer);
    vs.model = rotation_matrix(model_angle(now), vec3x16(fix16(0.0f), fix16(1.0f), fix16(0.0f)));
    vs.material = PART_ONE_MATERIAL;
    renderer.draw_triangles(1029, index_data);
    vs.material = PART_TWO_MATERIAL;
    renderer.draw_triangles(486, index_data + 1029);
}

const uint16_t* model_pixels()
{
    return static_cast<const uint16_t*>(screen->pixels);
}

}  // namespace workloads
