// Triangle rasterizer: covers a projected, positively oriented triangle in
// 8x8 blocks and calls the block shader once per touched block.
//
// Formats (varyings in the scenes' 24-fraction-bit format; another format
// shifts the same way):
//   X, Y, edge deltas DX, DY           28.4 (1/16 pixel)
//   doubled area, edge-function values  8 fraction bits (1/256 pixel^2)
//   inverse area                        about 2^32 / area (fixinv<8>)
//   1/w of a vertex                     16.16 (fixinv<16> of w)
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

#include <algorithm>
#include <cstddef>
#include <cstring>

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

// All interpolated values of a block: lane 0 is z when depth is set, the
// other lanes are varyings 0, 1, ... in order, as they follow each other in
// FragmentData; corner values tl, tr, bl, br per lane. Every lane gets
// exactly what fill_block gives it. Where the compiler offers 4-lane integer
// vectors (the desktop's SSE2) up to four lanes are stepped together and
// each fragment's lanes are stored at once; elsewhere (the handheld's ARM)
// lane by lane, where the scalar steps are already as short as they go.
template <int L, bool depth>
inline void fill_lanes(Rasterizer::FragmentData (&frag)[8][8], const int32_t (&tl)[L],
                       const int32_t (&tr)[L], const int32_t (&bl)[L], const int32_t (&br)[L])
{
#if defined(__GNUC__) && defined(__SSE2__)
    if constexpr (L <= 4) {
        // Wrapping sums in unsigned lanes; the steps are arithmetic shifts of
        // the differences read as signed lanes, as in fill_block.
        typedef uint32_t u32x4 __attribute__((vector_size(16)));
        typedef int32_t i32x4 __attribute__((vector_size(16)));
        u32x4 vtl = {}, vtr = {}, vbl = {}, vbr = {};
        for (int j = 0; j < L; ++j) {
            vtl[j] = static_cast<uint32_t>(tl[j]);
            vtr[j] = static_cast<uint32_t>(tr[j]);
            vbl[j] = static_cast<uint32_t>(bl[j]);
            vbr[j] = static_cast<uint32_t>(br[j]);
        }
        const u32x4 dl = (u32x4)((i32x4)(vbl - vtl) >> 3);
        const u32x4 dr = (u32x4)((i32x4)(vbr - vtr) >> 3);
        u32x4 l = vtl;
        u32x4 r = vtr;
        constexpr std::size_t first =
            depth ? offsetof(Rasterizer::FragmentData, z) : offsetof(Rasterizer::FragmentData, varyings);
        for (int row = 0; row < 8; ++row) {
            const u32x4 st = (u32x4)((i32x4)(r - l) >> 3);
            u32x4 v = l;
            for (int c = 0; c < 8; ++c) {
                std::memcpy(reinterpret_cast<unsigned char*>(&frag[row][c]) + first, &v, 4 * L);
                v += st;
            }
            l += dl;
            r += dr;
        }
        return;
    }
#endif
    int j = 0;
    if constexpr (depth) {
        fill_block(frag, tl[0], tr[0], bl[0], br[0], [](Rasterizer::FragmentData& f) -> int32_t& { return f.z; });
        j = 1;
    }
    for (int i = 0; j + i < L; ++i)
        fill_block(frag, tl[j + i], tr[j + i], bl[j + i], br[j + i],
                   [i](Rasterizer::FragmentData& f) -> int32_t& { return f.varyings[i]; });
}

// Marks the pixels of a block that lie outside any of the N given edges, in
// one pass: e[k] is edge k's F = E - 1 at the block's top-left pixel (inside
// when >= 0), falling by dc[k] per column and rising by dr[k] per row. With
// keep set the marks are added to what the mask holds (the clip rectangle's),
// otherwise they replace it. The triangle is narrow (no value wraps), so each
// F is exact; the sign bit of the OR says whether any edge is outside.
template <int N, bool keep>
inline void edge_mask(bool (&mask)[8][8], const int32_t (&e)[3], const int32_t (&dc)[3],
                      const int32_t (&dr)[3])
{
    int32_t row[N];
    for (int k = 0; k < N; ++k)
        row[k] = e[k];
    for (int r = 0; r < 8; ++r) {
        int32_t v[N];
        for (int k = 0; k < N; ++k)
            v[k] = row[k];
        for (int c = 0; c < 8; ++c) {
            int32_t any = v[0];
            for (int k = 1; k < N; ++k)
                any |= v[k];
            const bool out = any < 0;
            if (keep)
                mask[r][c] = mask[r][c] || out;
            else
                mask[r][c] = out;
            for (int k = 0; k < N; ++k)
                v[k] = fixed_raw::sub(v[k], dc[k]);
        }
        for (int k = 0; k < N; ++k)
            row[k] = fixed_raw::add(row[k], dr[k]);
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
    const int32_t inv = detail::fixinv<8>(area);
    const int32_t iw1 = detail::fixinv<16>(p1.w);
    const int32_t iw2 = detail::fixinv<16>(p2.w);
    const int32_t iw3 = detail::fixinv<16>(p3.w);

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

    S* const s = static_cast<S*>(shader);
    FragmentData frag[8][8];
    bool mask[8][8];
    const bool no_mask[8][8] = {};

    // Perspective division at the block-grid corners TL, TR, BL, BR only; BR
    // and BL are one pixel beyond the block. A block's TR and BR are the TL
    // and BL of its right neighbour: the plane values there are the same
    // sums modulo 2^32 (c0 + gx8 (bx + 1) + gy8 by either way), so the
    // neighbour takes their reciprocals and varyings over unchanged.
    bool carried = false;
    int32_t cw_tr = 0, cw_br = 0;
    int32_t vc_tr[kVaryings > 0 ? kVaryings : 1], vc_br[kVaryings > 0 ? kVaryings : 1];

    auto fill = [&](int32_t x, int32_t y) {
        const int32_t bx = x >> 3;
        const int32_t by = y >> 3;
        const int32_t w_tl = wplane.at_block(bx, by);
        const int32_t w_tr = add(w_tl, wplane.gx8);
        const int32_t w_br = add(w_tr, wplane.gy8);
        int32_t cw_tl, cw_bl;
        if (carried) {
            cw_tl = cw_tr;
            cw_bl = cw_br;
        } else {
            cw_tl = detail::fixinv<16>(w_tl);
            cw_bl = detail::fixinv<16>(sub(w_br, wplane.gx8));
        }
        cw_tr = detail::fixinv<16>(w_tr);
        cw_br = detail::fixinv<16>(w_br);

        // Corner values of every interpolated value, z first when present.
        constexpr int kLanes = kVaryings + (kDepth ? 1 : 0);
        constexpr int kFirst = kDepth ? 1 : 0;
        int32_t l_tl[kLanes > 0 ? kLanes : 1], l_tr[kLanes > 0 ? kLanes : 1];
        int32_t l_bl[kLanes > 0 ? kLanes : 1], l_br[kLanes > 0 ? kLanes : 1];
        if constexpr (kDepth) {
            l_tl[0] = zplane.at_block(bx, by);
            l_tr[0] = add(l_tl[0], zplane.gx8);
            l_br[0] = add(l_tr[0], zplane.gy8);
            l_bl[0] = sub(l_br[0], zplane.gx8);
        }
        for (int i = 0; i < kVaryings; ++i) {
            const detail::Plane& p = vplane[i];
            const int32_t v_tl = p.at_block(bx, by);
            const int32_t v_tr = add(v_tl, p.gx8);
            const int32_t v_br = add(v_tr, p.gy8);
            if (carried) {
                l_tl[kFirst + i] = vc_tr[i];
                l_bl[kFirst + i] = vc_br[i];
            } else {
                l_tl[kFirst + i] = fixed_raw::mul<16>(v_tl, cw_tl);
                l_bl[kFirst + i] = fixed_raw::mul<16>(sub(v_br, p.gx8), cw_bl);
            }
            vc_tr[i] = fixed_raw::mul<16>(v_tr, cw_tr);
            vc_br[i] = fixed_raw::mul<16>(v_br, cw_br);
            l_tr[kFirst + i] = vc_tr[i];
            l_br[kFirst + i] = vc_br[i];
        }
        if constexpr (kLanes > 0)
            detail::fill_lanes<kLanes, kDepth>(frag, l_tl, l_tr, l_bl, l_br);
        carried = true;
    };

    auto block_in_clip = [&](int32_t x, int32_t y) {
        return clip_test(x, y) && clip_test(x + 7, y) && clip_test(x, y + 7) && clip_test(x + 7, y + 7);
    };
    auto clip_mask = [&](int32_t x, int32_t y) {
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                mask[r][c] = !clip_test(x + c, y + r);
    };

    // Bit budget of the edge functions. With W and H the extents of the
    // vertex box (28.4), every pixel that a visited block touches lies at
    // most 7 pixels (112) outside it, and Ek = DYk (Xa - 16 px) -
    // DXk (Ya - 16 py) + (0 or 1) with |DYk| <= H, |DXk| <= W. So
    // |Ek| <= 2 W H + 112 (W + H) + 1, which is below 2^31 for W, H up to
    // 32256 (2016 pixels): then no edge value of the triangle wraps, whatever
    // the 32-bit sums wrap on the way, and each is the exact affine
    // function. The projection maps vertices to 20-bit values (a 32-bit
    // value shifted right by 12), and clipped geometry spans about the
    // viewport, so all triangles of the scenes are this narrow; wider ones
    // (only from a vertex with a w near 0, or a direct call) take the
    // general loop below, which tests the corner values as they wrap.
    constexpr uint32_t NARROW_SPAN = 32256;
    const uint32_t span_x = static_cast<uint32_t>(std::max(std::max(x1, x2), x3)) -
                            static_cast<uint32_t>(std::min(std::min(x1, x2), x3));
    const uint32_t span_y = static_cast<uint32_t>(std::max(std::max(y1, y2), y3)) -
                            static_cast<uint32_t>(std::min(std::min(y1, y2), y3));

    if (span_x <= NARROW_SPAN && span_y <= NARROW_SPAN) {
        // F = E - 1: a pixel is inside edge k when Fk >= 0, and a block's
        // four corners all are when the OR of their F has a clear sign bit.
        // An affine function takes its extremes over a block at corners, and
        // which corner is fixed by the signs of DXk and DYk: Fmax is the
        // largest of the four corner values, Fmin the smallest. Fmax < 0: the
        // block is outside edge k. Fmin >= 0: every pixel of it is inside
        // edge k (no wrap, above), so edge k needs no per-pixel test.
        int32_t fmax_row[3], fmin_row[3], to_tl[3], col_step[3], row_step[3], dcol[3], drow[3];
        for (int k = 0; k < 3; ++k) {
            const int32_t f0 = sub(ck[k], 1);
            const int32_t ox_max = dy[k] > 0 ? 0 : 7;  // F falls with x when DY > 0
            const int32_t oy_max = dx[k] > 0 ? 7 : 0;  // and rises with y when DX > 0
            auto at = [&](int32_t px, int32_t py) {
                return sub(add(f0, mul32(mul32(dx[k], 16), py)), mul32(mul32(dy[k], 16), px));
            };
            fmax_row[k] = at(minx + ox_max, miny + oy_max);
            fmin_row[k] = at(minx + 7 - ox_max, miny + 7 - oy_max);
            to_tl[k] = sub(mul32(dy[k], 16 * ox_max), mul32(dx[k], 16 * oy_max));
            col_step[k] = mul32(dy[k], 128);
            row_step[k] = mul32(dx[k], 128);
            dcol[k] = mul32(dy[k], 16);
            drow[k] = mul32(dx[k], 16);
        }

        for (int32_t y = miny; y < maxy; y += 8) {
            int32_t fmax0 = fmax_row[0], fmax1 = fmax_row[1], fmax2 = fmax_row[2];
            int32_t fmin0 = fmin_row[0], fmin1 = fmin_row[1], fmin2 = fmin_row[2];
            bool entered = false;
            carried = false;
            for (int32_t x = minx; x < maxx; x += 8) {
                const bool outside = (fmax0 | fmax1 | fmax2) < 0;
                const int32_t tl0 = add(fmax0, to_tl[0]);
                const int32_t tl1 = add(fmax1, to_tl[1]);
                const int32_t tl2 = add(fmax2, to_tl[2]);
                const bool test0 = fmin0 < 0, test1 = fmin1 < 0, test2 = fmin2 < 0;
                fmax0 = sub(fmax0, col_step[0]);
                fmax1 = sub(fmax1, col_step[1]);
                fmax2 = sub(fmax2, col_step[2]);
                fmin0 = sub(fmin0, col_step[0]);
                fmin1 = sub(fmin1, col_step[1]);
                fmin2 = sub(fmin2, col_step[2]);
                if (outside) {
                    // The blocks a row draws are consecutive: for each edge
                    // the blocks not outside it are those on one side of a
                    // line, and the triangle is their intersection.
                    if (entered)
                        break;
                    continue;
                }
                entered = true;

                const bool in_clip = block_in_clip(x, y);
                fill(x, y);
                if (!in_clip)
                    clip_mask(x, y);
                if (!(test0 || test1 || test2)) {
                    if (in_clip)
                        s->template block<true>(frag, no_mask, x, y);
                    else
                        s->template block<false>(frag, mask, x, y);
                    continue;
                }

                // Partly covered: only the edges that cut the block, in one
                // pass over its pixels.
                int32_t e[3] = {}, dc[3] = {}, dr[3] = {};
                int n = 0;
                if (test0) {
                    e[n] = tl0;
                    dc[n] = dcol[0];
                    dr[n++] = drow[0];
                }
                if (test1) {
                    e[n] = tl1;
                    dc[n] = dcol[1];
                    dr[n++] = drow[1];
                }
                if (test2) {
                    e[n] = tl2;
                    dc[n] = dcol[2];
                    dr[n++] = drow[2];
                }
                if (!in_clip) {
                    if (n == 1)
                        detail::edge_mask<1, true>(mask, e, dc, dr);
                    else if (n == 2)
                        detail::edge_mask<2, true>(mask, e, dc, dr);
                    else
                        detail::edge_mask<3, true>(mask, e, dc, dr);
                } else if (n == 1) {
                    detail::edge_mask<1, false>(mask, e, dc, dr);
                } else if (n == 2) {
                    detail::edge_mask<2, false>(mask, e, dc, dr);
                } else {
                    detail::edge_mask<3, false>(mask, e, dc, dr);
                }
                s->template block<false>(frag, mask, x, y);
            }
            for (int k = 0; k < 3; ++k) {
                fmax_row[k] = add(fmax_row[k], row_step[k]);
                fmin_row[k] = add(fmin_row[k], row_step[k]);
            }
        }
        return;
    }

    // General loop. Edge values at the corner pixels, carried from block to
    // block: the y terms Ck + DXk * 16y and Ck + DXk * 16(y + 7) grow by
    // DXk * 128 per block row, the x terms DYk * 16x and DYk * 16(x + 7) by
    // DYk * 128 per block. Wrapping sums are exact modulo 2^32, so each value
    // equals the direct formula modulo 2^32, and every test reads it so.
    int32_t ty0[3], ty7[3], row_step[3], col_step[3];
    for (int k = 0; k < 3; ++k) {
        ty0[k] = add(ck[k], mul32(mul32(dx[k], 16), miny));
        ty7[k] = add(ty0[k], mul32(dx[k], 112));
        row_step[k] = mul32(dx[k], 128);
        col_step[k] = mul32(dy[k], 128);
    }

    for (int32_t y = miny; y < maxy; y += 8) {
        int32_t tx0[3], tx7[3];
        for (int k = 0; k < 3; ++k) {
            tx0[k] = mul32(mul32(dy[k], 16), minx);
            tx7[k] = add(tx0[k], mul32(dy[k], 112));
        }
        carried = false;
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
            if (outside) {
                carried = false;
                continue;
            }

            const bool in_clip = block_in_clip(x, y);
            fill(x, y);
            if (in_clip) {
                std::memcpy(mask, no_mask, sizeof mask);
            } else {
                clip_mask(x, y);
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
                const int32_t dc = mul32(dy[k], 16);
                const int32_t dr = mul32(dx[k], 16);
                int32_t erow = e00[k];
                for (int r = 0; r < 8; ++r) {
                    int32_t e = erow;
                    for (int c = 0; c < 8; ++c) {
                        mask[r][c] |= (e <= 0);
                        e = sub(e, dc);
                    }
                    erow = add(erow, dr);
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
