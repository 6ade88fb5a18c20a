"""PNG writing and RGB565 preparation for the demo's images.

The display is RGB565 and SDL converts 8-bit channels by dropping their low
bits, so every image is quantised here to the values the display can show
(with optional ordered dithering for smooth gradients). The PNG then shows
exactly what the demo shows.
"""

import struct
import zlib

# 4x4 Bayer matrix, thresholds in [0, 1).
_BAYER4 = [
    [0, 8, 2, 10],
    [12, 4, 14, 6],
    [3, 11, 1, 9],
    [15, 7, 13, 5],
]
BAYER = [[(v + 0.5) / 16.0 for v in row] for row in _BAYER4]


def _quant_channel(value, bits, threshold):
    """One channel (0..255 float) to a byte that survives 8->bits->8 unchanged."""
    levels = (1 << bits) - 1
    step = 255.0 / levels
    q = int(value / step + threshold)
    if q < 0:
        q = 0
    elif q > levels:
        q = levels
    # Replicate the top bits into the low bits: truncation back to `bits`
    # gives q again, and q == 0 stays exactly 0.
    return (q << (8 - bits)) | (q >> (2 * bits - 8))


def to_rgb565_bytes(width, height, pixel, dither=True):
    """Build the raw RGB rows from pixel(x, y) -> (r, g, b) floats in 0..255.

    With dither=False every channel is rounded to its nearest level.
    """
    rows = []
    for y in range(height):
        row = bytearray()
        brow = BAYER[y & 3]
        for x in range(width):
            r, g, b = pixel(x, y)
            t = brow[x & 3] if dither else 0.5
            row.append(_quant_channel(r, 5, t))
            row.append(_quant_channel(g, 6, t))
            row.append(_quant_channel(b, 5, t))
        rows.append(bytes(row))
    return rows


def write_png(path, width, height, rows):
    """Write 8-bit RGB rows (bytes of 3*width each) as a PNG file."""
    assert len(rows) == height and all(len(r) == 3 * width for r in rows)

    def chunk(tag, data):
        body = tag + data
        return (struct.pack(">I", len(data)) + body
                + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF))

    raw = b"".join(b"\x00" + r for r in rows)  # filter type 0 on every row
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", ihdr))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))
