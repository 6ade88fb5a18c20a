// Test shaders for the renderer pipeline: a vertex shader that copies its
// input records and a block shader whose rasterizer entry points record
// exactly what the batch processing hands over.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "renderer/renderer.h"

namespace pipeline_test {

using Vertex = swr::Rasterizer::Vertex;

constexpr int32_t ONE = 0x10000;  // 1.0 in 16.16

inline Vertex make_vertex(int32_t x, int32_t y, int32_t z, int32_t w)
{
    Vertex v{};
    v.x = x;
    v.y = y;
    v.z = z;
    v.w = w;
    return v;
}

inline std::string hex(int32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s0x%x", v < 0 ? "-" : "",
                  v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v));
    return buf;
}

inline std::string describe(const Vertex& v)
{
    std::string s = "(" + hex(v.x) + ", " + hex(v.y) + ", " + hex(v.z) + ", " + hex(v.w) + " |";
    for (int32_t a : v.varyings)
        s += " " + hex(a);
    return s + ")";
}

inline bool same(const Vertex& a, const Vertex& b)
{
    if (a.x != b.x || a.y != b.y || a.z != b.z || a.w != b.w)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.varyings[i] != b.varyings[i])
            return false;
    return true;
}

// Input records are whole clip-space vertices; the shader copies them.
struct CopyVertexShader {
    const Vertex* base = nullptr;
    const swr::Renderer* renderer = nullptr;
    std::vector<int> shaded;          // input index of each run, in order
    std::vector<int> batch_position;  // the vertex's position in the batch
    int batches = 0;                  // batches begun (first vertex shaded)

    void shade_vertex(const void* record, Vertex& out)
    {
        const Vertex* in = static_cast<const Vertex*>(record);
        shaded.push_back(static_cast<int>(in - base));
        batch_position.push_back(static_cast<int>(renderer->vertices.size()) - 1);
        if (batch_position.back() == 0)
            ++batches;
        out = *in;
    }
};

struct HandOver {
    char kind;                 // 't', 'l' or 'p'
    std::vector<Vertex> v;     // the vertices in the order received
    std::vector<int> indices;  // the batch's indices at that moment
    int batch;                 // number of the batch (CopyVertexShader::batches)
};

struct RecordingBlockShader {
    static constexpr int varying_count = 2;
    static constexpr bool interpolate_z = false;
    const swr::Renderer* renderer = nullptr;
    const CopyVertexShader* vs = nullptr;
    std::vector<HandOver> calls;

    void record(char kind, std::vector<Vertex> v)
    {
        calls.push_back({kind, std::move(v), renderer ? renderer->indices : std::vector<int>{}, vs ? vs->batches : 0});
    }
};

}  // namespace pipeline_test

namespace swr {

// The rasterizer entry points for the recording shader only record.
template <>
inline void Rasterizer::triangle_template<pipeline_test::RecordingBlockShader>(const Vertex& a, const Vertex& b,
                                                                              const Vertex& c)
{
    static_cast<pipeline_test::RecordingBlockShader*>(shader)->record('t', {a, b, c});
}

template <>
inline void Rasterizer::line_template<pipeline_test::RecordingBlockShader>(const Vertex& a, const Vertex& b)
{
    static_cast<pipeline_test::RecordingBlockShader*>(shader)->record('l', {a, b});
}

template <>
inline void Rasterizer::point_template<pipeline_test::RecordingBlockShader>(const Vertex& a)
{
    static_cast<pipeline_test::RecordingBlockShader*>(shader)->record('p', {a});
}

}  // namespace swr

namespace pipeline_test {

// A renderer bound to the two test shaders, over a table of input records.
struct Pipeline {
    swr::Renderer r;
    CopyVertexShader vs;
    RecordingBlockShader bs;
    std::vector<Vertex> records;

    Pipeline()
    {
        r.clip_rect(0, 0, 320, 240);
        r.viewport(0, 0, 320, 240);
        vs.renderer = &r;
        bs.renderer = &r;
        bs.vs = &vs;
        r.vertex_shader(&vs);
        r.rasterizer.block_shader(&bs);
        r.varying_count = RecordingBlockShader::varying_count;
    }

    void set_records(std::vector<Vertex> recs)
    {
        records = std::move(recs);
        vs.base = records.data();
        r.vertex_attrib_pointer(0, sizeof(Vertex), records.data());
    }

    // n records well inside the volume, scattered so that most triangles
    // have a non-zero area, each tagged with its number in varyings[0].
    void scattered_records(int n)
    {
        std::vector<Vertex> recs;
        for (int i = 0; i < n; ++i) {
            recs.push_back(make_vertex(((i % 7) - 3) * (ONE / 8), (((i * 3) % 5) - 2) * (ONE / 8), 0, ONE));
            recs.back().varyings[0] = i;  // the record's id
        }
        set_records(recs);
    }
};

}  // namespace pipeline_test
