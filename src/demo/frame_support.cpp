// The parts of the frame that need no display: the failure exit, the check of
// a surface just made, and the in-place conversion of stored vertex tables.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "demo/frame.h"

namespace demo {

void fail(const char* what, const char* why)
{
    std::fprintf(stderr, "demo: %s: %s\n", what, why);
    std::exit(2);
}

SDL_Surface* check_created(SDL_Surface* made, const char* what)
{
    if (made == nullptr) {
        fail(what, SDL_GetError());
    }
    return made;
}

void convert_to_fixed(float* table, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const float f = table[i];
        const int32_t v = static_cast<int32_t>(f * 65536.0f);
        std::memcpy(&table[i], &v, sizeof v);
    }
}

}  // namespace demo
