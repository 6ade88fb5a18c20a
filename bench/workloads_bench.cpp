// Whole frames of the cost workloads (bench/workloads.h) on the desktop: one
// benchmark per workload and clock value, the frame's draw work only.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "workloads.h"

namespace {

void frame(benchmark::State& state, const char* name)
{
    const workloads::Workload* w = workloads::find(name);
    w->set_up();
    const uint32_t clock = w->clocks[state.range(0)];
    state.SetLabel("clock " + std::to_string(clock));
    for (auto _ : state) {
        if (w->prepare) {
            state.PauseTiming();
            w->prepare(clock);
            state.ResumeTiming();
        }
        w->frame(clock);
        benchmark::DoNotOptimize(w->pixels()[0]);
        benchmark::ClobberMemory();
    }
}

BENCHMARK_CAPTURE(frame, tunnel, "tunnel")->DenseRange(0, 8);
BENCHMARK_CAPTURE(frame, lava, "lava")->DenseRange(0, 8);
BENCHMARK_CAPTURE(frame, zoom, "zoom")->Arg(0);
BENCHMARK_CAPTURE(frame, model, "model")->DenseRange(0, 8);
BENCHMARK_CAPTURE(frame, sprites, "sprites")->DenseRange(0, 8);
BENCHMARK_CAPTURE(frame, particles, "particles")->DenseRange(0, 8);

}  // namespace
