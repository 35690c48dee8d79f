#!/usr/bin/python3
"""Measures the generated sounds: length, peak, loudness and, for loops, evenness and the seam.

Every MP3 is decoded with `lame --decode` (gapless: encoder delay and padding are trimmed, so a loop
comes back with exactly the samples it was made of) and measured:

  length   seconds
  peak     sample peak, dBFS
  loud     loudness in LUFS: K-weighted, 400 ms blocks (a sound shorter than that is one block),
           absolute gate at -70 and relative gate at -10 below the ungated mean
  spread   loops only: highest minus lowest 400 ms block loudness over the loop, taken circularly
           (a loop that pulses or dips shows here)
  seam     loops only: level of the last 50 ms minus level of the first 50 ms, dB
  jump     loops only: step from the last sample to the first over the largest step within 50 ms
           either side; above 1 the seam is a click

With --check the figures are held to the limits below and the exit status tells whether all pass.
"""
import argparse
import concurrent.futures
import math
import os
import subprocess
import sys
import tempfile
import wave

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zgen.music import MUSIC_LOUDNESS
from zgen.sounds import EFFECT_LOUDNESS, LOOPS, SOUNDS, effect_loudness
from zgen.synth import block_powers, k_weight, loudness, lufs

# Loudness targets (the generator levels to them): effects and engine loops sit at one level, music
# a little under it so the effects read over it.
TARGET_EFFECT = EFFECT_LOUDNESS
TARGET_MUSIC = MUSIC_LOUDNESS
TOLERANCE = 2.5                 # dB either side of the target
PEAK_LIMIT = -1.0               # dBFS
MUSIC_MIN_LENGTH = 90.0         # seconds, so revivals do not keep replaying the same bars
SPREAD_LIMIT = {"engine": 4.0, "music": 14.0}
# A downbeat inside the tracks measures about -6 to -7 dB on the same scale (its kick lands in the
# first 50 ms), so the music's seam is held to what any bar line does; a gap or fade would show far lower.
SEAM_LIMIT = {"engine": 3.0, "music": 8.0}
JUMP_LIMIT = 1.0
EFFECT_MAX_LENGTH = 3.0


def decode(path, work):
    out = os.path.join(work, os.path.basename(path) + ".wav")
    subprocess.run(["lame", "--decode", "--quiet", path, out], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    with wave.open(out, "rb") as w:
        rate, channels, width = w.getframerate(), w.getnchannels(), w.getsampwidth()
        raw = w.readframes(w.getnframes())
    os.remove(out)
    if width != 2:
        raise RuntimeError(f"{path}: unexpected sample width {width}")
    x = np.frombuffer(raw, "<i2").astype(float) / 32768.0
    if channels > 1:
        x = x.reshape(-1, channels).mean(axis=1)
    return x, rate


def db(x):
    return 20 * math.log10(max(x, 1e-9))


def measure(path):
    with tempfile.TemporaryDirectory() as work:
        x, rate = decode(path, work)
    name = os.path.basename(path)
    loop = name in LOOPS
    row = {"name": name, "length": len(x) / rate, "peak": db(np.max(np.abs(x))),
           "loud": loudness(x, loop, rate), "loop": loop, "music": SOUNDS[name][1]}
    if loop:
        st = lufs(block_powers(k_weight(x, rate), True, rate))
        row["spread"] = float(np.max(st) - np.min(st))
        edge = int(0.05 * rate)
        rms = lambda s: math.sqrt(float(np.mean(s * s)))
        row["seam"] = db(rms(x[-edge:])) - db(rms(x[:edge]))
        nearby = max(np.max(np.abs(np.diff(x[-edge:]))), np.max(np.abs(np.diff(x[:edge]))))
        row["jump"] = abs(x[0] - x[-1]) / max(nearby, 1e-9)
    return row


def problems(row):
    kind = "music" if row["music"] else "engine"
    target = TARGET_MUSIC if row["music"] else effect_loudness(row["name"])
    out = []
    if row["peak"] > PEAK_LIMIT:
        out.append(f"peak {row['peak']:.1f} dBFS above {PEAK_LIMIT}")
    if abs(row["loud"] - target) > TOLERANCE:
        out.append(f"loudness {row['loud']:.1f} LUFS, target {target} +-{TOLERANCE}")
    if row["music"] and row["length"] < MUSIC_MIN_LENGTH:
        out.append(f"music only {row['length']:.1f} s long")
    if not row["loop"] and row["length"] > EFFECT_MAX_LENGTH:
        out.append(f"effect {row['length']:.1f} s long")
    if row["loop"]:
        if row["spread"] > SPREAD_LIMIT[kind]:
            out.append(f"level spread {row['spread']:.1f} dB over the loop")
        if abs(row["seam"]) > SEAM_LIMIT[kind]:
            out.append(f"seam level step {row['seam']:+.1f} dB")
        if row["jump"] > JUMP_LIMIT:
            out.append(f"seam click: jump {row['jump']:.2f} of the nearby steps")
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("assets", help="folder holding the generated MP3s")
    ap.add_argument("--check", action="store_true", help="fail unless every sound is within the limits")
    ap.add_argument("--jobs", type=int, default=4)
    args = ap.parse_args()

    # The meter itself: a full-scale 997 Hz sine reads -3.01 LUFS on a standard loudness meter.
    t = np.arange(44100 * 3) / 44100
    reference = loudness(np.sin(2 * np.pi * 997 * t))
    names = sorted(SOUNDS)
    missing = [n for n in names if not os.path.isfile(os.path.join(args.assets, n))]
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        rows = list(pool.map(measure, [os.path.join(args.assets, n) for n in names if n not in missing]))

    print(f"{'sound':42} {'kind':6} {'len s':>6} {'peak':>6} {'LUFS':>6} {'spread':>6} {'seam':>6} {'jump':>5}")
    failed = [f"{n}: missing" for n in missing]
    if abs(reference + 3.01) > 0.05:
        failed.append(f"loudness meter reads {reference:.2f} LUFS for a full-scale 997 Hz sine, not -3.01")
    for r in rows:
        kind = "music" if r["music"] else "loop" if r["loop"] else "effect"
        loop_cols = f"{r['spread']:6.1f} {r['seam']:+6.1f} {r['jump']:5.2f}" if r["loop"] else ""
        print(f"{r['name']:42} {kind:6} {r['length']:6.2f} {r['peak']:6.1f} {r['loud']:6.1f} {loop_cols}")
        failed += [f"{r['name']}: {p}" for p in problems(r)]
    print(f"targets: effects and engine loops {TARGET_EFFECT} LUFS, music {TARGET_MUSIC} LUFS, "
          f"+-{TOLERANCE} dB; peak below {PEAK_LIMIT} dBFS")
    if args.check:
        for f in failed:
            print("FAIL " + f)
        if failed:
            sys.exit(1)
        print("all sounds within limits")


if __name__ == "__main__":
    main()
