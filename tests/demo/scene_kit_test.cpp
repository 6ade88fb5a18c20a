// The scene kit: the varying format and the animation angles every scene
// uses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "demo/scene_kit.h"

namespace {

TEST(SceneKitVaryings, SixteenSixteenShiftedLeftByEight)
{
    // Independent of the code: a varying is the value times 2^24.
    const struct {
        float value;
        int32_t varying;
    } cases[] = {
        {1.0f, 0x1000000},  {0.5f, 0x800000},           {-1.0f, -0x1000000},
        {0.0f, 0},          {1.0f / 65536.0f, 0x100},  {-127.0f, -127 * 0x1000000},
        {127.5f, 0x7f800000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(demo::pack_varying(fix16(c.value)), c.varying) << c.value;
        EXPECT_EQ(demo::pack_varying(fix16(c.value)), static_cast<int32_t>(std::ldexp(c.value, 24)))
            << c.value;
    }
    EXPECT_EQ(demo::pack_varying(fix16::from_raw(0x7fffff)), 0x7fffff00);  // the largest that fits
    EXPECT_EQ(demo::VARYING_ONE, demo::pack_varying(fix16(1.0f)));
    // 128.0 does not fit 8.24: it wraps (in unsigned arithmetic) to the
    // lowest value instead of being undefined.
    EXPECT_EQ(demo::pack_varying(fix16::from_raw(0x800000)), INT32_MIN);
}

TEST(SceneKitVaryings, UnpackKeepsEveryValueThatFitsAndFloorsTheRest)
{
    for (int32_t raw : {0, 1, -1, 0x10000, -0x10000, 0x7fffff, -0x800000, 0x123456, -0x654321}) {
        EXPECT_EQ(demo::unpack_varying(demo::pack_varying(raw)).raw, raw) << std::hex << raw;
    }
    // The 8 bits below 16.16 are dropped toward minus infinity.
    EXPECT_EQ(demo::unpack_varying(0x1ff).raw, 1);
    EXPECT_EQ(demo::unpack_varying(-1).raw, -1);
    EXPECT_EQ(demo::unpack_varying(-0x101).raw, -2);
}

TEST(SceneKitAngles, TruncateInRangeAndSaturateBeyondIt)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float q;
        int32_t raw;
    } cases[] = {
        {-50.0f, -50 * 65536},
        {-5432.1f, -355998112},             // single-precision product, truncated
        {0.5f / 65536.0f, 0},               // toward zero, from both sides
        {-0.5f / 65536.0f, 0},
        {1.5f / 65536.0f, 1},
        {-1.5f / 65536.0f, -1},
        {32767.998f, 0x7fffff80},           // the largest float below 32768 degrees
        {-32768.0f, INT32_MIN},             // the bottom of the range still fits
        {32768.0f, INT32_MAX},              // one past the top saturates
        {-32768.0039f, INT32_MIN},          // one float below the bottom
        {1.0e6f, INT32_MAX},
        {-1.0e6f, INT32_MIN},
        {inf, INT32_MAX},
        {-inf, INT32_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(demo::angle16(c.q).raw, c.raw)
            << "q=" << c.q << ": got 0x" << std::hex << demo::angle16(c.q).raw;
    }
}

}  // namespace
