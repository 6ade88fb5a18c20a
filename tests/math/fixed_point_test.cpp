// Scalar, vector and matrix arithmetic of fixed_point<16>: rounding, wrapping,
// conversion, and the exactness the renderer and the scenes rely on.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "math/mat4.h"
#include "math/vec3.h"
#include "math/vec4.h"

namespace {

using fix = fixed_point<16>;
using v3 = vec3<fix>;
using v4 = vec4<fix>;
using m4 = mat4<fix>;

// Takes raw units, where 1 means 1/65536. The float constructor would read the same 1 as 1.0, so
// the two are not interchangeable.
fix raw(int32_t r) { return fix::from_raw(r); }

::testing::AssertionResult raw_eq(int32_t expected, fix got)
{
    // Exact integer comparison with no tolerance: a result one raw unit off fails.
    if (got.raw == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hex << "raw 0x" << static_cast<uint32_t>(got.raw)
                                         << ", expected 0x" << static_cast<uint32_t>(expected);
}

::testing::AssertionResult vec_eq(int32_t x, int32_t y, int32_t z, const v3& v)
{
    if (v.x.raw == x && v.y.raw == y && v.z.raw == z)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << v.x.raw << ", " << v.y.raw << ", " << v.z.raw
                                         << "), expected (" << x << ", " << y << ", " << z << ")";
}

TEST(FixedPoint, ProductRoundsTowardMinusInfinity)
{
    // 0.5 is raw 0x8000, so the 64-bit product is 98304, which is 1.5 units once shifted right by
    // 16, and the shift drops the half.
    EXPECT_TRUE(raw_eq(1, fix(0.5f) * raw(3)));
    // The same product negated is -1.5 units. An arithmetic shift rounds down, so the result is -2
    // and not -1.
    EXPECT_TRUE(raw_eq(-2, fix(0.5f) * raw(-3)));
    EXPECT_TRUE(raw_eq(-1, raw(-1) * raw(1)));
    // Negating after the product gives 0, while negating an operand, as in the line above, gives
    // -1. Moving a minus sign across a multiplication therefore changes results.
    EXPECT_TRUE(raw_eq(0, -(raw(1) * raw(1))));
    EXPECT_TRUE(raw_eq(0x60000, fix(2.0f) * fix(3.0f)));
    EXPECT_TRUE(raw_eq(-0x60000, fix(-2.0f) * fix(3.0f)));
}

TEST(FixedPoint, OutOfRangeResultsWrap)
{
    // Products keep the low 32 bits of the shifted 64-bit product.
    EXPECT_TRUE(raw_eq(static_cast<int32_t>(0x9c400000u), fix(200.0f) * fix(200.0f)));
    // Both operands are raw -2^31. Their product 2^62 shifted by 16 is 2^46, whose low 32 bits are
    // all zero.
    EXPECT_TRUE(raw_eq(0, fix(-32768.0f) * fix(-32768.0f)));
    // Sums, differences and negation wrap at 32 bits.
    EXPECT_TRUE(raw_eq(INT32_MIN, raw(INT32_MAX) + raw(1)));
    EXPECT_TRUE(raw_eq(INT32_MAX, raw(INT32_MIN) - raw(1)));
    // +2^31 has no 32-bit signed form, so this value is its own negation.
    EXPECT_TRUE(raw_eq(INT32_MIN, -raw(INT32_MIN)));
    fix a = raw(INT32_MAX);
    a += raw(2);
    EXPECT_TRUE(raw_eq(INT32_MIN + 1, a));
    // A quotient too large for 32 bits keeps its low bits too.
    EXPECT_TRUE(raw_eq(0, fix(256.0f) / raw(1)));
}

TEST(FixedPoint, QuotientTruncatesTowardZero)
{
    EXPECT_TRUE(raw_eq(21845, fix(1.0f) / fix(3.0f)));
    EXPECT_TRUE(raw_eq(-21845, fix(-1.0f) / fix(3.0f)));
    // 3.5 raw units become 3 here and -3 for the negative operand below. Multiplying raw -7 by 0.5
    // would round down to -4, so a division by 2.0 cannot be swapped for a product with 0.5.
    EXPECT_TRUE(raw_eq(3, raw(7) / fix(2.0f)));
    EXPECT_TRUE(raw_eq(-3, raw(-7) / fix(2.0f)));
    EXPECT_TRUE(raw_eq(-0x8000, fix(1.0f) / fix(-2.0f)));
}

// The library's own division gives what the / and % operators give: edge
// cases (quotients of 0 and 1, the widest operands, every sign) and random
// operands of every bit length.
TEST(FixedRawDivision, MatchesTheOperators)
{
    struct Case {
        int64_t a, b;
    } cases[] = {
        {0, 1}, {1, 1}, {-1, 1}, {1, -1}, {5, 7}, {-5, 7}, {7, 7}, {7, -7}, {6, 7},
        {INT64_MAX, 1}, {INT64_MAX, INT64_MAX}, {INT64_MAX, -1}, {INT64_MIN, 1}, {INT64_MIN, INT64_MIN},
        {INT64_MIN, INT64_MAX}, {INT64_MAX, INT64_MIN}, {int64_t(1) << 55, 3}, {-(int64_t(1) << 55), 0x7fffffff},
        {0x7fffffff * int64_t(0x1000000), -0x80000000ll},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fixed_raw::sdiv64(c.a, c.b), c.a / c.b) << c.a << " / " << c.b;
    // Kept out of the table because the true quotient 2^63 does not fit and the built-in / is
    // undefined for this pair. The expected value is therefore written out.
    EXPECT_EQ(fixed_raw::sdiv64(INT64_MIN, -1), INT64_MIN);  // wraps, no trap

    const uint32_t u32[][2] = {{0, 1}, {1, 1}, {0xffffffffu, 1}, {0xffffffffu, 0xffffffffu},
                               {0xfffffffeu, 0xffffffffu}, {0x80000000u, 3}, {0xffffffffu, 0x80000000u}};
    for (const auto& c : u32) {
        const auto qr = fixed_raw::udivmod(c[0], c[1]);
        EXPECT_EQ(qr.q, c[0] / c[1]) << c[0] << " / " << c[1];
        EXPECT_EQ(qr.r, c[0] % c[1]) << c[0] << " % " << c[1];
    }

    // The fixed seed makes each run draw the same operands, so a failure can be repeated.
    std::mt19937_64 rng(13);
    for (int i = 0; i < 200000; ++i) {
        // The random shift of 0 to 63 spreads the operands over all bit lengths. Without it nearly
        // all would be close to 64 bits wide and quotients would stay tiny.
        const int64_t a = static_cast<int64_t>(rng() >> (rng() % 64));
        int64_t b = static_cast<int64_t>(rng() >> (rng() % 64));
        if (b == 0)
            b = 1;
        if (a == INT64_MIN || b == INT64_MIN)
            continue;  // no negation in int64
        // The two low bits of i choose the negations, so four successive rounds go through all
        // four combinations. The skip above keeps both negations, and the reference division, free
        // of overflow.
        const int64_t sa = (i & 1) ? -a : a;
        const int64_t sb = (i & 2) ? -b : b;
        ASSERT_EQ(fixed_raw::sdiv64(sa, sb), sa / sb) << sa << " / " << sb;
        const uint32_t n = static_cast<uint32_t>(a);
        // The low half of b can be zero even when b is not, so setting bit 0 rules out a zero
        // divisor. It also makes every random divisor odd; 0x80000000 in the table above is the
        // even one.
        const uint32_t d = static_cast<uint32_t>(b) | 1u;
        const auto qr = fixed_raw::udivmod(n, d);
        ASSERT_EQ(qr.q, n / d) << n << " / " << d;
        ASSERT_EQ(qr.r, n % d) << n << " % " << d;
    }
}

TEST(FixedPoint, FloatConversionTruncatesInSinglePrecision)
{
    // 0.1 * 65536 is 6553.6, cut to 6553 (0x1999). The negative case below gives -6553, so
    // conversion cuts toward zero while products round down.
    EXPECT_TRUE(raw_eq(0x1999, fix(0.1f)));
    EXPECT_TRUE(raw_eq(-0x1999, fix(-0.1f)));
    EXPECT_TRUE(raw_eq(0x15555, fix(4.0f / 3.0f)));
    EXPECT_TRUE(raw_eq(66 * 65536, fix(66.0f)));
    EXPECT_TRUE(raw_eq(-0x10000, fix(-1.0f)));
    // A double or an integer argument goes through the same float constructor.
    EXPECT_TRUE(raw_eq(0x1999, fix(0.1)));
    // An integer argument means whole units: fix(5) is 5.0, whereas raw(5) is 5/65536.
    EXPECT_TRUE(raw_eq(0x50000, fix(5)));
    // 1/3 in single precision is 0.3333333433, times 65536 is 21845.334: truncated.
    EXPECT_TRUE(raw_eq(21845, fix(1.0f / 3.0f)));
}

TEST(FixedPoint, ComparisonsAreSignedOnRaw)
{
    // An unsigned comparison would see raw -1 as 0xffffffff and order these the other way round.
    EXPECT_LT(raw(-1), raw(0));
    EXPECT_GT(raw(INT32_MAX), raw(INT32_MIN));
    EXPECT_LE(fix(1.0f), fix(1.0f));
    EXPECT_NE(fix(1.0f), raw(0x10001));
    EXPECT_EQ(fix(0.5f), raw(0x8000));
}

TEST(Vec3, NormalizeUsesReciprocalSquareRoot)
{
    // The squared length is 25.0, whose approximate reciprocal root is raw 13106. The components
    // are 3 * 13106 = 39318 and 4 * 13106 = 52424, slightly short of the exact 39321 and 52428.
    EXPECT_TRUE(vec_eq(39318, 0, 52424, normalize(v3(3.0f, 0.0f, 4.0f))));
    // There is no division to fail: whatever finite factor is used, zero components stay zero.
    EXPECT_TRUE(vec_eq(0, 0, 0, normalize(v3(0.0f, 0.0f, 0.0f))));
    EXPECT_TRUE(vec_eq(0, 0x10000, 0, normalize(v3(0.0f, 1.0f, 0.0f))));
}

TEST(Vec3, CrossAndDot)
{
    const v3 ex(1.0f, 0.0f, 0.0f), ey(0.0f, 1.0f, 0.0f), ez(0.0f, 0.0f, 1.0f);
    EXPECT_TRUE(vec_eq(0, 0, 0x10000, cross(ex, ey)));
    EXPECT_TRUE(vec_eq(0x10000, 0, 0, cross(ey, ez)));
    EXPECT_TRUE(vec_eq(0, -0x10000, 0, cross(ex, ez)));
    EXPECT_TRUE(vec_eq(-3 * 65536, 6 * 65536, -3 * 65536, cross(v3(1.0f, 2.0f, 3.0f), v3(4.0f, 5.0f, 6.0f))));

    EXPECT_TRUE(raw_eq(32 * 65536, dot(v3(1.0f, 2.0f, 3.0f), v3(4.0f, 5.0f, 6.0f))));
    // Each product is truncated on its own: 3 x (raw 1 * 0.5) = 3 x 0.
    EXPECT_TRUE(raw_eq(0, dot(v3(raw(1), raw(1), raw(1)), v3(0.5f, 0.5f, 0.5f))));
    // The sum wraps: 3 x 200^2 = 120000.0 is out of range.
    const fix d = dot(v3(200.0f, 200.0f, 200.0f), v3(200.0f, 200.0f, 200.0f));
    // The expected sum is formed in unsigned arithmetic, where wrapping is defined: 3 * 0x9c400000
    // leaves 0xd4c00000.
    EXPECT_TRUE(raw_eq(static_cast<int32_t>(3u * 0x9c400000u), d));
}

TEST(Vec3, ComponentWiseOperators)
{
    const v3 a(1.0f, -2.0f, 3.0f), b(0.5f, 0.5f, -1.0f);
    EXPECT_TRUE(vec_eq(0x18000, -0x18000, 0x20000, a + b));
    EXPECT_TRUE(vec_eq(0x8000, -0x28000, 0x40000, a - b));
    EXPECT_TRUE(vec_eq(-0x10000, 0x20000, -0x30000, -a));
    EXPECT_TRUE(vec_eq(0x8000, -0x10000, 0x18000, a * 0.5f));
    EXPECT_TRUE(vec_eq(0x8000, -0x10000, 0x18000, fix(0.5f) * a));
    // -2.0 / 3.0 is -43690.67 raw units, cut toward zero to -0xaaaa. Rounding down would give
    // -0xaaab.
    EXPECT_TRUE(vec_eq(0x5555, -0xaaaa, 0x10000, a / fix(3.0f)));
}

class Mat4Test : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so every test starts from this seed and its
    // values do not depend on which tests ran before.
    std::mt19937 rng{12345};

    fix any() { return raw(static_cast<int32_t>(rng())); }
    // Small values keep products in range, like real transforms.
    fix small() { return raw(static_cast<int32_t>(rng() % 0x80000u) - 0x40000); }

    m4 random_matrix(bool full_range)
    {
        m4 m;
        for (fix& e : m.m)
            e = full_range ? any() : small();
        return m;
    }
};

TEST_F(Mat4Test, IdentityIsNeutralInBothProducts)
{
    const m4 id = m4::identity();
    for (int k = 0; k < 200; ++k) {
        const m4 m = random_matrix(k % 2 == 0);
        // Exact equality holds even for full-range elements: x * 0x10000 >> 16 returns x, and the
        // zero terms add nothing.
        EXPECT_EQ(m, id * m);
        EXPECT_EQ(m, m * id);
        const v4 v(any(), any(), any(), any());
        EXPECT_EQ(v, id * v);
        const v3 p(any(), any(), any());
        EXPECT_EQ(p, transform_point(id, p));
        EXPECT_EQ(p, transform_vector(id, p));
    }
}

TEST_F(Mat4Test, ProductIsRowTimesColumn)
{
    // A translation applied after a scaling: the scaling does not reach column 3.
    m4 scale = m4::identity();
    scale(0, 0) = fix(2.0f);
    scale(1, 1) = fix(3.0f);
    m4 move = m4::identity();
    move(0, 3) = fix(5.0f);
    move(2, 3) = fix(-1.0f);
    const v3 p(1.0f, 1.0f, 1.0f);
    // The right-hand factor acts first: (1, 1, 1) scales to (2, 3, 1), then moves to (7, 3, 0). In
    // the other order below, the move gives (6, 1, 0) and the scaling also doubles the offset,
    // giving (12, 3, 0).
    EXPECT_TRUE(vec_eq(7 * 65536, 3 * 65536, 0, transform_point(move * scale, p)));
    EXPECT_TRUE(vec_eq(12 * 65536, 3 * 65536, 0, transform_point(scale * move, p)));

    // Every element is its own sum of four truncated products.
    for (int k = 0; k < 50; ++k) {
        // The differing periods 2 and 3 pair full-range and small matrices in all four
        // combinations.
        const m4 a = random_matrix(k % 2 == 0), b = random_matrix(k % 3 == 0);
        const m4 r = a * b;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                // Unsigned, because full-range terms overflow 32 bits and signed overflow is
                // undefined. Each term is shifted before it is added; shifting the 64-bit total
                // once could carry the dropped fractions into the result.
                uint32_t sum = 0;
                for (int t = 0; t < 4; ++t)
                    sum += static_cast<uint32_t>((static_cast<int64_t>(a(i, t).raw) * b(t, j).raw) >> 16);
                EXPECT_EQ(static_cast<int32_t>(sum), r(i, j).raw) << i << "," << j;
            }
    }
}

TEST_F(Mat4Test, TranslationIsAddedExactly)
{
    m4 t = m4::identity();
    t(0, 3) = raw(0x12345);
    t(1, 3) = raw(-7);
    t(2, 3) = raw(INT32_MAX);
    const v3 p(raw(-0x12345), raw(3), raw(1));
    // The sums are 0x12345 - 0x12345 = 0, 3 - 7 = -4, and INT32_MAX + 1, which wraps. The 1.0
    // elements pass p through unrounded, so no unit is lost.
    EXPECT_TRUE(vec_eq(0, -4, INT32_MIN, transform_point(t, p)));
    // transform_vector ignores column 3.
    EXPECT_EQ(p, transform_vector(t, p));
}

TEST_F(Mat4Test, TransformPointMatchesProductWithUnitW)
{
    for (int k = 0; k < 200; ++k) {
        m4 m = random_matrix(k % 2 == 0);
        const v3 p = (k % 2 == 0) ? v3(any(), any(), any()) : v3(small(), small(), small());
        // The full 4x4 product with w = 1.0 is the reference, so the shorter routine must agree to
        // the last raw bit, wrapped results included.
        const v4 h = m * v4(p, fix(1.0f));
        const v3 tp = transform_point(m, p);
        EXPECT_TRUE(vec_eq(h.x.raw, h.y.raw, h.z.raw, tp));
        // Row 3 plays no part.
        m(3, 0) = any();
        m(3, 1) = any();
        m(3, 2) = any();
        m(3, 3) = any();
        // tp was computed before row 3 was overwritten, so equality shows that the routine neither
        // reads that row nor divides by a w made from it.
        EXPECT_EQ(tp, transform_point(m, p));
    }
}

TEST_F(Mat4Test, TransformVectorIgnoresColumnAndRowThree)
{
    for (int k = 0; k < 100; ++k) {
        m4 m = random_matrix(true);
        const v3 v(any(), any(), any());
        // w = 0 cancels column 3 in the reference product, leaving just the upper-left 3x3 part.
        const v4 h = m * v4(v, fix(0.0f));
        const v3 tv = transform_vector(m, v);
        EXPECT_TRUE(vec_eq(h.x.raw, h.y.raw, h.z.raw, tv));
        // Replaces all of column 3 and row 3, with the shared corner written twice, and leaves the
        // 3x3 part as it was when tv was computed.
        for (int i = 0; i < 4; ++i) {
            m(i, 3) = any();
            m(3, i) = any();
        }
        EXPECT_EQ(tv, transform_vector(m, v));
    }
}

} // namespace
