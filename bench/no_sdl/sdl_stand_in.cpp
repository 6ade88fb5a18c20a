/*
 * Keeps each surface as three heap blocks, the header, its format and its pixels, which are made
 * together and freed together. Fill and copy work straight on the pixel block and take its layout
 * from the width and height, not from pitch, so both depend on the gapless 16-bit rows that
 * creation sets up. Nothing but the surfaces carries state from one call to the next.
 */
#include "SDL.h"

#include <cstdlib>
#include <cstring>

SDL_Surface* SDL_CreateRGBSurface(Uint32 flags, int width, int height, int depth, Uint32, Uint32,
                                  Uint32, Uint32)
{
    // The width limit keeps pitch within 16 bits: 32767 gives 65534, while 32768 would wrap to 0.
    if (depth != 16 || width <= 0 || height <= 0 || width > 32767) {
        return nullptr;
    }
    auto* s = static_cast<SDL_Surface*>(std::calloc(1, sizeof(SDL_Surface)));
    auto* format = static_cast<SDL_PixelFormat*>(std::calloc(1, sizeof(SDL_PixelFormat)));
    void* pixels = std::calloc(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 2);
    // Any of the three may have failed; free accepts null, so one path releases whatever was
    // obtained.
    if (!s || !format || !pixels) {
        std::free(s);
        std::free(format);
        std::free(pixels);
        return nullptr;
    }
    format->BitsPerPixel = 16;
    format->BytesPerPixel = 2;
    s->flags = flags;
    s->format = format;
    s->w = width;
    s->h = height;
    s->pitch = static_cast<Uint16>(width * 2);
    s->pixels = pixels;
    return s;
}

void SDL_FreeSurface(SDL_Surface* surface)
{
    if (surface) {
        std::free(surface->pixels);
        std::free(surface->format);
        std::free(surface);
    }
}

int SDL_FillRect(SDL_Surface* dst, SDL_Rect* dstrect, Uint32 color)
{
    int x0 = 0, y0 = 0, x1 = dst->w, y1 = dst->h;
    if (dstrect) {
        x0 = dstrect->x > 0 ? dstrect->x : 0;
        y0 = dstrect->y > 0 ? dstrect->y : 0;
        // The sums are done in int, so x + w cannot wrap at 16 bits. A rectangle wholly outside
        // leaves x1 <= x0 or y1 <= y0, and nothing is written.
        x1 = dstrect->x + dstrect->w < dst->w ? dstrect->x + dstrect->w : dst->w;
        y1 = dstrect->y + dstrect->h < dst->h ? dstrect->y + dstrect->h : dst->h;
    }
    // Two pixels a word where the row allows, as SDL's own fill does: a
    // depth clear costs what it costs with SDL.
    typedef Uint32 __attribute__((may_alias)) Word;
    const auto value = static_cast<Uint16>(color);
    const Uint32 pair = value | (static_cast<Uint32>(value) << 16);
    for (int y = y0; y < y1; ++y) {
        Uint16* row = static_cast<Uint16*>(dst->pixels) + static_cast<std::ptrdiff_t>(y) * dst->w;
        int x = x0;
        // Writes one pixel first if the address is not a multiple of 4, so that the word stores
        // are aligned. With an aligned row and x from 1 to 7, pixel 1 goes alone, 2 to 5 as two
        // words, and 6 as the tail.
        if (x < x1 && (reinterpret_cast<std::uintptr_t>(row + x) & 2u) != 0) {
            row[x++] = value;
        }
        Word* words = reinterpret_cast<Word*>(row + x);
        const int n = (x1 - x) / 2;
        for (int i = 0; i < n; ++i) {
            words[i] = pair;
        }
        x += 2 * n;
        if (x < x1) {
            row[x] = value;
        }
    }
    return 0;
}

int SDL_UpperBlit(SDL_Surface* src, SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect)
{
    if (srcrect || dstrect || src->w != dst->w || src->h != dst->h) {
        return -1;
    }
    // One copy does for all rows because the sizes are equal and the rows have no gaps.
    std::memcpy(dst->pixels, src->pixels, static_cast<std::size_t>(src->w) * src->h * 2);
    return 0;
}

Uint32 SDL_MapRGB(const SDL_PixelFormat*, Uint8 r, Uint8 g, Uint8 b)
{
    // Drops the low bits without rounding: (255, 128, 8) gives 0xf800 | 0x0400 | 0x0001 = 0xfc01.
    return (static_cast<Uint32>(r >> 3) << 11) | (static_cast<Uint32>(g >> 2) << 5) | (b >> 3);
}

int SDL_LockSurface(SDL_Surface*)
{
    return 0;
}

void SDL_UnlockSurface(SDL_Surface*) {}

char* SDL_GetError(void)
{
    // Static, so the returned pointer stays valid after the call.
    static char message[] = "not available without SDL";
    return message;
}
