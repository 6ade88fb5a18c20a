// The tunnel's frame: its matrix from the clock, one triangle list.
#include "demo/scenes/tunnel.h"
#include "renderer/renderer.h"
#include "workloads.h"

namespace {

swr::Renderer renderer;
VertexShader vertex_shader;
BlockShader block_shader;
demo::SurfaceHolder* texture = nullptr;
mat4x16 projection;

}  // namespace

namespace workloads {

void tunnel_set_up()
{
    // A second pass would convert vertex_data again, since the conversion works in place.
    if (screen) {
        return;
    }
    screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 16, 0xf800, 0x07e0, 0x001f, 0);
    demo::convert_to_fixed(vertex_data, TUNNEL_RECORDS * TUNNEL_RECORD_WORDS);
    // The stride is in bytes, at four per word of a record.
    demo::bind(renderer, &vertex_shader, &block_shader, TUNNEL_RECORD_WORDS * 4, vertex_data);
    texture = new demo::SurfaceHolder(
        SDL_CreateRGBSurface(SDL_SWSURFACE, TEXTURE_SIZE, TEXTURE_SIZE, 16, 0xf800, 0x07e0, 0x001f, 0));
    // The holder already wraps the surface, so the texels are written through it.
    fill_texture("data/tunnel.png", TEXTURE_SIZE, TEXTURE_SIZE,
                 static_cast<uint16_t*>(texture->surface->pixels));
    block_shader.texture = texture;
    projection = tunnel_projection();
}

void tunnel_frame(uint32_t now)
{
    // Nothing clears the screen first: a pixel the triangles miss keeps its earlier value.
    vertex_shader.mvp = tunnel_mvp(projection, now);
    // The count is of indices, not triangles, and equals the number of records.
    renderer.draw_triangles(TUNNEL_RECORDS, index_data.v);
}

const uint16_t* tunnel_pixels()
{
    return static_cast<const uint16_t*>(screen->pixels);
}

}  // namespace workloads
