#!/usr/bin/env python3
"""Crash consistency: each flow that writes progress (first launch, the daily grant, a shop purchase,
an equipment purchase) is run once under strace to count its store writes (pwrite64), then run
again killed with SIGKILL at its 1st write, its 2nd, ... every one in turn. After each kill the
progress file must pass SQLite's integrity check, must never have been set aside as corrupt, and
must hold a consistent state: a purchase all paid or not made, a grant whole with its marker or not
at all; for the grants, the next launch must then end exactly where an unbroken launch ends. Then a
full disk and a read-only data folder.

  crash_consistency.py --game build/zorvane --purchases 2 --workers 4 --out /tmp/crash"""
import argparse, hashlib, json, multiprocessing, os, shutil, sqlite3, subprocess, sys, time

GRANT_KEYS = ("FirstLaunch", "Ball_1", "Board_1", "TotalEarnedCoins", "TotalEarnedMagnets", "TotalEarnedTezz",
              "TotalEarnedRevivals", "LastYear", "LastDay")
PROGRESS = {"FirstLaunch": 1, "Ball_1": 1, "Board_1": 1, "SelectedBall": 1, "SelectedBoard": 1,
            "TotalEarnedMagnets": 3, "TotalEarnedTezz": 2, "TotalEarnedRevivals": 3, "Music": "Music_On",
            "Ball_Sound": "Ball_Sound_On"}
SCREEN = ("--window", "1024x768")  # 4:3: the design space shows whole, 2048 x 1536 points


def script(path, frames=3000):
    # Close the daily-coins box, hold both halves, and keep pressing the power-up buttons.
    lines = ["2 down 0 1024 300", "3 up 0 1024 300", "10 key down left", "10 key down right"]
    for f in range(40, frames, 53):
        lines += [f"{f} down 3 90 106", f"{f + 1} up 3 90 106", f"{f + 20} down 4 260 106", f"{f + 21} up 4 260 106"]
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


def taps(path, first, points):
    """One tap (down, up a frame later) every 5 frames from `first`, at each point in turn."""
    lines = []
    for i, (x, y) in enumerate(points):
        f = first + 5 * i
        lines += [f"{f} down 0 {x} {y}", f"{f + 1} up 0 {x} {y}"]
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")
    return first + 5 * len(points) + 5


def game_args(game, data, trace, inp, frames, extra=()):
    return [game, "--headless", "--dt", "0.0166667", "--frames", str(frames), "--scene", "game", "--data-dir", data,
            "--trace", trace, "--input", inp, "--set", "LastYear=0", "--set", "FirstGame=1", *extra]


def stored(db):
    con = sqlite3.connect(db)
    try:
        verdict = con.execute("PRAGMA integrity_check").fetchall()
        has_table = con.execute("SELECT 1 FROM sqlite_master WHERE name = 'settings'").fetchall()
        rows = dict(con.execute("SELECT key, value FROM settings").fetchall()) if has_table else {}
    finally:
        con.close()
    return verdict == [("ok",)], rows


def make_store(folder, values):
    os.makedirs(folder, exist_ok=True)
    con = sqlite3.connect(os.path.join(folder, "settings.db"))
    con.execute("CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)")
    for k, v in values.items():
        con.execute("INSERT INTO settings VALUES (?, ?, ?)", (k, "string" if isinstance(v, str) else "integer", v))
    con.commit()
    con.close()


class Flow:
    """A launch that writes progress: how to set it up, run it, and judge what a kill left."""

    def __init__(self, name, scene, frames, store=None, points=(), relaunch=False):
        self.name, self.scene, self.frames, self.store, self.points, self.relaunch = (
            name, scene, frames, store, points, relaunch)

    def prepare(self, base):
        data = os.path.join(base, "data")
        shutil.rmtree(data, ignore_errors=True)
        if self.store is not None:
            make_store(data, self.store)
        else:
            os.makedirs(data)
        return data

    def command(self, game, base, data):
        cmd = [game, "--headless", "--dt", "0.0166667", "--frames", str(self.frames), "--scene", self.scene,
               "--data-dir", data, *SCREEN]
        if self.points:
            inp = os.path.join(base, "input.txt")
            taps(inp, 5, self.points)
            cmd += ["--input", inp]
        return cmd


def flows(purchases, prices):
    day = {**PROGRESS, "TotalEarnedCoins": 7000, "LastYear": 0, "LastDay": 0}
    shop = {**PROGRESS, "TotalEarnedCoins": 50000, "LastYear": 9999}
    # Shop: open the magnet page, then buy the pack of 5 and close the box, again and again.
    shop_taps = [(348, 1106)] + [(348, 307), (1024, 768)] * purchases
    # Equipment (boards): step right onto the next board, unlock it, close the box.
    equip_taps = [(1946, 768), (1024, 276), (1024, 768)] * purchases
    return [
        Flow("first launch", "menu", 3, relaunch=True),
        Flow("daily grant", "menu", 3, store=day, relaunch=True),
        Flow("shop purchase", "shop", 15 + 10 * purchases, store=shop, points=shop_taps),
        Flow("equipment purchase", "equipment-board", 15 + 15 * purchases, store=shop, points=equip_taps),
    ]


def judge(flow, rows, prices, purchases):
    """What is wrong with the state a kill left (empty when it is consistent)."""
    get = lambda k: rows.get(k, 0) or 0
    if flow.name == "first launch":
        if get("FirstLaunch") and (get("Ball_1") != 1 or get("Board_1") != 1 or get("TotalEarnedCoins") < 5000):
            return f"first launch marked done without its grant: {rows}"
        if not get("FirstLaunch") and any(get(k) for k in ("Ball_1", "Board_1", "TotalEarnedCoins")):
            return f"part of the first-launch grant without its marker: {rows}"
    if flow.name == "daily grant":
        paid = get("TotalEarnedCoins") - 7000
        if (paid, get("LastYear") > 0) not in ((0, False), (100000, True)):
            return f"daily grant and its day apart: coins {get('TotalEarnedCoins')}, LastYear {get('LastYear')}"
    if flow.name == "shop purchase":
        spent = 50000 - get("TotalEarnedCoins")
        packs = spent // prices["magnets5"]
        if spent % prices["magnets5"] or packs > purchases or get("TotalEarnedMagnets") != 3 + 5 * packs:
            return f"magnets {get('TotalEarnedMagnets')} and coins {get('TotalEarnedCoins')} disagree"
    if flow.name == "equipment purchase":
        owned = [b for b in range(2, 12) if get(f"Board_{b}")]
        cost = sum(prices[f"Board_{b}"] for b in owned)
        if get("TotalEarnedCoins") != 50000 - cost:
            return f"boards {owned} and coins {get('TotalEarnedCoins')} disagree"
        if get("SelectedBoard") not in [1] + owned:
            return f"board {get('SelectedBoard')} selected but not owned ({owned})"
    return ""


def count_writes(game, flow, base):
    """The store writes (pwrite64) of one unbroken run, all on the main thread, and its end state."""
    data = flow.prepare(base)
    log = os.path.join(base, "strace.txt")
    subprocess.run(["strace", "-f", "-qq", "-o", log, "-e", "trace=pwrite64",
                    *flow.command(game, base, data)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
    per_thread = {}
    with open(log) as f:
        for line in f:
            if "pwrite64(" in line:
                pid = line.split()[0]
                per_thread[pid] = per_thread.get(pid, 0) + 1
    _, rows = stored(os.path.join(data, "settings.db"))
    return per_thread, rows


def kill_at(job):
    game, flow, n, base, prices, purchases, reference = job
    base = os.path.join(base, f"n{n}")
    os.makedirs(base, exist_ok=True)
    data = flow.prepare(base)
    cmd = ["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=pwrite64",
           "-e", f"inject=pwrite64:signal=SIGKILL:when={n}", *flow.command(game, base, data)]
    res = {"tried": 1, "killed": 0, "hung": 0, "lost": 0, "corrupt": 0, "problems": []}
    where = f"{flow.name}, killed at write {n}"
    try:
        p = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=120)
    except subprocess.TimeoutExpired:
        res["hung"] += 1
        res["problems"].append(f"{where}: hung")
        return res
    if p.returncode == 0:
        res["problems"].append(f"{where}: the run was not killed (fewer writes than counted)")
    else:
        res["killed"] += 1
    if any(".corrupt-" in name for name in os.listdir(data)):
        res["corrupt"] += 1
        res["problems"].append(f"{where}: a store was set aside as corrupt")
    db = os.path.join(data, "settings.db")
    if os.path.exists(db):
        ok, rows = stored(db)
        if not ok:
            res["corrupt"] += 1
            res["problems"].append(f"{where}: integrity check failed")
            return res
        wrong = judge(flow, rows, prices, purchases)
        if wrong:
            res["lost"] += 1
            res["problems"].append(f"{where}: {wrong}")
    if flow.relaunch:
        # The next launch must finish the job exactly as an unbroken launch does.
        subprocess.run(flow.command(game, base, data), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=120)
        _, rows = stored(db)
        after = {k: rows.get(k) for k in GRANT_KEYS}
        if after != reference:
            res["lost"] += 1
            res["problems"].append(f"{where}: the next launch ends with {after}, an unbroken one with {reference}")
    shutil.rmtree(base, ignore_errors=True)
    return res


def every_write(game, out, purchases, workers, prices):
    jobs, total = [], {"tried": 0, "killed": 0, "hung": 0, "lost": 0, "corrupt": 0, "problems": []}
    for i, flow in enumerate(flows(purchases, prices)):
        base = os.path.join(out, f"flow{i}")
        shutil.rmtree(base, ignore_errors=True)
        os.makedirs(base)
        per_thread, rows = count_writes(game, flow, base)
        writes = max(per_thread.values(), default=0)
        if len(per_thread) != 1 or writes == 0:
            total["problems"].append(f"{flow.name}: store writes on {len(per_thread)} threads: {per_thread}")
        reference = {k: rows.get(k) for k in GRANT_KEYS}
        if judge(flow, rows, prices, purchases):
            total["problems"].append(f"{flow.name}: an unbroken run ends inconsistent: {rows}")
        print(f"  {flow.name}: {writes} store writes", flush=True)
        jobs += [(game, flow, n, base, prices, purchases, reference) for n in range(1, writes + 1)]
    with multiprocessing.Pool(workers) as pool:
        for r in pool.imap_unordered(kill_at, jobs):
            for k in ("tried", "killed", "hung", "lost", "corrupt"):
                total[k] += r[k]
            total["problems"] += r["problems"]
    return total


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
    ap.add_argument("--purchases", type=int, default=2, help="purchases in each purchase flow")
    ap.add_argument("--workers", type=int, default=4)
    ap.add_argument("--out", default="/tmp/zorvane-crash")
    a = ap.parse_args()
    started = time.time()
    os.makedirs(a.out, exist_ok=True)
    os.environ.setdefault("SDL_VIDEODRIVER", "offscreen")
    os.environ.setdefault("SDL_AUDIODRIVER", "dummy")
    game = os.path.abspath(a.game)
    assets = os.environ.get("ZORVANE_ASSET_DIR") or os.path.join(os.path.dirname(game), "assets")
    with open(os.path.join(assets, "inventory.json")) as f:
        prices = json.load(f)
    print(f"crash consistency: a kill at every store write, {a.purchases} purchases a flow, {a.workers} workers",
          flush=True)
    total = every_write(game, a.out, a.purchases, a.workers, prices)
    problems = total["problems"]
    print(f"kills: tried {total['tried']}, killed {total['killed']}, hung {total['hung']}, "
          f"corrupt {total['corrupt']}, inconsistent {total['lost']}")
    for name, fn in (("full disk", full_disk), ("read-only folder", read_only)):
        r = fn(game, a.out)
        problems += r.get("problems", [])
        print(f"{name}: {r.get('note') or 'tried %d, crashed %d, hung %d, lost %d' % (r['tried'], r['crashed'], r['hung'], r['lost'])}")
    for p in problems[:30]:
        print("  " + p)
    print(f"crash consistency: {time.time() - started:.0f} s")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
