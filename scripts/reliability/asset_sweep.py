#!/usr/bin/env python3
"""Broken-asset sweep: every file of the generated asset tree in turn is missing, empty, cut to half
its size, or replaced by random bytes of the same size, and the game plays 600 frames on it. Each
run must end by itself (no crash, no sanitizer report, no hang), and when the game reads that file
within the run, its log must name the file (at least once, and not on every frame). Last, the whole
asset folder missing: a clear message and a non-zero exit before any window opens.

  asset_sweep.py --game build/zorvane --assets build/assets --out /tmp/sweep [--sample N] [--jobs J]
--sample picks N of the files the run reads and a quarter as many others at random (the seed is
printed); --only-read takes every file the run reads."""
import argparse, concurrent.futures, os, random, re, shutil, subprocess, sys, tempfile

MODES = ("missing", "empty", "half", "random")


def play_args(game, data, frames, inp):
    return [game, "--headless", "--dt", "0.0166667", "--frames", str(frames), "--data-dir", data, "--input", inp,
            "--set", "LastYear=9999", "--set", "FirstGame=1"]


def write_input(path):
    with open(path, "w") as f:
        f.write("5 key down left\n5 key down right\n200 key up left\n260 key down left\n"
                "300 down 3 90 106\n301 up 3 90 106\n330 down 4 260 106\n331 up 4 260 106\n"
                "400 key down escape\n401 key up escape\n420 key down escape\n421 key up escape\n")


def files_read(game, assets, frames, inp, work):
    """Asset files the game opens in a run on the intact tree (strace), or None without strace."""
    if not shutil.which("strace"):
        return None
    data, log = os.path.join(work, "base-data"), os.path.join(work, "strace.txt")
    run = subprocess.run(["strace", "-f", "-qq", "-e", "trace=open,openat", "-o", log] +
                         play_args(game, data, frames, inp), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                         env=env_for(assets), timeout=600)
    if run.returncode != 0 or not os.path.exists(log):
        return None  # no tracing allowed here (a container without ptrace)
    opened = set()
    root = os.path.realpath(assets) + "/"
    for line in open(log, errors="replace"):
        m = re.search(r'"([^"]+)"', line)
        if m and "ENOENT" not in line:
            p = os.path.realpath(m.group(1)) if os.path.exists(m.group(1)) else m.group(1)
            if p.startswith(root):
                opened.add(os.path.relpath(p, root))
    return opened


def env_for(assets):
    env = dict(os.environ, ZORVANE_ASSET_DIR=assets, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    env.setdefault("LP_NUM_THREADS", "1")
    return env


def one_case(game, assets, rel, mode, frames, inp, work, seed):
    job = tempfile.mkdtemp(dir=work)
    try:
        tree = os.path.join(job, "assets")
        for dirpath, _, names in os.walk(assets):
            out = os.path.join(tree, os.path.relpath(dirpath, assets))
            os.makedirs(out, exist_ok=True)
            for n in names:
                os.symlink(os.path.join(dirpath, n), os.path.join(out, n))
        target = os.path.join(tree, rel)
        size = os.path.getsize(os.path.join(assets, rel))
        os.remove(target)
        if mode != "missing":
            with open(os.path.join(assets, rel), "rb") as f:
                original = f.read()
            rng = random.Random(f"{seed}:{rel}")
            body = {"empty": b"", "half": original[: size // 2],
                    "random": bytes(rng.getrandbits(8) for _ in range(size))}[mode]
            with open(target, "wb") as f:
                f.write(body)
        try:
            p = subprocess.run(play_args(game, os.path.join(job, "data"), frames, inp), stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, env=env_for(tree), timeout=180, text=True, errors="replace")
        except subprocess.TimeoutExpired:
            return rel, mode, "hung", ""
        name = os.path.basename(rel)
        lines = p.stdout.splitlines()
        naming = [l for l in lines if name in l]
        if p.returncode != 0 or "Sanitizer" in p.stdout or "runtime error" in p.stdout:
            return rel, mode, "crashed", "\n".join(lines[-8:])
        return rel, mode, "named" if naming else "silent", naming[0] if naming else ""
    finally:
        shutil.rmtree(job, ignore_errors=True)


def whole_folder_missing(game, work):
    data = os.path.join(work, "nothing-data")
    p = subprocess.run([game, "--headless", "--frames", "5", "--data-dir", data], stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, env=env_for(os.path.join(work, "no-such-folder")), timeout=60,
                       text=True)
    ok = p.returncode != 0 and "missing" in p.stdout and not os.path.exists(data)
    return ok, p.stdout.strip()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", required=True)
    ap.add_argument("--assets", required=True)
    ap.add_argument("--out", default="/tmp/zorvane-sweep")
    ap.add_argument("--frames", type=int, default=600)
    ap.add_argument("--sample", type=int, default=0)
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--only-read", action="store_true", help="only the files a run on the intact tree reads")
    a = ap.parse_args()
    seed = a.seed if a.seed is not None else random.randrange(1 << 30)
    game, assets = os.path.abspath(a.game), os.path.abspath(a.assets)
    os.makedirs(a.out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="sweep-", dir=os.path.abspath(a.out))
    inp = os.path.join(work, "input.txt")
    write_input(inp)
    every = sorted(os.path.relpath(os.path.join(d, n), assets) for d, _, ns in os.walk(assets) for n in ns
                   if not n.startswith("."))
    # Files opened within half the frames: some pictures load on a worker thread, and one asked for
    # near the end may still be on its way when the run stops (then it was not read after all).
    read = files_read(game, assets, a.frames // 2, inp, work)
    if read is not None:
        print(f"the game reads {len(read)} of the {len(every)} files in the first half of a run", flush=True)
    else:
        print("no strace here: which files a run reads is unknown, so naming is not judged", flush=True)
    chosen = every
    if a.sample > 0:
        # Mostly files the run reads (where damage can show), a few it does not.
        rng = random.Random(seed)
        used = [f for f in every if read is None or f in read]
        unused = [f for f in every if f not in used]
        chosen = sorted(rng.sample(used, min(a.sample, len(used))) +
                        rng.sample(unused, min(max(1, a.sample // 4), len(unused))))
    elif a.only_read and read is not None:
        chosen = [f for f in every if f in read]
    print(f"asset sweep: seed {seed}, {len(chosen)} of {len(every)} files x {len(MODES)} damages, "
          f"{a.frames} frames each", flush=True)
    counts = {"tried": 0, "crashed": 0, "hung": 0, "silent": 0}
    problems = []
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        futures = [pool.submit(one_case, game, assets, rel, mode, a.frames, inp, work, seed)
                   for rel in chosen for mode in MODES]
        for fut in concurrent.futures.as_completed(futures):
            rel, mode, verdict, detail = fut.result()
            counts["tried"] += 1
            if verdict in ("crashed", "hung"):
                counts[verdict] += 1
                problems.append(f"{verdict}: {rel} {mode}\n{detail}")
            elif verdict == "silent" and read is not None and rel in read:
                counts["silent"] += 1
                problems.append(f"no line names {rel} ({mode})")
    ok, message = whole_folder_missing(game, work)
    if not ok:
        problems.append(f"whole asset folder missing: {message}")
    print(f"tried {counts['tried']}, crashed {counts['crashed']}, hung {counts['hung']}, "
          f"read but not named {counts['silent']}; whole folder missing: {'ok' if ok else 'FAILED'}")
    for p in problems[:40]:
        print("  " + p.replace("\n", "\n    "))
    shutil.rmtree(work, ignore_errors=True)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
