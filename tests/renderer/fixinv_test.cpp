// Reciprocal of the renderer: raw values of both instantiations and both forms.
#include "renderer/detail/fixinv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

using swr::detail::fixinv;
using swr::detail::fixinv16;
using swr::detail::fixinv8;

std::string hex(int32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s0x%x", v < 0 ? "-" : "",
                  v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v));
    return buf;
}

struct Case {
    int32_t x;
    int32_t inv16;
    int32_t inv8;
};

const Case kCases[] = {
    {0, 0x7fffffff, 0x7fffffff},
    {0x10000, 0x10000, 0x10000},
    {0x20000, 0x8000, 0x8000},
    {0x8000, 0x20000, 0x20000},
    {0x30000, 0x5555, 0x5555},
    {-0x10000, -0x10000, -0x10000},
    {0x1999, 0xa0032, 0xa002f},
    {0x64, 0x28f5e1d, 0x28f5baa},
    {0x7fffffff, 0x2, 0x2},
    {7, 0x19000000, 0x19000000},
};

TEST(Fixinv, RawValues)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE("x = " + hex(c.x));
        EXPECT_EQ(hex(fixinv<16>(c.x)), hex(c.inv16));
        EXPECT_EQ(hex(fixinv<8>(c.x)), hex(c.inv8));
        EXPECT_EQ(hex(fixinv16(c.x)), hex(c.inv16));
        EXPECT_EQ(hex(fixinv8(c.x)), hex(c.inv8));
    }
}

// Negative arguments mirror positive ones exactly.
TEST(Fixinv, OddFunction)
{
    for (int32_t x : {8, 9, 100, 0x1999, 0x10001, 0x123456, 0x7ffffffe}) {
        EXPECT_EQ(fixinv<16>(-x), -fixinv<16>(x)) << hex(x);
        EXPECT_EQ(fixinv<8>(-x), -fixinv<8>(x)) << hex(x);
    }
}

// Across the domain the result stays close to 2^32 / x: the seed has three
// significant bits and two Newton steps bring it to about 2^-12 relative
// error, plus a few raw units of truncation for large x.
TEST(Fixinv, CloseToExactOverDomain)
{
    uint32_t state = 12345;
    for (int i = 0; i < 200000; ++i) {
        state = state * 1664525u + 1013904223u;
        const int shift = static_cast<int>(state >> 27);  // 0..31
        int32_t x = static_cast<int32_t>((state >> 1) >> shift);
        if (x < 8)
            x += 8;
        const double exact = 4294967296.0 / x;
        for (int32_t got : {fixinv<16>(x), fixinv<8>(x)}) {
            const double err = std::fabs(got - exact);
            ASSERT_LE(err, exact / 2048.0 + 4.0) << "x = " << hex(x) << " got " << hex(got);
        }
    }
}

// Out-of-domain magnitudes below 4 lose the seed's high bits; they must still
// be computed without undefined behaviour (checked under the sanitizers).
TEST(Fixinv, TinyAndExtremeArgumentsAreDefined)
{
    for (int32_t x : {1, 2, 3, -1, -2, -3, INT32_MIN, INT32_MIN + 1}) {
        (void)fixinv<16>(x);
        (void)fixinv<8>(x);
    }
    EXPECT_EQ(fixinv<16>(INT32_MIN + 1), -2);
}

}  // namespace
