// Four-component vector over a scalar type (used with fixed_point<16>); the
// homogeneous form of a point or a clip-space position.
#ifndef SWDEMO_MATH_VEC4_H
#define SWDEMO_MATH_VEC4_H

#include "math/vec3.h"

template <typename T>
struct vec4 {
    using value_type = T;

    T x, y, z, w;

    // Uninitialised on purpose, like the scalar.
    vec4() = default;
    constexpr vec4(T x_, T y_, T z_, T w_) : x(x_), y(y_), z(z_), w(w_) {}
    // A point (w = 1.0) or a direction (w = 0) from its three coordinates.
    constexpr vec4(const vec3<T>& v, T w_) : x(v.x), y(v.y), z(v.z), w(w_) {}
};

template <typename T>
constexpr bool operator==(const vec4<T>& a, const vec4<T>& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

template <typename T>
constexpr bool operator!=(const vec4<T>& a, const vec4<T>& b) { return !(a == b); }

#endif
