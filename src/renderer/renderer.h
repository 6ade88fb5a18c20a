// swr::Renderer: draw state, the indexed draw calls and the batch.
//
// A draw call runs the bound vertex loop (vertex_processor.h), which fills
// `vertices` and `indices`. Every 96 triangle, 64 line or 32 point indices,
// and once more at the end of the draw, the batch is processed: clipped in
// homogeneous space (clipper.h), divided by w and mapped to the screen
// (projection.h), triangles oriented and culled, and every primitive handed to
// the bound rasterizer function. Then both vectors are emptied; they keep
// their capacity, which the constructor reserves for the largest batch, so a
// draw allocates nothing.
//
// The renderer knows no surface: the block shader bound on `rasterizer`
// writes the pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "math/fixed_point.h"
#include "renderer/rasterizer.h"
#include "renderer/vertex_processor.h"

namespace swr {

enum PrimitiveMode {
    PRIMITIVE_TRIANGLES = 0,
    PRIMITIVE_LINES = 1,
    PRIMITIVE_POINTS = 2,
};

class Renderer : public VertexProcessor<Rasterizer::Vertex, Renderer> {
public:
    using Vertex = Rasterizer::Vertex;

    enum CullMode : int {
        CULL_NONE = 0,   // both orientations reach the rasterizer
        CULL_FRONT = 1,  // positive screen orientation is dropped
        CULL_BACK = 2,   // zero or negative screen orientation is dropped
    };

    // Batch sizes in indices: 32 primitives of each kind.
    static constexpr std::size_t TRIANGLE_BATCH = 96;
    static constexpr std::size_t LINE_BATCH = 64;
    static constexpr std::size_t POINT_BATCH = 32;

    // The most vertices a clipped triangle's polygon keeps (clipper.h).
    static constexpr std::size_t CLIP_POLYGON_MAX = 12;

    // What one batch can need at most, reserved when the renderer is made so
    // that no draw allocates. Before clipping a batch has at most as many
    // vertices as indices, at most TRIANGLE_BATCH. Each plane's walk adds
    // only vertices that go into its output polygon, so at most
    // CLIP_POLYGON_MAX per plane and triangle, six planes, 32 triangles; a
    // line gets at most two. The fan of a polygon of CLIP_POLYGON_MAX
    // vertices appends CLIP_POLYGON_MAX - 3 triples behind the batch.
    static constexpr std::size_t MAX_BATCH_VERTICES =
        TRIANGLE_BATCH + (TRIANGLE_BATCH / 3) * 6 * CLIP_POLYGON_MAX;
    static constexpr std::size_t MAX_BATCH_INDICES =
        TRIANGLE_BATCH + (TRIANGLE_BATCH / 3) * 3 * (CLIP_POLYGON_MAX - 3);

    int primitive_mode;              // PrimitiveMode of the current draw
    std::vector<Vertex> vertices;    // the batch's vertices
    std::vector<int> indices;        // positions in vertices; -1: clipped away
    int32_t viewport_center_x = 0;   // 16.16 pixels
    int32_t viewport_center_y = 0;   // 16.16 pixels
    int32_t viewport_half_width = 0;   // whole pixels
    int32_t viewport_half_height = 0;  // whole pixels
    int32_t depth_half = 0x1fffffff;
    int32_t depth_center = 0x1fffffff;
    CullMode cull = CULL_BACK;
    Rasterizer rasterizer;
    // Varyings the clipper interpolates (0..8). Every scene sets it before
    // its first draw; 0 until then, so that a draw made earlier copies none
    // rather than an indeterminate number.
    int32_t varying_count = 0;

    Renderer()
    {
        vertices.reserve(MAX_BATCH_VERTICES);
        indices.reserve(MAX_BATCH_INDICES);
        outcodes.reserve(TRIANGLE_BATCH);
    }

    // --- set-up: stores only, read at draw time -------------------------

    void clip_rect(int x, int y, int width, int height)
    {
        rasterizer.clip_x0 = max0(x);
        rasterizer.clip_y0 = max0(y);
        rasterizer.clip_x1 = max0(fixed_raw::add(x, width));
        rasterizer.clip_y1 = max0(fixed_raw::add(y, height));
    }

    void viewport(int x, int y, int width, int height)
    {
        viewport_half_width = width / 2;
        viewport_half_height = height / 2;
        viewport_center_x = fixed_raw::shl(fixed_raw::add(x, viewport_half_width), 16);
        viewport_center_y = fixed_raw::shl(fixed_raw::add(y, viewport_half_height), 16);
    }

    void depth_range(int near, int far)
    {
        depth_half = fixed_raw::sub(far, near) / 2;
        depth_center = fixed_raw::add(near, far) / 2;
    }

    void cull_mode(CullMode mode) { cull = mode; }

    void vertex_attrib_pointer(int index, int stride, void* pointer)
    {
        attribs[index].stride = stride;
        attribs[index].pointer = pointer;
    }

    // --- draws ----------------------------------------------------------
    //
    // count indices into the records of attribute stream 0: 3 per triangle,
    // 2 per line, 1 per point; trailing indices that make no whole
    // primitive are shaded but draw nothing. A negative index names no
    // record: it is never shaded and the primitive it belongs to is not
    // drawn; the other primitives keep their grouping, so the triangles
    // {0, -1, 1, 2, 3, 4} draw (2, 3, 4) alone.

    void draw_triangles(int count, int* indices_in) { draw(PRIMITIVE_TRIANGLES, count, indices_in); }
    void draw_lines(int count, int* indices_in) { draw(PRIMITIVE_LINES, count, indices_in); }
    void draw_points(int count, int* indices_in) { draw(PRIMITIVE_POINTS, count, indices_in); }

    // --- batch operations called by the vertex loop ----------------------

    void process_begin() {}

    Vertex* acquire_output_location()
    {
        vertices.emplace_back();  // value-initialised: all twelve fields 0
        return &vertices.back();
    }

    bool push_vertex_index(int output_index)
    {
        indices.push_back(output_index);
        const std::size_t n = indices.size();
        switch (primitive_mode) {
        case PRIMITIVE_TRIANGLES:
            if (n >= TRIANGLE_BATCH) {
                process_triangles();
                return true;
            }
            break;
        case PRIMITIVE_LINES:
            if (n >= LINE_BATCH) {
                process_lines();
                return true;
            }
            break;
        case PRIMITIVE_POINTS:
            if (n >= POINT_BATCH) {
                process_points();
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    }

    // A negative index came: the indices of its primitive pushed so far are
    // taken back. A batch holds whole primitives, so they are the ones past
    // the last whole primitive; vertices already shaded for them stay in
    // the batch, where the cache may still hand them to later primitives.
    // Returns how many indices of the primitive follow the negative one.
    int drop_primitive()
    {
        const std::size_t n = indices.size();
        std::size_t open = 0;
        int size = 1;
        if (primitive_mode == PRIMITIVE_TRIANGLES) {
            open = n % 3;
            size = 3;
        } else if (primitive_mode == PRIMITIVE_LINES) {
            open = n % 2;
            size = 2;
        }
        indices.resize(n - open);
        return size - 1 - static_cast<int>(open);
    }

    void process_end()
    {
        switch (primitive_mode) {
        case PRIMITIVE_TRIANGLES: process_triangles(); break;
        case PRIMITIVE_LINES: process_lines(); break;
        case PRIMITIVE_POINTS: process_points(); break;
        default: break;
        }
    }

    inline void process_triangles();
    inline void process_lines();
    inline void process_points();

    // Clipping in homogeneous space (clipper.h).
    inline void add_interp_vertex(int t, int from, int to);
    inline void clip_triangles();
    inline void clip_lines();
    inline void clip_points();

    // Perspective division and viewport mapping (projection.h).
    inline void pdiv_and_vt();

private:
    // Per-batch scratch, emptied and refilled by every batch, keeping its
    // capacity like the batch vectors: the clipper's outcode of each vertex.
    std::vector<int> outcodes;

    inline int compute_outcodes();
    inline void hand_over_triangle(std::size_t i);

    void draw(PrimitiveMode mode, int count, int* indices_in)
    {
        primitive_mode = mode;
        if (process_func != nullptr)
            (this->*process_func)(count, indices_in);
    }

    void end_batch()
    {
        vertices.clear();  // clear() keeps the capacity
        indices.clear();
    }

    static int32_t max0(int32_t v) { return v > 0 ? v : 0; }
};

// Triangles: clip, project, then orient and cull. The doubled signed area of
// (P, Q, R) in 28.4 coordinates (units of 1/256 pixel^2) is positive when they
// run counter-clockwise on the screen. Back faces (area <= 0) that are not
// culled reach the rasterizer reversed, as (R, Q, P), so it only ever sees
// positive orientation. A cull value outside 0..2 culls nothing.
//
// The clipper appends its fan triples behind the batch's last index. When a
// draw's index count is not a multiple of 3, its last batch ends in one or two
// indices that form no triangle, and the appended triples start right after
// them; stepping through the whole vector by threes would then pair those
// leftovers with fan vertices into triangles that were never drawn. So the
// triples are taken on the batch's own part and on the appended part apart.
inline void Renderer::process_triangles()
{
    const std::size_t batch_size = indices.size();
    clip_triangles();
    pdiv_and_vt();

    const std::size_t whole = batch_size - (batch_size % 3);
    for (std::size_t i = 0; i + 3 <= whole; i += 3)
        hand_over_triangle(i);
    for (std::size_t i = batch_size; i + 3 <= indices.size(); i += 3)
        hand_over_triangle(i);
    end_batch();
}

inline void Renderer::hand_over_triangle(std::size_t i)
{
    if (indices[i] < 0)
        return;
    const Vertex& p = vertices[indices[i]];
    const Vertex& q = vertices[indices[i + 1]];
    const Vertex& r = vertices[indices[i + 2]];
    // 32-bit wrapping arithmetic.
    using fixed_raw::mul32;
    using fixed_raw::sub;
    const int32_t area = sub(mul32(sub(p.x, q.x), sub(r.y, q.y)), mul32(sub(p.y, q.y), sub(r.x, q.x)));
    if (area > 0) {
        if (cull != CULL_FRONT && rasterizer.triangle_func != nullptr)
            (rasterizer.*rasterizer.triangle_func)(p, q, r);
    } else {
        if (cull != CULL_BACK && rasterizer.triangle_func != nullptr)
            (rasterizer.*rasterizer.triangle_func)(r, q, p);
    }
}

// Lines keep their index order and are never culled.
inline void Renderer::process_lines()
{
    clip_lines();
    pdiv_and_vt();

    const std::size_t n = indices.size();
    for (std::size_t i = 0; i + 2 <= n; i += 2) {
        if (indices[i] < 0)
            continue;
        if (rasterizer.line_func != nullptr)
            (rasterizer.*rasterizer.line_func)(vertices[indices[i]], vertices[indices[i + 1]]);
    }
    end_batch();
}

inline void Renderer::process_points()
{
    clip_points();
    pdiv_and_vt();

    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (indices[i] < 0)
            continue;
        if (rasterizer.point_func != nullptr)
            (rasterizer.*rasterizer.point_func)(vertices[indices[i]]);
    }
    end_batch();
}

}  // namespace swr

#include "renderer/clipper.h"
#include "renderer/projection.h"
