// Three-component vector over a scalar type (used with fixed_point<16>).
#ifndef SWDEMO_MATH_VEC3_H
#define SWDEMO_MATH_VEC3_H

#include "math/fixed_func.h"
#include "math/fixed_point.h"

template <typename T>
struct vec3 {
    using value_type = T;

    T x, y, z;

    // Uninitialised on purpose, like the scalar.
    vec3() = default;
    constexpr vec3(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}

    constexpr vec3& operator+=(const vec3& b) { x += b.x; y += b.y; z += b.z; return *this; }
    constexpr vec3& operator-=(const vec3& b) { x -= b.x; y -= b.y; z -= b.z; return *this; }
    constexpr vec3& operator*=(T s) { x *= s; y *= s; z *= s; return *this; }
    constexpr vec3& operator/=(T s) { x /= s; y /= s; z /= s; return *this; }
};

template <typename T>
constexpr vec3<T> operator+(const vec3<T>& a, const vec3<T>& b) { return vec3<T>(a.x + b.x, a.y + b.y, a.z + b.z); }

template <typename T>
constexpr vec3<T> operator-(const vec3<T>& a, const vec3<T>& b) { return vec3<T>(a.x - b.x, a.y - b.y, a.z - b.z); }

template <typename T>
constexpr vec3<T> operator-(const vec3<T>& a) { return vec3<T>(-a.x, -a.y, -a.z); }

// The scalar is taken as value_type (not deduced), so v * 0.5f converts.
template <typename T>
constexpr vec3<T> operator*(const vec3<T>& a, typename vec3<T>::value_type s)
{
    return vec3<T>(a.x * s, a.y * s, a.z * s);
}

template <typename T>
constexpr vec3<T> operator*(typename vec3<T>::value_type s, const vec3<T>& a)
{
    return vec3<T>(a.x * s, a.y * s, a.z * s);
}

template <typename T>
constexpr vec3<T> operator/(const vec3<T>& a, typename vec3<T>::value_type s)
{
    return vec3<T>(a.x / s, a.y / s, a.z / s);
}

template <typename T>
constexpr bool operator==(const vec3<T>& a, const vec3<T>& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

template <typename T>
constexpr bool operator!=(const vec3<T>& a, const vec3<T>& b) { return !(a == b); }

// Three separately truncated products, summed with wrapping.
template <typename T>
constexpr T dot(const vec3<T>& a, const vec3<T>& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

template <typename T>
constexpr vec3<T> cross(const vec3<T>& a, const vec3<T>& b)
{
    return vec3<T>(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// v times the reciprocal square root of its squared length: no division and no
// square root. The zero vector stays zero (0 * 0x7fffffff = 0).
template <int N>
constexpr vec3<fixed_point<N>> normalize(const vec3<fixed_point<N>>& v)
{
    static_assert(N == 16, "normalize uses the 16.16 reciprocal square root");
    const fixed_point<N> r = fixed_point<N>::from_raw(fixrsqrt16(dot(v, v).raw));
    return vec3<fixed_point<N>>(v.x * r, v.y * r, v.z * r);
}

#endif
