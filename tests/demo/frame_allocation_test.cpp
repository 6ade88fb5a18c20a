// Frames draw without allocating. The whole sequence plays once on a test
// clock that moves on by a fixed step at every presented frame and by the
// asked time at every wait, and this program's own global operator new
// counts the main thread's allocations between flips. A scene allocates
// while it sets up, which its first frame includes; no later frame may.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo/frame.h"
#include "demo/sequence.h"
#include "allocation_counter.h"

namespace {

constexpr uint32_t step = 40;  // ms of clock per presented frame

struct SceneFrames {
    long frames = 0;
    std::vector<std::string> allocating;  // "frame <n>: <count>" after the first
};

uint32_t clock_now = 0;
long last_count = 0;
int scene = -1;  // index of the scene playing, -1 outside the scenes
std::vector<SceneFrames> scenes;
bool fading = false;
uint32_t fade_end = 0;
char music_object;  // stands for the loaded music

uint32_t test_ticks()
{
    return clock_now;
}

void on_flip(SDL_Surface*)
{
    const long made = allocation_counter::allocations - last_count;
    last_count = allocation_counter::allocations;
    if (scene >= 0) {
        SceneFrames& s = scenes[static_cast<std::size_t>(scene)];
        if (made != 0 && s.frames != 0)
            s.allocating.push_back("frame " + std::to_string(s.frames) + ": " + std::to_string(made));
        ++s.frames;
    }
    clock_now += step;
}

void fake_delay(uint32_t ms)
{
    clock_now += ms;
}
int fake_open_audio(int, Uint16, int, int)
{
    return 0;
}
Mix_Music* fake_load_music(const char*)
{
    return reinterpret_cast<Mix_Music*>(&music_object);
}
int fake_play_music(Mix_Music*, int)
{
    return 0;
}
int fake_fade_out(int ms)
{
    fading = true;
    fade_end = clock_now + static_cast<uint32_t>(ms);
    return 1;
}
int fake_playing()
{
    return !(fading && clock_now >= fade_end);
}
int fake_at_exit(void (*)())
{
    return 0;
}
void fake_play_scene(void (*run_scene)())
{
    scenes.emplace_back();
    scene = static_cast<int>(scenes.size()) - 1;
    last_count = allocation_counter::allocations;
    run_scene();
    scene = -1;
    last_count = allocation_counter::allocations;
}

TEST(FrameAllocation, NoSceneFrameAfterTheFirstAllocates)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const demo::SequenceServices services = {fake_delay,      fake_open_audio, fake_load_music,
                                             fake_play_music, fake_fade_out,   fake_playing,
                                             fake_at_exit,    fake_play_scene};
    demo::set_clock_for_testing(test_ticks);
    demo::set_flip_observer_for_testing(on_flip);
    allocation_counter::start();
    const int status = demo::run_sequence(services);
    allocation_counter::stop();
    demo::set_flip_observer_for_testing(nullptr);
    demo::set_clock_for_testing(nullptr);

    EXPECT_EQ(status, 0);
    ASSERT_EQ(scenes.size(), 7u);
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        EXPECT_GT(scenes[i].frames, 100) << "scene " << (i + 1);
        std::string list;
        for (const std::string& f : scenes[i].allocating)
            list += "\n  " + f;
        EXPECT_TRUE(scenes[i].allocating.empty())
            << "scene " << (i + 1) << " of the sequence allocates in " << scenes[i].allocating.size()
            << " of its " << scenes[i].frames << " frames, among them:"
            << list.substr(0, 400);
    }
}

}  // namespace
