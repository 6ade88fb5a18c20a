// Whole frames as they reach the display, for the side-by-side with Mesa's
// software renderer (bench/peer_compare.sh): each iteration draws one frame
// of a cost workload at the next clock value of the sequence the peer
// harness draws (tunnel: 47000 + 16 i ms; lava room: 16 i ms modulo 16000
// after the scene's start) and copies the 320 x 240 RGB565 picture to a
// display buffer, as the scene's blit does. After 200 warm-up frames, 2000
// frames are timed one by one; the counter median_us is their median, the
// peer's statistic.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "workloads.h"

namespace {

constexpr int WARM_UP = 200;
constexpr int FRAMES = 2000;

uint16_t display[320 * 240];

uint32_t tunnel_clock(int i) { return 47000 + 16 * static_cast<uint32_t>(i); }
uint32_t lava_clock(int i) { return 63000 + (16 * static_cast<uint32_t>(i)) % 16000; }

void whole_frames(benchmark::State& state, const char* name, uint32_t (*clock)(int))
{
    const workloads::Workload* w = workloads::find(name);
    w->set_up();
    auto frame = [&](int i) {
        w->frame(clock(i));
        std::memcpy(display, w->pixels(), sizeof display);
        benchmark::DoNotOptimize(display[0]);
        benchmark::ClobberMemory();
    };
    int i = 0;
    for (; i < WARM_UP; ++i)
        frame(i);
    std::vector<double> us;
    us.reserve(FRAMES);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        frame(i++);
        const auto t1 = std::chrono::steady_clock::now();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us.empty() ? 0.0 : us[us.size() / 2];
}

BENCHMARK_CAPTURE(whole_frames, tunnel, "tunnel", tunnel_clock)->Iterations(FRAMES)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(whole_frames, lava, "lava", lava_clock)->Iterations(FRAMES)->Unit(benchmark::kMicrosecond);

}  // namespace
