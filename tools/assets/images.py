"""The demo's five images, each a function that returns (width, height, rows)."""

import math
import random

import font
import noise
from pngout import to_rgb565_bytes


def clamp(x, lo=0.0, hi=1.0):
    return lo if x < lo else hi if x > hi else x


def smoothstep(e0, e1, x):
    t = clamp((x - e0) / (e1 - e0))
    return t * t * (3.0 - 2.0 * t)


def mix(a, b, t):
    return tuple(p + (q - p) * t for p, q in zip(a, b))


def ramp(stops, t):
    """Piecewise-linear colour ramp over [(position, (r, g, b)), ...]."""
    if t <= stops[0][0]:
        return stops[0][1]
    for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
        if t <= p1:
            return mix(c0, c1, (t - p0) / (p1 - p0))
    return stops[-1][1]


class Canvas:
    """A float RGB canvas, 0..255 per channel, additive by default."""

    def __init__(self, w, h, fill=(0.0, 0.0, 0.0)):
        self.w = w
        self.h = h
        self.px = [list(fill) for _ in range(w * h)]

    def add(self, x, y, c, a=1.0):
        if 0 <= x < self.w and 0 <= y < self.h:
            p = self.px[y * self.w + x]
            p[0] += c[0] * a
            p[1] += c[1] * a
            p[2] += c[2] * a

    def blend(self, x, y, c, a):
        if 0 <= x < self.w and 0 <= y < self.h and a > 0.0:
            p = self.px[y * self.w + x]
            p[0] += (c[0] - p[0]) * a
            p[1] += (c[1] - p[1]) * a
            p[2] += (c[2] - p[2]) * a

    def splat(self, cx, cy, radius, c):
        """A soft round dot (Gaussian) centred at a sub-pixel position."""
        r = int(math.ceil(radius * 3.0))
        inv = 1.0 / (2.0 * radius * radius)
        for y in range(int(cy) - r, int(cy) + r + 2):
            for x in range(int(cx) - r, int(cx) + r + 2):
                d2 = (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2
                self.add(x, y, c, math.exp(-d2 * inv))

    def rows(self, dither=True):
        return to_rgb565_bytes(self.w, self.h, lambda x, y: self.px[y * self.w + x], dither)


# ---------------------------------------------------------------------------
# Tunnel texture: 128 x 128, wraps both ways. Columns run along the tunnel
# (the texture repeats every 2 units there), rows run once around it.


def tunnel():
    size = 128
    cv = Canvas(size, size)
    plate_u = 64   # two plates per repeat along the tunnel
    plate_v = 16   # eight plates around it
    for y in range(size):
        for x in range(size):
            u = x / size
            v = y / size
            pu = x % plate_u
            pv = y % plate_v
            plate_index = (x // plate_u) + 2 * (y // plate_v)
            # Brushed, slightly stained metal.
            grain = noise.fbm(u * 4.0, v, 8, 4, 11)
            stain = noise.fbm(u, v, 4, 3, 23)
            base = 52.0 + 38.0 * grain - 18.0 * smoothstep(0.55, 0.8, stain)
            tint = (0.80, 0.90, 1.10) if plate_index % 3 else (0.95, 0.88, 0.80)
            col = [base * tint[0], base * tint[1], base * tint[2]]
            # Bevel: light from one side of the plate, shadow on the other.
            if pv <= 1 or pu <= 1:
                shade = 1.45
            elif pv >= plate_v - 2 or pu >= plate_u - 2:
                shade = 0.55
            else:
                shade = 1.0
            # Vent slots on every third plate.
            if plate_index % 3 == 1 and 10 <= pu <= 53 and 4 <= pv <= 11:
                if (pu - 10) % 6 < 3:
                    shade *= 0.25 if pu % 6 != 2 else 0.45
            col = [c * shade for c in col]
            # Seams between plates: dark grooves.
            if pv == plate_v - 1 or pu == plate_u - 1:
                col = [c * 0.25 for c in col]
            # Rivets near the plate corners.
            for rx in (4, plate_u - 6):
                for ry in (4, plate_v - 6):
                    d = math.hypot(pu + 0.5 - (rx + 1.0), pv + 0.5 - (ry + 1.0))
                    if d < 1.8:
                        hl = 1.0 + 0.9 * clamp(1.0 - math.hypot(pu + 0.5 - rx - 0.6, pv + 0.5 - ry - 0.6))
                        col = [c * 0.9 * hl + 25.0 for c in col]
            # A glowing light band around the tunnel every repeat (at column 0,
            # which wraps to 127), plus its spill onto the plates.
            du = min(x, size - 1 - x) + 0.5
            band = math.exp(-(du / 2.2) ** 2)
            spill = 0.5 * math.exp(-du / 9.0)
            flicker = 0.85 + 0.15 * math.cos(2.0 * math.pi * 8 * v)
            glow = (40.0, 170.0, 255.0)
            for i in range(3):
                col[i] = col[i] * (1.0 - 0.7 * band) + glow[i] * (band * 1.3 + spill * 0.6) * flicker
            # A thin amber marker line in the middle of each ring of plates.
            if x == 96 and 3 <= pv <= 12:
                col = [c * 0.4 + a for c, a in zip(col, (150.0, 90.0, 10.0))]
            cv.px[y * size + x] = col
    return size, size, cv.rows(dither=False)


# ---------------------------------------------------------------------------
# Lava texture: 256 x 256, wraps both ways: cooled crust plates floating on
# glowing molten rock.

LAVA_RAMP = [
    (0.00, (14.0, 6.0, 6.0)),
    (0.22, (48.0, 14.0, 8.0)),
    (0.42, (130.0, 22.0, 4.0)),
    (0.60, (215.0, 70.0, 0.0)),
    (0.78, (255.0, 150.0, 16.0)),
    (0.92, (255.0, 220.0, 90.0)),
    (1.00, (255.0, 250.0, 200.0)),
]


def lava():
    size = 256
    cv = Canvas(size, size)
    for y in range(size):
        for x in range(size):
            u = x / size
            v = y / size
            # Domain warp: both offsets are tileable, so the warped
            # coordinates still tile.
            wu = u + 0.09 * (noise.fbm(u, v, 3, 4, 5) - 0.5)
            wv = v + 0.09 * (noise.fbm(u, v, 3, 4, 9) - 0.5)
            f1, f2 = noise.worley(wu, wv, 7, 77)
            edge = f2 - f1
            # Heat: where it is high the crust has melted into open lava.
            heat = clamp((noise.fbm(wu, wv, 3, 5, 31) - 0.5) * 2.6 + 0.5)
            rock = noise.fbm(u, v, 16, 3, 47)
            crack_w = 0.05 + 0.16 * heat
            crack = 1.0 - smoothstep(0.0, crack_w, edge)
            halo = math.exp(-edge / (0.06 + 0.1 * heat))
            molten = smoothstep(0.64, 0.95, heat)
            t = 0.08 + 0.16 * rock + 0.25 * heat * heat
            flow = noise.fbm(wu * 2.0 + 0.3 * heat, wv, 6, 4, 53)
            t = max(t, 0.2 * halo + t * (1.0 - halo))
            t = max(t, 0.25 + 0.2 * halo + 0.5 * crack)
            t = max(t, molten * (0.5 + 0.6 * flow))
            cv.px[y * size + x] = list(ramp(LAVA_RAMP, clamp(t)))
    return size, size, cv.rows(dither=False)


# ---------------------------------------------------------------------------
# Star sprite: 256 x 256 on exact black; everything at or beyond RADIUS
# texels from the centre is (0, 0, 0), which the demo treats as transparent.

STAR_RADIUS = 118.0


def star():
    size = 256
    cv = Canvas(size, size)
    # The sprite quad turns about texel 128's centre.
    c = 128.5
    core_col = (255.0, 255.0, 255.0)
    halo_col = (255.0, 190.0, 110.0)
    ray_col = (170.0, 215.0, 255.0)
    for y in range(size):
        for x in range(size):
            dx = x + 0.5 - c
            dy = y + 0.5 - c
            d = math.hypot(dx, dy)
            if d >= STAR_RADIUS:
                continue
            window = 1.0 - smoothstep(STAR_RADIUS - 50.0, STAR_RADIUS, d)
            core = math.exp(-(d / 6.0) ** 2)
            halo = 0.6 * math.exp(-d / 14.0) + 0.3 * math.exp(-(d / 44.0) ** 2)
            # Four long rays on the axes, four shorter ones on the diagonals.
            ax, ay = abs(dx), abs(dy)
            width = 0.9 + d * 0.025
            rays = math.exp(-min(ax, ay) / width) * math.exp(-d / 40.0)
            px = abs(dx + dy) * 0.70710678
            py = abs(dx - dy) * 0.70710678
            rays += 0.45 * math.exp(-min(px, py) / width) * math.exp(-d / 22.0)
            col = []
            for i in range(3):
                e = core_col[i] * core * 1.2 + halo_col[i] * halo + ray_col[i] * rays * 1.1
                # Soft shoulder so the centre saturates gently to white.
                col.append(255.0 * (1.0 - math.exp(-e / 255.0 * 1.6)) * window)
            cv.px[y * size + x] = col
    rows = cv.rows(dither=True)
    for y in range(size):
        for x in range(size):
            if math.hypot(x + 0.5 - c, y + 0.5 - c) >= STAR_RADIUS:
                assert rows[y][3 * x:3 * x + 3] == b"\0\0\0"
    return size, size, rows


# ---------------------------------------------------------------------------
# Background: a nebula over deep space with stars in three depth layers and
# the limb of a planet below.


def background():
    w, h = 320, 240
    cv = Canvas(w, h)
    for y in range(h):
        for x in range(w):
            u = x / w
            v = y / h
            sky = mix((3.0, 4.0, 18.0), (22.0, 8.0, 36.0), v)
            # A diagonal band where the nebula is densest.
            band = math.exp(-((v - 0.25 - 0.45 * u) / 0.28) ** 2)
            n1 = noise.fbm(u * 1.3 + 0.1 * noise.fbm(u, v, 3, 3, 2), v, 4, 6, 61)
            n2 = noise.fbm(u, v * 1.2, 5, 5, 73)
            dens = smoothstep(0.35, 0.85, n1) * (0.35 + 0.9 * band)
            teal = smoothstep(0.4, 0.9, n2) * band
            col = [sky[i] + dens * (95.0, 25.0, 100.0)[i] + teal * (10.0, 70.0, 90.0)[i]
                   for i in range(3)]
            cv.px[y * w + x] = col
    rnd = random.Random(2024)
    # Far layer: many faint single-pixel stars.
    for _ in range(700):
        x = rnd.randrange(w)
        y = rnd.randrange(h)
        b = rnd.uniform(35.0, 110.0)
        cv.add(x, y, (b * 0.9, b * 0.95, b))
    # Middle layer: softer, tinted dots.
    for _ in range(90):
        tint = rnd.choice([(1.0, 0.9, 0.75), (0.8, 0.9, 1.0), (1.0, 1.0, 1.0)])
        b = rnd.uniform(120.0, 200.0)
        cv.splat(rnd.uniform(0, w), rnd.uniform(0, h), 0.55,
                 tuple(b * t for t in tint))
    # Near layer: a few bright stars with small cross flares.
    for _ in range(9):
        sx = rnd.uniform(10, w - 10)
        sy = rnd.uniform(10, h - 60)
        cv.splat(sx, sy, 0.9, (230.0, 235.0, 255.0))
        for k in range(1, 7):
            a = 120.0 * math.exp(-k / 2.0)
            for ox, oy in ((k, 0), (-k, 0), (0, k), (0, -k)):
                cv.add(int(sx) + ox, int(sy) + oy, (a * 0.8, a * 0.9, a))
    # Planet limb at the bottom: a huge dark disc with a lit atmosphere rim.
    pcx, pcy, pr = 110.0, 610.0, 420.0
    for y in range(150, h):
        for x in range(w):
            d = math.hypot(x + 0.5 - pcx, y + 0.5 - pcy)
            p = cv.px[y * w + x]
            if d < pr:
                depth = (pr - d)
                # Surface: dark with faint banding, lit from the upper right.
                lit = clamp(0.35 + 0.65 * (x / w)) * math.exp(-depth / 40.0)
                bands = 0.7 + 0.3 * noise.fbm(x / w, (d % 64) / 64.0, 4, 3, 89)
                surf = (12.0 + 40.0 * lit * bands, 18.0 + 55.0 * lit * bands, 30.0 + 70.0 * lit * bands)
                a = clamp(depth / 1.5)
                for i in range(3):
                    p[i] += (surf[i] - p[i]) * a
            rim = math.exp(-abs(d - pr) / 3.0) * clamp(0.25 + 0.75 * x / w)
            haze = math.exp(-max(0.0, d - pr) / 14.0) * 0.35 * clamp(0.2 + x / w)
            for i in range(3):
                p[i] += (70.0, 170.0, 255.0)[i] * (rim + haze)
    return w, h, cv.rows(dither=True)


# ---------------------------------------------------------------------------
# Splash: the title over a horizon with a perspective grid.


def _cell_coverage(cells, ox, oy, scale, w, h, ss=4):
    """Anti-aliased coverage (0..1 per pixel) of font cells drawn as squares."""
    cov = [0.0] * (w * h)
    cellset = set(cells)
    x0 = min(c[0] for c in cells)
    x1 = max(c[0] for c in cells) + 1
    y0 = min(c[1] for c in cells)
    y1 = max(c[1] for c in cells) + 1
    px0 = int(ox + x0 * scale) - 1
    px1 = int(ox + x1 * scale) + 2
    py0 = int(oy + y0 * scale) - 1
    py1 = int(oy + y1 * scale) + 2
    step = 1.0 / ss
    for py in range(max(0, py0), min(h, py1)):
        for px in range(max(0, px0), min(w, px1)):
            hits = 0
            for sy in range(ss):
                fy = (py + (sy + 0.5) * step - oy) / scale
                cy = math.floor(fy)
                for sx in range(ss):
                    fx = (px + (sx + 0.5) * step - ox) / scale
                    if (math.floor(fx), cy) in cellset:
                        hits += 1
            cov[py * w + px] = hits / (ss * ss)
    return cov


def _draw_text(cv, text, cx, top, scale, colour, shadow=True):
    cells, width = font.text_cells(text)
    ox = cx - width * scale / 2.0
    cov = _cell_coverage(cells, ox, top, scale, cv.w, cv.h, ss=3)
    if shadow:
        sh = _cell_coverage(cells, ox + max(1, scale // 2), top + max(1, scale // 2), scale, cv.w, cv.h, ss=3)
        for i, a in enumerate(sh):
            if a:
                cv.blend(i % cv.w, i // cv.w, (0.0, 0.0, 0.0), a * 0.8)
    for i, a in enumerate(cov):
        if a:
            cv.blend(i % cv.w, i // cv.w, colour, a)


TITLE_W = 64.0    # letter box of the title, stroke centre lines
TITLE_H = 78.0
TITLE_GAP = 26.0


def _arc(cx, cy, r, a0, a1, n=24):
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy - r * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


def _title_segments(cx, top):
    """Stroke skeleton of "SWR" as line segments, centred on cx."""
    lw, lh = TITLE_W, TITLE_H
    total = 3 * lw + 2 * TITLE_GAP
    lefts = [cx - total / 2.0 + i * (lw + TITLE_GAP) for i in range(3)]
    lines = []
    # S: two bowls of radius lh/4 meeting in the middle.
    sx = lefts[0]
    r = lh / 4.0
    upper = _arc(sx + lw - r, top + r, r, 10.0, 90.0, 8) + _arc(sx + r, top + r, r, 90.0, 270.0)
    lower = _arc(sx + lw - r, top + 3 * r, r, 90.0, -90.0) + _arc(sx + r, top + 3 * r, r, 270.0, 190.0, 8)
    lines.append(upper + lower)
    # W: four strokes with a raised middle peak.
    wx = lefts[1]
    lines.append([(wx, top), (wx + lw * 0.24, top + lh), (wx + lw * 0.5, top + lh * 0.38),
                  (wx + lw * 0.76, top + lh), (wx + lw, top)])
    # R: stem, bowl and leg.
    rx = lefts[2]
    rb = lh * 0.26
    bowl = [(rx, top + lh), (rx, top), (rx + lw - rb, top)] + \
        _arc(rx + lw - rb, top + rb, rb, 90.0, -90.0) + [(rx, top + 2 * rb)]
    lines.append(bowl)
    lines.append([(rx + lw * 0.45, top + 2 * rb), (rx + lw, top + lh)])
    segs = []
    for pts in lines:
        segs.extend(zip(pts, pts[1:]))
    return segs


def _seg_dist(segs, px, py):
    best = 1e9
    for (ax, ay), (bx, by) in segs:
        dx, dy = bx - ax, by - ay
        ll = dx * dx + dy * dy
        t = ((px - ax) * dx + (py - ay) * dy) / ll if ll else 0.0
        t = 0.0 if t < 0.0 else 1.0 if t > 1.0 else t
        ex, ey = ax + t * dx - px, ay + t * dy - py
        d = ex * ex + ey * ey
        if d < best:
            best = d
    return math.sqrt(best)


CHROME = [
    (0.00, (120.0, 230.0, 255.0)),
    (0.40, (250.0, 255.0, 255.0)),
    (0.50, (60.0, 40.0, 140.0)),
    (0.62, (150.0, 60.0, 200.0)),
    (1.00, (255.0, 140.0, 230.0)),
]


def splash():
    w, h = 320, 240
    horizon = 156
    cv = Canvas(w, h)
    rnd = random.Random(7)
    for y in range(h):
        for x in range(w):
            if y < horizon:
                t = y / horizon
                col = ramp([(0.0, (2.0, 2.0, 14.0)), (0.6, (18.0, 6.0, 42.0)),
                            (0.92, (90.0, 20.0, 80.0)), (1.0, (200.0, 60.0, 110.0))], t)
            else:
                t = (y - horizon) / (h - horizon)
                col = mix((30.0, 6.0, 40.0), (4.0, 2.0, 14.0), t ** 0.5)
            cv.px[y * w + x] = list(col)
    for _ in range(160):
        b = rnd.uniform(40.0, 190.0)
        cv.add(rnd.randrange(w), rnd.randrange(horizon - 20), (b * 0.9, b * 0.9, b))
    # Perspective grid on the floor: lines converge at the horizon's centre.
    cam_h = 1.0
    for y in range(horizon + 1, h):
        z = cam_h * 120.0 / (y - horizon + 0.0)       # depth of this row
        fade = math.exp(-z / 30.0)
        for x in range(w):
            wx = (x + 0.5 - w / 2.0) * z / 120.0        # floor coordinates
            gx = abs(wx - round(wx))
            gz = abs(z - round(z))
            pxw = z / 120.0                             # floor size of a pixel
            lx = clamp(1.0 - gx / (pxw * 1.2))
            lz = clamp(1.0 - gz / (pxw * z / (y - horizon + 0.5) * 1.1 + 1e-6))
            line = max(lx, lz) * fade
            glow = (255.0, 60.0, 200.0) if lz > lx else (60.0, 200.0, 255.0)
            cv.blend(x, y, glow, clamp(line))
    # Horizon glow line.
    for y in range(horizon - 6, horizon + 6):
        a = math.exp(-abs(y - horizon + 0.5) / 1.8)
        for x in range(w):
            cv.add(x, y, (255.0, 120.0, 200.0), a * 0.6 * (1.0 - (abs(x - w / 2.0) / (w / 2.0)) ** 2))

    # Title "SWR": chrome letters with a neon glow and an extruded shadow,
    # drawn from the distance to their stroke skeletons.
    segs = _title_segments(w / 2.0, 26.0)
    half = 7.0
    x0, x1, y0, y1 = 0, w, 0, 136
    cov = [0.0] * (w * h)
    dist = [99.0] * (w * h)
    for y in range(y0, y1):
        for x in range(x0, x1):
            d = _seg_dist(segs, x + 0.5, y + 0.5) - half
            dist[y * w + x] = d
            cov[y * w + x] = clamp(0.5 - d)
    for y in range(y0, y1):
        for x in range(x0, x1):
            d = dist[y * w + x]
            if d > 0.0:
                cv.add(x, y, (255.0, 50.0, 190.0), 0.75 * math.exp(-d / 5.0))
    for depth in range(6, 0, -1):
        shade = 0.35 + 0.1 * (6 - depth)
        for y in range(y0 + depth, y1):
            for x in range(x0 + depth, x1):
                a = cov[(y - depth) * w + x - depth]
                if a:
                    cv.blend(x, y, (80.0 * shade, 24.0 * shade, 120.0 * shade), a)
    top, bottom = 26.0 - half, 26.0 + TITLE_H + half
    for y in range(y0, y1):
        for x in range(x0, x1):
            a = cov[y * w + x]
            if a:
                t = clamp((y + 0.5 - top) / (bottom - top))
                col = ramp(CHROME, t)
                # A thin bright rim just inside the outline.
                rim = math.exp(-abs(dist[y * w + x] + 1.2) / 0.8) * 0.5
                col = tuple(c + (255.0 - c) * rim for c in col)
                cv.blend(x, y, col, a)

    _draw_text(cv, "SOFTWARE RENDERER DEMO", w / 2.0, 124, 2, (235.0, 235.0, 255.0))
    _draw_text(cv, "16.16 FIXED POINT - 320X240 - 8X8 BLOCKS", w / 2.0, 222, 1, (140.0, 220.0, 255.0))
    return w, h, cv.rows(dither=True)
