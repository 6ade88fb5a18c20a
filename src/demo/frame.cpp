#include "demo/frame.h"

#include <SDL_image.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "demo/data_files.h"

namespace demo {

namespace {

// Null selects the normal behaviour, so passing null to a setter removes the hook again.
TicksFunction test_clock = nullptr;
FlipObserver flip_observer = nullptr;

}  // namespace

void set_clock_for_testing(TicksFunction ticks_function)
{
    test_clock = ticks_function;
}

void set_flip_observer_for_testing(FlipObserver observer)
{
    flip_observer = observer;
}

uint32_t ticks()
{
    return test_clock ? test_clock() : SDL_GetTicks();
}

void flip_display()
{
    SDL_Flip(SDL_GetVideoSurface());
    if (flip_observer) {
        flip_observer(SDL_GetVideoSurface());
    }
}

namespace {

// Reads and checks the whole file (read_image_file), then hands SDL_image
// the very bytes that passed, from memory: a file that changed since the
// start-up check is refused in the program's own words, and SDL_image's
// decoder, which reports through libpng's own lines on stderr, only ever
// sees data that decodes. Converts the result to the display's format.
SDL_Surface* load_checked(const char* path, ImageUse use, int width, int height)
{
    std::vector<unsigned char> bytes;
    std::string why;
    if (!read_image_file(path, use, width, height, bytes, why)) {
        fail(path, why.c_str());
    }
    SDL_Surface* loaded =
        IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (!loaded) {
        fail(path, IMG_GetError());
    }
    SDL_Surface* converted = SDL_DisplayFormat(loaded);
    SDL_FreeSurface(loaded);
    return check_created(converted, path);
}

// The size the caller reads, checked on the surface made.
void require_size(SDL_Surface* s, const char* path, const char* what, int width, int height)
{
    if (s->w != width || s->h != height) {
        char why[96];
        std::snprintf(why, sizeof why, "is %dx%d, the %s must be %dx%d", s->w, s->h, what, width,
                      height);
        SDL_FreeSurface(s);
        fail(path, why);
    }
}

}  // namespace

SDL_Surface* load_image(const char* path)
{
    return load_checked(path, ImageUse::splash, SCREEN_WIDTH, SCREEN_HEIGHT);
}

SDL_Surface* load_background(const char* path)
{
    SDL_Surface* s = load_checked(path, ImageUse::background, SCREEN_WIDTH, SCREEN_HEIGHT);
    require_size(s, path, "background", SCREEN_WIDTH, SCREEN_HEIGHT);
    // SDL_image keys the transparent colour of a PNG with tRNS, and the
    // conversion keeps the key and any surface alpha: a keyed pixel would
    // leave the previous frame in place. Copied opaque, every pixel is
    // the image's own colour.
    SDL_SetColorKey(s, 0, 0);
    SDL_SetAlpha(s, 0, SDL_ALPHA_OPAQUE);
    return s;
}

SDL_Surface* load_texture(const char* path, int width, int height)
{
    SDL_Surface* s = load_checked(path, ImageUse::texture, width, height);
    require_size(s, path, "texture", width, height);
    if (s->format->BytesPerPixel != 2 || s->pitch != 2 * s->w) {
        SDL_FreeSurface(s);
        fail(path, "the texture's rows are not contiguous 16-bit pixels");
    }
    return s;
}

int wipe_side(WipeForm form, int x, uint32_t e)
{
    const float fe = static_cast<float>(e);  // e is unsigned
    float v;
    // Each column takes 500 ms, and column x starts x / 304 * 500 ms late. Closing at e = 250,
    // column 0 has v = 0.5 and side 8; column 304 starts at 500 and reaches 16 at 1000.
    if (form == WipeForm::closing) {
        const float t = fe / 1000.0f;
        const float k = t + t;
        v = ((static_cast<float>(x) / -304.0f + 1.0f) - 1.0f) + k;
    } else {
        const float u = fe / -1000.0f + 1.0f;
        const float k = u + u;
        v = (static_cast<float>(x) / 304.0f - 1.0f) + k;
    }
    int s = static_cast<int>(v * 16.0f + 0.5f);
    if (s > 15) {
        s = 16;
    }
    if (s <= 0) {
        s = 0;
    }
    return s;
}

void square_wipe(SDL_Surface* target, WipeForm form, uint32_t e)
{
    for (int y = 0; y < SCREEN_HEIGHT; y += 16) {
        for (int x = 0; x < SCREEN_WIDTH; x += 16) {
            const int s = wipe_side(form, x, e);
            SDL_Rect rect;
            rect.x = static_cast<Sint16>(x + 8 - s / 2);
            rect.y = static_cast<Sint16>(y + 8 - s / 2);
            rect.w = static_cast<Uint16>(s);
            rect.h = static_cast<Uint16>(s);
            SDL_FillRect(target, &rect, 0);
        }
    }
}

void wipe_display()
{
    const uint32_t start = ticks();
    if (ticks() - start >= 1000) {
        return;
    }
    uint32_t e;
    do {
        // One reading serves both the drawing and the loop test, so the pass that ends the loop
        // has drawn its own e.
        e = ticks() - start;
        // At e = 0 every square has side 0: the pass only flips.
        if (e != 0) {
            square_wipe(SDL_GetVideoSurface(), WipeForm::closing, e);
        }
        flip_display();
    } while (e < 1000);
}

namespace {

bool output_failure_said = false;

// The result of printing a report line. A line that cannot be written (a
// full disk, a reader that has gone) is said once on stderr and the run
// goes on: the lines only inform, and a later one may well get through.
void report_written(int printed)
{
    if (printed >= 0 && !std::ferror(stdout)) {
        return;
    }
    const int error = errno;
    std::clearerr(stdout);
    if (!output_failure_said) {
        output_failure_said = true;
        std::fprintf(stderr, "demo: standard output: %s\n", std::strerror(error));
    }
}

}  // namespace

void fps_report(FpsReport& report, uint32_t period, int32_t factor)
{
    if (!report.started) {
        report.started = true;
        report.fpst = ticks();
    }
    report.fpscounter += 1;
    if (ticks() >= report.fpst + period) {
        report.fpst += period;
        report_written(std::printf("%4i fps\n", report.fpscounter * factor));
        report.fpscounter = 0;
    }
}

// The event numbers a button press and a quit request have always had.
static_assert(SDL_JOYBUTTONDOWN == 10 && SDL_QUIT == 12, "event types of SDL 1.2");

void handle_events()
{
    if (stop_requested()) {
        std::exit(1);
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_JOYBUTTONDOWN || event.type == SDL_QUIT) {
            std::exit(1);
        }
    }
}

void draw_transition(SDL_Surface* screen, uint32_t elapsed, uint32_t closing_time)
{
    if (elapsed < 1000) {
        square_wipe(screen, WipeForm::opening, elapsed);
    } else if (elapsed > closing_time) {
        square_wipe(screen, WipeForm::closing, elapsed - closing_time);
    }
}

void present(SDL_Surface* screen)
{
    SDL_UpperBlit(screen, nullptr, SDL_GetVideoSurface(), nullptr);
    flip_display();
}

void print_average(uint32_t frames, uint32_t start)
{
    const float a = static_cast<float>(frames) * 1000.0f;
    const float d = static_cast<float>(ticks() - start);
    report_written(std::printf("avg. fps: %f\n", static_cast<double>(a / d)));
}

SDL_Surface* create_screen()
{
    return check_created(SDL_DisplayFormat(SDL_GetVideoSurface()), "off-screen surface");
}

}  // namespace demo
