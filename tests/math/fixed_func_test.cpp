// The table and Newton routines: the table against its defining rule, the
// boundary raw values, and sweeps against double where accuracy is what matters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "math/fixed_func.h"

namespace {

struct Case {
    const char* name;
    int32_t (*fn)(int32_t);
    int32_t arg;
    int32_t expected;
};

int32_t inv16(int32_t x) { return fixinv<16>(x); }

void check_cases(const Case* begin, const Case* end)
{
    for (const Case* c = begin; c != end; ++c) {
        const int32_t got = c->fn(c->arg);
        EXPECT_EQ(c->expected, got) << std::hex << c->name << "(0x" << static_cast<uint32_t>(c->arg)
                                    << ") = 0x" << static_cast<uint32_t>(got) << ", expected 0x"
                                    << static_cast<uint32_t>(c->expected);
    }
}

TEST(FixedFunc, Constants)
{
    EXPECT_EQ(411774, FIX16_2PI);
    EXPECT_EQ(10430, FIX16_R2PI);
    EXPECT_EQ(static_cast<int32_t>(std::floor(2.0 * M_PI * 65536.0)), FIX16_2PI);
    EXPECT_EQ(static_cast<int32_t>(std::floor(65536.0 / (2.0 * M_PI))), FIX16_R2PI);
}

TEST(FixedFunc, SineTableFollowsItsRule)
{
    for (int i = 0; i < 1024; ++i) {
        const long double v = 65535.0L * std::sin(static_cast<long double>(i) * static_cast<long double>(M_PI) / 2046.0L);
        const long double f = std::floor(v);
        // The rule is only decidable in floating point away from integers; every
        // entry but the exact first and the clamped last is at least 7e-4 away.
        if (i > 0 && i < 1023) {
            ASSERT_GT(std::fmin(v - f, f + 1 - v), 1e-4L) << i;
        }
        const int32_t expected = std::min<int32_t>(65534, static_cast<int32_t>(f));
        EXPECT_EQ(expected, sin_tab[static_cast<std::size_t>(i)]) << "entry " << i;
    }
    const uint16_t head[8] = {0, 100, 201, 301, 402, 503, 603, 704};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(head[i], sin_tab[static_cast<std::size_t>(i)]);
    EXPECT_EQ(65533, sin_tab[1019]);
    for (int i = 1020; i < 1024; ++i)
        EXPECT_EQ(65534, sin_tab[static_cast<std::size_t>(i)]);
}

TEST(FixedFunc, CountLeadingZeros)
{
    EXPECT_EQ(31, CountLeadingZeros(0));
    EXPECT_EQ(31, CountLeadingZeros(1));
    EXPECT_EQ(15, CountLeadingZeros(0x10000));
    EXPECT_EQ(0, CountLeadingZeros(0x80000000u));
    for (int b = 1; b < 32; ++b) {
        const uint32_t v = 1u << b;
        EXPECT_EQ(31 - b, CountLeadingZeros(v)) << b;
        EXPECT_EQ(31 - b, CountLeadingZeros(v | (v - 1))) << b;
    }
}

TEST(FixedFunc, SineAndCosineValues)
{
    const Case cases[] = {
        {"sin", fixsin16, 0, 0},
        {"sin", fixsin16, -1, 0},
        {"sin", fixsin16, 411774, 0},
        {"sin", fixsin16, 0x8000, 31363},
        {"sin", fixsin16, 0x10000, 55131},
        {"sin", fixsin16, 102943, 65534},
        {"sin", fixsin16, 102944, 65534},
        {"sin", fixsin16, -102944, -65534},
        {"sin", fixsin16, 205888, 0},
        {"cos", fixcos16, 0, 65534},
        {"cos", fixcos16, 0x10000, 35430},
        {"cos", fixcos16, 102944, 0},
        {"cos", fixcos16, 205888, -65534},
        // The slowest reduction (5216 additions) and the largest positive angle.
        {"sin", fixsin16, INT32_MIN, -62315},
        {"cos", fixcos16, INT32_MIN, 20289},
    };
    check_cases(std::begin(cases), std::end(cases));
    // The largest angle is not reduced and must not overflow on the way to turns.
    EXPECT_GE(fixsin16(INT32_MAX), -65534);
    EXPECT_LE(fixcos16(INT32_MAX), 65534);
}

TEST(FixedFunc, SineAndCosineAgainstTrueValues)
{
    // No interpolation: the error is up to one table step where the sine is
    // steepest (109 raw units). The truncated 1/(2 pi) makes the table's period
    // slightly longer than 2 pi, so the phase drifts with the angle: the cosine
    // reaches 113 near 3 pi / 2 (and -pi / 2, which is reduced to it).
    double worst_sin = 0, worst_cos = 0;
    for (int32_t a = -FIX16_2PI; a <= FIX16_2PI; a += 7) {
        const double rad = a / 65536.0;
        const int32_t s = fixsin16(a), c = fixcos16(a);
        ASSERT_LE(std::abs(s), 65534) << a;
        ASSERT_LE(std::abs(c), 65534) << a;
        worst_sin = std::max(worst_sin, std::fabs(s - 65536.0 * std::sin(rad)));
        worst_cos = std::max(worst_cos, std::fabs(c - 65536.0 * std::cos(rad)));
    }
    EXPECT_LE(worst_sin, 110.0);
    EXPECT_LE(worst_cos, 113.0);
}

TEST(FixedFunc, NegativeAngleEqualsAnglePlusTwoPi)
{
    for (int32_t a = -FIX16_2PI; a < 0; a += 101) {
        ASSERT_EQ(fixsin16(a + FIX16_2PI), fixsin16(a)) << a;
        ASSERT_EQ(fixcos16(a + FIX16_2PI), fixcos16(a)) << a;
    }
    for (int32_t a : {INT32_MIN, INT32_MIN + 1, -0x40000000, -3 * FIX16_2PI - 5}) {
        EXPECT_EQ(fixsin16(a + FIX16_2PI), fixsin16(a)) << a;
        EXPECT_EQ(fixcos16(a + FIX16_2PI), fixcos16(a)) << a;
    }
}

TEST(FixedFunc, ReciprocalSquareRootValues)
{
    const Case cases[] = {
        {"rsqrt", fixrsqrt16, 0, 0x7fffffff},
        {"rsqrt", fixrsqrt16, 0x4000, 0x20000},
        {"rsqrt", fixrsqrt16, 0x8000, 92682},
        {"rsqrt", fixrsqrt16, 0x20000, 46341},
        {"rsqrt", fixrsqrt16, 0xffff, 65536},
        {"rsqrt", fixrsqrt16, 0x10000, 65536},
        {"rsqrt", fixrsqrt16, 0x10001, 65534},
        {"rsqrt", fixrsqrt16, 0x40000, 32767},
        {"rsqrt", fixrsqrt16, 0x90000, 21844},
        {"rsqrt", fixrsqrt16, 0x640000, 6553},
        {"rsqrt", fixrsqrt16, 25 * 65536, 13106},
        {"rsqrt", fixrsqrt16, 1, 16785446},
        {"rsqrt", fixrsqrt16, 7, 6326561},
        {"rsqrt", fixrsqrt16, 0x7fffffff, 362},
    };
    check_cases(std::begin(cases), std::end(cases));
}

TEST(FixedFunc, ReciprocalSquareRootAcrossMagnitudes)
{
    // Logarithmic sweep from raw 1 to the largest value, 64 points per octave,
    // odd and even exponents alike. Over the squared lengths the system feeds
    // it (1/256 to 256.0) three Newton steps from the 3-bit seed leave under
    // 0.1 % relative error; the 16.16 products lose digits for tiny arguments
    // (raw 4 to 7 are 0.23 % off), and huge ones have results of a few hundred
    // raw units, where the last unit counts.
    for (double lx = 0.0; lx < 31.0; lx += 1.0 / 64.0) {
        const int32_t x = static_cast<int32_t>(std::pow(2.0, lx));
        const double expected = 65536.0 / std::sqrt(x / 65536.0);
        const double rel = (x >= 0x100 && x < 0x1000000) ? 1e-3 : 3e-3;
        const int32_t got = fixrsqrt16(x);
        ASSERT_NEAR(expected, got, expected * rel + 3.0) << std::hex << "x = 0x" << x;
    }
}

TEST(FixedFunc, EverySeedEntryShowsInTinyArguments)
{
    // Raw 8 to 15 have no bits below the three that pick the seed, and the
    // Newton steps in 16.16 do not converge from there, so each result depends
    // on its own entry of the reciprocal square root and reciprocal seed tables.
    const Case cases[] = {
        {"rsqrt", fixrsqrt16, 8, 5932196},  {"rsqrt", fixrsqrt16, 9, 5593339},
        {"rsqrt", fixrsqrt16, 10, 5308539}, {"rsqrt", fixrsqrt16, 11, 5058853},
        {"rsqrt", fixrsqrt16, 12, 4845681}, {"rsqrt", fixrsqrt16, 13, 4653267},
        {"rsqrt", fixrsqrt16, 14, 4483973}, {"rsqrt", fixrsqrt16, 15, 4333722},
        {"inv", inv16, 8, 536870912},       {"inv", inv16, 9, 477224049},
        {"inv", inv16, 10, 429503282},      {"inv", inv16, 11, 390453061},
        {"inv", inv16, 12, 357919402},      {"inv", inv16, 13, 330387140},
        {"inv", inv16, 14, 306788059},      {"inv", inv16, 15, 286335522},
    };
    check_cases(std::begin(cases), std::end(cases));
}

TEST(FixedFunc, ReciprocalValues)
{
    const Case cases[] = {
        {"inv", inv16, 0x10000, 0x10000},
        {"inv", inv16, 0x20000, 0x8000},
        {"inv", inv16, 0x8000, 0x20000},
        {"inv", inv16, 0x100, 0x1000000},
        {"inv", inv16, 0x18000, 43690},
        {"inv", inv16, 0x30000, 21845},
        {"inv", inv16, -0x20000, -32768},
        {"inv", inv16, 0, 0},
        {"inv", inv16, 1, 0},
        // The seed 2^31 wraps to INT32_MIN and stays there.
        {"inv", inv16, 2, INT32_MIN},
        {"inv", inv16, -2, INT32_MIN},
        {"inv", inv16, 0x7fffffff, 2},
        // |INT32_MIN| stays INT32_MIN in 32 bits.
        {"inv", inv16, INT32_MIN, -30},
    };
    check_cases(std::begin(cases), std::end(cases));
}

TEST(FixedFunc, ReciprocalIsOddAndAccurate)
{
    for (double lx = 8.0; lx < 31.0; lx += 1.0 / 32.0) {
        const int32_t x = static_cast<int32_t>(std::pow(2.0, lx));
        const double expected = 4294967296.0 / x;
        const int32_t got = fixinv<16>(x);
        ASSERT_NEAR(expected, got, expected * 1e-3 + 2.0) << std::hex << "x = 0x" << x;
        ASSERT_EQ(-got, fixinv<16>(-x)) << std::hex << "x = 0x" << x;
    }
}

TEST(FixedFunc, SquareRootValues)
{
    const Case cases[] = {
        {"sqrt", fixsqrt16, 0x4000, 32768},
        {"sqrt", fixsqrt16, 0x10000, 65536},
        {"sqrt", fixsqrt16, 0x20000, 92682},
        {"sqrt", fixsqrt16, 0, 512},
        {"sqrt", fixsqrt16, 1, 553},
        {"sqrt", fixsqrt16, 0x40000, 131069},
        {"sqrt", fixsqrt16, 0x90000, 196601},
        {"sqrt", fixsqrt16, 0x1000000, 1048504},
        {"sqrt", fixsqrt16, 0x10000000, 4348656},
        {"sqrt", fixsqrt16, 1000 * 65536, 2073370},
        // From 0x7fff0000 up the start value (x + 1.0) / 2 wraps negative.
        {"sqrt", fixsqrt16, 0x7fff0000, -19483779},
        {"sqrt", fixsqrt16, 0x7fff8000, -19483562},
        {"sqrt", fixsqrt16, 0x7fffffff, -19483349},
    };
    check_cases(std::begin(cases), std::end(cases));
    // The whole wrapping range runs through both branches without overflow.
    for (int64_t x = 0x7fff0000; x <= INT32_MAX; x += 0x101)
        ASSERT_LT(fixsqrt16(static_cast<int32_t>(x)), 0) << std::hex << x;
}

TEST(FixedFunc, SquareRootBetweenSixtyAndTwoFiftySix)
{
    // The truncated reciprocals pull the result down by up to 138 raw units and
    // it can land a few units above sqrt(x).
    for (int32_t x = 60; x < 0x1000000; x += 997) {
        const double expected = 65536.0 * std::sqrt(x / 65536.0);
        const int32_t got = fixsqrt16(x);
        ASSERT_LE(got, expected + 8.0) << std::hex << "x = 0x" << x;
        ASSERT_GE(got, expected - 140.0) << std::hex << "x = 0x" << x;
    }
}

} // namespace
