// The demo's entry: start-up, splash, wipe, music, the seven scenes, fade-out.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>

#include "demo/frame.h"
#include "demo/platform.h"
#include "demo/scenes.h"

static_assert(SDL_JOYBUTTONDOWN == 10 && SDL_QUIT == 12, "event types of SDL 1.2");

int main(int, char**)
{
    SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_JOYSTICK);
    if (!SDL_SetVideoMode(320, 240, 16, SDL_HWSURFACE)) {
        // Nothing can be drawn without a display; say so instead of crashing.
        demo::fail("cannot set the 320x240 16-bit video mode", SDL_GetError());
    }
    SDL_JoystickOpen(0);
    SDL_ShowCursor(0);

    demo::mmuhack();
    std::atexit(demo::mmuunhack);

    SDL_Surface* splash = demo::load_image("data/splash.png");
    SDL_UpperBlit(splash, nullptr, SDL_GetVideoSurface(), nullptr);
    demo::flip_display();
    SDL_FreeSurface(splash);
    SDL_Delay(3000);

    demo::wipe_display();

    // Without an audio device or the music file the demo runs on silently.
    Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 512);
    std::atexit(Mix_CloseAudio);
    Mix_PlayMusic(Mix_LoadMUS("data/zelvane.ogg"), 1);

    scene7();
    scene1();
    scene2();
    scene3();
    scene4();
    scene5();
    scene6();

    Mix_FadeOutMusic(1000);
    while (Mix_PlayingMusic()) {
        SDL_Delay(10);
    }
    return 0;
}
