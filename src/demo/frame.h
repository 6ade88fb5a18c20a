// The frame that every scene shares: the off-screen surface, image loading,
// the in-place conversion of stored vertex tables, the square wipe, the
// frame-rate report and the frame loop itself.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "demo/platform.h"
#include "demo/screen.h"

namespace demo {

// ---------------------------------------------------------------------------
// Clock and display, with a seam for tests.
//
// The real program reads SDL_GetTicks and presents with SDL_Flip. Tests may
// replace the clock and watch every presented frame, so that a scene's frames
// can be driven with chosen clock values and without waiting real time.

using TicksFunction = uint32_t (*)();
using FlipObserver = void (*)(SDL_Surface* display);

void set_clock_for_testing(TicksFunction ticks);
void set_flip_observer_for_testing(FlipObserver observer);

// SDL_GetTicks, or the test clock.
uint32_t ticks();

// SDL_Flip of the display surface, then the test observer if one is set.
void flip_display();

// ---------------------------------------------------------------------------
// Surfaces.

// Loads the splash image (at most 320 x 240, see data_files.h) and converts
// it to the display's format. A file that read_image_file refuses ends the
// process with "demo: <path>: <why>" on stderr and status 2, and so does
// one that SDL_image cannot make a surface of: every caller draws from the
// result straight away.
SDL_Surface* load_image(const char* path);

// As load_image, for the background that is copied as each frame's base:
// exactly 320 x 240, and opaque (no colour key, no surface alpha), so that
// every copy covers the whole screen and nothing of the previous frame
// shows through.
SDL_Surface* load_background(const char* path);

// As load_image, for a texture whose lookups read exactly width x height
// texels as one contiguous array: any other size, or rows with gaps, is
// refused the same way.
SDL_Surface* load_texture(const char* path, int width, int height);

// Ends the process with "demo: <what>: <why>" on stderr and status 2.
[[noreturn]] void fail(const char* what, const char* why);

// Every surface the program makes passes through here: a null one (memory
// ran out) ends the process as a bad image does, "demo: <what>: <SDL's
// reason>", instead of being drawn into. Returns made otherwise.
SDL_Surface* check_created(SDL_Surface* made, const char* what);

// Owns one surface from load_image and frees it at the end of the scene.
// Texture users keep the holder's address and reach the pixels at draw time.
class SurfaceHolder {
public:
    explicit SurfaceHolder(SDL_Surface* s) : surface(s) {}
    ~SurfaceHolder() { SDL_FreeSurface(surface); }
    SurfaceHolder(const SurfaceHolder&) = delete;
    SurfaceHolder& operator=(const SurfaceHolder&) = delete;

    SDL_Surface* surface;
};

// ---------------------------------------------------------------------------
// Stored vertex tables.

// Converts a table of floats in place to 16.16: element i becomes
// (int)(f * 65536.0f), the product in single precision, truncated toward
// zero. Afterwards the storage holds 32-bit integers; read them with
// table_word, never through a float.
void convert_to_fixed(float* table, std::size_t count);

// The 32-bit integer at word index i of a converted table or record.
inline int32_t table_word(const void* base, std::size_t i)
{
    int32_t v;
    std::memcpy(&v, static_cast<const unsigned char*>(base) + 4 * i, sizeof v);
    return v;
}

// ---------------------------------------------------------------------------
// Transition.

enum class WipeForm { opening, closing };

// Side (0 to 16) of the black square in the cell column starting at pixel x
// for elapsed time e, in single precision in the order the effect has always
// used.
int wipe_side(WipeForm form, int x, uint32_t e);

// A grid of 20 x 15 cells of 16 x 16 pixels, each filled with a centred black
// square of wipe_side. The closing form grows the squares from the left edge
// until the target is black after 1000 ms; the opening form shrinks them.
void square_wipe(SDL_Surface* target, WipeForm form, uint32_t e);

// The closing wipe drawn straight onto the display over 1000 ms, without an
// off-screen surface and without reading events. The last pass always has
// e >= 1000, so the display ends completely black; if the first two clock
// readings are already 1000 ms apart, no pass runs and the display keeps
// what it shows.
void wipe_display();

// ---------------------------------------------------------------------------
// Frame-rate report.

// A scene's own pair of report values: fpst is set at the end of the scene's
// first frame, and the reports then stay on a grid of the period from there.
struct FpsReport {
    bool started = false;
    uint32_t fpst = 0;
    int32_t fpscounter = 0;
};

// Run once per frame: prints "%4i fps\n" with the count times factor each
// time the clock reaches fpst + period, and advances fpst by the period.
void fps_report(FpsReport& report, uint32_t period, int32_t factor);

// ---------------------------------------------------------------------------
// The frame loop.

struct SceneTiming {
    uint32_t closing_time;      // ms after which the closing wipe runs
    uint32_t end_time;          // the first frame past it ends the scene
    uint32_t report_period;     // ms between frame-rate lines
    int32_t report_factor;      // multiplies the printed count
    bool end_test_before_copy;  // the last frame is drawn but not shown
};

// Drains SDL's events; a joystick button press or a quit request (SIGINT or
// SIGTERM, which SDL turns into one), or a stop request (SIGHUP or SIGQUIT,
// see prepare_process) ends the process with status 1 when this runs. It
// runs at the start of every scene frame and in each pass of the wait for
// the music's fade-out at the end. The splash and the display wipe
// before the first scene read no events: a request made then waits in SDL's
// queue (or in the stop flag) and ends the process at the first scene's first
// frame, up to about 4 s later.
void handle_events();

// The opening wipe during the first second, the closing wipe after the
// closing time, none in between.
void draw_transition(SDL_Surface* screen, uint32_t elapsed, uint32_t closing_time);

// Copies the finished frame to the display and presents it.
void present(SDL_Surface* screen);

// Prints "avg. fps: %f\n" for frames frames since start.
void print_average(uint32_t frames, uint32_t start);

struct NoStartStep {
    void operator()() const {}
};

// Runs a scene's frames until its time is up. draw(now, elapsed) draws one
// frame into screen: background, matrices, lock, draws, unlock. on_start()
// runs right after the start time is read, for a scene that reads a clock
// of its own then.
template <typename Draw, typename OnStart = NoStartStep>
void run_frames(SDL_Surface* screen, const SceneTiming& timing, FpsReport& report, Draw&& draw,
                OnStart&& on_start = OnStart())
{
    const uint32_t start = ticks();
    on_start();
    uint32_t frames = 0;
    for (;;) {
        handle_events();
        const uint32_t now = ticks();
        const uint32_t elapsed = now - start;  // unsigned: wraps with the clock

        draw(now, elapsed);

        unsigned char* pixels = static_cast<unsigned char*>(screen->pixels);
        flush_uppermem_cache(pixels, pixels + SCREEN_BYTES, 0);

        draw_transition(screen, elapsed, timing.closing_time);

        if (timing.end_test_before_copy && elapsed > timing.end_time) {
            break;
        }
        present(screen);
        if (!timing.end_test_before_copy && elapsed > timing.end_time) {
            break;
        }
        fps_report(report, timing.report_period, timing.report_factor);
        ++frames;
    }
    print_average(frames, start);
}

// The scene's off-screen surface: a copy of what the display shows now, in
// the display's format. Checked as check_created says.
SDL_Surface* create_screen();

}  // namespace demo
