// swr::detail::fixinv<N>: the renderer's reciprocal, without a division.
//
// Two reciprocals share the name fixinv, and their namespaces tell them apart:
//   ::fixinv<16>(x)            the math library's (math/fixed_func.h):
//                              16.16 in, 16.16 out, 0 -> 0;
//   swr::detail::fixinv<N>(x)  this one: N fraction bits in, 32 - N out,
//                              0 -> 0x7fffffff.
// So swr::detail::fixinv<N>(x) is about 2^32 / x in raw terms whatever N is;
// N only sets the precision of the Newton step's intermediate. 0 saturates: a
// vertex or block corner with w (or 1/w) of 0 still gets the largest value.
// Call it qualified, as detail::fixinv, so that a reader never mistakes it for
// the library's.
//
// Domain: 8 <= |x| <= 2^31 - 1, and 0. Below 8 the seed comes from table
// entry 0 and is coarse; for |x| of 1 to 3 the seed itself overflows 32 bits
// (the bits are lost, no undefined behaviour); -2^31 has no 32-bit magnitude
// and gives a meaningless value.
//
// Two forms of each instantiation:
//   fixinv<16>(x), fixinv<8>(x)  inline template, expanded at the call site
//                                (projection, triangle set-up, block
//                                corners);
//   fixinv16(x),   fixinv8(x)    ordinary out-of-line functions with exactly
//                                the same results, for callers that want a
//                                call or a function pointer.
#pragma once

#include <cstdint>

#include "math/fixed_func.h"
#include "math/fixed_point.h"

namespace swr {
namespace detail {

template <int N>
inline int32_t fixinv(int32_t x)
{
    static_assert(N > 0 && N < 32, "fraction bits of the argument");

    if (x == 0)
        return 0x7fffffff;

    const bool negative = x < 0;
    // Magnitude in unsigned arithmetic: -2^31 has none in int32.
    const uint32_t m = negative ? 0u - static_cast<uint32_t>(x) : static_cast<uint32_t>(x);
    // The processor has no leading-zero instruction (and libgcc's helper would
    // use one): the library's binary search, exact for every m != 0.
    const int n = CountLeadingZeros(m);

    // Seed about 2^32 / m from the library's table, indexed by the three bits
    // after the leading one (values below 8 have fewer and take entry 0). The
    // left shift may drop high bits (|x| < 4).
    uint32_t seed = static_cast<uint32_t>(::rcp_tab[::seed_index(m, n)]) * 4u;
    if (n - 16 > 0)
        seed <<= (n - 16);
    else
        seed >>= (16 - n);  // seed is positive: logical = arithmetic shift
    int32_t g = fixed_raw::wrap(seed);

    // Newton steps g' = g * (2 - m * g), in the result's format (32 - N
    // fraction bits). Full 64-bit products, arithmetic shifts, truncation
    // to the low 32 bits; the subtraction wraps in unsigned arithmetic.
    const int64_t m64 = static_cast<int64_t>(m);
    const uint32_t two = 2u << (32 - N);
    for (int step = 0; step < 2; ++step) {
        const int32_t t = fixed_raw::sub(fixed_raw::wrap(two), fixed_raw::low32((m64 * g) >> N));
        g = fixed_raw::low32((static_cast<int64_t>(g) * t) >> (32 - N));
    }

    // Negate in unsigned arithmetic: g may be -2^31 for out-of-domain input.
    return negative ? fixed_raw::neg(g) : g;
}

// Out-of-line forms of the two instantiations the renderer uses.
#if defined(__GNUC__)
#define SWR_DETAIL_NOINLINE __attribute__((noinline))
#else
#define SWR_DETAIL_NOINLINE
#endif

SWR_DETAIL_NOINLINE inline int32_t fixinv16(int32_t x)
{
    return fixinv<16>(x);
}

SWR_DETAIL_NOINLINE inline int32_t fixinv8(int32_t x)
{
    return fixinv<8>(x);
}

#undef SWR_DETAIL_NOINLINE

}  // namespace detail
}  // namespace swr
