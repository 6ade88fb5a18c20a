#!/usr/bin/env python3
"""Generate the tunnel's vertex table, src/demo/scenes/tunnel_data.inc.

    python3 tools/tunnel/make_vertex_data.py

The tunnel is a closed tube of radius 1 from z = -20 to z = 20 with a cone
at each end whose apex is at z = +-21: 96 triangles of three records
(x, y, z, u, v), every triangle wound so that its front faces the inside,
where the camera sits.

Every position is computed from the angle reduced to [0, 360), so a corner
that several triangles share (a tube corner, a cone's rim point, an apex)
is written with the same digits in every record and the mesh stays
watertight after the conversion to 16.16. Each value is the float nearest
to its rule, printed with the fewest digits that read back as that float.

The output is committed; neither the build nor the tests run this script.
It checks its own output (rules, watertightness, winding) before writing.
"""

import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, "..", "..", "src", "demo", "scenes", "tunnel_data.inc"))

TOLERANCE = 0.000006  # the largest deviation of a stored value from its rule


def frac(x):
    return x - math.floor(x)


def circle(theta):
    """(cos, sin) of theta degrees, from the angle reduced to [0, 360)."""
    a = theta % 360
    c = math.cos(math.radians(a))
    s = math.sin(math.radians(a))
    # Exact at the quarter turns, so that 90 degrees stores 0 and not 6e-17.
    if a % 90 == 0:
        c, s = {0: (1.0, 0.0), 90: (0.0, 1.0), 180: (-1.0, 0.0), 270: (0.0, -1.0)}[a]
    return c, s


def rim(theta, z):
    c, s = circle(theta)
    return (c, s, z)


TOP_APEX = (0.0, 0.0, 21.0)
BOTTOM_APEX = (0.0, 0.0, -21.0)

TOP_RIM_U = -0.520834
TOP_RIM_V0 = 0.487216
TOP_APEX_UV = (1.979166, 0.515194)

BOTTOM_RIM_U = 1.821277
BOTTOM_RIM_V0 = 0.323274
BOTTOM_APEX_U = -0.678723
BOTTOM_APEX_V_OUTER = -0.069279  # k <= 5 and k >= 21
BOTTOM_APEX_V_INNER = 0.930721   # 6 <= k <= 20

TUBE_U_BOTTOM = -9.458333  # z = -20
TUBE_U_TOP = 10.541665     # z = 20


def top_cone():
    """Triangles 0 to 23: the cone at the +z end."""
    tris = []
    for k in range(24):
        t1, t2 = 30 - 15 * k, 45 - 15 * k
        tris.append([
            rim(t1, 20.0) + (TOP_RIM_U, frac(TOP_RIM_V0 - t1 / 360)),
            TOP_APEX + TOP_APEX_UV,
            rim(t2, 20.0) + (TOP_RIM_U, frac(TOP_RIM_V0 - t2 / 360)),
        ])
    return tris


def bottom_cone():
    """Triangles 24 to 47: the cone at the -z end."""
    tris = []
    for k in range(24):
        if k <= 20:
            t1, t2 = 45 - 15 * k, 30 - 15 * k
        else:
            t1, t2 = 405 - 15 * k, 390 - 15 * k
        apex_v = BOTTOM_APEX_V_INNER if 6 <= k <= 20 else BOTTOM_APEX_V_OUTER
        a = rim(t1, -20.0) + (BOTTOM_RIM_U, BOTTOM_RIM_V0 - t1 / 360)
        b = BOTTOM_APEX + (BOTTOM_APEX_U, apex_v)
        c = rim(t2, -20.0) + (BOTTOM_RIM_U, BOTTOM_RIM_V0 - t2 / 360)
        # The last triangle starts at its apex; the cyclic order, and with it
        # the winding, is the same.
        tris.append([b, c, a] if k == 23 else [a, b, c])
    return tris


def tube():
    """Triangles 48 to 95: the tube, two triangles per quad of 15 degrees."""
    tris = []
    for q in range(24):
        ta = 45 + 15 * q
        tb = ta + 15

        def tube_v(theta):
            # The wrap of v falls on 105 degrees; quad 4 starts there and
            # takes v = 1 so that it does not interpolate across the texture.
            if q == 4 and theta == 105:
                return 1.0
            return frac((105 - theta) / 360)

        lo_b = rim(tb, -20.0) + (TUBE_U_BOTTOM, tube_v(tb))
        lo_a = rim(ta, -20.0) + (TUBE_U_BOTTOM, tube_v(ta))
        hi_a = rim(ta, 20.0) + (TUBE_U_TOP, tube_v(ta))
        hi_b = rim(tb, 20.0) + (TUBE_U_TOP, tube_v(tb))
        tris.append([lo_b, lo_a, hi_a])
        tris.append([lo_b, hi_a, hi_b])
    return tris


def to_float(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def shortest(x):
    """The shortest decimal that reads back as the float nearest to x."""
    f = to_float(x)
    if f == 0.0:
        return "0.0f"
    for digits in range(6, 10):
        s = "%.*g" % (digits, f)
        if to_float(float(s)) == f:
            break
    if "." not in s and "e" not in s:
        s += ".0"
    return s + "f"


def check(tris, stored):
    # Rules: every stored value within the tolerance.
    for t, tri in enumerate(tris):
        for r, rec in enumerate(tri):
            for i, x in enumerate(rec):
                got = float(stored[t][r][i][:-1])
                assert abs(got - x) <= TOLERANCE, (t, r, i, got, x)
    # Watertight: every directed edge is met by its reverse exactly once, and
    # equal positions have equal digits.
    digits = {}
    edges = {}
    for tri in stored:
        pos = [tuple(rec[:3]) for rec in tri]
        for p in pos:
            key = tuple(round(float(s[:-1]), 4) for s in p)
            assert digits.setdefault(key, p) == p, (key, p, digits[key])
        for i in range(3):
            e = (pos[i], pos[(i + 1) % 3])
            edges[e] = edges.get(e, 0) + 1
    for (a, b), n in edges.items():
        assert n == 1 and edges.get((b, a)) == 1, (a, b)
    # Winding: the front of every triangle faces the origin.
    for t, tri in enumerate(tris):
        a, b, c = [rec[:3] for rec in tri]
        ab = [b[i] - a[i] for i in range(3)]
        ac = [c[i] - a[i] for i in range(3)]
        n = (ab[1] * ac[2] - ab[2] * ac[1], ab[2] * ac[0] - ab[0] * ac[2],
             ab[0] * ac[1] - ab[1] * ac[0])
        assert -sum(n[i] * a[i] for i in range(3)) > 0, t


def main():
    tris = top_cone() + bottom_cone() + tube()
    assert len(tris) == 96
    stored = [[[shortest(x) for x in rec] for rec in tri] for tri in tris]
    check(tris, stored)

    lines = [
        "// Generated by tools/tunnel/make_vertex_data.py; do not edit.",
        "// 288 records (x, y, z, u, v), three per triangle: the cone at +z,",
        "// the cone at -z, then the tube, two triangles per quad.",
    ]
    for t, tri in enumerate(stored):
        for rec in tri:
            lines.append("    " + ", ".join(rec) + ",  // triangle %d" % t)
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("wrote", OUT)


if __name__ == "__main__":
    sys.exit(main())
