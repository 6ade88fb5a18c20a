#!/usr/bin/env python3
"""Generate the demo's data files.

    python3 tools/assets/make_assets.py            # everything, into data/
    python3 tools/assets/make_assets.py star lava  # only the named files

Needs Python 3 (standard library only) and, for the soundtrack, oggenc from
vorbis-tools. Every output is deterministic: fixed seeds and integer-hash
noise, no clock or global random state. The outputs are committed, so
neither the build nor the tests need this script.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import images  # noqa: E402
import music  # noqa: E402
from pngout import write_png  # noqa: E402

DATA = os.path.normpath(os.path.join(HERE, "..", "..", "data"))

IMAGES = {
    "splash": images.splash,
    "tunnel": images.tunnel,
    "lava": images.lava,
    "star": images.star,
    "background": images.background,
}


def main(argv):
    wanted = argv or list(IMAGES) + ["music"]
    unknown = [w for w in wanted if w not in IMAGES and w != "music"]
    if unknown:
        sys.exit("unknown asset(s): " + ", ".join(unknown))
    os.makedirs(DATA, exist_ok=True)
    for name in wanted:
        if name == "music":
            music.make(os.path.join(DATA, "zelvane.ogg"))
        else:
            w, h, rows = IMAGES[name]()
            path = os.path.join(DATA, name + ".png")
            write_png(path, w, h, rows)
            print("wrote", path, "%dx%d" % (w, h))


if __name__ == "__main__":
    main(sys.argv[1:])
