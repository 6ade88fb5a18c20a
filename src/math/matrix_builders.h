// Builders of the transformations the scenes use: perspective and orthographic
// projections, a rotation about an arbitrary axis and a look-at camera. All give
// row-major matrices for column vectors, a right-handed eye space looking down
// -z, and take angles in 16.16 degrees. In exact arithmetic they are OpenGL's
// gluPerspective, glOrtho, glRotate and gluLookAt; here every step is a 16.16
// product or quotient in a fixed order, so the bits are reproducible (and a
// rotation by 0 degrees has 65534, the table cosine of 0, on its diagonal).
#ifndef SWDEMO_MATH_MATRIX_BUILDERS_H
#define SWDEMO_MATH_MATRIX_BUILDERS_H

#include "math/fixed_point.h"
#include "math/mat4.h"
#include "math/vec3.h"

// fovy in degrees, aspect = width / height, near and far positive distances.
// Returns the identity for a zero depth range, a zero aspect, or a field of view
// whose half-angle table sine is 0.
mat4<fixed_point<16>> perspective_matrix(fixed_point<16> fovy, fixed_point<16> aspect,
                                         fixed_point<16> near, fixed_point<16> far);

// The box [left, right] x [bottom, top] x [-near, -far] in eye space mapped to
// the unit cube. Equal bounds on any axis give the identity.
mat4<fixed_point<16>> ortho_matrix(fixed_point<16> left, fixed_point<16> right,
                                   fixed_point<16> bottom, fixed_point<16> top,
                                   fixed_point<16> near, fixed_point<16> far);

// Rotation by angle degrees, counter-clockwise looking down the axis toward the
// origin. The axis need not be unit length; a zero axis gives cos(angle) times
// the identity in the upper 3x3.
mat4<fixed_point<16>> rotation_matrix(fixed_point<16> angle, const vec3<fixed_point<16>>& axis);

// Camera at eye looking at centre with up as the approximate up direction. An
// eye on the line through centre along up gives zero rows 0 and 1.
mat4<fixed_point<16>> look_at_matrix(const vec3<fixed_point<16>>& eye,
                                     const vec3<fixed_point<16>>& centre,
                                     const vec3<fixed_point<16>>& up);

#endif
