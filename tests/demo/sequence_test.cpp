// The whole demo sequence, played once on a test clock that moves on by a
// fixed step at every presented frame and by the asked time at every wait:
// the splash and its 3000 ms, the display wipe, the audio and the music, the
// seven scenes in their order and lengths, the frame-rate lines, the fade-out,
// the exit status and the order of the exit handlers. All scenes draw for
// real; nothing waits real time.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo/frame.h"
#include "demo/platform.h"
#include "demo/scenes.h"
#include "demo/sequence.h"
#include "scene_driver.h"

namespace {

// Every scene length (16000, 11000, 14000 ms) and the wipe's 1000 ms are
// multiples of the step, so a frame lands exactly on each end time, where
// the scene must still go on.
constexpr uint32_t step = 250;

enum class Kind { flip, delay, open_audio, at_exit, load_music, play_music, scene_begin, scene_end,
                  fade_out, playing_music };

struct Event {
    Kind kind;
    uint32_t clock;
    long value = 0;                 // delay and fade time, loop count, poll result
    const void* pointer = nullptr;  // handler, scene, music
    bool black = false;             // flip: the whole display is black
    std::vector<uint16_t> pixels;   // flip outside the scenes: the display
};

struct PlayedSequence {
    std::vector<Event> events;
    int status = -1;
    int frequency = 0, format = 0, channels = 0, chunk_size = 0;
    std::string music_path;
    std::vector<std::string> scene_output;  // stdout of each scene, in order
};

PlayedSequence* run = nullptr;
uint32_t clock_now = 0;
bool in_scene = false;
uint32_t fade_end = 0;
bool fading = false;
char music_object;  // stands for the loaded music
FILE* output = nullptr;

void record(Kind kind, long value = 0, const void* pointer = nullptr)
{
    Event e;
    e.kind = kind;
    e.clock = clock_now;
    e.value = value;
    e.pointer = pointer;
    run->events.push_back(std::move(e));
}

uint32_t test_ticks() { return clock_now; }

void on_flip(SDL_Surface* display)
{
    Event e;
    e.kind = Kind::flip;
    e.clock = clock_now;
    e.black = true;
    SDL_LockSurface(display);
    for (int y = 0; y < 240; ++y) {
        const auto* row = reinterpret_cast<const uint16_t*>(
            static_cast<const unsigned char*>(display->pixels) + y * display->pitch);
        for (int x = 0; x < 320; ++x) {
            e.black = e.black && row[x] == 0;
            if (!in_scene) {
                e.pixels.push_back(row[x]);
            }
        }
    }
    SDL_UnlockSurface(display);
    run->events.push_back(std::move(e));
    clock_now += step;
}

void fake_delay(uint32_t ms)
{
    record(Kind::delay, static_cast<long>(ms));
    clock_now += ms;
}

int fake_open_audio(int frequency, Uint16 format, int channels, int chunk_size)
{
    record(Kind::open_audio);
    run->frequency = frequency;
    run->format = format;
    run->channels = channels;
    run->chunk_size = chunk_size;
    return 0;
}

Mix_Music* fake_load_music(const char* path)
{
    record(Kind::load_music);
    run->music_path = path;
    return reinterpret_cast<Mix_Music*>(&music_object);
}

int fake_play_music(Mix_Music* music, int loops)
{
    record(Kind::play_music, loops, music);
    return 0;
}

// The music plays until a fade-out has run its time on the clock.
int fake_fade_out(int ms)
{
    record(Kind::fade_out, ms);
    fading = true;
    fade_end = clock_now + static_cast<uint32_t>(ms);
    return 1;
}

int fake_playing()
{
    const int playing = !(fading && clock_now >= fade_end);
    record(Kind::playing_music, playing);
    return playing;
}

int fake_at_exit(void (*handler)())
{
    record(Kind::at_exit, 0, reinterpret_cast<const void*>(handler));
    return 0;
}

std::string read_from(FILE* f, long from)
{
    std::fflush(stdout);
    std::string s;
    std::fseek(f, from, SEEK_SET);
    for (int c; (c = std::fgetc(f)) != EOF;) {
        s.push_back(static_cast<char>(c));
    }
    return s;
}

void fake_play_scene(void (*scene)())
{
    std::fflush(stdout);
    const long before = std::ftell(output);
    record(Kind::scene_begin, 0, reinterpret_cast<const void*>(scene));
    in_scene = true;
    scene();
    in_scene = false;
    record(Kind::scene_end, 0, reinterpret_cast<const void*>(scene));
    std::fflush(stdout);
    run->scene_output.push_back(read_from(output, before));
    std::fseek(output, 0, SEEK_END);
}

// Plays the sequence once per process, with stdout going to a file so that
// each scene's lines can be read back.
const PlayedSequence& sequence()
{
    static PlayedSequence recorded;
    static bool done = false;
    if (done) {
        return recorded;
    }
    done = true;
    run = &recorded;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    std::fflush(stdout);
    output = std::tmpfile();
    const int saved_stdout = dup(1);
    dup2(fileno(output), 1);

    const demo::SequenceServices services = {fake_delay,  fake_open_audio, fake_load_music,
                                             fake_play_music, fake_fade_out, fake_playing,
                                             fake_at_exit, fake_play_scene};
    demo::set_clock_for_testing(test_ticks);
    demo::set_flip_observer_for_testing(on_flip);
    recorded.status = demo::run_sequence(services);
    demo::set_flip_observer_for_testing(nullptr);
    demo::set_clock_for_testing(nullptr);

    std::fflush(stdout);
    dup2(saved_stdout, 1);
    close(saved_stdout);
    std::fclose(output);
    return recorded;
}

std::size_t find(const std::vector<Event>& events, Kind kind, std::size_t from = 0)
{
    for (std::size_t i = from; i < events.size(); ++i) {
        if (events[i].kind == kind) {
            return i;
        }
    }
    return events.size();
}

// The display's pixels with a square of side s blacked out, centred in each
// cell of the column starting at x, from the top row of cells to the bottom.
void black_squares(std::vector<uint16_t>& pixels, int x, int s)
{
    for (int y = 0; y < 240; y += 16) {
        for (int py = y + 8 - s / 2; py < y + 8 - s / 2 + s; ++py) {
            for (int px = x + 8 - s / 2; px < x + 8 - s / 2 + s; ++px) {
                pixels[static_cast<std::size_t>(py) * 320 + px] = 0;
            }
        }
    }
}

TEST(Sequence, SplashIsShownFor3000MsThenWipedToBlack)
{
    const PlayedSequence& r = sequence();
    const auto& ev = r.events;

    // The splash as the display shows it: the image in the display's format.
    SDL_Surface* loaded = IMG_Load("data/splash.png");
    ASSERT_NE(loaded, nullptr);
    SDL_Surface* image = SDL_DisplayFormat(loaded);
    SDL_FreeSurface(loaded);
    std::vector<uint16_t> splash(320 * 240);
    SDL_LockSurface(image);
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 320; ++x) {
            splash[static_cast<std::size_t>(y) * 320 + x] = reinterpret_cast<const uint16_t*>(
                static_cast<const unsigned char*>(image->pixels) + y * image->pitch)[x];
        }
    }
    SDL_UnlockSurface(image);
    SDL_FreeSurface(image);

    // The module's removal is registered before anything is shown; then the
    // splash is presented and held by one wait of 3000 ms.
    ASSERT_GE(ev.size(), 7u);
    EXPECT_EQ(ev[0].kind, Kind::at_exit);
    EXPECT_EQ(ev[0].pointer, reinterpret_cast<const void*>(&demo::mmuunhack));
    ASSERT_EQ(ev[1].kind, Kind::flip);
    EXPECT_TRUE(ev[1].pixels == splash) << "the first frame shown is not the splash";
    ASSERT_EQ(ev[2].kind, Kind::delay);
    EXPECT_EQ(ev[2].value, 3000);

    // The display wipe: passes at e = 0, 250, ..., 1000 on the display,
    // nothing else in between, and the audio is opened only after it.
    const std::size_t audio = find(ev, Kind::open_audio);
    ASSERT_EQ(audio, 3 + 1000 / step + 1);
    const uint32_t wipe_start = ev[3].clock;
    EXPECT_EQ(wipe_start, ev[1].clock + step + 3000);
    for (std::size_t i = 3; i < audio; ++i) {
        ASSERT_EQ(ev[i].kind, Kind::flip);
        EXPECT_EQ(ev[i].clock - wipe_start, (i - 3) * step);
    }
    // e = 0 draws nothing; at 500 the columns have the sides below; the pass
    // past 1000 leaves the display black; every black pixel stays black.
    EXPECT_TRUE(ev[3].pixels == splash) << "the wipe's pass at e = 0 changed the display";
    std::vector<uint16_t> at500 = splash;
    const int sides500[20] = {16, 15, 14, 13, 13, 12, 11, 10, 9, 8, 8, 7, 6, 5, 4, 3, 3, 2, 1, 0};
    for (int c = 0; c < 20; ++c) {
        black_squares(at500, 16 * c, sides500[c]);
    }
    EXPECT_TRUE(ev[3 + 500 / step].pixels == at500) << "the display wipe at e = 500";
    EXPECT_TRUE(ev[audio - 1].black);
    for (std::size_t i = 4; i < audio; ++i) {
        for (std::size_t p = 0; p < splash.size(); ++p) {
            if (ev[i - 1].pixels[p] == 0 && splash[p] != 0) {
                ASSERT_EQ(ev[i].pixels[p], 0) << "pass " << i - 3 << " uncovered pixel " << p;
            }
        }
    }
}

TEST(Sequence, MusicStartsOnceAfterTheWipeWithTheAudioClosedAtExitBeforeTheModuleIsRemoved)
{
    const PlayedSequence& r = sequence();
    const auto& ev = r.events;
    const std::size_t audio = find(ev, Kind::open_audio);
    ASSERT_LT(audio + 4, ev.size());
    EXPECT_EQ(r.frequency, 22050);
    EXPECT_EQ(r.format, AUDIO_S16LSB);
    EXPECT_EQ(r.channels, 2);
    EXPECT_EQ(r.chunk_size, 512);
    EXPECT_TRUE(ev[audio - 1].kind == Kind::flip && ev[audio - 1].black)
        << "the audio opened before the display was black";

    EXPECT_EQ(ev[audio + 1].kind, Kind::at_exit);
    EXPECT_EQ(ev[audio + 1].pointer, reinterpret_cast<const void*>(&demo::close_audio));
    EXPECT_EQ(ev[audio + 2].kind, Kind::load_music);
    EXPECT_EQ(r.music_path, "data/zelvane.ogg");
    ASSERT_EQ(ev[audio + 3].kind, Kind::play_music);
    EXPECT_EQ(ev[audio + 3].value, 1) << "played once, not looped";
    EXPECT_EQ(ev[audio + 3].pointer, &music_object);
    EXPECT_EQ(ev[audio + 4].kind, Kind::scene_begin);
    EXPECT_EQ(ev[audio + 4].clock, ev[audio + 3].clock) << "time passed before the first scene";

    // Handlers run in reverse order of registration: exactly two, the
    // module's removal first, so the audio is closed before it is removed.
    std::vector<const void*> handlers;
    for (const Event& e : ev) {
        if (e.kind == Kind::at_exit) {
            handlers.push_back(e.pointer);
        }
    }
    const std::vector<const void*> expected = {reinterpret_cast<const void*>(&demo::mmuunhack),
                                               reinterpret_cast<const void*>(&demo::close_audio)};
    EXPECT_EQ(handlers, expected);
    EXPECT_EQ(find(ev, Kind::play_music, audio + 4), ev.size()) << "music started twice";
}

struct SceneRun {
    void (*scene)();
    const char* name;
    uint32_t end_time;        // the first frame past it ends the scene
    bool last_frame_shown;    // crystal draws its last frame but does not show it
    uint32_t report_period;
};

const SceneRun order[] = {
    {scene7, "scene7 (particles)", 16000, true, 1000},
    {scene1, "scene1 (crystal)", 16000, false, 1000},
    {scene2, "scene2 (extruded model)", 11000, true, 1000},
    {scene3, "scene3 (tunnel)", 16000, true, 1000},
    {scene4, "scene4 (lava room)", 16000, true, 500},
    {scene5, "scene5 (star sprites)", 16000, true, 1000},
    {scene6, "scene6 (zoom trail)", 14000, true, 1000},
};

TEST(Sequence, ScenesPlayInOrderEachStartingWhereThePreviousEnded)
{
    const PlayedSequence& r = sequence();
    const auto& ev = r.events;
    std::size_t i = find(ev, Kind::scene_begin);
    ASSERT_LT(i, ev.size());
    uint32_t previous_end = ev[i].clock;
    for (const SceneRun& s : order) {
        SCOPED_TRACE(s.name);
        ASSERT_LT(i, ev.size());
        ASSERT_EQ(ev[i].kind, Kind::scene_begin);
        ASSERT_EQ(ev[i].pointer, reinterpret_cast<const void*>(s.scene));
        const uint32_t begin = ev[i].clock;
        EXPECT_EQ(begin, previous_end);

        // Frames at elapsed 0, 250, ...: the one at exactly the end time is
        // shown and the scene goes on; the next one ends it.
        std::vector<uint32_t> elapsed;
        std::size_t j = i + 1;
        for (; j < ev.size() && ev[j].kind == Kind::flip; ++j) {
            elapsed.push_back(ev[j].clock - begin);
        }
        ASSERT_EQ(ev[j].kind, Kind::scene_end);
        const uint32_t last_shown = s.end_time + (s.last_frame_shown ? step : 0);
        ASSERT_EQ(elapsed.size(), last_shown / step + 1);
        for (std::size_t k = 0; k < elapsed.size(); ++k) {
            ASSERT_EQ(elapsed[k], k * step);
        }
        // The frame at end time + step ends it; the clock then stands there,
        // or a step on when that frame was shown.
        EXPECT_EQ(ev[j].clock - begin, s.end_time + step + (s.last_frame_shown ? step : 0));

        // Black at both ends (the opening wipe at e = 0 and a closing ramp
        // of 1000 ms or more), a picture in the middle.
        EXPECT_TRUE(ev[i + 1].black);
        EXPECT_TRUE(ev[j - 1].black);
        EXPECT_FALSE(ev[i + 1 + (s.end_time / 2) / step].black);
        previous_end = ev[j].clock;
        i = j + 1;
    }
    ASSERT_LT(i, ev.size());
    EXPECT_EQ(ev[i].kind, Kind::fade_out);
    EXPECT_EQ(ev[i].clock, previous_end);
}

// With the step of 250 ms the report is worked out by hand: the first line
// counts the frames at 0, 250, ..., one period (5 at 1000 ms, 3 times the
// factor 2 at 500 ms), every later line the frames of one period, and the
// average counts every frame but the last one drawn, over the time from the
// start to the end of the last frame.
TEST(Sequence, EachSceneReportsItsFrameRateAndEndsWithItsAverage)
{
    const PlayedSequence& r = sequence();
    ASSERT_EQ(r.scene_output.size(), 7u);
    const char* averages[] = {
        "avg. fps: 3.939394\n",  // 65 frames in 16500 ms
        "avg. fps: 4.000000\n",  // 65 frames in 16250 ms: the last is not shown
        "avg. fps: 3.913043\n",  // 45 frames in 11500 ms
        "avg. fps: 3.939394\n",
        "avg. fps: 3.939394\n",
        "avg. fps: 3.939394\n",
        "avg. fps: 3.931035\n",  // 57 frames in 14500 ms, in single precision
    };
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(order[k].name);
        const bool half = order[k].report_period == 500;
        std::string expected = half ? "   6 fps\n" : "   5 fps\n";
        for (uint32_t t = 2 * order[k].report_period; t <= order[k].end_time;
             t += order[k].report_period) {
            expected += "   4 fps\n";
        }
        expected += averages[k];
        EXPECT_EQ(r.scene_output[k], expected);
    }
}

TEST(Sequence, MusicFadesOutOver1000MsPolledEvery10MsThenStatus0)
{
    const PlayedSequence& r = sequence();
    const auto& ev = r.events;
    const std::size_t fade = find(ev, Kind::fade_out);
    ASSERT_LT(fade, ev.size());
    EXPECT_EQ(ev[fade].value, 1000);
    // A poll before the first wait, then a wait of 10 ms before each further
    // poll, until the music has stopped after 1000 ms; nothing else.
    std::size_t i = fade + 1;
    uint32_t polls = 0;
    for (; i < ev.size(); i += 2) {
        ASSERT_EQ(ev[i].kind, Kind::playing_music);
        EXPECT_EQ(ev[i].clock - ev[fade].clock, polls * 10);
        ++polls;
        if (ev[i].value == 0) {
            break;
        }
        ASSERT_LT(i + 1, ev.size());
        ASSERT_EQ(ev[i + 1].kind, Kind::delay);
        EXPECT_EQ(ev[i + 1].value, 10);
    }
    EXPECT_EQ(polls, 101u);
    EXPECT_EQ(i + 1, ev.size()) << "something ran after the music stopped";
    EXPECT_EQ(r.status, 0);
}

// Music that never stops, as on an audio device that has stopped taking
// data: the wait polls every 10 ms as before but gives up 2 s after the
// fade's 1000 ms, with one line on stderr and status 0.
int never_stops()
{
    record(Kind::playing_music, 1);
    return 1;
}

TEST(FadeOutAndWait, GivesUpTwoSecondsAfterTheFadeWhenTheMusicNeverStops)
{
    PlayedSequence waited;
    run = &waited;
    clock_now = 5000;
    demo::set_clock_for_testing(test_ticks);
    const demo::SequenceServices services = {fake_delay,  fake_open_audio, fake_load_music,
                                             fake_play_music, fake_fade_out, never_stops,
                                             fake_at_exit, fake_play_scene};
    testing::internal::CaptureStderr();
    const int status = demo::fade_out_and_wait(services);
    const std::string err = testing::internal::GetCapturedStderr();
    demo::set_clock_for_testing(nullptr);
    run = nullptr;

    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, "demo: audio: the music has not stopped 2 s after its fade-out; ending without it\n");
    const auto& ev = waited.events;
    ASSERT_FALSE(ev.empty());
    EXPECT_EQ(ev[0].kind, Kind::fade_out);
    EXPECT_EQ(ev[0].value, 1000);
    // Polls at 0, 10, ..., 3000 ms, a wait of 10 ms after each but the last.
    ASSERT_EQ(ev.size(), 1 + 301 + 300);
    for (std::size_t i = 1; i < ev.size(); ++i) {
        ASSERT_EQ(ev[i].kind, i % 2 ? Kind::playing_music : Kind::delay) << "event " << i;
    }
    EXPECT_EQ(ev.back().clock, 5000u + 3000u);
}

// A quit request (SIGINT or SIGTERM, which SDL posts as a quit event)
// during the wait ends the process with status 1, as in a scene.
void delay_then_quit_at_500(uint32_t ms)
{
    fake_delay(ms);
    if (clock_now == 500) {
        SDL_Event quit = {};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
}

void wait_through_a_quit()
{
    static PlayedSequence waited;
    run = &waited;
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_SetVideoMode(320, 240, 16, SDL_SWSURFACE);
    clock_now = 0;
    demo::set_clock_for_testing(test_ticks);
    const demo::SequenceServices services = {delay_then_quit_at_500, fake_open_audio,
                                             fake_load_music,        fake_play_music,
                                             fake_fade_out,          never_stops,
                                             fake_at_exit,           fake_play_scene};
    demo::fade_out_and_wait(services);
}

TEST(FadeOutAndWait, AQuitRequestWhileWaitingEndsTheProcessWithStatus1)
{
    EXPECT_EXIT(
        {
            wait_through_a_quit();
            std::fprintf(stderr, "the wait returned\n");
            std::exit(0);
        },
        testing::ExitedWithCode(1), "^$");
}

}  // namespace
