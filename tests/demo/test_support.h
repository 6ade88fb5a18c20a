// Small helpers that the demo's tests share: values printed in hex, and
// surfaces in the display's RGB565 layout.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <set>

#include "demo/frame.h"
#include "demo/scene_kit.h"

namespace demo_test {

// A raw 32-bit value as "0x..." (negative values as their 32-bit pattern).
inline std::string hex(uint32_t v)
{
    char s[16];
    std::snprintf(s, sizeof s, "%#x", v);
    return s;
}
inline std::string hex(int32_t v) { return hex(static_cast<uint32_t>(v)); }

// A 16.16 vector as "(0x.., 0x.., 0x..)".
inline std::string hex(const vec3x16& v)
{
    return "(" + hex(v.x.raw) + ", " + hex(v.y.raw) + ", " + hex(v.z.raw) + ")";
}

// A software surface of w x h RGB565 pixels, as the display's format.
inline SDL_Surface* rgb565_surface(int w, int h)
{
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xf800, 0x07e0, 0x001f, 0);
}

// 16.16 values from their raw form.
inline fix16 raw(int32_t r) { return fix16::from_raw(r); }
inline vec3x16 raw3(int32_t x, int32_t y, int32_t z) { return vec3x16(raw(x), raw(y), raw(z)); }

// A scene's stored float table converted to 16.16 in place, once per
// process however many tests ask, as the scene itself does at set-up.
inline float* converted_once(float* table, std::size_t count)
{
    static std::set<float*> converted;
    if (converted.insert(table).second) {
        demo::convert_to_fixed(table, count);
    }
    return table;
}

}  // namespace demo_test
