#!/usr/bin/env python3
"""The web build's score client in a real headless Chromium against the real score server (SQLite).

1. The leaderboard scene shows the server's board: a game recorded by the native headless build and
   accepted by the server is on it, read by the page's fetch across origins (the server allows the
   page's origin and no other).
2. A game played to its end in the page is sent; the server answers it (a web build's replay is
   refused with its reason, which the game-over page shows) and it leaves the queue.
3. With the server stopped, a finished game is kept: the game-over page says so, the game stays in
   the queue over a reload (the browser's storage), and once the server is back it is sent, once,
   and the queue is empty.

Prints one line per check and closes with 'N passed, N failed'; exits non-zero on any failure.
"""
import argparse
import base64
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import cdp  # noqa: E402
import serve  # noqa: E402
from web_test import Checks, Failed, Game, expect, lose_every_ball, page_url, settings_args  # noqa: E402

REPO = os.path.dirname(os.path.dirname(HERE))
START_SETTINGS = ["LastYear=9999", "FirstLaunch=1", "FirstGame=1", "PlayerName=WebAda"]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class ScoreServer:
    """The real zorvane-scores on a SQLite file of a temporary folder (as `nobody` when root)."""

    def __init__(self, build, folder, port, origin):
        self.build, self.folder, self.port, self.origin = build, folder, port, origin
        self.process = None

    def start(self):
        args = [os.path.join(self.build, "zorvane-scores"), "--listen", f"127.0.0.1:{self.port}",
                "--store", "sqlite:" + os.path.join(self.folder, "scores.db"),
                "--checker", os.path.join(self.build, "zorvane-replay-check"),
                "--assets", os.path.join(self.build, "assets"), "--allow-origin", self.origin]
        if os.geteuid() == 0:
            args += ["--user", "nobody"]
        log = open(os.path.join(self.folder, "server.log"), "a")
        self.process = subprocess.Popen(args, stdout=log, stderr=subprocess.STDOUT)
        deadline = time.time() + 20
        while time.time() < deadline:
            try:
                with urllib.request.urlopen(f"http://127.0.0.1:{self.port}/v1/health", timeout=2) as r:
                    if r.status == 200:
                        return
            except OSError:
                time.sleep(0.2)
        raise Failed("the score server did not start:\n" + self.log())

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            self.process.wait(20)
        self.process = None

    def log(self):
        with open(os.path.join(self.folder, "server.log")) as f:
            return f.read()[-3000:]


def native_game(build, folder):
    """A game of the native headless build (the scripted round) and its score, as the checker plays it."""
    data = os.path.join(folder, "native-data")
    replay = os.path.join(folder, "native.replay")
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    subprocess.run([os.path.join(build, "zorvane"), "--headless", "--dt", "0.0166667", "--frames", "2650",
                    "--scene", "game", "--set", "LastYear=9999", "--set", "FirstGame=1",
                    "--input", os.path.join(REPO, "tests/fixtures/game/scripted/full-round.txt"),
                    "--replay-out", replay, "--data-dir", data], check=True, env=env, cwd=folder,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=240)
    with open(replay, "rb") as f:
        checked = subprocess.run([os.path.join(build, "zorvane-replay-check"), "--assets",
                                  os.path.join(build, "assets")], stdin=f, capture_output=True, env=env, timeout=120)
    verdict = json.loads(checked.stdout.decode().strip().splitlines()[-1])
    expect(verdict.get("verdict") == "accepted", f"the native game does not check: {verdict}")
    with open(replay, "rb") as f:
        return f.read(), verdict["score"]


def submit(port, name, score, replay):
    body = json.dumps({"name": name, "score": score, "replay": base64.b64encode(replay).decode()}).encode()
    request = urllib.request.Request(f"http://127.0.0.1:{port}/v1/scores", body, {"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=60) as r:
        return json.loads(r.read())


def scores_probe(game):
    return json.loads(game.page.evaluate("Module.ccall('zorvane_web_scores_probe', 'string', [], [])"))


def wait_scores(game, test, timeout, what):
    deadline = time.time() + timeout
    probe = None
    while time.time() < deadline:
        probe = scores_probe(game)
        if test(probe):
            return probe
        game.page.pump(0.2)
    raise Failed(f"timed out after {timeout} s waiting for {what}; last: {probe}\n" + "\n".join(game.page.console[-15:]))


def play_to_game_over(game):
    game.press("Play.PNG")
    game.wait(lambda p: p["game"] and p["game"]["playable"], 20, "a playable game")
    lose_every_ball(game, menu_seconds=15)


def refusals(game):
    return [line for line in game.page.console if "the score server refused a game" in line]


def board_shows_the_server(game, native_score):
    game.started()
    game.layer("MenuScene", 20)
    expect(scores_probe(game)["server"], "the page's game has no score server")
    game.press("leaderboard")
    game.layer("LeaderboardScene")
    probe = wait_scores(game, lambda p: p["topRows"] and "Desk" in p["topRows"], 15, "the server's top rows")
    expect(str(native_score) in probe["topRows"], f"the top rows lack the native game's score: {probe['topRows']!r}")
    expect(probe["status"] == "", f"the board says it is offline: {probe['status']!r}")
    game.page.pump(0.3)
    game.page.screenshot(os.path.join(game.out, "leaderboard.png"))
    game.press("back")
    game.layer("MenuScene")


def a_game_is_answered(game):
    play_to_game_over(game)
    probe = wait_scores(game, lambda p: p["onlineStanding"] and not p["onlineStanding"].startswith("Sending"), 60,
                        "the server's answer on the game-over page")
    expect(probe["onlineStanding"].startswith("Not on the leaderboard: the replay comes from another build"),
           f"the game-over page says {probe['onlineStanding']!r}")
    expect(probe["queued"] == 0, f"{probe['queued']} games still queued after the answer")
    game.page.pump(0.3)
    game.page.screenshot(os.path.join(game.out, "game-over-answered.png"))
    expect(len(refusals(game)) == 1, f"{len(refusals(game))} answers logged, not one")
    expect("another build (web-" in refusals(game)[0], f"the log's reason: {refusals(game)[0]!r}")
    game.press("gameOverMenu/home")
    game.layer("MenuScene")


def kept_offline_and_sent_once(game, server):
    server.stop()
    play_to_game_over(game)
    probe = wait_scores(game, lambda p: p["onlineStanding"] and p["onlineStanding"].startswith("Saved"), 30,
                        "the game-over page to say the game is kept")
    expect(probe["queued"] == 1, f"{probe['queued']} games queued, not 1")
    game.page.screenshot(os.path.join(game.out, "game-over-kept.png"))
    game.press("gameOverMenu/home")
    game.wait_saved()
    game.page.send("Page.reload", ignoreCache=False)
    game.page.pump(1.0)
    game.started()
    game.layer("MenuScene", 20)
    expect(scores_probe(game)["queued"] == 1, "the queued game did not survive the reload")
    before = len(refusals(game))
    server.start()
    # The client tries again on its own (5 s, then doubling): the game goes, once.
    wait_scores(game, lambda p: p["queued"] == 0, 40, "the kept game to be sent")
    game.page.pump(12)
    expect(len(refusals(game)) - before == 1, f"the kept game was answered {len(refusals(game)) - before} times")
    expect(scores_probe(game)["queued"] == 0, "the queue filled again")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--root", default="build-web")
    ap.add_argument("--build", default="build", help="the native build (server, checker, game, assets)")
    ap.add_argument("--out", default="build-web-obj/test-scores")
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    shutil.rmtree(args.out, ignore_errors=True)
    os.makedirs(args.out)
    folder = tempfile.mkdtemp(prefix="zorvane-web-scores-")
    os.chmod(folder, 0o777)  # the server's user writes its store here
    site = serve.make_server(args.root, 0, quiet=True)
    threading.Thread(target=site.serve_forever, daemon=True).start()
    port = site.server_address[1]
    server = ScoreServer(build, folder, free_port(), f"http://127.0.0.1:{port}")
    checks = Checks()
    started = time.time()
    browser = cdp.Browser(os.path.join(args.out, "profile"), os.path.join(args.out, "chromium.log"))
    try:
        server.start()
        replay, native_score = native_game(build, folder)
        answer = submit(server.port, "Desk", native_score, replay)
        expect(answer.get("accepted"), f"the native game was not accepted: {answer}")
        page = browser.start()
        page.emulate(1024, 768, 1.0, mobile=False, touch=True)
        page.navigate(page_url(port, ["--scores-url", f"http://127.0.0.1:{server.port}"] +
                               settings_args(START_SETTINGS)))
        game = Game(page)
        game.out = args.out
        if checks.run("the leaderboard scene shows the server's board", lambda: board_shows_the_server(game, native_score)):
            if checks.run("a finished game is sent and its answer shown on the game-over page",
                          lambda: a_game_is_answered(game)):
                checks.run("offline: the game is kept over a reload and sent once the server is back",
                           lambda: kept_offline_and_sent_once(game, server))
        with open(os.path.join(args.out, "console.txt"), "w") as f:
            f.write("\n".join(page.console) + "\n")
    except Failed as e:
        print(f"FAIL setting up: {e}", flush=True)
        checks.failed += 1
    finally:
        browser.stop()
        shutil.copy(os.path.join(folder, "server.log"), args.out) if os.path.exists(os.path.join(folder, "server.log")) else None
        server.stop()
        site.shutdown()
        shutil.rmtree(folder, ignore_errors=True)
    print(f"web-scores-test: {time.time() - started:.0f} s; logs in {args.out}")
    print(f"{checks.passed} passed, {checks.failed} failed")
    return 0 if checks.failed == 0 and checks.passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
