// Point and line rasterizers: pixel walks that hand every covered pixel, with
// its varyings, to the block shader's per-pixel `fragment`. Lines and points
// carry no depth and no perspective correction.
//
// Included at the bottom of renderer/rasterizer.h; not a header of its own.
#pragma once

#include "renderer/rasterizer.h"
#include "renderer/raster_setup.h"

namespace swr {
namespace detail {

// Floor division of a signed delta by a positive length n: q = floor(delta / n),
// 0 <= r < n. The magnitude is taken in unsigned arithmetic, so a wrapped
// varying delta of -2^31 is divided like any other.
struct FloorDiv {
    int32_t q;
    int32_t r;
};

inline FloorDiv floor_div(int32_t delta, int32_t n)
{
    const bool negative = delta < 0;
    const uint32_t mag = negative ? 0u - static_cast<uint32_t>(delta) : static_cast<uint32_t>(delta);
    const uint32_t un = static_cast<uint32_t>(n);
    const fixed_raw::QuotRem<uint32_t> qr = fixed_raw::udivmod(mag, un);
    uint32_t q = qr.q;
    uint32_t r = qr.r;
    if (negative) {
        q = 0u - q;
        if (r != 0) {
            q -= 1u;
            r = un - r;
        }
    }
    return FloorDiv{fixed_raw::wrap(q), fixed_raw::wrap(r)};
}

}  // namespace detail
}  // namespace swr

template <typename S>
void swr::Rasterizer::point_template(const Vertex& v)
{
    static_assert(S::varying_count >= 0 && S::varying_count <= 8, "at most 8 varyings");
    const int32_t px = v.x >> 4;
    const int32_t py = v.y >> 4;
    if (!clip_test(px, py))
        return;
    int32_t values[8];
    for (int i = 0; i < S::varying_count; ++i)
        values[i] = v.varyings[i];
    static_cast<S*>(shader)->fragment(px, py, values);
}

template <typename S>
void swr::Rasterizer::line_template(const Vertex& a, const Vertex& b)
{
    static_assert(S::varying_count >= 0 && S::varying_count <= 8, "at most 8 varyings");
    using detail::FloorDiv;

    // The sub-pixel parts of the ends play no part: whole pixels, floored.
    // Pixel coordinates are below 2^27 in magnitude, so their deltas fit.
    const int32_t x0 = a.x >> 4;
    const int32_t y0 = a.y >> 4;
    const int32_t x1 = b.x >> 4;
    const int32_t y1 = b.y >> 4;
    const int32_t dx = x1 - x0;
    const int32_t dy = y1 - y0;
    if (dx == 0 && dy == 0)
        return;

    const int32_t adx = dx < 0 ? -dx : dx;
    const int32_t ady = dy < 0 ? -dy : dy;
    const bool x_major = adx > ady;  // a tie goes to y
    const int32_t n = x_major ? adx : ady;
    const int32_t major_step = (x_major ? dx : dy) > 0 ? 1 : -1;
    const FloorDiv minor = detail::floor_div(x_major ? dy : dx, n);

    int32_t major = x_major ? x0 : y0;
    int32_t minor_pos = x_major ? y0 : x0;
    int32_t minor_acc = 0;

    int32_t values[8];
    FloorDiv vstep[8];
    int32_t vacc[8];
    for (int i = 0; i < S::varying_count; ++i) {
        values[i] = a.varyings[i];
        vstep[i] = detail::floor_div(fixed_raw::sub(b.varyings[i], a.varyings[i]), n);
        vacc[i] = 0;
    }

    S* s = static_cast<S*>(shader);
    // The start pixel is left out and the end pixel drawn, so lines that meet
    // end to start draw their common pixel once.
    for (int32_t k = 0; k < n; ++k) {
        major += major_step;
        minor_pos += minor.q;
        minor_acc += minor.r;
        if (minor_acc >= n) {
            ++minor_pos;
            minor_acc -= n;
        }
        for (int i = 0; i < S::varying_count; ++i) {
            vacc[i] += vstep[i].r;  // both below n: no overflow
            int32_t step = vstep[i].q;
            if (vacc[i] >= n) {
                step = fixed_raw::add(step, 1);
                vacc[i] -= n;
            }
            values[i] = fixed_raw::add(values[i], step);
        }
        const int32_t px = x_major ? major : minor_pos;
        const int32_t py = x_major ? minor_pos : major;
        if (clip_test(px, py))
            s->fragment(px, py, values);
    }
}
