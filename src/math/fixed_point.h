// Signed fixed-point scalar with N fraction bits (the system uses N = 16).
//
// The target has no FPU, so every geometric quantity is one of these. All
// arithmetic is defined on the raw 32-bit value:
//   a + b, a - b, -a   32-bit two's-complement wrap (done in unsigned, so no UB)
//   a * b              64-bit product, arithmetic shift right by N (rounds toward
//                      minus infinity), low 32 bits kept
//   a / b              (a * 2^N) / b in 64 bits, truncating toward zero, low 32
//                      bits kept; a zero divisor is the caller's responsibility
//                      (the division is the library's own shift and subtract)
#ifndef SWDEMO_MATH_FIXED_POINT_H
#define SWDEMO_MATH_FIXED_POINT_H

#include <cstdint>

// The products and the table routines rely on >> of a negative value being an
// arithmetic shift (true for GCC and Clang on every target we build for).
static_assert((-1 >> 1) == -1, "arithmetic right shift of signed values required");

namespace fixed_raw {

// Raw-value primitives shared by fixed_point and the fixed_func routines, so the
// wrap and rounding rules live in one place.

constexpr int32_t wrap(uint32_t u)
{
    // Two's-complement reinterpretation without relying on implementation-defined
    // narrowing: values >= 2^31 map to u - 2^32.
    return (u <= 0x7fffffffu) ? static_cast<int32_t>(u)
                              : static_cast<int32_t>(u - 0x80000000u) - 0x7fffffff - 1;
}

constexpr int32_t add(int32_t a, int32_t b)
{
    return wrap(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

constexpr int32_t sub(int32_t a, int32_t b)
{
    return wrap(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

constexpr int32_t neg(int32_t a)
{
    return wrap(0u - static_cast<uint32_t>(a));
}

// Wrapping left shift (a << s in 32 bits, 0 <= s < 32), for seeds and
// format changes that may shift bits out of range.
constexpr int32_t shl(int32_t a, int s)
{
    return wrap(static_cast<uint32_t>(a) << s);
}

// Wrapping 32-bit product: the low 32 bits of a * b.
constexpr int32_t mul32(int32_t a, int32_t b)
{
    return wrap(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// The low 32 bits of a 64-bit value, without implementation-defined narrowing.
constexpr int32_t low32(int64_t v)
{
    return wrap(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// 64-bit counterparts, for set-up arithmetic whose intermediates may exceed
// 64 bits on wild input and only keep their low 64 bits.
constexpr int64_t wrap64(uint64_t u)
{
    return (u <= 0x7fffffffffffffffu) ? static_cast<int64_t>(u)
                                      : static_cast<int64_t>(u - 0x8000000000000000u) - 0x7fffffffffffffff - 1;
}

constexpr int64_t add64(int64_t a, int64_t b)
{
    return wrap64(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

constexpr int64_t sub64(int64_t a, int64_t b)
{
    return wrap64(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

constexpr int64_t mul64(int64_t a, int64_t b)
{
    return wrap64(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

// Full 32 x 32 -> 64-bit product shifted arithmetically right by N, low 32
// bits kept; |a * b| <= 2^62, so the int64 never overflows.
template <int N>
constexpr int32_t mul(int32_t a, int32_t b)
{
    static_assert(N >= 0 && N < 64, "shift of the 64-bit product");
    const int64_t p = static_cast<int64_t>(a) * static_cast<int64_t>(b);
    return low32(p >> N);
}

// Integer division without a divide instruction, which the processor lacks,
// and without the toolchain's division routines, which count leading zeros
// with the ARMv5 clz. Shift and subtract: the divisor is first moved up under
// the dividend's top bit, so the loop runs once per quotient bit. d != 0.
template <typename U>
struct QuotRem {
    U q;
    U r;
};

template <typename U>
constexpr QuotRem<U> udivmod(U n, U d)
{
    static_assert(U(0) < U(-1), "unsigned operands");
    constexpr int top = static_cast<int>(sizeof(U)) * 8 - 1;
    U q = 0;
    if (n >= d) {
        int shift = 0;
        while ((d >> top) == 0 && U(d << 1) <= n) {
            d = U(d << 1);
            ++shift;
        }
        for (;;) {
            q = U(q << 1);
            if (n >= d) {
                n -= d;
                q |= 1u;
            }
            if (shift == 0)
                break;
            d >>= 1;
            --shift;
        }
    }
    return QuotRem<U>{q, n};
}

// Signed 64-bit quotient truncated toward zero, as the / operator gives it;
// INT64_MIN / -1 wraps to INT64_MIN. b != 0.
constexpr int64_t sdiv64(int64_t a, int64_t b)
{
    const uint64_t ua = (a < 0) ? 0u - static_cast<uint64_t>(a) : static_cast<uint64_t>(a);
    const uint64_t ub = (b < 0) ? 0u - static_cast<uint64_t>(b) : static_cast<uint64_t>(b);
    const uint64_t q = udivmod(ua, ub).q;
    return wrap64(((a < 0) != (b < 0)) ? 0u - q : q);
}

// Dividend widened to 64 bits and scaled by 2^N (a multiplication, since a left
// shift of a negative value is undefined); |a * 2^N| <= 2^(31+N), so the quotient
// never hits INT64_MIN / -1.
template <int N>
constexpr int32_t div(int32_t a, int32_t b)
{
    return low32(sdiv64(static_cast<int64_t>(a) * (int64_t(1) << N), b));
}

} // namespace fixed_raw

template <int N>
struct fixed_point {
    static_assert(N > 0 && N < 31, "fraction bits must leave a sign and an integer bit");

    int32_t raw; // the value times 2^N

    // Uninitialised on purpose: every value is assigned before it is read.
    fixed_point() = default;

    // The only conversion from floating point: the product is taken in single
    // precision and truncated toward zero (0.1f -> 0x1999). The value must lie
    // inside the representable range.
    constexpr fixed_point(float f)
        : raw(static_cast<int32_t>(f * static_cast<float>(int32_t(1) << N)))
    {
    }

    // Explicit raw construction, for code that works on the bit pattern.
    static constexpr fixed_point from_raw(int32_t r)
    {
        fixed_point v{};
        v.raw = r;
        return v;
    }

    constexpr fixed_point& operator+=(fixed_point b) { raw = fixed_raw::add(raw, b.raw); return *this; }
    constexpr fixed_point& operator-=(fixed_point b) { raw = fixed_raw::sub(raw, b.raw); return *this; }
    constexpr fixed_point& operator*=(fixed_point b) { raw = fixed_raw::mul<N>(raw, b.raw); return *this; }
    constexpr fixed_point& operator/=(fixed_point b) { raw = fixed_raw::div<N>(raw, b.raw); return *this; }

    // Hidden friends rather than templates, so a float or integer operand
    // (x * 0.5f, v + 1) converts through the float constructor.
    friend constexpr fixed_point operator+(fixed_point a, fixed_point b) { return from_raw(fixed_raw::add(a.raw, b.raw)); }
    friend constexpr fixed_point operator-(fixed_point a, fixed_point b) { return from_raw(fixed_raw::sub(a.raw, b.raw)); }
    friend constexpr fixed_point operator-(fixed_point a) { return from_raw(fixed_raw::neg(a.raw)); }
    friend constexpr fixed_point operator*(fixed_point a, fixed_point b) { return from_raw(fixed_raw::mul<N>(a.raw, b.raw)); }
    friend constexpr fixed_point operator/(fixed_point a, fixed_point b) { return from_raw(fixed_raw::div<N>(a.raw, b.raw)); }

    friend constexpr bool operator==(fixed_point a, fixed_point b) { return a.raw == b.raw; }
    friend constexpr bool operator!=(fixed_point a, fixed_point b) { return a.raw != b.raw; }
    friend constexpr bool operator<(fixed_point a, fixed_point b) { return a.raw < b.raw; }
    friend constexpr bool operator<=(fixed_point a, fixed_point b) { return a.raw <= b.raw; }
    friend constexpr bool operator>(fixed_point a, fixed_point b) { return a.raw > b.raw; }
    friend constexpr bool operator>=(fixed_point a, fixed_point b) { return a.raw >= b.raw; }
};

#endif
