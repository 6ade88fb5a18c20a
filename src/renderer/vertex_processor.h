// swr::VertexProcessor: the vertex loop with its post-transform cache.
//
// The loop walks a draw's index array, shades every index it has not seen
// recently into a new batch vertex and pushes the vertex's batch position.
// The batch itself and what happens to it belong to the derived class D
// (swr::Renderer), reached through a static downcast; nothing is virtual:
//
//   D::process_begin()                 once per draw, before the first index
//   V* D::acquire_output_location()    a new all-zero batch vertex
//   bool D::push_vertex_index(int)     true when the push processed a batch
//   int D::drop_primitive()            takes back the open primitive's pushes
//                                      and returns how many of its indices
//                                      are still to come
//   D::process_end()                   once per draw, after the last index
//
// A negative index names no record (and -1 would match an empty cache
// entry), so it never reaches the cache, the shader or the batch: the
// primitive it belongs to is dropped whole. Its indices pushed so far are
// taken back and its remaining ones are passed over unshaded, so the
// primitives after it keep their grouping. Batches hold whole primitives, so
// taking back never crosses a processed batch.
//
// Vertex-shader contract. A class S bound with vertex_shader<S>(s) offers
//
//   void shade_vertex(const void* record, V& out);
//
// a member called on the bound object. `record` is the vertex's input
// record, attribs[0].pointer + attribs[0].stride * index bytes; `out` is all
// zero on entry. It writes x, y, z, w in 16.16 clip space and the varyings
// the bound block shader reads. It is called once per cache miss, in index
// order, and must give the same result every time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace swr {

// One vertex attribute stream: records `stride` bytes apart from `pointer`.
struct VertexAttrib {
    int32_t stride;
    void* pointer;
};

template <typename V, typename D>
class VertexProcessor {
public:
    using ProcessFunc = void (VertexProcessor::*)(int count, int* indices);

    VertexAttrib attribs[8];        // only slot 0 is read
    void* shader = nullptr;         // the bound vertex-shader object
    ProcessFunc process_func = nullptr;  // process_template<1, S> of that shader

    template <typename S>
    void vertex_shader(S* s)
    {
        shader = s;
        process_func = &VertexProcessor::process_template<1, S>;
    }

    // The vertex loop compiled for vertex-shader class S. attrib_count is the
    // number of attribute slots handed to the shader; only 1 is supported.
    template <int attrib_count, typename S>
    void process_template(int count, int* indices)
    {
        static_assert(attrib_count == 1, "the vertex loop reads attribute slot 0 only");
        if (shader == nullptr)
            return;

        D& batch = *static_cast<D*>(this);
        S& vs = *static_cast<S*>(shader);

        // Direct-mapped: input index i always uses entry i & 15. Entries refer
        // to vertices of the current batch only, so the cache is emptied
        // whenever the batch is.
        struct CacheEntry {
            int input_index;
            int output_index;
        };
        CacheEntry vertex_cache[16];
        for (CacheEntry& e : vertex_cache)
            e.input_index = -1;

        batch.process_begin();

        const char* const base = static_cast<const char*>(attribs[0].pointer);
        const ptrdiff_t stride = attribs[0].stride;
        int counter = 0;  // vertices acquired since the batch began

        for (; count > 0; --count) {
            const int b = *indices++;
            if (b < 0) {
                int rest = batch.drop_primitive();
                if (rest > count - 1)
                    rest = count - 1;
                indices += rest;
                count -= rest;
                continue;
            }
            CacheEntry& entry = vertex_cache[b & 15];
            if (entry.input_index != b) {
                V* out = batch.acquire_output_location();
                vs.shade_vertex(static_cast<const void*>(base + stride * b), *out);
                entry.input_index = b;
                entry.output_index = counter++;
            }
            if (batch.push_vertex_index(entry.output_index)) {
                // The batch was processed and emptied: its vertices are gone.
                for (CacheEntry& e : vertex_cache)
                    e.input_index = -1;
                counter = 0;
            }
        }

        batch.process_end();
    }
};

}  // namespace swr
