#!/usr/bin/env python3
"""Crash consistency: the game is started, earns and spends, and is killed with SIGKILL at a random
moment, over and over. After each kill the progress file must pass SQLite's integrity check, must
never have been set aside as corrupt, and must hold at least what the trace says was committed:
coins never below the last committed total (nor below what an earlier run left), each stock count
the last committed value or the one write after it. Then a full disk and a read-only data folder.

  crash_consistency.py --game build/zorvane --kills 1000 --workers 6 --out /tmp/crash
Prints the seed; the same seed replays the same kill moments."""
import argparse, hashlib, json, multiprocessing, os, random, shutil, signal, sqlite3, subprocess, sys, time

COUNTERS = ("TotalEarnedCoins",)                       # only ever grow in this run
STOCK = ("TotalEarnedMagnets", "TotalEarnedTezz")      # spent one at a time


def script(path, frames=3000):
    # Close the daily-coins box, hold both halves, and keep pressing the power-up buttons (each press
    # that takes spends one from the stock, a store write mid-game).
    lines = ["2 down 0 1024 300", "3 up 0 1024 300", "10 key down left", "10 key down right"]
    for f in range(40, frames, 53):
        lines += [f"{f} down 3 90 106", f"{f + 1} up 3 90 106", f"{f + 20} down 4 260 106", f"{f + 21} up 4 260 106"]
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


def game_args(game, data, trace, inp, frames, extra=()):
    return [game, "--headless", "--dt", "0.0166667", "--frames", str(frames), "--scene", "game", "--data-dir", data,
            "--trace", trace, "--input", inp, "--set", "LastYear=0", "--set", "FirstGame=1", *extra]


def stored(db):
    con = sqlite3.connect(db)
    try:
        verdict = con.execute("PRAGMA integrity_check").fetchall()
        rows = dict(con.execute("SELECT key, value FROM settings").fetchall())
    finally:
        con.close()
    return verdict == [("ok",)], rows


def last_committed(trace):
    last = {}
    try:
        with open(trace) as f:
            for line in f:
                try:
                    e = json.loads(line)
                except ValueError:
                    continue  # the line being written when the kill came
                if e.get("type") == "store":
                    last[e["key"]] = e["value"]
    except FileNotFoundError:
        pass
    return last


def worker(args):
    wid, kills, game, out, seed = args
    rng = random.Random(seed * 1000 + wid)
    base = os.path.join(out, f"w{wid}")
    shutil.rmtree(base, ignore_errors=True)
    os.makedirs(base)
    inp, trace, data = os.path.join(base, "input.txt"), os.path.join(base, "trace.jsonl"), os.path.join(base, "data")
    script(inp)
    res = {"tried": 0, "crashed": 0, "hung": 0, "lost": 0, "corrupt": 0, "problems": []}
    floor = {}  # the lowest each counter may be from now on
    for k in range(kills):
        if k % 25 == 0:  # now and then a first launch, killed while it sets up
            shutil.rmtree(data, ignore_errors=True)
            floor = {}
        delay = rng.uniform(0.02, 2.5)
        extra = ("--set", "TotalEarnedMagnets=400", "--set", "TotalEarnedTezz=400") if k % 5 == 0 else ()
        proc = subprocess.Popen(game_args(game, data, trace, inp, 100000, extra), stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE)
        time.sleep(delay)
        early = proc.poll()
        proc.send_signal(signal.SIGKILL)
        _, err = proc.communicate()
        res["tried"] += 1
        if early is not None:
            res["crashed"] += 1
            res["problems"].append(f"kill {k}: the game ended by itself ({early}) after {delay:.2f}s: {err[-300:]!r}")
            continue
        db = os.path.join(data, "settings.db")
        if any(".corrupt-" in n for n in os.listdir(data)) if os.path.isdir(data) else False:
            res["corrupt"] += 1
            res["problems"].append(f"kill {k}: a store was set aside as corrupt")
            for n in os.listdir(data):
                if ".corrupt-" in n:
                    os.remove(os.path.join(data, n))
        if not os.path.exists(db):
            continue  # killed before the store existed
        ok, rows = stored(db)
        if not ok:
            res["corrupt"] += 1
            res["problems"].append(f"kill {k}: integrity check failed after {delay:.2f}s")
            continue
        committed = last_committed(trace)
        for key in COUNTERS:
            want = max(committed.get(key, 0), floor.get(key, 0))
            have = rows.get(key, 0) or 0
            if have < want:
                res["lost"] += 1
                res["problems"].append(f"kill {k}: {key} is {have}, below the committed {want}")
            floor[key] = max(floor.get(key, 0), have)
        for key in STOCK:
            if key in committed and key in rows:
                if rows[key] not in (committed[key], committed[key] - 1, 400):
                    res["lost"] += 1
                    res["problems"].append(f"kill {k}: {key} is {rows[key]}, committed {committed[key]}")
    return res


def run_game(cmd, timeout=120, user=None):
    if user:
        cmd = ["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups"] + cmd
    p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout, text=True)
    return p.returncode, p.stdout


def judge_run(res, name, rc, log):
    """A run on a store it cannot write: ends normally and says exactly once that progress is not saved."""
    if rc != 0:
        res["crashed"] += 1
        res["problems"].append(f"{name}: exit {rc}: {log[-400:]}")
    said = sum("not saved" in l for l in log.splitlines())
    if said != 1:
        res["problems"].append(f"{name}: said {said} times that progress is not saved: {log[-400:]}")


def sha(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def full_disk(game, out):
    """A data folder on a small tmpfs that fills up while the game runs."""
    mnt = os.path.join(out, "full")
    os.makedirs(mnt, exist_ok=True)
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=512k", "tmpfs", mnt], capture_output=True).returncode:
        return {"tried": 0, "note": "skipped: no tmpfs mount allowed here"}
    res = {"tried": 1, "crashed": 0, "hung": 0, "lost": 0, "problems": []}
    try:
        inp, trace = os.path.join(out, "full-input.txt"), os.path.join(out, "full-trace.jsonl")
        script(inp)
        rc, log = run_game(game_args(game, mnt, trace, inp, 20, ("--set", "LastYear=9999")))
        _, before = stored(os.path.join(mnt, "settings.db"))
        fd = os.open(os.path.join(mnt, "filler"), os.O_WRONLY | os.O_CREAT)  # every byte the disk has left
        try:
            while os.write(fd, b"\0" * 4096) > 0:
                pass
        except OSError:
            pass
        os.close(fd)
        rc, log = run_game(game_args(game, mnt, trace, inp, 900, ("--set", "TotalEarnedMagnets=400")))
        judge_run(res, "full disk", rc, log)
        os.remove(os.path.join(mnt, "filler"))
        ok, after = stored(os.path.join(mnt, "settings.db"))
        if not ok:
            res["lost"] += 1
            res["problems"].append("full disk: integrity check failed")
        if after.get("TotalEarnedCoins", 0) < before.get("TotalEarnedCoins", 0):
            res["lost"] += 1
            res["problems"].append("full disk: coins lost")
    except subprocess.TimeoutExpired:
        res["hung"] += 1
    finally:
        subprocess.run(["umount", mnt])
    return res


def read_only(game, out):
    """A data folder the player cannot write to, holding a store the game made earlier."""
    data = os.path.join(out, "readonly")
    shutil.rmtree(data, ignore_errors=True)
    os.makedirs(data)
    inp, trace = os.path.join(out, "ro-input.txt"), os.path.join(out, "ro-trace.jsonl")
    script(inp)
    res = {"tried": 1, "crashed": 0, "hung": 0, "lost": 0, "problems": []}
    run_game(game_args(game, data, trace, inp, 20, ("--set", "FirstLaunch=1", "--set", "TotalEarnedCoins=123456",
                                                    "--set", "LastYear=9999")))
    db = os.path.join(data, "settings.db")
    digest, listing = sha(db), sorted(os.listdir(data))
    user = None
    if os.geteuid() == 0:
        user = "65534"  # root writes anywhere: play as nobody
        os.chmod(out, 0o755)
    os.chmod(data, 0o555)
    os.chmod(db, 0o444)
    dump = os.path.join(out, "ro-dump.json")
    if os.path.exists(dump):
        os.remove(dump)
    os.chmod(out, 0o777)
    try:
        rc, log = run_game([game, "--headless", "--dt", "0.0166667", "--frames", "600", "--scene", "game",
                            "--data-dir", data, "--input", inp, "--dump", dump], user=user)
        judge_run(res, "read-only", rc, log)
        shown = json.load(open(dump))["settings"].get("TotalEarnedCoins") if os.path.exists(dump) else None
        if shown is None or shown < 123456:
            res["lost"] += 1
            res["problems"].append(f"read-only: the game showed {shown} coins, the file holds 123456")
    except subprocess.TimeoutExpired:
        res["hung"] += 1
    finally:
        os.chmod(data, 0o755)
        os.chmod(db, 0o644)
    if sha(db) != digest or sorted(os.listdir(data)) != listing:
        res["lost"] += 1
        res["problems"].append(f"read-only: the folder changed: {os.listdir(data)}")
    return res


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", required=True)
    ap.add_argument("--kills", type=int, default=60)
    ap.add_argument("--workers", type=int, default=4)
    ap.add_argument("--out", default="/tmp/zorvane-crash")
    ap.add_argument("--seed", type=int, default=None)
    a = ap.parse_args()
    seed = a.seed if a.seed is not None else random.randrange(1 << 30)
    print(f"crash consistency: seed {seed}, {a.kills} kills on {a.workers} workers", flush=True)
    os.makedirs(a.out, exist_ok=True)
    os.environ.setdefault("SDL_VIDEODRIVER", "offscreen")
    os.environ.setdefault("SDL_AUDIODRIVER", "dummy")
    game = os.path.abspath(a.game)
    per = [a.kills // a.workers + (1 if i < a.kills % a.workers else 0) for i in range(a.workers)]
    with multiprocessing.Pool(a.workers) as pool:
        results = pool.map(worker, [(i, n, game, a.out, seed) for i, n in enumerate(per)])
    total = {k: sum(r[k] for r in results) for k in ("tried", "crashed", "hung", "lost", "corrupt")}
    problems = [p for r in results for p in r["problems"]]
    print(f"kills: tried {total['tried']}, game ended early {total['crashed']}, corrupt {total['corrupt']}, "
          f"lost {total['lost']}")
    for name, fn in (("full disk", full_disk), ("read-only folder", read_only)):
        r = fn(game, a.out)
        problems += r.get("problems", [])
        print(f"{name}: {r.get('note') or 'tried %d, crashed %d, hung %d, lost %d' % (r['tried'], r['crashed'], r['hung'], r['lost'])}")
    for p in problems[:30]:
        print("  " + p)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
