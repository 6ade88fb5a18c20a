// A stand-in for the few pieces of SDL 1.2 that the scenes' drawing code
// names: 16-bit surfaces in memory, rectangle fills, whole-surface copies.
// The cost workloads build against it instead of SDL, so that a scene's draw
// work can run and be measured where there is no SDL at all (the handheld's
// processor under qemu). Nothing that shows, times or reads input is here:
// those are declared only so that the scene headers compile, and calling one
// fails to link.
#pragma once

#include <cstdint>

typedef uint8_t Uint8;
typedef uint16_t Uint16;
typedef uint32_t Uint32;
typedef int16_t Sint16;
typedef int32_t Sint32;

#define SDL_SWSURFACE 0x00000000
#define SDL_HWSURFACE 0x00000001

struct SDL_PixelFormat {
    Uint8 BitsPerPixel;
    Uint8 BytesPerPixel;
};

struct SDL_Surface {
    Uint32 flags;
    SDL_PixelFormat* format;
    int w, h;
    Uint16 pitch;
    void* pixels;
};

struct SDL_Rect {
    Sint16 x, y;
    Uint16 w, h;
};

// 16 bits per pixel only, rows without gaps, pixels cleared to 0. The masks
// are ignored.
SDL_Surface* SDL_CreateRGBSurface(Uint32 flags, int width, int height, int depth, Uint32 rmask,
                                  Uint32 gmask, Uint32 bmask, Uint32 amask);
void SDL_FreeSurface(SDL_Surface* surface);
// Fills the rectangle (the whole surface for nullptr), clipped to the
// surface, with the low 16 bits of color.
int SDL_FillRect(SDL_Surface* dst, SDL_Rect* dstrect, Uint32 color);
// Whole surfaces of the same size only (both rectangles nullptr).
int SDL_UpperBlit(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect);
// RGB565, whatever the format says.
Uint32 SDL_MapRGB(const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b);
// Surfaces in memory need no locking.
int SDL_LockSurface(SDL_Surface* surface);
void SDL_UnlockSurface(SDL_Surface* surface);
char* SDL_GetError(void);

// Declared only.
SDL_Surface* SDL_DisplayFormat(SDL_Surface* surface);
SDL_Surface* SDL_GetVideoSurface(void);
int SDL_Flip(SDL_Surface* screen);
Uint32 SDL_GetTicks(void);
void SDL_Delay(Uint32 ms);
