#include "demo/sequence.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "demo/data_files.h"
#include "demo/frame.h"
#include "demo/platform.h"
#include "demo/scenes.h"

namespace demo {

namespace {

// The music fades out over FADE_MS; the end waits at most FADE_MARGIN_MS
// longer for it to stop.
constexpr uint32_t FADE_MS = 1000;
constexpr uint32_t FADE_MARGIN_MS = 2000;

// SDL's clock when the mixer last ran its post-mix step, plus one (0: not
// yet). It is written on SDL's audio thread, the only value of the program
// that thread touches, so it is atomic; a relaxed word store and load are
// all that is needed (plain str and ldr, also on the ARMv4T).
std::atomic<uint32_t> last_mix{0};

void note_mix(void*, Uint8*, int)
{
    last_mix.store(SDL_GetTicks() + 1, std::memory_order_relaxed);
}

}  // namespace

void close_audio()
{
    // Closing the audio waits for SDL's audio thread to end its pass. When
    // the device has stopped taking data (a stalled driver, a pipe nobody
    // reads) that thread is stuck in a write, the wait never ends, and the
    // process could not exit, deaf to every signal. The mixer runs once per
    // device buffer, every 23 ms here and every 150 ms on SDL's disk
    // writer; if it has not run for half a second the thread is taken to be
    // stuck and the device is left for the process's end to release. So is
    // the stream SDL's disk writer writes through, whose final flush would
    // block the same way. Mistaking a slow thread for a stuck one costs no
    // more than the close, which the process's end does as well, and the
    // last buffer of a disk writer's file.
    const uint32_t last = last_mix.load(std::memory_order_relaxed);
    if (last == 0) {
        return;  // the mixer never ran: no audio was opened, nothing to close
    }
    if (SDL_GetTicks() + 1 - last < 500) {
        Mix_CloseAudio();
    } else {
        skip_final_flush();
    }
}

const SequenceServices& system_services()
{
    static const SequenceServices services = {
        [](uint32_t ms) { SDL_Delay(ms); },
        Mix_OpenAudio,
        Mix_LoadMUS,
        Mix_PlayMusic,
        Mix_FadeOutMusic,
        Mix_PlayingMusic,
        [](void (*handler)()) { return std::atexit(handler); },
        [](void (*scene)()) { scene(); },
    };
    return services;
}

int run_sequence(const SequenceServices& services)
{
    // Every data file is checked before anything is shown, so that a bad one
    // is reported at once and together with any other, not when the scene
    // that reads it starts a minute into the run.
    const std::string problems = data_file_problems();
    if (!problems.empty()) {
        std::fputs(problems.c_str(), stderr);
        std::exit(2);
    }

    SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_JOYSTICK);
    if (!SDL_SetVideoMode(SCREEN_WIDTH, SCREEN_HEIGHT, 16, SDL_HWSURFACE)) {
        // Nothing can be drawn without a display; say so instead of crashing.
        fail("cannot set the 320x240 16-bit video mode", SDL_GetError());
    }
    SDL_JoystickOpen(0);
    SDL_ShowCursor(0);

    mmuhack();
    services.at_exit(mmuunhack);

    SDL_Surface* splash = load_image("data/splash.png");
    SDL_UpperBlit(splash, nullptr, SDL_GetVideoSurface(), nullptr);
    flip_display();
    SDL_FreeSurface(splash);
    services.delay(3000);

    wipe_display();

    // Without an audio device or the music file the demo runs on silently.
    services.open_audio(22050, AUDIO_S16LSB, 2, 512);
    Mix_SetPostMix(note_mix, nullptr);
    services.at_exit(close_audio);
    services.play_music(services.load_music("data/zelvane.ogg"), 1);

    for (const SceneEntry& scene : scenes) {
        services.play_scene(scene.run);
    }

    return fade_out_and_wait(services);
}

int fade_out_and_wait(const SequenceServices& services)
{
    services.fade_out_music(FADE_MS);
    const uint32_t start = ticks();
    while (services.playing_music()) {
        handle_events();
        if (ticks() - start >= FADE_MS + FADE_MARGIN_MS) {
            // The fade only moves on while the device takes data.
            std::fputs("demo: audio: the music has not stopped 2 s after its fade-out; "
                       "ending without it\n",
                       stderr);
            break;
        }
        services.delay(10);
    }
    return 0;
}

}  // namespace demo
