// The four matrix builders against the raw matrices the scenes depend on.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>

#include "math/matrix_builders.h"

namespace {

using fix = fixed_point<16>;
using v3 = vec3<fix>;
using m4 = mat4<fix>;

fix raw(int32_t r) { return fix::from_raw(r); }

std::string dump(const m4& m)
{
    std::ostringstream os;
    for (int r = 0; r < 4; ++r) {
        os << "\n  (";
        for (int c = 0; c < 4; ++c)
            os << m(r, c).raw << (c < 3 ? ", " : ")");
    }
    return os.str();
}

::testing::AssertionResult mat_eq(const int32_t (&e)[4][4], const m4& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m(r, c).raw != e[r][c])
                return ::testing::AssertionFailure() << "element [" << r << "][" << c << "] is "
                                                     << m(r, c).raw << ", expected " << e[r][c] << dump(m);
    return ::testing::AssertionSuccess();
}

// Upper-left 3x3, with column 3 zero and row 3 (0, 0, 0, 1.0).
::testing::AssertionResult rot_eq(const int32_t (&e)[3][3], const m4& m)
{
    const int32_t full[4][4] = {{e[0][0], e[0][1], e[0][2], 0},
                                {e[1][0], e[1][1], e[1][2], 0},
                                {e[2][0], e[2][1], e[2][2], 0},
                                {0, 0, 0, 0x10000}};
    return mat_eq(full, m);
}

const int32_t IDENTITY[4][4] = {{0x10000, 0, 0, 0}, {0, 0x10000, 0, 0}, {0, 0, 0x10000, 0}, {0, 0, 0, 0x10000}};

struct PerspectiveCase {
    int32_t fovy, aspect, near, far;
    int32_t m00, m11, m22, m23;
};

TEST(PerspectiveMatrix, SceneProjections)
{
    const PerspectiveCase cases[] = {
        {60 << 16, 0x15555, 0x1999, 20 << 16, 85133, 113511, -66194, -13171},
        {54 << 16, 0x15555, 0x1999, 50 << 16, 96798, 129064, -65798, -13132},
        {50 << 16, 0x15555, 1 << 16, 100 << 16, 105475, 140634, -66859, -132395},
        {50 << 16, 0x15555, 1 << 16, 50 << 16, 105475, 140634, -68210, -133746},
        // An odd raw field of view truncates in the halving.
        {(60 << 16) + 1, 0x15555, 0x1999, 20 << 16, 85133, 113511, -66194, -13171},
        {-(60 << 16), 0x15555, 0x1999, 20 << 16, -85133, -113511, -66194, -13171},
        // A far plane with a fraction: -2 * near must be formed before the product
        // with far (-(2 * near * far) or -2 * (near * far) give -15726, -15724),
        // and the short depth range keeps the difference.
        {60 << 16, 0x15555, 0x1999, 0x9999, 85133, 113511, -91748, -15728},
    };
    for (const PerspectiveCase& c : cases) {
        const int32_t e[4][4] = {{c.m00, 0, 0, 0}, {0, c.m11, 0, 0}, {0, 0, c.m22, c.m23}, {0, 0, -0x10000, 0}};
        EXPECT_TRUE(mat_eq(e, perspective_matrix(raw(c.fovy), raw(c.aspect), raw(c.near), raw(c.far))))
            << "fovy raw " << c.fovy;
    }
}

TEST(PerspectiveMatrix, DegenerateArgumentsGiveIdentity)
{
    EXPECT_TRUE(mat_eq(IDENTITY, perspective_matrix(raw(0), raw(0x15555), raw(0x1999), fix(20.0f))));
    EXPECT_TRUE(mat_eq(IDENTITY, perspective_matrix(raw(11583), raw(0x15555), raw(0x1999), fix(20.0f))));
    EXPECT_TRUE(mat_eq(IDENTITY, perspective_matrix(raw(-9633), raw(0x15555), raw(0x1999), fix(20.0f))));
    EXPECT_TRUE(mat_eq(IDENTITY, perspective_matrix(fix(60.0f), raw(0), raw(0x1999), fix(20.0f))));
    EXPECT_TRUE(mat_eq(IDENTITY, perspective_matrix(fix(60.0f), fix(1.0f), raw(5), raw(5))));
    // Just outside the zero-sine range the cotangent is huge but defined.
    EXPECT_EQ(32211394, perspective_matrix(raw(11584), raw(0x15555), raw(0x1999), fix(20.0f))(0, 0).raw);
    EXPECT_NE(0x10000, perspective_matrix(raw(-9634), raw(0x15555), raw(0x1999), fix(20.0f))(3, 3).raw);
}

TEST(OrthoMatrix, ScreenBox)
{
    const int32_t e[4][4] = {{409, 0, 0, -65536}, {0, 546, 0, -65536}, {0, 0, -65536, 0}, {0, 0, 0, 65536}};
    EXPECT_TRUE(mat_eq(e, ortho_matrix(fix(0.0f), fix(320.0f), fix(0.0f), fix(240.0f), fix(-1.0f), fix(1.0f))));
}

TEST(OrthoMatrix, EqualBoundsGiveIdentity)
{
    const fix z(0.0f), one(1.0f), two(2.0f);
    EXPECT_TRUE(mat_eq(IDENTITY, ortho_matrix(one, one, z, two, z, two)));
    EXPECT_TRUE(mat_eq(IDENTITY, ortho_matrix(z, two, one, one, z, two)));
    EXPECT_TRUE(mat_eq(IDENTITY, ortho_matrix(z, two, z, two, one, one)));
    EXPECT_TRUE(mat_eq(IDENTITY, ortho_matrix(z, z, z, z, z, z)));
}

TEST(RotationMatrix, QuarterTurnsZeroAngleAndAnUnnormalisedAxis)
{
    const int32_t z90[3][3] = {{0, -65534, 0}, {65534, 0, 0}, {0, 0, 65536}};
    EXPECT_TRUE(rot_eq(z90, rotation_matrix(fix(90.0f), v3(0.0f, 0.0f, 1.0f))));

    const int32_t x0[3][3] = {{65536, 0, 0}, {0, 65534, 0}, {0, 0, 65534}};
    EXPECT_TRUE(rot_eq(x0, rotation_matrix(fix(0.0f), v3(1.0f, 0.0f, 0.0f))));

    const int32_t ym90[3][3] = {{0, 0, -65534}, {0, 65536, 0}, {65534, 0, 0}};
    EXPECT_TRUE(rot_eq(ym90, rotation_matrix(fix(-90.0f), v3(0.0f, 1.0f, 0.0f))));

    // Unnormalised axis; the asymmetric 32741 / -32742 pairs come from negating
    // the component before its product with the sine.
    const int32_t xy45[3][3] = {{55955, 9580, 32741}, {9580, 55955, -32742}, {-32742, 32741, 46375}};
    EXPECT_TRUE(rot_eq(xy45, rotation_matrix(fix(45.0f), v3(1.0f, 1.0f, 0.0f))));
}

TEST(RotationMatrix, ZeroAxisGivesScaledIdentity)
{
    const int32_t e[3][3] = {{63872, 0, 0}, {0, 63872, 0}, {0, 0, 63872}};
    EXPECT_TRUE(rot_eq(e, rotation_matrix(fix(13.0f), v3(0.0f, 0.0f, 0.0f))));
}

TEST(LookAtMatrix, SceneCameras)
{
    const v3 origin(0.0f, 0.0f, 0.0f), up(0.0f, 0.0f, 1.0f);

    const int32_t a[4][4] = {{54528, 36352, 0, 0}, {0, 0, 65533, 0}, {36352, -54528, 0, -236288}, {0, 0, 0, 65536}};
    EXPECT_TRUE(mat_eq(a, look_at_matrix(v3(2.0f, -3.0f, 0.0f), origin, up)));

    const int32_t b[4][4] = {{-65536, 0, 0, 0}, {0, 0, 65528, 0}, {0, 65528, 0, -262112}, {0, 0, 0, 65536}};
    EXPECT_TRUE(mat_eq(b, look_at_matrix(v3(0.0f, 4.0f, 0.0f), origin, up)));

    // An eye with fractions: the viewing direction is normalize(centre - eye),
    // not -normalize(eye - centre), which rounds the other way in eight elements.
    const int32_t e[4][4] = {{54528, 36353, 0, 3}, {-8619, 12929, 63660, 4}, {35313, -52968, 15538, -304005}, {0, 0, 0, 65536}};
    EXPECT_TRUE(mat_eq(e, look_at_matrix(v3(2.5f, -3.75f, 1.1f), origin, up)));

    // Looking straight down the up axis: no side vector.
    const int32_t c[4][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 65530, -327650}, {0, 0, 0, 65536}};
    EXPECT_TRUE(mat_eq(c, look_at_matrix(v3(0.0f, 0.0f, 5.0f), origin, up)));

    // Eye at the centre: row 2 is zero as well.
    const int32_t d[4][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 65536}};
    EXPECT_TRUE(mat_eq(d, look_at_matrix(origin, origin, up)));
}

TEST(LookAtMatrix, GeneralCentreMatchesShiftedEye)
{
    // With the simplified form callers rely on (centre at the origin) and the
    // general form with a shifted centre, the rotation part is the same; only
    // the translation follows the eye.
    const v3 up(0.0f, 0.0f, 1.0f);
    const m4 at_origin = look_at_matrix(v3(2.0f, -3.0f, 1.0f), v3(0.0f, 0.0f, 0.0f), up);
    const m4 shifted = look_at_matrix(v3(3.0f, -2.0f, 1.0f), v3(1.0f, 1.0f, 0.0f), up);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(at_origin(r, c).raw, shifted(r, c).raw) << r << "," << c;
}

} // namespace
