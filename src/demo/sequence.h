// The whole run of the demo: start-up, kernel module, splash, display wipe,
// music, the seven scenes in their order, fade-out. main is only its caller.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>

namespace demo {

// What the sequence asks of the system besides the frame's clock and
// display: waiting, the audio device and the music, the exit handlers, and
// the call of each scene. The real program passes SDL, SDL_mixer and atexit
// through unchanged; a test may pass its own to run the whole sequence on
// its own clock and see every call.
struct SequenceServices {
    void (*delay)(uint32_t ms);
    int (*open_audio)(int frequency, Uint16 format, int channels, int chunk_size);
    Mix_Music* (*load_music)(const char* path);
    int (*play_music)(Mix_Music* music, int loops);
    int (*fade_out_music)(int ms);
    int (*playing_music)();
    int (*at_exit)(void (*handler)());
    void (*play_scene)(void (*scene)());
};

// SDL_Delay, Mix_OpenAudio, Mix_LoadMUS, Mix_PlayMusic, Mix_FadeOutMusic,
// Mix_PlayingMusic, atexit, and a plain call of the scene.
const SequenceServices& system_services();

// Runs the demo from start-up to the end of the fade-out and returns the
// program's exit status, 0. A scene may end the process earlier with
// exit(1). Before anything else it checks every data file
// (data_file_problems) and, if any is unfit, prints one line for each and
// ends the process with status 2. Runs once per process: each scene may run
// only once.
int run_sequence(const SequenceServices& services = system_services());

}  // namespace demo
