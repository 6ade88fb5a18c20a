"""The soundtrack "zelvane": a synthesised piece in A minor at 120 bpm.

Bars of 2 s, 22050 Hz stereo. Layout (bar numbers from 0):
  0-7   intro: pads fade in, the arpeggio opens up, hats and a snare roll build
  8-15  groove: drums, bass, pads, arpeggio
  16-23 theme on the lead
  24-27 break: no drums or bass, long lead notes
  28-35 theme again with a harmony a third below
  36-43 second progression (Dm Am F E) with its own melody
  44-51 theme reprise, closing on the dominant
  52    the final A minor chord, ringing out to the end (about 115 s)
The final chord arrives at 104 s, about when the demo's sequence ends.
"""

import array
import math
import os
import subprocess
import tempfile
import wave

SR = 22050
BPM = 120.0
BEAT = 60.0 / BPM
BAR = 4 * BEAT
LENGTH = 115.5          # seconds
N = int(LENGTH * SR)

NOTE_INDEX = {"C": 0, "C#": 1, "D": 2, "D#": 3, "E": 4, "F": 5, "F#": 6,
              "G": 7, "G#": 8, "A": 9, "A#": 10, "B": 11}


def midi(name):
    """'A4' -> 69."""
    return 12 * (int(name[-1]) + 1) + NOTE_INDEX[name[:-1]]


def freq(m):
    return 440.0 * 2.0 ** ((m - 69) / 12.0)


# ---------------------------------------------------------------------------
# Oscillators: band-limited single-cycle tables, built by additive synthesis
# with an optional gentle low-pass baked in, so the static voices need no
# per-sample filter.

TABLE = 2048
_tables = {}


def table(shape, m, cutoff):
    key = (shape, m, cutoff)
    t = _tables.get(key)
    if t is not None:
        return t
    f0 = freq(m) * 1.03  # leave room for detune and vibrato
    kmax = max(1, int(SR * 0.45 / f0))
    t = [0.0] * (TABLE + 1)
    for k in range(1, kmax + 1):
        if shape == "saw":
            a = 1.0 / k
        elif shape == "square":
            if k % 2 == 0:
                continue
            a = 1.0 / k
        elif shape == "mix":          # saw with extra odd harmonics, for the lead
            a = (1.0 / k) * (1.6 if k % 2 else 1.0)
        else:
            raise ValueError(shape)
        if cutoff:
            a /= math.sqrt(1.0 + (k * f0 / cutoff) ** 4)
        w = 2.0 * math.pi * k / TABLE
        for i in range(TABLE):
            t[i] += a * math.sin(w * i)
    peak = max(abs(v) for v in t) or 1.0
    t = [v / peak for v in t]
    t[TABLE] = t[0]
    _tables[key] = t
    return t


class Mix:
    def __init__(self):
        self.l = array.array("d", bytes(8 * N))
        self.r = array.array("d", bytes(8 * N))

    def add(self, start, samples, gain, pan):
        """Mix a mono list at a sample offset, with constant-power panning (-1..1)."""
        gl = gain * math.cos((pan + 1.0) * math.pi / 4.0)
        gr = gain * math.sin((pan + 1.0) * math.pi / 4.0)
        end = min(N, start + len(samples))
        L, R = self.l, self.r
        for i in range(max(0, start), end):
            s = samples[i - start]
            L[i] += s * gl
            R[i] += s * gr


def env_adsr(n, a, d, s, rel_start, rel):
    """Envelope over n samples: attack, decay to s, release from rel_start."""
    out = [0.0] * n
    a_n = max(1, int(a * SR))
    d_n = max(1, int(d * SR))
    rs = int(rel_start * SR)
    r_n = max(1, int(rel * SR))
    level = 0.0
    for i in range(n):
        if i < a_n:
            level = i / a_n
        elif i < a_n + d_n:
            level = 1.0 + (s - 1.0) * (i - a_n) / d_n
        else:
            level = s
        if i >= rs:
            level *= max(0.0, 1.0 - (i - rs) / r_n)
        out[i] = level
    return out


def osc(tab, f, n, phase=0.0, vib=None):
    """Table oscillator; vib(i) -> frequency factor, or None."""
    out = [0.0] * n
    inc = f * TABLE / SR
    ph = phase * TABLE
    for i in range(n):
        idx = int(ph)
        fr = ph - idx
        a = tab[idx]
        out[i] = a + (tab[idx + 1] - a) * fr
        ph += inc * vib(i) if vib else inc
        if ph >= TABLE:
            ph -= TABLE
    return out


def svf_lowpass(x, cut_fn, q=0.7):
    """Chamberlin state-variable low-pass with a per-sample cutoff function."""
    low = band = 0.0
    out = [0.0] * len(x)
    damp = 1.0 / q
    for i, s in enumerate(x):
        fc = cut_fn(i)
        f = 2.0 * math.sin(math.pi * min(fc, SR / 6.5) / SR)
        low += f * band
        high = s - low - damp * band
        band += f * high
        out[i] = low
    return out


class Noise:
    """A deterministic 32-bit LCG white-noise source."""

    def __init__(self, seed):
        self.s = seed & 0xFFFFFFFF

    def block(self, n):
        out = [0.0] * n
        s = self.s
        for i in range(n):
            s = (s * 1664525 + 1013904223) & 0xFFFFFFFF
            out[i] = (s >> 8) / 8388608.0 - 1.0
        self.s = s
        return out


# ---------------------------------------------------------------------------
# Instruments. Each renders one note at time t (seconds): into the mix, or,
# for the voices that also feed the echo, as (start, samples, gain, pan).

def pad(mx, t, dur, m, gain, pan, release=1.1):
    n = int((dur + release + 0.1) * SR)
    env = env_adsr(n, 0.35, 0.5, 0.8, dur, release)
    tab = table("saw", m, 1400.0)
    f = freq(m)
    a = osc(tab, f * 1.0035, n, 0.0)
    b = osc(tab, f * 0.9965, n, 0.37)
    start = int(t * SR)
    mx.add(start, [(x * e) for x, e in zip(a, env)], gain, pan - 0.35)
    mx.add(start, [(x * e) for x, e in zip(b, env)], gain, pan + 0.35)


def bass(mx, t, dur, m, gain, accent=1.0):
    n = int((dur + 0.05) * SR)
    tab = table("saw", m, 0)
    f = freq(m)
    raw = osc(tab, f, n)
    sub = osc(table("square", m - 12, 200.0), f / 2.0, n)
    env = env_adsr(n, 0.004, 0.18, 0.6, dur, 0.04)
    base = 180.0 + 900.0 * accent
    filt = svf_lowpass(raw, lambda i: 140.0 + base * math.exp(-i / (0.07 * SR)), q=1.6)
    out = [(fv * 0.8 + sv * 0.35) * e for fv, sv, e in zip(filt, sub, env)]
    mx.add(int(t * SR), out, gain, 0.0)


def pluck(t, m, gain, pan, bright):
    """The arpeggio voice: a short filtered pulse."""
    dur = 0.11
    n = int((dur + 0.06) * SR)
    raw = osc(table("square", m, 0), freq(m), n)
    env = env_adsr(n, 0.002, 0.09, 0.25, dur, 0.06)
    filt = svf_lowpass(raw, lambda i: 300.0 + bright * 2600.0 * math.exp(-i / (0.05 * SR)), q=1.2)
    return int(t * SR), [x * e for x, e in zip(filt, env)], gain, pan


def lead(t, dur, m, gain, pan=0.0):
    n = int((dur + 0.12) * SR)
    tab = table("mix", m, 2600.0)
    env = env_adsr(n, 0.012, 0.2, 0.72, dur, 0.12)
    delay = int(0.18 * SR)

    def vib(i):
        if i < delay:
            return 1.0
        depth = min(1.0, (i - delay) / (0.3 * SR)) * 0.006
        return 1.0 + depth * math.sin(2.0 * math.pi * 5.2 * i / SR)

    a = osc(tab, freq(m), n, 0.0, vib)
    return int(t * SR), [x * e for x, e in zip(a, env)], gain, pan


_kick_cache = {}


def kick(mx, t, gain):
    if "k" not in _kick_cache:
        n = int(0.35 * SR)
        out = [0.0] * n
        ph = 0.0
        for i in range(n):
            tt = i / SR
            f = 46.0 + 110.0 * math.exp(-tt / 0.03)
            ph += 2.0 * math.pi * f / SR
            out[i] = math.sin(ph) * math.exp(-tt / 0.12) + (0.3 * math.exp(-tt / 0.002))
        _kick_cache["k"] = out
    mx.add(int(t * SR), _kick_cache["k"], gain, 0.0)


_noise = Noise(12345)


def snare(mx, t, gain, length=0.16):
    n = int(length * 1.5 * SR)
    nz = _noise.block(n)
    out = [0.0] * n
    hp_prev_x = hp_y = 0.0
    ph = 0.0
    for i in range(n):
        tt = i / SR
        x = nz[i]
        hp_y = 0.75 * (hp_y + x - hp_prev_x)   # one-pole high-pass
        hp_prev_x = x
        ph += 2.0 * math.pi * (185.0 + 40.0 * math.exp(-tt / 0.01)) / SR
        out[i] = hp_y * math.exp(-tt / (length * 0.45)) * 0.9 + math.sin(ph) * 0.6 * math.exp(-tt / 0.04)
    mx.add(int(t * SR), out, gain, 0.05)


def hat(mx, t, gain, open_=False, pan=0.35):
    length = 0.16 if open_ else 0.035
    n = int(length * 3 * SR)
    nz = _noise.block(n)
    out = [0.0] * n
    px = py1 = y1 = y2 = 0.0
    for i in range(n):
        x = nz[i]
        y1 = 0.55 * (y1 + x - px)   # two high-pass stages for a thin, bright hat
        px = x
        y2 = 0.55 * (y2 + y1 - py1)
        py1 = y1
        out[i] = y2 * math.exp(-(i / SR) / length)
    mx.add(int(t * SR), out, gain, pan)


def crash(mx, t, gain):
    n = int(2.5 * SR)
    nz = _noise.block(n)
    out = [0.0] * n
    px = y = 0.0
    for i in range(n):
        x = nz[i]
        y = 0.6 * (y + x - px)
        px = x
        out[i] = y * math.exp(-(i / SR) / 0.7)
    mx.add(int(t * SR), out, gain, -0.3)


def riser(mx, t, dur, gain):
    n = int(dur * SR)
    nz = _noise.block(n)
    filt = svf_lowpass(nz, lambda i: 300.0 + 3000.0 * (i / n) ** 2, q=2.0)
    out = [v * (i / n) ** 2 for i, v in enumerate(filt)]
    mx.add(int(t * SR), out, gain, 0.0)


# ---------------------------------------------------------------------------
# The score.

CHORDS = {
    "Am": (["A3", "C4", "E4", "A4"], "A1"),
    "F": (["F3", "A3", "C4", "F4"], "F1"),
    "C": (["G3", "C4", "E4", "G4"], "C2"),
    "G": (["G3", "B3", "D4", "G4"], "G1"),
    "Dm": (["F3", "A3", "D4", "F4"], "D2"),
    "E": (["E3", "G#3", "B3", "E4"], "E1"),
}

MAIN = ["Am", "F", "C", "G"] * 2
SECOND = ["Dm", "Am", "F", "E"] * 2
CLOSING = ["Am", "F", "C", "G", "Am", "F", "G", "E"]
PROGRESSION = MAIN + MAIN + MAIN + ["Am", "F", "C", "G"] + MAIN + SECOND + CLOSING + ["Am"]
assert len(PROGRESSION) == 53

# Melodies as (note or None, length in eighths), eight eighths a bar.
THEME = [
    ("E5", 2), ("A5", 1), ("G5", 1), ("E5", 3), ("D5", 1),
    ("C5", 2), ("D5", 1), ("E5", 1), ("F5", 2), ("E5", 1), ("D5", 1),
    ("E5", 3), ("G5", 1), ("C6", 2), ("B5", 1), ("G5", 1),
    ("D5", 6), (None, 2),
    ("E5", 2), ("A5", 1), ("B5", 1), ("C6", 3), ("B5", 1),
    ("A5", 2), ("G5", 1), ("F5", 1), ("E5", 2), ("F5", 1), ("G5", 1),
    ("E5", 2), ("C5", 2), ("G5", 2), ("E5", 2),
    ("D5", 3), ("E5", 1), ("D5", 2), ("B4", 2),
]
SECOND_THEME = [
    ("F5", 2), ("E5", 1), ("D5", 1), ("A5", 4),
    ("C6", 2), ("B5", 1), ("A5", 1), ("E5", 4),
    ("F5", 2), ("G5", 1), ("A5", 1), ("C6", 2), ("A5", 2),
    ("B5", 4), ("G#5", 4),
    ("D6", 2), ("C6", 1), ("A5", 1), ("F5", 4),
    ("E5", 2), ("A5", 2), ("C6", 2), ("E6", 2),
    ("D6", 3), ("C6", 1), ("A5", 2), ("F5", 2),
    ("E5", 2), ("G#5", 2), ("B5", 2), ("D6", 2),
]
CLOSING_THEME = THEME[:29] + [
    ("D5", 2), ("G5", 2), ("B5", 2), ("D6", 2),
    ("E6", 4), ("D6", 2), ("B5", 2),
]
BREAK_LINE = [("A5", 8), ("C6", 8), ("G5", 8), ("B5", 8)]

for _line, _bars in ((THEME, 8), (SECOND_THEME, 8), (CLOSING_THEME, 8), (BREAK_LINE, 4)):
    assert sum(e for _, e in _line) == 8 * _bars

A_MINOR = [midi(n) % 12 for n in ("A4", "B4", "C5", "D5", "E5", "F5", "G5")]


def third_below(m):
    """The diatonic third below a note of A minor (G# counts as G)."""
    pc = m % 12
    if pc == 8:
        pc, m = 7, m - 1
    i = A_MINOR.index(pc)
    target = A_MINOR[(i - 2) % 7]
    down = (pc - target) % 12
    return m - down


def melody_events(line, start_bar):
    t = start_bar * BAR
    events = []
    for note, eighths in line:
        d = eighths * BEAT / 2.0
        if note:
            events.append((t, d * 0.92, midi(note)))
        t += d
    return events


def compose():
    mx = Mix()
    send = []   # (start, samples, gain, pan) for the echo bus
    # Pads, the harmonic bed: a fade-in over the first four bars.
    for bar, name in enumerate(PROGRESSION):
        notes, _ = CHORDS[name]
        # The last chord swells and then dies away slowly.
        dur, release = (2.5, 6.0) if bar == 52 else (BAR, 1.1)
        fade = min(1.0, (bar + 0.5) / 4.0)
        level = 0.060 * fade * (0.7 if 24 <= bar < 28 else 1.0)
        for k, n in enumerate(notes):
            pad(mx, bar * BAR, dur, midi(n), level, -0.5 + k / 3.0, release)
    # Arpeggio: from bar 2 to bar 51, filter opening through the intro.
    order = [0, 1, 2, 3, 2, 1, 2, 3]
    for bar in range(2, 52):
        notes, _ = CHORDS[PROGRESSION[bar]]
        bright = min(1.0, 0.15 + (bar - 2) / 6.0)
        gain = 0.075 if bar >= 8 else 0.03 + 0.045 * (bar - 2) / 6.0
        for s in range(16):
            m = midi(notes[order[s % 8]]) + 12
            ev = pluck(bar * BAR + s * BEAT / 4.0, m, gain * (1.0 if s % 4 == 0 else 0.75),
                       0.4 if s % 2 else -0.4, bright)
            mx.add(*ev)
            send.append((ev[0], ev[1], ev[2] * 0.5, -ev[3]))
    # Bass: eighths, root and octave, from bar 8; resting in the break.
    for bar in range(8, 52):
        if 24 <= bar < 28:
            continue
        _, root = CHORDS[PROGRESSION[bar]]
        r = midi(root)
        if 36 <= bar < 44:
            pattern = [r, None, r, r + 12, None, r, r + 12, r + 7]
        else:
            pattern = [r, r, r + 12, r, r, r + 12, r, r + 7]
        for s, m in enumerate(pattern):
            if m is not None:
                bass(mx, bar * BAR + s * BEAT / 2.0, BEAT / 2.0 * 0.85, m, 0.22,
                     1.0 if s % 4 == 0 else 0.55)
    # Final bass note.
    bass(mx, 52 * BAR, 3.0, midi("A1"), 0.22)
    # Drums.
    for bar in range(0, 52):
        t0 = bar * BAR
        full = bar >= 8 and not (24 <= bar < 28)
        if full:
            for b in range(4):
                kick(mx, t0 + b * BEAT, 0.45)
            snare(mx, t0 + BEAT, 0.50)
            snare(mx, t0 + 3 * BEAT, 0.50)
            if bar % 8 == 7:
                snare(mx, t0 + 3.5 * BEAT, 0.26)
                snare(mx, t0 + 3.75 * BEAT, 0.32)
            sixteenths = bar >= 28
            steps = 16 if sixteenths else 8
            for s in range(steps):
                tt = t0 + s * BAR / steps
                accent = 1.0 if (s * 8 // steps) % 2 else 0.6
                hat(mx, tt, 0.24 * accent, open_=(not sixteenths and s % 8 == 7))
        elif 4 <= bar < 8 or 24 <= bar < 28:
            for b in range(4):
                hat(mx, t0 + b * BEAT + BEAT / 2.0, 0.16)
            if bar in (6, 7, 26, 27):
                kick(mx, t0, 0.40)
        if bar in (7, 27):
            for s in range(16):
                snare(mx, t0 + s * BEAT / 4.0, 0.06 + 0.32 * s / 15.0, 0.1)
            riser(mx, t0, BAR, 0.25)
        if bar in (8, 16, 28, 36, 44):
            crash(mx, t0, 0.30)
    crash(mx, 52 * BAR, 0.28)
    kick(mx, 52 * BAR, 0.6)
    # Lead.
    sections = [(THEME, 16, 1.0, False), (BREAK_LINE, 24, 0.6, False), (THEME, 28, 1.0, True),
                (SECOND_THEME, 36, 1.0, False), (CLOSING_THEME, 44, 1.0, False)]
    for line, bar, level, harmony in sections:
        for t, d, m in melody_events(line, bar):
            ev = lead(t, d, m, 0.16 * level)
            mx.add(*ev)
            send.append((ev[0], ev[1], ev[2] * 0.55, 0.0))
            if harmony:
                ev = lead(t, d, third_below(m), 0.08, 0.3)
                mx.add(*ev)
    ev = lead(52 * BAR, 3.5, midi("A5"), 0.15)
    mx.add(*ev)
    send.append((ev[0], ev[1], ev[2] * 0.55, 0.0))
    # Echo bus: a ping-pong delay of a dotted eighth.
    echo = Mix()
    for ev in send:
        echo.add(*ev)
    d = int(0.75 * BEAT * SR)
    fb = 0.42
    el, er = echo.l, echo.r
    ol, orr = mx.l, mx.r
    # Left and right feed each other, so repeats alternate sides.
    dl = array.array("d", bytes(8 * N))
    dr = array.array("d", bytes(8 * N))
    for i in range(d, N):
        dl[i] = er[i - d] * 0.5 + dr[i - d] * fb
        dr[i] = el[i - d] * 0.5 + dl[i - d] * fb
        ol[i] += dl[i] * 0.8
        orr[i] += dr[i] * 0.8
    return mx


def master(mx):
    """Gentle saturation, fade-in and a tail fade, normalised below full scale."""
    fade_in = int(1.5 * SR)
    tail = int(2.5 * SR)
    out_l = [0.0] * N
    out_r = [0.0] * N
    for i in range(N):
        g = 1.0
        if i < fade_in:
            g = (i / fade_in) ** 2
        if i > N - tail:
            g *= (N - i) / tail
        out_l[i] = math.tanh(mx.l[i] * 1.2) * g
        out_r[i] = math.tanh(mx.r[i] * 1.2) * g
    peak = max(max(abs(v) for v in out_l), max(abs(v) for v in out_r))
    scale = 0.89 / peak
    return [v * scale for v in out_l], [v * scale for v in out_r]


def write_wav(path, left, right):
    data = array.array("h")
    clipped = 0
    for a, b in zip(left, right):
        for v in (a, b):
            s = int(round(v * 32767.0))
            if s > 32767 or s < -32768:
                clipped += 1
                s = max(-32768, min(32767, s))
            data.append(s)
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(data.tobytes())
    return clipped


def report(left, right):
    """RMS and peak per second, as dBFS, so the structure can be checked by eye."""
    lines = []
    for s in range(int(len(left) / SR) + 1):
        seg_l = left[s * SR:(s + 1) * SR]
        seg_r = right[s * SR:(s + 1) * SR]
        if not seg_l:
            break
        rms = math.sqrt(sum(v * v for v in seg_l + seg_r) / (2 * len(seg_l)))
        peak = max(max(abs(v) for v in seg_l), max(abs(v) for v in seg_r))
        db = 20.0 * math.log10(rms) if rms > 0 else -120.0
        bar = "#" * max(0, int((db + 60.0) / 1.5))
        lines.append("%4d s  rms %6.1f dB  peak %5.2f  %s" % (s, db, peak, bar))
    return "\n".join(lines)


def make(path, quality=4):
    left, right = master(compose())
    print(report(left, right))
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "zelvane.wav")
        clipped = write_wav(wav, left, right)
        if clipped:
            raise SystemExit("music: %d clipped samples" % clipped)
        subprocess.run(["oggenc", "--quiet", "-q", str(quality), "--serial", "1",
                        "-t", "zelvane", "-o", path, wav], check=True)
    print("wrote", path, "%.1f s, %d bytes" % (N / SR, os.path.getsize(path)))
