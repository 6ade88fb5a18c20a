// The star sprites' saturating RGB565 blend over a whole frame of pixels,
// with texels that mix sums below and above every channel's maximum.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "demo/scenes/star_sprites_blend.h"

namespace {

void BM_SaddFrame(benchmark::State& state)
{
    const std::size_t n = 320 * 240;
    std::vector<uint16_t> src(n), dst(n);
    uint32_t x = 12345;
    for (std::size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        src[i] = static_cast<uint16_t>(x >> 16);
        dst[i] = static_cast<uint16_t>(x);
    }
    for (auto _ : state) {
        for (std::size_t i = 0; i < n; ++i)
            dst[i] = sadd(src[i], dst[i]);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}
BENCHMARK(BM_SaddFrame);

}  // namespace
