// Arithmetic shared by the rasterizers: 32-bit wrapping operations and the
// set-up of the planes that the triangle rasterizer interpolates.
//
// The rasterizers work in 32-bit values that are allowed to wrap (the
// edge-function values of far-away triangles, the planes of out-of-range
// varyings). Signed overflow is undefined in C++, so every sum, difference and
// product that may wrap goes through these helpers in unsigned arithmetic.
#pragma once

#include <cstdint>

namespace swr {
namespace detail {

inline int32_t wadd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

inline int32_t wsub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

inline int32_t wmul(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// 64-bit products and sums that keep their low 64 bits.
inline int64_t wmul64(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

inline int64_t wadd64(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

inline int64_t wsub64(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

// (a * b) >> 16 with the full 64-bit product, low 32 bits kept. The product of
// two int32 always fits in int64.
inline int32_t mulshift16(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(
        static_cast<uint64_t>((static_cast<int64_t>(a) * b) >> 16)));
}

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
        return wadd(wadd(c0, wmul(gx8, bx)), wmul(gy8, by));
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
    const int64_t d12 = wsub(q1, q2);
    const int64_t d31 = wsub(q3, q1);
    const int64_t a = wsub64(wmul64(dy1, d31), wmul64(dy3, d12));
    const int64_t b = wsub64(wmul64(dx3, d12), wmul64(dx1, d31));
    const int64_t k = wsub64(0, wadd64(wadd64(wmul64(a, x1), wmul64(b, y1)),
                                       wmul64(q1, area)));
    const int64_t n = -static_cast<int64_t>(inv);
    Plane p;
    p.gx8 = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(wmul64(a, n) >> 21)));
    p.gy8 = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(wmul64(b, n) >> 21)));
    p.c0 = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(wmul64(k, n) >> 28)));
    return p;
}

}  // namespace detail
}  // namespace swr
