#!/usr/bin/env python3
"""Synthesises the run's one-shot sounds into assets/Audio/ as 16-bit mono WAV: "star"
(a rising bell arpeggio), "diamond" (a bright glassy ping) and "ding" (a dull knock on an
obstacle). Output is committed.

    python3 content/run3d/make_run_sounds.py [assets-dir]
"""
import math
import os
import struct
import sys
import wave

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "assets")
RATE = 44100


def tone(freq, start, dur, amp, decay, partials=((1, 1.0),)):
    return (freq, start, dur, amp, decay, partials)


def render(name, notes, length):
    n = int(RATE * length)
    buf = [0.0] * n
    for freq, start, dur, amp, decay, partials in notes:
        s0 = int(start * RATE)
        for i in range(int(dur * RATE)):
            t = i / RATE
            env = math.exp(-t * decay) * min(1.0, t / 0.004)
            v = sum(a * math.sin(2 * math.pi * freq * k * t) for k, a in partials)
            if s0 + i < n:
                buf[s0 + i] += amp * env * v
    peak = max(1e-9, max(abs(x) for x in buf))
    scale = 0.8 / peak
    os.makedirs(os.path.join(ROOT, "Audio"), exist_ok=True)
    with wave.open(os.path.join(ROOT, "Audio", name + ".wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, x * scale)) * 32767)) for x in buf))


bell = ((1, 1.0), (2.0, 0.35), (3.01, 0.15))
render("star", [tone(f, 0.07 * i, 0.6, 1.0, 7, bell) for i, f in enumerate((784, 988, 1175, 1568))], 0.85)
render("diamond", [tone(2093, 0, 0.25, 1.0, 22, ((1, 1.0), (2.76, 0.3))),
                   tone(3136, 0.03, 0.2, 0.6, 26, ((1, 1.0),))], 0.3)
render("ding", [tone(196, 0, 0.35, 1.0, 14, ((1, 1.0), (2.4, 0.5), (3.9, 0.2))),
                tone(130, 0, 0.3, 0.7, 18, ((1, 1.0),))], 0.4)
print("run sounds written to", os.path.abspath(os.path.join(ROOT, "Audio")))
