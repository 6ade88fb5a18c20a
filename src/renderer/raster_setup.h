// Set-up shared by the rasterizers: pixel rounding and the planes that the
// triangle rasterizer interpolates.
//
// The rasterizers work in 32-bit values that are allowed to wrap (the
// edge-function values of far-away triangles, the planes of out-of-range
// varyings). Signed overflow is undefined in C++, so every sum, difference and
// product that may wrap goes through the math library's fixed_raw helpers,
// which wrap in unsigned arithmetic.
#pragma once

#include <cstdint>

#include "math/fixed_point.h"

namespace swr {
namespace detail {

// ceil(v / 16) for a 28.4 value, without the overflow of (v + 15) >> 4 near
// the top of the 32-bit range.
inline int32_t ceil_pixel(int32_t v)
{
    return (v >> 4) + (((v & 15) != 0) ? 1 : 0);
}

// One interpolated quantity q over a triangle, 4 fraction bits more than q:
// q at the block-grid point (px, py) (multiples of 8) is
// c0 + gx8 * (px / 8) + gy8 * (py / 8), wrapping in 32 bits.
struct Plane {
    int32_t gx8;  // change over 8 pixels in x
    int32_t gy8;  // change over 8 pixels in y
    int32_t c0;   // value at pixel (0, 0)

    int32_t at_block(int32_t bx, int32_t by) const  // bx, by: block-grid index
    {
        return fixed_raw::add(fixed_raw::add(c0, fixed_raw::mul32(gx8, bx)), fixed_raw::mul32(gy8, by));
    }
};

// Plane through the vertex values q1, q2, q3 of a triangle with 28.4 vertex
// positions (x1, y1), edge deltas dx1 = X1 - X2, dy1 = Y1 - Y2,
// dx3 = X3 - X1, dy3 = Y3 - Y1, doubled area `area` (8 fraction bits) and
// inv = fixinv<8>(area), about 2^32 / area.
//
// q(X, Y) = q1 - (A (X - X1) + B (Y - Y1)) / area, evaluated as products with
// -inv. Bit budget: A and B are products of a 28.4 delta and a 32-bit value
// difference, up to 2^63; A * X1 and the products with inv can exceed 64 bits
// for wild input, so all of it is done in wrapping 64-bit arithmetic and only
// the low 32 bits of the shifted results are kept. Shift 28 = 32 (scale of
// inv) - 4 (the fraction bits added to q); shift 21 = 28 - 7 (8 pixels of 16
// sub-pixel units).
inline Plane setup_plane(int32_t q1, int32_t q2, int32_t q3, int32_t x1, int32_t y1, int32_t dx1,
                         int32_t dy1, int32_t dx3, int32_t dy3, int32_t area, int32_t inv)
{
    using fixed_raw::add64;
    using fixed_raw::low32;
    using fixed_raw::mul64;
    using fixed_raw::sub64;
    const int64_t d12 = fixed_raw::sub(q1, q2);
    const int64_t d31 = fixed_raw::sub(q3, q1);
    const int64_t a = sub64(mul64(dy1, d31), mul64(dy3, d12));
    const int64_t b = sub64(mul64(dx3, d12), mul64(dx1, d31));
    const int64_t k = sub64(0, add64(add64(mul64(a, x1), mul64(b, y1)), mul64(q1, area)));
    const int64_t n = -static_cast<int64_t>(inv);
    Plane p;
    p.gx8 = low32(mul64(a, n) >> 21);
    p.gy8 = low32(mul64(b, n) >> 21);
    p.c0 = low32(mul64(k, n) >> 28);
    return p;
}

}  // namespace detail
}  // namespace swr
