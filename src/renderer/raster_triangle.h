// Triangle rasterizer: covers a projected, positively oriented triangle in
// 8x8 blocks and calls the block shader once per touched block.
//
// Formats (varyings in the scenes' 24-fraction-bit format; another format
// shifts the same way):
//   X, Y, edge deltas DX, DY           28.4 (1/16 pixel)
//   doubled area, edge-function values  8 fraction bits (1/256 pixel^2)
//   inverse area                        about 2^32 / area (fixinv_sat<8>)
//   1/w of a vertex                     16.16 (fixinv_sat<16> of w)
//   1/w plane                           20 fraction bits
//   w at a block corner                 12 fraction bits
//   varying / w at a vertex             24, the varying's own format
//   varying plane                       28
//   varying at a corner, in fragments   24
//   z plane and fragment z              vertex z + 4 fraction bits (wraps)
//
// Perspective division happens at the four corners of a block only; inside
// the block values are stepped linearly with shifts by 3. Coverage is decided
// per block from the corner pixels, and only partly covered blocks test every
// pixel. Everything lives on the stack: no heap, no division, no floating
// point. Values that may wrap go through the unsigned helpers.
//
// Included at the bottom of renderer/rasterizer.h; not a header of its own.
#pragma once

#include "renderer/detail/fixinv.h"
#include "renderer/raster_setup.h"
#include "renderer/rasterizer.h"

namespace swr {
namespace detail {

// Fill one interpolated value of all 64 fragments from its values at the
// block-grid corners TL (x, y), TR (x + 8, y), BL (x, y + 8), BR (x + 8, y + 8).
// Each step is the floor of an eighth, so column 7 gets L + 7s, never R.
template <typename Field>
inline void fill_block(Rasterizer::FragmentData (&frag)[8][8], int32_t tl, int32_t tr, int32_t bl,
                       int32_t br, Field field)
{
    const int32_t dl = fixed_raw::sub(bl, tl) >> 3;
    const int32_t dr = fixed_raw::sub(br, tr) >> 3;
    int32_t l = tl;
    int32_t r = tr;
    for (int row = 0; row < 8; ++row) {
        const int32_t s = fixed_raw::sub(r, l) >> 3;
        int32_t v = l;
        for (int c = 0; c < 8; ++c) {
            field(frag[row][c]) = v;
            v = fixed_raw::add(v, s);
        }
        l = fixed_raw::add(l, dl);
        r = fixed_raw::add(r, dr);
    }
}

}  // namespace detail
}  // namespace swr

template <typename S>
void swr::Rasterizer::triangle_template(const Vertex& p1, const Vertex& p2, const Vertex& p3)
{
    static_assert(S::varying_count >= 0 && S::varying_count <= 8, "at most 8 varyings");
    constexpr int kVaryings = S::varying_count;
    constexpr bool kDepth = S::interpolate_z;
    using fixed_raw::add;
    using fixed_raw::mul32;
    using fixed_raw::sub;

    const int32_t x1 = p1.x, y1 = p1.y;
    const int32_t x2 = p2.x, y2 = p2.y;
    const int32_t x3 = p3.x, y3 = p3.y;

    // Edge k runs from its first vertex a to b; DXk = Xa - Xb, DYk = Ya - Yb.
    const int32_t dx[3] = {sub(x1, x2), sub(x2, x3), sub(x3, x1)};
    const int32_t dy[3] = {sub(y1, y2), sub(y2, y3), sub(y3, y1)};
    const int32_t xa[3] = {x1, x2, x3};
    const int32_t ya[3] = {y1, y2, y3};

    // Doubled signed area; 16 (1/256 pixel^2) is the smallest drawn.
    const int32_t area = sub(mul32(dx[0], dy[2]), mul32(dy[0], dx[2]));
    if (area <= 15)
        return;

    // Bounding box: pixels whose sample point lies in [min, max) of the
    // vertex coordinates, clamped to the clip rectangle.
    int32_t minx = detail::ceil_pixel(std::min(std::min(x1, x2), x3));
    int32_t maxx = detail::ceil_pixel(std::max(std::max(x1, x2), x3));
    int32_t miny = detail::ceil_pixel(std::min(std::min(y1, y2), y3));
    int32_t maxy = detail::ceil_pixel(std::max(std::max(y1, y2), y3));
    minx = std::max(minx, clip_x0);
    maxx = std::min(maxx, clip_x1);
    miny = std::max(miny, clip_y0);
    maxy = std::min(maxy, clip_y1);
    if (minx >= maxx || miny >= maxy)
        return;
    minx &= ~7;
    miny &= ~7;

    // Edge functions Ek(px, py) = Ck + DXk * 16py - DYk * 16px; inside when
    // all three are > 0. The fill rule goes into Ck once: a sample point
    // exactly on a left edge (running down) or a top edge (horizontal, towards
    // smaller x) counts as inside, one on a right or bottom edge as outside.
    int32_t ck[3];
    for (int k = 0; k < 3; ++k) {
        ck[k] = sub(mul32(dy[k], xa[k]), mul32(dx[k], ya[k]));
        if (dy[k] < 0 || (dy[k] == 0 && dx[k] > 0))
            ck[k] = add(ck[k], 1);
    }

    // Reciprocals: area >= 16 here, so inv > 0.
    const int32_t inv = detail::fixinv_sat<8>(area);
    const int32_t iw1 = detail::fixinv_sat<16>(p1.w);
    const int32_t iw2 = detail::fixinv_sat<16>(p2.w);
    const int32_t iw3 = detail::fixinv_sat<16>(p3.w);

    auto plane = [&](int32_t q1, int32_t q2, int32_t q3) {
        return detail::setup_plane(q1, q2, q3, x1, y1, dx[0], dy[0], dx[2], dy[2], area, inv);
    };
    detail::Plane zplane{0, 0, 0};
    if constexpr (kDepth)
        zplane = plane(p1.z, p2.z, p3.z);
    const detail::Plane wplane = plane(iw1, iw2, iw3);
    detail::Plane vplane[kVaryings > 0 ? kVaryings : 1];
    for (int i = 0; i < kVaryings; ++i)
        vplane[i] = plane(fixed_raw::mul<16>(iw1, p1.varyings[i]), fixed_raw::mul<16>(iw2, p2.varyings[i]),
                          fixed_raw::mul<16>(iw3, p3.varyings[i]));

    // Edge values at the corner pixels, carried from block to block: the y
    // terms Ck + DXk * 16y and Ck + DXk * 16(y + 7) grow by DXk * 128 per block
    // row, the x terms DYk * 16x and DYk * 16(x + 7) by DYk * 128 per block.
    // Wrapping sums are exact modulo 2^32, so each value equals the direct
    // formula.
    int32_t ty0[3], ty7[3], row_step[3], col_step[3];
    for (int k = 0; k < 3; ++k) {
        ty0[k] = add(ck[k], mul32(mul32(dx[k], 16), miny));
        ty7[k] = add(ty0[k], mul32(dx[k], 112));
        row_step[k] = mul32(dx[k], 128);
        col_step[k] = mul32(dy[k], 128);
    }

    S* const s = static_cast<S*>(shader);
    FragmentData frag[8][8];

    for (int32_t y = miny; y < maxy; y += 8) {
        int32_t tx0[3], tx7[3];
        for (int k = 0; k < 3; ++k) {
            tx0[k] = mul32(mul32(dy[k], 16), minx);
            tx7[k] = add(tx0[k], mul32(dy[k], 112));
        }
        for (int32_t x = minx; x < maxx; x += 8) {
            // Corner codes: bit 0 (x, y), bit 1 (x + 7, y), bit 2 (x, y + 7),
            // bit 3 (x + 7, y + 7), set where the edge function is > 0.
            int32_t e00[3];
            bool outside = false;
            bool full = true;
            for (int k = 0; k < 3; ++k) {
                e00[k] = sub(ty0[k], tx0[k]);
                const int code = (e00[k] > 0 ? 1 : 0) | (sub(ty0[k], tx7[k]) > 0 ? 2 : 0) |
                                 (sub(ty7[k], tx0[k]) > 0 ? 4 : 0) | (sub(ty7[k], tx7[k]) > 0 ? 8 : 0);
                outside |= (code == 0);
                full &= (code == 15);
            }
            for (int k = 0; k < 3; ++k) {
                tx0[k] = add(tx0[k], col_step[k]);
                tx7[k] = add(tx7[k], col_step[k]);
            }
            if (outside)
                continue;

            const bool in_clip = clip_test(x, y) && clip_test(x + 7, y) && clip_test(x, y + 7) &&
                                 clip_test(x + 7, y + 7);

            // Perspective division at the block-grid corners TL, TR, BL, BR
            // only; BR and BL are one pixel beyond the block.
            const int32_t bx = x >> 3;
            const int32_t by = y >> 3;
            const int32_t w_tl = wplane.at_block(bx, by);
            const int32_t w_tr = add(w_tl, wplane.gx8);
            const int32_t w_br = add(w_tr, wplane.gy8);
            const int32_t w_bl = sub(w_br, wplane.gx8);
            const int32_t cw_tl = detail::fixinv_sat<16>(w_tl);
            const int32_t cw_tr = detail::fixinv_sat<16>(w_tr);
            const int32_t cw_br = detail::fixinv_sat<16>(w_br);
            const int32_t cw_bl = detail::fixinv_sat<16>(w_bl);

            if constexpr (kDepth) {
                const int32_t z_tl = zplane.at_block(bx, by);
                const int32_t z_tr = add(z_tl, zplane.gx8);
                const int32_t z_br = add(z_tr, zplane.gy8);
                const int32_t z_bl = sub(z_br, zplane.gx8);
                detail::fill_block(frag, z_tl, z_tr, z_bl, z_br,
                                   [](FragmentData& f) -> int32_t& { return f.z; });
            }
            for (int i = 0; i < kVaryings; ++i) {
                const detail::Plane& p = vplane[i];
                const int32_t v_tl = p.at_block(bx, by);
                const int32_t v_tr = add(v_tl, p.gx8);
                const int32_t v_br = add(v_tr, p.gy8);
                const int32_t v_bl = sub(v_br, p.gx8);
                detail::fill_block(frag, fixed_raw::mul<16>(v_tl, cw_tl), fixed_raw::mul<16>(v_tr, cw_tr),
                                   fixed_raw::mul<16>(v_bl, cw_bl), fixed_raw::mul<16>(v_br, cw_br),
                                   [i](FragmentData& f) -> int32_t& { return f.varyings[i]; });
            }

            bool mask[8][8] = {};
            if (!in_clip) {
                for (int r = 0; r < 8; ++r)
                    for (int c = 0; c < 8; ++c)
                        mask[r][c] = !clip_test(x + c, y + r);
            }
            if (full) {
                if (in_clip)
                    s->template block<true>(frag, mask, x, y);
                else
                    s->template block<false>(frag, mask, x, y);
                continue;
            }

            // Partly covered: test every pixel against the three edges.
            for (int k = 0; k < 3; ++k) {
                const int32_t dcol = mul32(dy[k], 16);
                const int32_t drow = mul32(dx[k], 16);
                int32_t erow = e00[k];
                for (int r = 0; r < 8; ++r) {
                    int32_t e = erow;
                    for (int c = 0; c < 8; ++c) {
                        mask[r][c] |= (e <= 0);
                        e = sub(e, dcol);
                    }
                    erow = add(erow, drow);
                }
            }
            s->template block<false>(frag, mask, x, y);
        }
        for (int k = 0; k < 3; ++k) {
            ty0[k] = add(ty0[k], row_step[k]);
            ty7[k] = add(ty7[k], row_step[k]);
        }
    }
}
