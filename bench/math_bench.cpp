// Per-vertex math: the point transform of the lit shaders, normalisation of
// normals and light vectors, and the reciprocal square root beneath it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "math/matrix_builders.h"

namespace {

using fix = fixed_point<16>;
using v3 = vec3<fix>;

// Pseudo-random vectors with components between -8.0 and 8.0, as in the scenes.
std::vector<v3> sample_vectors()
{
    // Starting from the constant seed 1, every call returns the same 1024 vectors, so the
    // benchmarks work on equal input from run to run.
    std::vector<v3> v;
    uint32_t s = 1;
    for (int i = 0; i < 1024; ++i) {
        s = s * 1664525u + 1013904223u;
        // The shift keeps the upper 20 bits, 0 to 0xfffff, because the low bits of such a
        // generator repeat after short periods. Subtracting 0x80000 centres the range: raw 0
        // becomes -0x80000, which is -8.0 in 16.16, and 0xfffff becomes 0x7ffff, just under 8.0.
        const int32_t x = static_cast<int32_t>(s >> 12) - 0x80000;
        s = s * 1664525u + 1013904223u;
        const int32_t y = static_cast<int32_t>(s >> 12) - 0x80000;
        s = s * 1664525u + 1013904223u;
        const int32_t z = static_cast<int32_t>(s >> 12) - 0x80000;
        v.emplace_back(fix::from_raw(x), fix::from_raw(y), fix::from_raw(z));
    }
    return v;
}

void BM_transform_point(benchmark::State& state)
{
    const std::vector<v3> pts = sample_vectors();
    // View and rotation are combined once outside the timed loop, so an iteration pays for the
    // point transforms and not for building matrices.
    const mat4<fix> m = look_at_matrix(v3(2.0f, -3.0f, 1.0f), v3(0.0f, 0.0f, 0.0f), v3(0.0f, 0.0f, 1.0f))
                      * rotation_matrix(fix(33.0f), v3(1.0f, 1.0f, 0.0f));
    for (auto _ : state) {
        for (const v3& p : pts) {
            v3 r = transform_point(m, p);
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pts.size()));
}
BENCHMARK(BM_transform_point);

void BM_normalize(benchmark::State& state)
{
    const std::vector<v3> vs = sample_vectors();
    for (auto _ : state) {
        for (const v3& v : vs) {
            v3 r = normalize(v);
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(vs.size()));
}
BENCHMARK(BM_normalize);

void BM_fixrsqrt16(benchmark::State& state)
{
    // The squared lengths are computed ahead of the timing, leaving only the root in the loop.
    // Three components of at most 8.0 give at most 192.0, far inside the 16.16 range.
    std::vector<int32_t> xs;
    for (const v3& v : sample_vectors())
        xs.push_back(dot(v, v).raw);
    for (auto _ : state) {
        for (int32_t x : xs) {
            int32_t r = fixrsqrt16(x);
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(xs.size()));
}
BENCHMARK(BM_fixrsqrt16);

} // namespace
