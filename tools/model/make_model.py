#!/usr/bin/env python3
"""Generate the extruded model of the scene with the lit model.

    python3 tools/model/make_model.py     # writes src/demo/scenes/model_data.inc

The model is a flat shape extruded one unit along z: part one is the word
"demo" in rounded lower-case letters, part two a turtle seen from above
(shell, head and four legs). Each part is built from closed outlines
(counter-clockwise outer loops, clockwise holes), then

  * the front cap (z = 1, normal +z) is ear-clipped from the outlines,
  * the back cap (z = 0, normal -z) is ear-clipped the other way round and
    refined with interior points, so it is triangulated differently,
  * every outline edge becomes a side-wall quad of two triangles whose
    vertex normals lie in the x-y plane: shared (smooth) along curves,
    split at sharp corners.

The stored model has fixed counts (888 records, 444 at each z; 1515 indices,
1029 over records 0..641 for part one and 486 over 642..887 for part two;
111 front, 144 back and 250 side triangles) and fixed bounding boxes. The
outlines are chosen to give the triangle counts; the record counts are then
met by storing some vertices more than once (same position and normal, so
no crack can open between the copies). Part one's back cap has one extra
vertex on an outline edge: a triangle count of 343 cannot be a closed
surface, and a point on a short edge is the least visible way to get it.

Standard library only; the output is deterministic and committed, so the
build does not need this script.
"""

import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "..", "src", "demo", "scenes", "model_data.inc"))

RECORDS = 888
PART_RECORDS = (642, 246)
PART_INDICES = (1029, 486)
FRONT, BACK, SIDE = 111, 144, 250

# Bounding boxes (x0, x1, y0, y1) the parts are fitted to.
BOX = (
    (-4.662, 2.714, -1.165, 0.463),
    (2.682, 4.848, -1.218, 1.002),
)


def f32(v):
    return struct.unpack("<f", struct.pack("<f", v))[0]


# ---------------------------------------------------------------------------
# Outlines: a loop is a list of (x, y, smooth) points.


def arc(cx, cy, rx, ry, a0, a1, n, smooth_ends=True, rot=0.0):
    """n + 1 points from angle a0 to a1 (degrees), both ends included."""
    pts = []
    cr, sr = math.cos(math.radians(rot)), math.sin(math.radians(rot))
    for i in range(n + 1):
        a = math.radians(a0 + (a1 - a0) * i / n)
        x, y = rx * math.cos(a), ry * math.sin(a)
        end = i in (0, n)
        pts.append((cx + x * cr - y * sr, cy + x * sr + y * cr, smooth_ends or not end))
    return pts


def ellipse(cx, cy, rx, ry, n, start=90.0, rot=0.0):
    return arc(cx, cy, rx, ry, start, start + 360.0, n, rot=rot)[:-1]


def signed_area(loop):
    s = 0.0
    for i in range(len(loop)):
        x0, y0 = loop[i][0], loop[i][1]
        x1, y1 = loop[(i + 1) % len(loop)][0], loop[(i + 1) % len(loop)][1]
        s += x0 * y1 - x1 * y0
    return s / 2


def oriented(loop, ccw):
    return loop if (signed_area(loop) > 0) == ccw else loop[::-1]


def sharp(x, y):
    return (x, y, False)


# Letters in design units: baseline y = 0, x-height 1, ascender 1.5, stroke W.
W = 0.27


def letter_o(x0):
    r = 0.5
    outer = ellipse(x0 + r, r, r, r, 12)
    hole = ellipse(x0 + r, r, r - W, r - W, 8)
    return [oriented(outer, True), oriented(hole, False)], x0 + 2 * r


def letter_d(x0):
    r, top = 0.5, 1.5
    cx, cy = x0 + r, r
    xs1 = cx + r
    xs0 = xs1 - W
    phi = math.degrees(math.acos((xs0 - cx) / r))
    yi = r * math.sin(math.radians(phi))
    outer = [sharp(xs1, 0.0), sharp(xs1, top), sharp(xs0, top), sharp(xs0, cy + yi)]
    outer += arc(cx, cy, r, r, phi, 360 - phi, 7)[1:-1]
    outer += [sharp(xs0, cy - yi), sharp(xs0, 0.0)]
    hole = ellipse(cx - 0.02, cy, r - W, r - W, 8, start=0.0)
    return [oriented(outer, True), oriented(hole, False)], xs1


def letter_e(x0):
    r = 0.5
    cx, cy = x0 + r, r
    ri = r - W
    a0 = math.degrees(math.asin((W / 2) / r))     # bar on the outer circle
    b0 = math.degrees(math.asin((W / 2) / ri))    # bar on the inner circle
    term = -38.0                                   # terminal of the lower stroke
    outer = [sharp(cx + r * math.cos(math.radians(-a0)), cy - W / 2)]
    outer += arc(cx, cy, r, r, -a0, 360 + term, 10)[1:-1]
    outer += [sharp(cx + r * math.cos(math.radians(term)), cy + r * math.sin(math.radians(term)))]
    outer += [sharp(cx + ri * math.cos(math.radians(term)), cy + ri * math.sin(math.radians(term)))]
    outer += arc(cx, cy, ri, ri, term, -180 + b0, 4)[1:-1]
    outer += [sharp(cx - ri * math.cos(math.radians(b0)), cy - W / 2)]
    hole = [sharp(cx + ri * math.cos(math.radians(b0)), cy + W / 2)]
    hole += arc(cx, cy, ri, ri, b0, 180 - b0, 4)[1:-1]
    hole += [sharp(cx - ri * math.cos(math.radians(b0)), cy + W / 2)]
    return [oriented(outer, True), oriented(hole, False)], cx + r


def letter_m(x0):
    ri, ya = 0.26, 0.62
    ro = ri + W
    x1 = x0 + W + 2 * ri          # middle stem, left edge
    x2 = x1 + W + 2 * ri          # right stem, left edge
    c1, c2 = x0 + W + ri, x1 + W + ri
    # the two outer arches meet above the middle stem
    xm = (c1 + c2) / 2
    psi = math.degrees(math.acos((xm - c2) / ro))
    loop = [sharp(x0, 0.0), sharp(x0 + W, 0.0)]
    loop += arc(c1, ya, ri, ri, 180, 0, 4)             # inner arch 1, over the top
    loop += [sharp(x1, 0.0), sharp(x1 + W, 0.0)]
    loop += arc(c2, ya, ri, ri, 180, 0, 4)
    loop += [sharp(x2 + W, 0.0)]
    outer2 = arc(c2, ya, ro, ro, 0, psi, 3)
    loop += outer2[:-1]
    loop += [sharp(outer2[-1][0], outer2[-1][1])]
    loop += arc(c1, ya, ro, ro, 180 - psi, 180, 3)[1:]
    return [oriented(loop, True)], x2 + W


def word():
    loops = []
    x = 0.0
    for make in (letter_d, letter_e, letter_m, letter_o):
        ls, x = make(x)
        loops += ls
        x += 0.3
    return loops


def turtle():
    loops = [ellipse(0.0, 0.0, 0.72, 0.9, 14)]                 # shell
    loops.append(ellipse(0.0, 1.22, 0.27, 0.3, 8))             # head
    legs = ((-1.0, 0.62, 150.0), (1.0, 0.62, 30.0), (-0.85, -0.78, -130.0), (0.85, -0.78, -50.0))
    for cx, cy, ang in legs:
        loops.append(ellipse(cx, cy, 0.32, 0.17, 5, start=0.0, rot=ang))
    return [oriented(l, True) for l in loops]


def fit(loops, box):
    """Map the design onto the part's bounding box, each axis on its own."""
    xs = [p[0] for l in loops for p in l]
    ys = [p[1] for l in loops for p in l]
    x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
    bx0, bx1, by0, by1 = box

    def mx(x):
        return bx0 if x == x0 else bx1 if x == x1 else bx0 + (x - x0) * (bx1 - bx0) / (x1 - x0)

    def my(y):
        return by0 if y == y0 else by1 if y == y1 else by0 + (y - y0) * (by1 - by0) / (y1 - y0)

    return [[(f32(mx(p[0])), f32(my(p[1])), p[2]) for p in l] for l in loops]


# ---------------------------------------------------------------------------
# Geometry helpers.


def cross2(o, a, b):
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])


def segments_cross(p, q, r, s):
    """Proper intersection of segments pq and rs (shared endpoints excluded)."""
    d1, d2 = cross2(p, q, r), cross2(p, q, s)
    d3, d4 = cross2(r, s, p), cross2(r, s, q)
    return d1 * d2 < 0 and d3 * d4 < 0


def point_in_loop(pt, loop):
    inside = False
    n = len(loop)
    for i in range(n):
        a, b = loop[i], loop[(i + 1) % n]
        if (a[1] > pt[1]) != (b[1] > pt[1]):
            x = a[0] + (pt[1] - a[1]) * (b[0] - a[0]) / (b[1] - a[1])
            if x > pt[0]:
                inside = not inside
    return inside


def in_triangle(p, a, b, c):
    return cross2(a, b, p) >= 0 and cross2(b, c, p) >= 0 and cross2(c, a, p) >= 0


def group_regions(loops):
    """Outer loops with the holes they contain."""
    outers = [l for l in loops if signed_area(l) > 0]
    holes = [l for l in loops if signed_area(l) < 0]
    regions = []
    for o in outers:
        hs = [h for h in holes if point_in_loop(h[0], o)]
        regions.append((o, hs))
    return regions


def check_simple(loops):
    """No two edges of the part's outlines (or of the other part's) cross."""
    edges = []
    for l in loops:
        for i in range(len(l)):
            edges.append((l[i], l[(i + 1) % len(l)]))
    for i in range(len(edges)):
        for j in range(i + 1, len(edges)):
            if segments_cross(edges[i][0], edges[i][1], edges[j][0], edges[j][1]):
                raise SystemExit("outlines cross: %r %r" % (edges[i], edges[j]))


# ---------------------------------------------------------------------------
# Cap triangulation: holes bridged into the outer loop, then ear clipping.
# Points are carried as indices into a per-part point list.


def bridge(outer, holes, pts):
    poly = list(outer)
    all_loops = [outer] + holes
    for h in sorted(holes, key=lambda h: -max(pts[i][0] for i in h)):
        m_pos = max(range(len(h)), key=lambda k: pts[h[k]][0])
        m = h[m_pos]
        best = None
        for k, v in enumerate(poly):
            if pts[v][0] < pts[m][0]:
                continue
            ok = True
            for loop in all_loops:
                for i in range(len(loop)):
                    a, b = loop[i], loop[(i + 1) % len(loop)]
                    if m in (a, b) or v in (a, b):
                        continue
                    if segments_cross(pts[m], pts[v], pts[a], pts[b]):
                        ok = False
                        break
                if not ok:
                    break
            if ok:
                d = math.dist(pts[m], pts[v])
                if best is None or d < best[0]:
                    best = (d, k)
        k = best[1]
        ring = h[m_pos:] + h[:m_pos] + [m]
        poly = poly[:k + 1] + ring + poly[k:]
    return poly


def ear_clip(poly, pts, reverse=False):
    """Triangles (counter-clockwise in x-y) of a bridged simple polygon."""
    idx = list(poly)
    tris = []
    while len(idx) > 3:
        n = len(idx)
        found = False
        order = range(n - 1, -1, -1) if reverse else range(n)
        for i in order:
            a, b, c = idx[(i - 1) % n], idx[i], idx[(i + 1) % n]
            if cross2(pts[a], pts[b], pts[c]) <= 1e-12:
                continue
            clear = True
            for j in idx:
                if j in (a, b, c) or pts[j] in (pts[a], pts[b], pts[c]):
                    continue
                if in_triangle(pts[j], pts[a], pts[b], pts[c]):
                    clear = False
                    break
            if clear:
                tris.append((a, b, c))
                del idx[i]
                found = True
                break
        if not found:
            raise SystemExit("ear clipping failed")
    tris.append(tuple(idx))
    return tris


def tri_area(t, pts):
    return cross2(pts[t[0]], pts[t[1]], pts[t[2]]) / 2


# ---------------------------------------------------------------------------
# Mesh assembly.


class Part:
    def __init__(self, loops):
        self.loops = loops
        self.pts = []
        self.loop_idx = []
        for l in loops:
            ids = []
            for p in l:
                ids.append(len(self.pts))
                self.pts.append((p[0], p[1]))
            self.loop_idx.append(ids)
        self.smooth = [p[2] for l in loops for p in l]
        self.V = len(self.pts)
        self.S = self.V - sum(self.smooth)
        regions = []
        for o, hs in group_regions(loops):
            oi = self.loop_idx[loops.index(o)]
            hi = [self.loop_idx[loops.index(h)] for h in hs]
            regions.append((oi, hi))
        self.regions = regions
        self.H = sum(len(h) for _, h in regions)
        self.C = len(regions)
        self.front = []
        self.back = []
        for oi, hi in regions:
            poly = bridge(oi, hi, self.pts)
            self.front += ear_clip(poly, self.pts)
            self.back += ear_clip(poly, self.pts, reverse=True)
        assert len(self.front) == self.V + 2 * (self.H - self.C)


def refine_back(part, interior, on_edge):
    """Interior points split the largest back triangles into three; a point
    on the shortest outline edge splits its triangle into two."""
    pts = part.pts
    for _ in range(interior):
        t = max(part.back, key=lambda t: tri_area(t, pts))
        part.back.remove(t)
        a, b, c = t
        m = len(pts)
        pts.append(((pts[a][0] + pts[b][0] + pts[c][0]) / 3, (pts[a][1] + pts[b][1] + pts[c][1]) / 3))
        part.back += [(a, b, m), (b, c, m), (c, a, m)]
    if on_edge:
        outline = set()
        for l in part.loop_idx:
            for i in range(len(l)):
                outline.add((l[i], l[(i + 1) % len(l)]))
        best = None
        for t in part.back:
            for k in range(3):
                e = (t[k], t[(k + 1) % 3])
                if e in outline:
                    d = math.dist(pts[e[0]], pts[e[1]])
                    if best is None or d < best[0]:
                        best = (d, t, k)
        _, t, k = best
        a, b, c = t[k], t[(k + 1) % 3], t[(k + 2) % 3]
        m = len(pts)
        pts.append(((pts[a][0] + pts[b][0]) / 2, (pts[a][1] + pts[b][1]) / 2))
        part.back.remove(t)
        part.back += [(a, m, c), (m, b, c)]


def build_records(part, side_unweld, front_dups, back_dups):
    """Records (x, y, z, nx, ny, nz) and triangles as record triples."""
    records = []
    tris = []
    pts = part.pts

    def rec(p, z, n):
        records.append((p[0], p[1], z, n[0], n[1], n[2]))
        return len(records) - 1

    # Caps: one record per point, then some points stored again.
    def cap(triangles, z, normal, dups, flip):
        used = sorted({i for t in triangles for i in t})
        ids = {i: rec(pts[i], z, normal) for i in used}
        out = [[ids[i] for i in t] for t in triangles]
        for _ in range(dups):
            # the record shared by most triangles gives half of them a copy
            count = {}
            for t in out:
                for r in t:
                    count[r] = count.get(r, 0) + 1
            r = max(sorted(count), key=lambda r: count[r])
            if count[r] < 2:
                raise SystemExit("not enough shared cap records to store again")
            users = [t for t in out if r in t]
            copy = rec(records[r][:2], z, normal)
            for t in users[: len(users) // 2]:
                t[t.index(r)] = copy
        for t in out:
            tris.append((t[0], t[2], t[1]) if flip else tuple(t))

    cap(part.front, 1.0, (0.0, 0.0, 1.0), front_dups, False)
    cap(part.back, 0.0, (0.0, 0.0, -1.0), back_dups, True)

    # Side walls. Edge normals point out of the solid (loops are oriented).
    joints = []
    for li, l in enumerate(part.loop_idx):
        for i in range(len(l)):
            if part.smooth[l[i]]:
                joints.append((li, i))
    # spread the joints stored twice evenly over the part's smooth joints
    unweld = {joints[k * len(joints) // side_unweld] for k in range(side_unweld)} if side_unweld else set()
    for li, l in enumerate(part.loop_idx):
        n = len(l)
        en = []
        for i in range(n):
            a, b = pts[l[i]], pts[l[(i + 1) % n]]
            dx, dy = b[0] - a[0], b[1] - a[1]
            d = math.hypot(dx, dy)
            en.append((dy / d, -dx / d))
        # the records of each quad's two ends: (at its start, at its end)
        ends = [None] * n
        for i in range(n):
            ends[i] = [None, None]
        for i in range(n):
            v = l[i]
            prev_e, next_e = (i - 1) % n, i
            if part.smooth[v]:
                sx, sy = en[prev_e][0] + en[next_e][0], en[prev_e][1] + en[next_e][1]
                s = math.hypot(sx, sy)
                nrm = (sx / s, sy / s, 0.0)
                pair = (rec(pts[v], 0.0, nrm), rec(pts[v], 1.0, nrm))
                if (li, i) in unweld:
                    ends[prev_e][1] = pair
                    ends[next_e][0] = (rec(pts[v], 0.0, nrm), rec(pts[v], 1.0, nrm))
                else:
                    ends[prev_e][1] = ends[next_e][0] = pair
            else:
                np_ = (en[prev_e][0], en[prev_e][1], 0.0)
                nn = (en[next_e][0], en[next_e][1], 0.0)
                ends[prev_e][1] = (rec(pts[v], 0.0, np_), rec(pts[v], 1.0, np_))
                ends[next_e][0] = (rec(pts[v], 0.0, nn), rec(pts[v], 1.0, nn))
        for i in range(n):
            (p0, p1), (q0, q1) = ends[i]
            tris.append((p0, q0, q1))
            tris.append((p0, q1, p1))
    return records, tris


def plan():
    parts = [Part(fit(word(), BOX[0])), Part(fit(turtle(), BOX[1]))]
    check_simple(parts[0].loops + parts[1].loops)
    V = [p.V for p in parts]
    base = [len(p.front) for p in parts]
    if sum(V) * 2 != SIDE or sum(base) != FRONT:
        raise SystemExit("outline vertices %r (want %d in all), front triangles %r (want %d)"
                         % (V, SIDE // 2, base, FRONT))
    # back = front + 2 * interior + on_edge; totals per part fixed by the runs
    on_edge = [1, 0]
    interior = []
    for k, p in enumerate(parts):
        rest = PART_INDICES[k] // 3 - 2 * p.V - 2 * base[k] - on_edge[k]
        if rest < 0 or rest % 2:
            raise SystemExit("part %d: %d triangles left for the back cap" % (k, rest))
        interior.append(rest // 2)
    for k, p in enumerate(parts):
        refine_back(p, interior[k], on_edge[k])
    # records before storing anything twice
    base_rec = [2 * (p.V + p.S) + p.V + len(p.pts) for p in parts]
    extra = [PART_RECORDS[k] - base_rec[k] for k in range(2)]
    # side joints stored twice add one record at each z; caps one at theirs
    unweld = [min(p.V - p.S, e // 2 - 20) for p, e in zip(parts, extra)]
    unweld = [max(u, 0) for u in unweld]
    rem = [extra[k] - 2 * unweld[k] for k in range(2)]
    z1 = sum(p.V + p.S for p in parts) + sum(unweld) + sum(p.V for p in parts)
    front_total = RECORDS // 2 - z1
    back_total = sum(rem) - front_total
    fd2 = min(rem[1], max(0, front_total * rem[1] // max(1, sum(rem))))
    fd = [front_total - fd2, fd2]
    bd = [rem[0] - fd[0], rem[1] - fd[1]]
    assert sum(bd) == back_total and min(fd + bd) >= 0, (fd, bd)
    return parts, unweld, fd, bd


def main():
    parts, unweld, fd, bd = plan()
    records, indices = [], []
    counts = []
    for k, p in enumerate(parts):
        recs, tris = build_records(p, unweld[k], fd[k], bd[k])
        off = len(records)
        records += recs
        for t in tris:
            indices += [i + off for i in t]
        counts.append((len(recs), 3 * len(tris)))
    assert [c[0] for c in counts] == list(PART_RECORDS), counts
    assert [c[1] for c in counts] == list(PART_INDICES), counts
    assert sum(1 for r in records if r[2] == 1.0) == RECORDS // 2

    with open(OUT, "w") as f:
        f.write("// The extruded model: part one the word \"demo\", part two a turtle.\n")
        f.write("// Generated by tools/model/make_model.py; edit the generator, not this file.\n")
        f.write("// %d records of x, y, z, nx, ny, nz; %d indices, %d for part one\n"
                % (len(records), len(indices), PART_INDICES[0]))
        f.write("// (records 0..%d) and %d for part two.\n\n" % (PART_RECORDS[0] - 1, PART_INDICES[1]))
        f.write("float vertex_data[%d] = {\n" % (6 * len(records)))
        for r in records:
            f.write("    " + ", ".join(fmt(f32(v)) for v in r) + ",\n")
        f.write("};\n\nint index_data[%d] = {\n" % len(indices))
        for i in range(0, len(indices), 12):
            f.write("    " + ", ".join(str(v) for v in indices[i:i + 12]) + ",\n")
        f.write("};\n")
    print("wrote %s: parts %r, side joints stored twice %r, cap records stored twice %r %r"
          % (OUT, counts, unweld, fd, bd))


def fmt(v):
    if v == 0.0:
        return "0.0f"
    s = "%.9g" % v
    if "." not in s and "e" not in s:
        s += ".0"
    return s + "f"


if __name__ == "__main__":
    sys.exit(main())
