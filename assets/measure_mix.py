#!/usr/bin/python3
"""Measures a recorded game mix: what the player hears, as SDL's disk audio driver writes it.

Record one (16-bit stereo at 44.1 kHz, raw):

  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=mix.raw \\
      build/zorvane --frames 5400 --dt 0.0166667 --scene game --input play.txt --trace trace.jsonl

then `assets/measure_mix.py mix.raw [--trace trace.jsonl]` prints the integrated loudness (LUFS,
K-weighted and gated, both channels), the sample peak and the true peak (4x oversampled, dBTP), the
number of clipped sample frames and, from the trace, how often each sound started: in all, and in
its busiest second (frames at 60 a second).
"""
import argparse
import collections
import json
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from zgen.synth import block_powers, k_weight, lufs

RATE = 44100


def db(x):
    return 20 * np.log10(max(x, 1e-9))


def loudness(channels):
    """Gated integrated loudness of the channels together (their K-weighted powers add)."""
    powers = sum(block_powers(k_weight(c, RATE), False, RATE) for c in channels)
    powers = powers[lufs(powers) > -70]
    if len(powers) == 0:
        return -70.0
    powers = powers[lufs(powers) > lufs(np.mean(powers)) - 10]
    return float(lufs(np.mean(powers)))


def true_peak(x, factor=4, chunk=1 << 16):
    """Peak of the signal between its samples: band-limited 4x upsampling, piece by piece."""
    peak = 0.0
    pad = 256
    for start in range(0, len(x), chunk):
        piece = x[max(0, start - pad):start + chunk + pad]
        spectrum = np.fft.rfft(piece)
        up = np.fft.irfft(spectrum, len(piece) * factor) * factor
        peak = max(peak, float(np.max(np.abs(up))))
    return peak


def sound_rates(trace_path):
    starts = collections.defaultdict(list)
    with open(trace_path) as f:
        for line in f:
            e = json.loads(line)
            if e.get("type") == "audio" and e.get("op") in ("playEffect", "playMusic"):
                starts[e["file"]].append(e["frame"])
    rows = []
    for name, frames in sorted(starts.items()):
        busiest = max(sum(1 for g in frames if f <= g < f + 60) for f in frames)
        rows.append((name, len(frames), busiest))
    return rows


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("raw", help="16-bit stereo 44.1 kHz raw recording")
    ap.add_argument("--trace", help="the same run's --trace file")
    args = ap.parse_args()
    data = np.fromfile(args.raw, dtype="<i2")
    data = data[: len(data) // 2 * 2].reshape(-1, 2).astype(np.float64)
    clipped = int(np.sum(np.any(np.abs(data) >= 32767, axis=1)))
    x = data / 32768.0
    left, right = x[:, 0], x[:, 1]
    print(f"length      {len(x) / RATE:.1f} s")
    print(f"loudness    {loudness([left, right]):.1f} LUFS")
    print(f"peak        {db(float(np.max(np.abs(x)))):.2f} dBFS")
    print(f"true peak   {db(max(true_peak(left), true_peak(right))):.2f} dBTP")
    print(f"clipped     {clipped} sample frames")
    if args.trace:
        print(f"{'sound':44} {'starts':>7} {'busiest second':>15}")
        for name, count, busiest in sound_rates(args.trace):
            print(f"{name:44} {count:7} {busiest:15}")


if __name__ == "__main__":
    main()
