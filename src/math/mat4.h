// 4x4 matrix over a scalar type (used with fixed_point<16>), row-major: element
// [r][c] is m[4 * r + c]. Matrices act on column vectors, so in A * B the
// transformation B applies first, and a translation sits in column 3.
//
// Every product below is one scalar product truncated on its own and the sums
// wrap, so the order of the additions does not change the bits.
#ifndef SWDEMO_MATH_MAT4_H
#define SWDEMO_MATH_MAT4_H

#include "math/vec3.h"
#include "math/vec4.h"

template <typename T>
struct mat4 {
    T m[16];

    // Uninitialised on purpose; identity() writes the identity element by element.
    mat4() = default;

    constexpr T& operator()(int r, int c) { return m[4 * r + c]; }
    constexpr const T& operator()(int r, int c) const { return m[4 * r + c]; }

    static constexpr mat4 identity()
    {
        mat4 r{};
        for (int i = 0; i < 16; ++i)
            r.m[i] = T(0.0f);
        r.m[0] = r.m[5] = r.m[10] = r.m[15] = T(1.0f);
        return r;
    }
};

template <typename T>
constexpr bool operator==(const mat4<T>& a, const mat4<T>& b)
{
    for (int i = 0; i < 16; ++i)
        if (a.m[i] != b.m[i])
            return false;
    return true;
}

template <typename T>
constexpr bool operator!=(const mat4<T>& a, const mat4<T>& b) { return !(a == b); }

template <typename T>
mat4<T> operator*(const mat4<T>& a, const mat4<T>& b)
{
    mat4<T> r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[4 * i + j] = a.m[4 * i + 0] * b.m[0 + j] + a.m[4 * i + 1] * b.m[4 + j]
                           + a.m[4 * i + 2] * b.m[8 + j] + a.m[4 * i + 3] * b.m[12 + j];
    return r;
}

template <typename T>
vec4<T> operator*(const mat4<T>& a, const vec4<T>& v)
{
    const T* m = a.m;
    return vec4<T>(m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3] * v.w,
                   m[4] * v.x + m[5] * v.y + m[6] * v.z + m[7] * v.w,
                   m[8] * v.x + m[9] * v.y + m[10] * v.z + m[11] * v.w,
                   m[12] * v.x + m[13] * v.y + m[14] * v.z + m[15] * v.w);
}

// Directions and normals: the upper-left 3x3 only; column 3 and row 3 are ignored.
template <typename T>
vec3<T> transform_vector(const mat4<T>& a, const vec3<T>& v)
{
    const T* m = a.m;
    return vec3<T>(m[0] * v.x + m[1] * v.y + m[2] * v.z,
                   m[4] * v.x + m[5] * v.y + m[6] * v.z,
                   m[8] * v.x + m[9] * v.y + m[10] * v.z);
}

// Points: rows 0 to 2 with w = 1.0 implied; row 3 is ignored and nothing is
// divided by w.
template <typename T>
vec3<T> transform_point(const mat4<T>& a, const vec3<T>& p)
{
    const T* m = a.m;
    return vec3<T>(m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3],
                   m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                   m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]);
}

#endif
