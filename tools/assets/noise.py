"""Deterministic, tileable noise built on an integer hash (no global RNG)."""

import math

_MASK = 0xFFFFFFFF


def hash_u32(*values):
    """A well-mixed 32-bit hash of a few integers (lowbias32 rounds)."""
    h = 0x9E3779B9
    for v in values:
        h = (h ^ (v & _MASK)) & _MASK
        h ^= h >> 16
        h = (h * 0x7FEB352D) & _MASK
        h ^= h >> 15
        h = (h * 0x846CA68B) & _MASK
        h ^= h >> 16
    return h


def hash01(*values):
    return hash_u32(*values) / 4294967296.0


def _fade(t):
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0)


def value_noise(x, y, period, seed):
    """Value noise in [0, 1) with lattice period `period` in both axes."""
    x0 = math.floor(x)
    y0 = math.floor(y)
    fx = _fade(x - x0)
    fy = _fade(y - y0)
    ix0 = x0 % period
    iy0 = y0 % period
    ix1 = (ix0 + 1) % period
    iy1 = (iy0 + 1) % period
    a = hash01(ix0, iy0, seed)
    b = hash01(ix1, iy0, seed)
    c = hash01(ix0, iy1, seed)
    d = hash01(ix1, iy1, seed)
    top = a + (b - a) * fx
    bot = c + (d - c) * fx
    return top + (bot - top) * fy


def fbm(u, v, base_period, octaves, seed, gain=0.5):
    """Fractal sum over a tile: u and v in [0, 1) tile seamlessly, result ~[0, 1]."""
    total = 0.0
    amp = 1.0
    norm = 0.0
    period = base_period
    for o in range(octaves):
        total += amp * value_noise(u * period, v * period, period, seed + 101 * o)
        norm += amp
        amp *= gain
        period *= 2
    return total / norm


def worley(u, v, cells, seed):
    """Distances (F1, F2) to the two nearest jittered points of a tiling cell grid.

    u and v in [0, 1); distances in cell units.
    """
    x = u * cells
    y = v * cells
    cx = math.floor(x)
    cy = math.floor(y)
    f1 = f2 = 9.0
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            gx = cx + dx
            gy = cy + dy
            kx = gx % cells
            ky = gy % cells
            px = gx + 0.15 + 0.7 * hash01(kx, ky, seed)
            py = gy + 0.15 + 0.7 * hash01(kx, ky, seed + 7)
            d = math.hypot(px - x, py - y)
            if d < f1:
                f1, f2 = d, f1
            elif d < f2:
                f2 = d
    return f1, f2
