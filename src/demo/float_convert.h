// The scenes' float-to-integer conversion of per-frame animation values.
#pragma once

#include <cstdint>

namespace demo {

// (int)f, truncating toward zero. Far past the demo's run the animation
// values leave the 32-bit range, where a plain conversion is undefined; there
// it saturates instead, as the handheld's conversion does.
inline int32_t truncate_saturating(float f)
{
    if (!(f > -2147483648.0f))
        return INT32_MIN;
    if (f >= 2147483648.0f)
        return INT32_MAX;
    return static_cast<int32_t>(f);
}

}  // namespace demo
