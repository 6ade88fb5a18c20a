// The depth cue that the particle and wireframe scenes share: brightness by
// distance in front of the camera, and the grey pixel of a brightness.
#pragma once

#include <cstdint>

#include "math/fixed_point.h"

namespace demo {

// Brightness by distance d in front of the camera, as a varying (16.16
// shifted left by 8): full up to 2.0, falling linearly to nothing at 6.0.
inline int32_t depth_cue(fixed_point<16> d)
{
    if (d.raw < 0x20000)
        return 0x1000000;
    if (d.raw > 0x60000)
        return 0;
    // (d - 2.0) / 4.0 as a 16.16 quotient; the dividend is 0 .. 4.0 here, so
    // the truncating quotient is the shift, and no division is needed per
    // vertex. The result, 0 .. 1.0, fits the shift by 8.
    const int32_t fraction = (d.raw - 0x20000) >> 2;
    return (0x10000 - fraction) << 8;
}

// The grey pixel for a depth cue: level i = cue >> 19 clamped to 0 .. 31,
// as RGB565 red i, green 2i, blue i.
inline uint16_t grey_pixel(int32_t cue)
{
    int32_t i = cue >> 19;
    if (i < 0)
        i = 0;
    if (i > 31)
        i = 31;
    return static_cast<uint16_t>(i | (i << 6) | (i << 11));
}

}  // namespace demo
