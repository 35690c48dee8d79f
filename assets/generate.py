#!/usr/bin/python3
"""Generates every asset the game loads into an output folder (the build tree).

Each module under zgen/ registers what it makes with the Registry; the registry renders pictures in
the three buckets, packs sheets, writes files and the manifest. Output is deterministic.
"""
import argparse
import importlib
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from zgen import hurdle_art, scenery, sheets
from zgen.registry import Registry

# Modules that register assets, in order. Each has register(reg).
MODULES = [
    "zgen.scenery",     # backgrounds, bushes, transitions, level-up art
    "zgen.hud",         # heads-up display, buttons, menus, splash, shop and equipment pictures
    "zgen.objects",     # boards, balls, hurdles, rings, magic walls, pickups, with their body shapes
    "zgen.effects",     # particle files
    "zgen.sounds",      # synthesised sounds and music
    "zgen.data",        # inventory.json, MagicWall.json, fonts, shader
]


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--out", required=True, help="output folder")
    ap.add_argument("--only", default="", help="comma-separated module names to run (debugging)")
    ap.add_argument("--jobs", type=int, default=0, help="worker processes (default: the CPUs this process may use)")
    args = ap.parse_args()

    start = time.time()
    reg = Registry(args.out, jobs=args.jobs)
    only = [m for m in args.only.split(",") if m]
    for name in MODULES:
        if only and name.split(".")[-1] not in only:
            continue
        try:
            module = importlib.import_module(name)
        except ModuleNotFoundError as e:
            if e.name == name:
                print(f"assets: module {name} not written yet, skipped", file=sys.stderr)
                continue
            raise
        t = time.time()
        module.register(reg)
        print(f"assets: {name} registered ({time.time() - t:.1f}s)", flush=True)
    # Stacked backgrounds must meet without a seam, and hurdles must stand out from them. These
    # checks paint small copies of their own: they run in the workers while the pictures render.
    ran = [m.split(".")[-1] for m in MODULES if not only or m.split(".")[-1] in only]
    checks = []
    if "scenery" in ran:
        checks.append(("join", scenery.join_problems))
    if "scenery" in ran and "objects" in ran:
        checks.append(("contrast", hurdle_art.contrast_problems))
    found = {}
    for what, check in checks:
        reg.later(check, done=lambda problems, what=what: found.__setitem__(what, problems))
    reg.write_all()
    print(f"assets: done in {time.time() - start:.1f}s -> {args.out}", flush=True)
    # Every scene must find each frame it asks for in the sheets it has loaded at that moment.
    if "scenery" in ran and "hud" in ran:
        problems = sheets.check(reg.manifest, owners=tuple(ran))
        for p in problems[:40]:
            print(f"assets: layout: {p}", file=sys.stderr)
        if problems:
            print(f"assets: {len(problems)} layout problems", file=sys.stderr)
            sys.exit(1)
    for what, _ in checks:
        problems = found[what]
        for p in problems[:40]:
            print(f"assets: {what}: {p}", file=sys.stderr)
        if problems:
            sys.exit(1)


if __name__ == "__main__":
    main()
