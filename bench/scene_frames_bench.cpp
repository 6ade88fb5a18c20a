// Whole frames of every scene on the desktop, through the frame driver: each
// scene played as the sequence has it, at 16 ms clock steps from its start
// to its end, every frame timed from one flip to the next (events, clock,
// background, draws, transition, copy to the display, flip, frame-rate
// report). The counter median_us is the median over the scene's frames
// after its first; frames is their number. Run from the source tree (the
// scenes read data/); a scene runs once per process, so run each benchmark
// once (no repetitions).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "demo/scenes.h"
#include "frame_driver.h"

namespace {

constexpr uint32_t STEP = 16;

void scene_frames(benchmark::State& state, const demo::SceneEntry* scene)
{
    static bool played[demo::SCENE_COUNT] = {};
    bool& done = played[scene - demo::scenes];
    if (done) {
        state.SkipWithError("a scene runs once per process");
        return;
    }
    done = true;
    std::vector<double> us;
    for (auto _ : state) {
        auto last = std::chrono::steady_clock::now();
        demo_test::play_in_sequence(*scene, STEP, [&](SDL_Surface*, std::size_t i, uint32_t) {
            const auto now = std::chrono::steady_clock::now();
            if (i > 0) {
                us.push_back(std::chrono::duration<double, std::micro>(now - last).count());
            }
            last = now;
        });
    }
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us.empty() ? 0.0 : us[us.size() / 2];
    state.counters["frames"] = static_cast<double>(us.size());
}

// One benchmark per scene of the table, named scene_frames/<scene>.
const bool registered = [] {
    for (const demo::SceneEntry& scene : demo::scenes) {
        benchmark::RegisterBenchmark((std::string("scene_frames/") + scene.name).c_str(),
                                     scene_frames, &scene)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
