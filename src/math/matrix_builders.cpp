#include "math/matrix_builders.h"

#include "math/fixed_func.h"

namespace {

using fix16 = fixed_point<16>;
using mat = mat4<fix16>;

// pi / 180 as a raw 16.16 value, floored: degrees to radians in one product.
constexpr fix16 DEG_TO_RAD = fix16::from_raw(0x477);

fix16 raw(int32_t r) { return fix16::from_raw(r); }

} // namespace

mat perspective_matrix(fix16 fovy, fix16 aspect, fix16 near, fix16 far)
{
    const fix16 half = fovy / fix16(2.0f); // a true quotient: odd raw values truncate
    const fix16 a = half * DEG_TO_RAD;
    const int32_t s = fixsin16(a.raw);
    const fix16 depth = far - near;
    if (depth.raw == 0 || s == 0 || aspect.raw == 0)
        return mat::identity();

    const fix16 cot = raw(fixcos16(a.raw)) / raw(s);
    // -2 * near on the raw value, wrapping like every other sum.
    const fix16 minus_two_near = raw(fixed_raw::wrap(static_cast<uint32_t>(near.raw) * 0xfffffffeu));

    mat m = mat::identity();
    m(0, 0) = cot / aspect;
    m(1, 1) = cot;
    m(2, 2) = (-(near + far)) / depth;
    m(2, 3) = (minus_two_near * far) / depth;
    m(3, 2) = fix16(-1.0f);
    m(3, 3) = fix16(0.0f);
    return m;
}

mat ortho_matrix(fix16 left, fix16 right, fix16 bottom, fix16 top, fix16 near, fix16 far)
{
    const fix16 w = right - left;
    const fix16 h = top - bottom;
    const fix16 d = far - near;
    // Equal bounds would divide by zero; answer like the degenerate perspective.
    if (w.raw == 0 || h.raw == 0 || d.raw == 0)
        return mat::identity();

    mat m = mat::identity();
    m(0, 0) = fix16(2.0f) / w;
    m(0, 3) = (-(left + right)) / w;
    m(1, 1) = fix16(2.0f) / h;
    m(1, 3) = (-(bottom + top)) / h;
    m(2, 2) = fix16(-2.0f) / d;
    m(2, 3) = (-(near + far)) / d;
    return m;
}

mat rotation_matrix(fix16 angle, const vec3<fix16>& axis)
{
    const fix16 a = angle * DEG_TO_RAD;
    const vec3<fix16> n = normalize(axis); // not tested for zero: a zero axis stays zero
    const fix16 u[3] = {n.x, n.y, n.z};

    // Rodrigues: S = u u^T + (I - u u^T) cos a, then the skew part u x (.) sin a.
    const fix16 c = raw(fixcos16(a.raw));
    fix16 smat[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const fix16 p = u[i] * u[j];
            const fix16 id = fix16((i == j) ? 1.0f : 0.0f);
            smat[i][j] = p + (id - p) * c;
        }
    }
    const fix16 s = raw(fixsin16(a.raw));

    // The negation is on the component before the product: the product rounds
    // toward minus infinity, so (-u) * s and -(u * s) can differ by one unit.
    mat m = mat::identity();
    m(0, 0) = smat[0][0];
    m(0, 1) = smat[0][1] + (-n.z) * s;
    m(0, 2) = smat[0][2] + n.y * s;
    m(1, 0) = smat[1][0] + n.z * s;
    m(1, 1) = smat[1][1];
    m(1, 2) = smat[1][2] + (-n.x) * s;
    m(2, 0) = smat[2][0] + (-n.y) * s;
    m(2, 1) = smat[2][1] + n.x * s;
    m(2, 2) = smat[2][2];
    return m;
}

mat look_at_matrix(const vec3<fix16>& eye, const vec3<fix16>& centre, const vec3<fix16>& up)
{
    const vec3<fix16> f = normalize(centre - eye);
    const vec3<fix16> s = normalize(cross(f, up));
    const vec3<fix16> u = cross(s, f); // not normalised again

    mat r = mat::identity();
    r(0, 0) = s.x;
    r(0, 1) = s.y;
    r(0, 2) = s.z;
    r(1, 0) = u.x;
    r(1, 1) = u.y;
    r(1, 2) = u.z;
    r(2, 0) = -f.x;
    r(2, 1) = -f.y;
    r(2, 2) = -f.z;

    mat t = mat::identity();
    t(0, 3) = -eye.x;
    t(1, 3) = -eye.y;
    t(2, 3) = -eye.z;
    return r * t;
}
