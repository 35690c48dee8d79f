#!/usr/bin/python3
"""Start-up time to the first shown frame, with an empty shader cache (cold) and a filled one (warm).

    scripts/bench_cold_start.py [--game build/zorvane] [--runs 5] [--window 1024x768] [--scene menu]
                                [--windowed]

Each round starts the game once cold (MESA_SHADER_CACHE_DIR pointing at a new, empty folder) and
once warm (a folder filled by an untimed first start), in turns, so both see the same machine load.
A start is timed from the moment the process is spawned to the engine's "first frame shown" log line
(ZORVANE_LOG=info), which also gives the process's CPU time up to then (its own threads and the
rasteriser's): steadier than the wall clock on a busy machine. Prints the median and range of each
and the cold / warm ratios of the medians. Each start then runs 30 more frames: the slowest of them
(the engine's own line, main-thread time of the frame) shows the stalls a first launch has after
its first frame (shaders built at their first draw).
--windowed opens a real window (needs DISPLAY, e.g. under xvfb-run); the default is headless.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

MARKER = "first frame shown"
LATER = "frames after the first: the slowest took"


def start_once(args, cache_dir, data_dir):
    env = dict(os.environ, ZORVANE_LOG="info", MESA_SHADER_CACHE_DIR=cache_dir)
    env.pop("MESA_SHADER_CACHE_DISABLE", None)
    cmd = [args.game, "--window", args.window, "--scene", args.scene, "--frames", "32", "--data-dir", data_dir]
    if not args.windowed:
        cmd.insert(1, "--headless")
    t0 = time.perf_counter()
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    shown = cpu = None
    later = float("nan")
    for line in proc.stderr:
        if shown is None and MARKER in line:
            shown = (time.perf_counter() - t0) * 1000.0
            m = re.search(r"([0-9.]+) ms of CPU", line)
            cpu = float(m.group(1)) if m else float("nan")
        elif LATER in line:
            m = re.search(r"took ([0-9.]+) ms", line)
            later = float(m.group(1)) if m else later
    proc.wait()
    if proc.returncode != 0 or shown is None:
        sys.exit(f"bench_cold_start: {' '.join(cmd)} failed (exit {proc.returncode}, first frame "
                 f"{'seen' if shown is not None else 'never shown'})")
    return shown, cpu, later


def describe(values):
    return f"median {statistics.median(values):6.1f} ms  [{min(values):.1f}–{max(values):.1f}]"


def report(what, cold, warm):
    ratios = [c / w for c, w in zip(cold, warm)]
    print(f"{what} cold  {describe(cold)}")
    print(f"{what} warm  {describe(warm)}")
    print(f"{what} ratio {statistics.median(cold) / statistics.median(warm):.2f} (of the medians; "
          f"per round {min(ratios):.2f}–{max(ratios):.2f})")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--game", default="build/zorvane")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--window", default="1024x768")
    ap.add_argument("--scene", default="menu")
    ap.add_argument("--windowed", action="store_true")
    args = ap.parse_args()
    work = tempfile.mkdtemp(prefix="zorvane-cold-start-")
    try:
        warm_cache = os.path.join(work, "warm-cache")
        data = os.path.join(work, "data")
        os.makedirs(warm_cache)
        start_once(args, warm_cache, data)  # fills the warm cache (and the data folder)
        cold, warm = [], []
        for i in range(args.runs):
            cold_cache = os.path.join(work, f"cold-cache-{i}")
            os.makedirs(cold_cache)
            cold.append(start_once(args, cold_cache, data))
            warm.append(start_once(args, warm_cache, data))
            shutil.rmtree(cold_cache, ignore_errors=True)
        print(f"{args.runs} rounds, {args.window}, scene {args.scene}, {'windowed' if args.windowed else 'headless'}")
        report("wall", [c[0] for c in cold], [w[0] for w in warm])
        report("cpu ", [c[1] for c in cold], [w[1] for w in warm])
        print(f"slowest of the next 30 frames: cold {describe([c[2] for c in cold])}, "
              f"warm {describe([w[2] for w in warm])}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
