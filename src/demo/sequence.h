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

// The end of the run: fades the music out over 1000 ms and polls every
// 10 ms until it has stopped, reading events and the stop flag before each
// wait as a frame does (a quit request ends the process with status 1). An
// audio device that has stopped taking data never lets the music stop: 2 s
// past the fade the wait gives up with one line on stderr. Returns the exit
// status, 0. The clock is ticks() (frame.h).
int fade_out_and_wait(const SequenceServices& services);

// The audio's exit handler: Mix_CloseAudio, unless SDL's audio thread has
// not run for half a second (stuck in a write to a stalled device), when
// closing would wait for it for ever; the process then ends without the
// C library's final flush of streams (skip_final_flush).
void close_audio();

}  // namespace demo
