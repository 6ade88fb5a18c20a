// Transcendental and iterative 16.16 routines: table sine and cosine, reciprocal
// square root, reciprocal, square root and the leading-zero count under them.
//
// The target has neither a divider nor a leading-zero instruction nor an FPU,
// so nothing here divides, counts bits in hardware or touches floating point at
// run time: seeds come from small tables indexed by the three bits after the
// leading one, and Newton steps made of 16.16 products refine them. Arguments
// and results are raw 16.16 values (the `raw` of a fixed_point<16>). Results
// are bit-exact; the step order below is part of the contract.
#ifndef SWDEMO_MATH_FIXED_FUNC_H
#define SWDEMO_MATH_FIXED_FUNC_H

#include <array>
#include <cstdint>

#include "math/fixed_point.h"

constexpr int32_t FIX16_2PI = 0x6487e;  // 2*pi, truncated (411774)
constexpr int32_t FIX16_R2PI = 0x28be;  // 1/(2*pi), truncated (10430)

namespace fixed_func_detail {

constexpr int32_t mul16(int32_t a, int32_t b) { return fixed_raw::mul<16>(a, b); }

// sin(x) for 0 <= x <= pi/2 by its Taylor series; only used at compile time to
// build the table. Every table entry lies at least 7e-4 away from the integer
// boundary its floor() decides on, far more than the series' error.
constexpr double taylor_sin(double x)
{
    double term = x;
    double sum = x;
    for (int k = 1; k < 20; ++k) {
        term *= -(x * x) / static_cast<double>((2 * k) * (2 * k + 1));
        sum += term;
    }
    return sum;
}

constexpr std::array<uint16_t, 1024> make_sin_tab()
{
    // A quarter sine wave of amplitude 65535: 1024 samples over 0 .. pi/2 in 1023
    // intervals, each floored and held at 65534 so 1.0 is never produced.
    constexpr double pi = 3.14159265358979323846;
    std::array<uint16_t, 1024> t{};
    for (int i = 0; i < 1024; ++i) {
        const double v = 65535.0 * taylor_sin(static_cast<double>(i) * pi / 2046.0);
        int32_t f = static_cast<int32_t>(v); // v >= 0: truncation is floor
        if (f > 65534)
            f = 65534;
        t[static_cast<std::size_t>(i)] = static_cast<uint16_t>(f);
    }
    return t;
}

constexpr std::array<uint16_t, 8> make_rcp_tab()
{
    std::array<uint16_t, 8> t{};
    for (uint32_t i = 0; i < 8; ++i)
        t[i] = static_cast<uint16_t>((1u << 18) / (8u + i));
    return t;
}

} // namespace fixed_func_detail

// Quarter-wave sine table: entry i = min(65534, floor(65535 * sin(i * pi / 2046))).
inline constexpr std::array<uint16_t, 1024> sin_tab = fixed_func_detail::make_sin_tab();

// Reciprocal seed table: entry i = floor(2^18 / (8 + i)), about 2^18 / 1.iii
// (binary) for the three bits iii after the leading one. Both reciprocals seed
// from it: this library's fixinv<16> and the renderer's swr::detail::fixinv<N>.
inline constexpr std::array<uint16_t, 8> rcp_tab = fixed_func_detail::make_rcp_tab();
static_assert(rcp_tab[0] == 0x8000 && rcp_tab[1] == 0x71c7 && rcp_tab[7] == 0x4444,
              "floor(2^18 / (8 + i))");

// Index into an 8-entry seed table: the three bits after the leading one bit of
// m (n is m's leading-zero count); 0 when m has fewer than four significant bits.
constexpr uint32_t seed_index(uint32_t m, int32_t n)
{
    return (n <= 28) ? ((m >> (28 - n)) & 7u) : 0u;
}

// Number of leading zero bits of x by binary search; 0 gives 31, like 1.
constexpr int32_t CountLeadingZeros(uint32_t x)
{
    int32_t n = 31;
    if (x & 0xffff0000u) {
        n = 15;
        x >>= 16;
    }
    if (x & 0xff00u) {
        x >>= 8;
        n -= 8;
    }
    if (x & 0xf0u) {
        x >>= 4;
        n -= 4;
    }
    if (x & 0xcu) {
        x >>= 2;
        n -= 2;
    }
    if (x & 2u)
        n -= 1;
    return n;
}

namespace fixed_func_detail {

// Shared by fixsin16 and fixcos16: t is the angle in turns, 65536 per turn.
constexpr int32_t sin_from_turns(int32_t t)
{
    const int32_t k = t >> 4; // 4096ths of a turn; only the low 12 bits matter
    const int32_t pos = k & 0x3ff;
    const int32_t idx = (k & 0x400) ? (0x3ff - pos) : pos;
    const int32_t v = sin_tab[static_cast<std::size_t>(idx)];
    return (k & 0x800) ? -v : v;
}

constexpr int32_t angle_to_turns(int32_t a)
{
    // Only negative angles are reduced; a >= 0 then keeps t = a * (1/2pi) in
    // range (at most about 2^28.3), and the loop cannot overflow because each
    // addition starts from a negative value.
    while (a < 0)
        a += FIX16_2PI;
    return mul16(a, FIX16_R2PI);
}

} // namespace fixed_func_detail

// Sine of a 16.16 angle in radians, in -65534 .. 65534 (no interpolation).
constexpr int32_t fixsin16(int32_t a)
{
    return fixed_func_detail::sin_from_turns(fixed_func_detail::angle_to_turns(a));
}

// Cosine of a 16.16 angle in radians: the sine a quarter turn later.
constexpr int32_t fixcos16(int32_t a)
{
    return fixed_func_detail::sin_from_turns(fixed_func_detail::angle_to_turns(a) + 0x4000);
}

// 1/sqrt(x) for x > 0, 16.16. 0 gives 0x7fffffff. A negative argument is not
// tested for and yields a meaningless value.
constexpr int32_t fixrsqrt16(int32_t x)
{
    using fixed_func_detail::mul16;
    // floor(65536 / sqrt(2 + i/4)): sqrt(2)/sqrt(mantissa) once doubled below.
    constexpr uint16_t rsq_tab[8] = {46340, 43690, 41448, 39519, 37837, 36352, 35030, 33842};

    if (x == 0)
        return 0x7fffffff;
    if (x == 0x10000)
        return 0x10000;

    const uint32_t m = static_cast<uint32_t>(x);
    const int32_t n = CountLeadingZeros(m);
    int32_t y = static_cast<int32_t>(rsq_tab[seed_index(m, n)]) * 2;

    // Power-of-two part: y stays below 2^25 (at most 92680 << 8 for n = 31).
    const int32_t e = n - 16;
    if (e > 0)
        y <<= (e & 1) + (e >> 1);
    else
        y >>= (-e) >> 1;
    if (e & 1)
        y = mul16(y, 46340); // 1/sqrt(2), truncated

    // Newton: y = y * (3 - y*y*x) / 2, products in exactly this order.
    for (int i = 0; i < 3; ++i) {
        const int32_t p = mul16(y, x);
        const int32_t q = mul16(y, p);
        y = mul16(y >> 1, fixed_raw::sub(0x30000, q));
    }
    return y;
}

// 1/x, 16.16. 0 gives 0; arguments below 2 raw overflow (1 -> 0, 2 -> 0x80000000).
template <int N>
constexpr int32_t fixinv(int32_t x)
{
    static_assert(N == 16, "only the 16.16 reciprocal exists");
    using fixed_func_detail::mul16;

    const bool s = x < 0;
    // |x| as a 32-bit negation: -2^31 stays 0x80000000.
    const uint32_t mu = s ? (0u - static_cast<uint32_t>(x)) : static_cast<uint32_t>(x);
    const int32_t m = fixed_raw::wrap(mu);

    const int32_t n = CountLeadingZeros(mu);
    int32_t g = static_cast<int32_t>(rcp_tab[seed_index(mu, n)]) * 4;
    const int32_t d = n - 16;
    if (d > 0)
        g = fixed_raw::shl(g, d); // wraps for tiny m: m = 0 gives a zero seed
    else
        g >>= -d;

    for (int i = 0; i < 2; ++i)
        g = mul16(g, fixed_raw::sub(0x20000, mul16(m, g)));

    return s ? fixed_raw::neg(g) : g;
}

// sqrt(x) for 0 <= x < 32767.0, 16.16, by six Heron steps from (x + 1.0) / 2
// without a convergence test. The start wraps for x >= 0x7fff0000.
constexpr int32_t fixsqrt16(int32_t x)
{
    using fixed_func_detail::mul16;
    int32_t y = fixed_raw::add(x, 0x10000) >> 1;
    for (int i = 0; i < 6; ++i) {
        if (y >= -0x1000000 && y < 0x1000000) {
            y = fixed_raw::add(mul16(x, fixinv<16>(y)), y) >> 1;
        } else {
            // Scale x and y by 1/256 so the reciprocal of a large y keeps its
            // precision.
            y = fixed_raw::add(mul16(x >> 8, fixinv<16>(y >> 8)), y) >> 1;
        }
    }
    return y;
}

#endif
