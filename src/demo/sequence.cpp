#include "demo/sequence.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "demo/data_files.h"
#include "demo/frame.h"
#include "demo/platform.h"
#include "demo/scenes.h"

static_assert(SDL_JOYBUTTONDOWN == 10 && SDL_QUIT == 12, "event types of SDL 1.2");

namespace demo {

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
    services.at_exit(Mix_CloseAudio);
    services.play_music(services.load_music("data/zelvane.ogg"), 1);

    for (const SceneEntry& scene : scenes) {
        services.play_scene(scene.run);
    }

    services.fade_out_music(1000);
    while (services.playing_music()) {
        services.delay(10);
    }
    return 0;
}

}  // namespace demo
