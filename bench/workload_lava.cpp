// The lava room's frame: depth cleared, the camera from the elapsed time,
// the room and then the star, each with its own shaders.
#include "demo/depth_surface.h"
#include "demo/scenes/lava_room.h"
#include "math/matrix_builders.h"
#include "renderer/renderer.h"
#include "workloads.h"

namespace {

// Where the scene starts in the normal sequence; it animates on the time
// since then.
constexpr uint32_t SCENE_START = 63000;

swr::Renderer renderer;
VertexShader room_vs;
BlockShader room_bs;
StarVertexShader star_vs;
StarBlockShader star_bs;
mat4x16 projection;

}  // namespace

namespace workloads {

void lava_set_up()
{
    if (screen) {
        return;
    }
    screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 16, 0xf800, 0x07e0, 0x001f, 0);
    zbuffer = demo::create_depth_surface();
    demo::convert_to_fixed(cube_vertices, sizeof cube_vertices / sizeof cube_vertices[0]);
    demo::convert_to_fixed(star_vertices, sizeof star_vertices / sizeof star_vertices[0]);
    demo::bind(renderer, &room_vs, &room_bs, 20, cube_vertices);
    tex = new demo::SurfaceHolder(SDL_CreateRGBSurface(SDL_SWSURFACE, 256, 256, 16, 0xf800, 0x07e0, 0x001f, 0));
    fill_texture("data/lava.png", 256, 256, static_cast<uint16_t*>(tex->surface->pixels));
    projection = perspective_matrix(fix16(50.0f), raw16(0x15555), fix16(1.0f), fix16(50.0f));
}

void lava_frame(uint32_t now)
{
    const uint32_t elapsed = now - SCENE_START;
    const vec3x16 centre(fix16(0.0f), fix16(0.0f), fix16(0.0f));
    const vec3x16 up(fix16(0.0f), fix16(0.0f), fix16(1.0f));

    demo::clear_depth(zbuffer);
    pos = camera_position(camera_angle(elapsed));
    modelviewprojection_matrix = projection * look_at_matrix(pos, centre, up);
    demo::bind_shaders(renderer, &room_vs, &room_bs, 20, cube_vertices);
    renderer.draw_triangles(36, cube_indices);
    demo::bind_shaders(renderer, &star_vs, &star_bs, 24, star_vertices);
    renderer.draw_triangles(72, star_indices);
}

const uint16_t* lava_pixels()
{
    return static_cast<const uint16_t*>(screen->pixels);
}

}  // namespace workloads
