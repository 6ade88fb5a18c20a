// Whole frames as they reach the display, for the side by side with Mesa's
// software renderer (bench/peer_compare.sh): the real tunnel and lava room
// scenes through the frame driver, at the clock values the peer harness
// draws (tunnel: now = 47000 + 16 i ms; lava room: elapsed = 16 i ms modulo
// 16000), each frame timed from one flip to the next: events, clock, draws,
// cache flush, transition, copy to the display, flip and frame-rate report.
// Frames 0 to 199 warm up, 200 to 2199 are timed; the counter median_us is
// their median, the peer's statistic.
//
// A scene runs once per process and ends at its end time, while the
// tunnel's clock values run 35 s on: each stretch of them is played by a
// scene of its own, in a child process, set up 1000 ms before its first
// frame so that every timed tunnel frame is clear of the wipes, as the
// peer's are. The lava room animates on its elapsed time, which the peer
// takes modulo the scene's 16 s, so one child plays all its frames; those in
// the scene's first and last second carry its wipe, which the peer does not
// draw (1/8 of them).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "demo/scenes.h"
#include "frame_driver.h"

namespace {

constexpr int WARM_UP = 200;
constexpr int FRAMES = 2000;

// Plays scene in a child process: set-up and an untimed first frame at
// setup_clock, then one frame at each of clocks; returns each of those
// frames' times in microseconds.
std::vector<double> frame_times_in_child(const demo::SceneEntry& scene, uint32_t setup_clock,
                                         const std::vector<uint32_t>& clocks)
{
    int fds[2];
    if (pipe(fds) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        std::exit(1);
    }
    if (child == 0) {
        close(fds[0]);
        std::vector<double> us;
        std::size_t next = 0;
        auto last = std::chrono::steady_clock::now();
        demo_test::drive(scene.run, setup_clock, [&](SDL_Surface*, uint32_t) {
            const auto now = std::chrono::steady_clock::now();
            if (next > 0) {
                us.push_back(std::chrono::duration<double, std::micro>(now - last).count());
            }
            last = now;
            // Past the clocks, a clock an hour on ends the scene.
            return next < clocks.size() ? clocks[next++] : setup_clock + 3600u * 1000u;
        });
        us.resize(clocks.size());  // the frame that ends the scene is not one of them
        const auto* bytes = reinterpret_cast<const char*>(us.data());
        std::size_t left = us.size() * sizeof(double);
        while (left > 0) {
            const ssize_t n = write(fds[1], bytes, left);
            if (n <= 0) {
                _exit(1);
            }
            bytes += n;
            left -= static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    close(fds[1]);
    std::vector<double> us(clocks.size());
    auto* bytes = reinterpret_cast<char*>(us.data());
    std::size_t got = 0;
    const std::size_t want = us.size() * sizeof(double);
    while (got < want) {
        const ssize_t n = read(fds[0], bytes + got, want - got);
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (got != want || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "peer_frames_bench: the child playing %s failed\n", scene.name);
        std::exit(1);
    }
    return us;
}

void report(benchmark::State& state, std::vector<double> us)
{
    us.erase(us.begin(), us.begin() + WARM_UP);
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
}

void tunnel(benchmark::State& state)
{
    const demo::SceneEntry& scene = *demo::find_scene("tunnel");
    for (auto _ : state) {
        std::vector<double> us;
        // Stretches of 875 frames, 14000 ms: from 1000 ms after each
        // stretch's set-up to its closing time.
        for (int first = 0; first < WARM_UP + FRAMES; first += 875) {
            std::vector<uint32_t> clocks;
            for (int i = first; i < std::min(first + 875, WARM_UP + FRAMES); ++i) {
                clocks.push_back(scene.start + 16 * static_cast<uint32_t>(i));
            }
            const std::vector<double> part = frame_times_in_child(scene, clocks[0] - 1000, clocks);
            us.insert(us.end(), part.begin(), part.end());
        }
        report(state, us);
    }
}

void lava(benchmark::State& state)
{
    const demo::SceneEntry& scene = *demo::find_scene("lava_room");
    for (auto _ : state) {
        std::vector<uint32_t> clocks;
        for (int i = 0; i < WARM_UP + FRAMES; ++i) {
            clocks.push_back(scene.start + (16 * static_cast<uint32_t>(i)) % 16000);
        }
        // Frame 0 is the set-up frame at elapsed 0; the peer's frame 0 is
        // drawn again right after it.
        report(state, frame_times_in_child(scene, scene.start, clocks));
    }
}

BENCHMARK(tunnel)->Name("whole_frames/tunnel")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(lava)->Name("whole_frames/lava")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
