#!/usr/bin/env python3
"""The web build in a real headless Chromium, driven over the DevTools protocol.

1. Route: on a fresh profile in a 390 x 844 touch screen at device pixel ratio 3, the splash, the
   menu, the tutorial played with touches (two fingers at once where it asks for both halves), a
   game lost ball by ball, Home, the power-up shop and its 5-magnet pack, a board bought and chosen
   in the equipment scene, and a game on it, hidden and shown again (the game and its music pause
   and go on). Every touch is a real touch event of the browser.
2. Progress: a reload and then a browser restart on the same profile find the coins, magnets and
   board as they were; "Yes" on the exit alert leaves a live page; a damaged store in the
   browser's storage gets the desktop's recovery; after one visit the game starts with the server
   gone (the service worker's copy).
3. Pictures: the menu, the shop and a game frame drawn by the page (1024 x 768, fixed frame time)
   against the native headless build's picture of the same scene and frame.

Prints one line per check and closes with 'N passed, N failed'; exits non-zero on any failure.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import traceback
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import cdp  # noqa: E402
import pictures  # noqa: E402
import serve  # noqa: E402

# The same start as the desktop whole-loop test: the first-launch grant taken as done, coins given,
# no daily box over the scenes.
GIVEN_COINS = 30000
START_SETTINGS = ["LastYear=9999", "FirstLaunch=1", "Ball_1=1", "Board_1=1", f"TotalEarnedCoins={GIVEN_COINS}"]
BOARD = 5
DESIGN_WIDTH = 2048


class Failed(AssertionError):
    pass


def page_url(port, args=(), extra=""):
    query = urllib.parse.urlencode([("arg", a) for a in args])
    return f"http://127.0.0.1:{port}/index.html" + ("?" + query if query else "") + extra


def settings_args(settings):
    out = []
    for s in settings:
        out += ["--set", s]
    return out


class Game:
    """The page's game, seen through the probe and played through touch events."""

    def __init__(self, page):
        self.page = page

    def started(self, timeout=60):
        self.page.wait_for("window.zorvanePageState && window.zorvanePageState.started", timeout, "the first frame")

    def probe(self, *buttons):
        text = self.page.evaluate("JSON.stringify({css: [innerWidth, innerHeight], p: JSON.parse(Module.ccall("
                                  f"'zorvane_web_probe', 'string', ['string'], [{json.dumps('|'.join(buttons))}]))}})")
        data = json.loads(text)
        probe = data["p"]
        probe["css"] = data["css"]
        return probe

    @staticmethod
    def to_css(probe, px, py):
        ratio = probe["css"][0] / probe["frameSize"][0]
        return px * ratio, py * ratio

    def design_to_css(self, probe, x, y):
        m = probe["map"]
        px = m[0] + (x - m[6]) * m[2] / m[4]
        py = m[8] - m[1] - (y - m[7]) * m[3] / m[5]
        return self.to_css(probe, px, py)

    def wait(self, test, timeout, what, poll=0.1, buttons=()):
        deadline = time.time() + timeout
        probe = None
        while time.time() < deadline:
            probe = self.probe(*buttons)
            if test(probe):
                return probe
            self.page.pump(poll)
        raise Failed(f"timed out after {timeout} s waiting for {what}; last state: layer {probe and probe['layer']}, "
                     f"game {probe and probe['game']}, box {probe and probe['boxShown']!r}\n" +
                     "\n".join(self.page.console[-15:]))

    def layer(self, name, timeout=15):
        return self.wait(lambda p: p["layer"] == name, timeout, f"the {name} scene")

    def press(self, button, timeout=5, settle=0.3):
        """Taps a named button ('parent/name' for one under a named parent) at its centre."""
        probe = self.wait(lambda p: button in p["buttons"], timeout, f"button {button}", buttons=(button,))
        x, y = self.to_css(probe, *probe["buttons"][button])
        self.page.tap(x, y, finger=1)
        self.page.pump(settle)

    def tap_design(self, x, y, settle=0.3):
        probe = self.probe()
        self.page.tap(*self.design_to_css(probe, x, y), finger=2)
        self.page.pump(settle)

    def hold(self, left, right, seconds):
        probe = self.probe()
        points = []
        if left:
            points.append(self.design_to_css(probe, 0.25 * DESIGN_WIDTH, 700) + (11,))
        if right:
            points.append(self.design_to_css(probe, 0.75 * DESIGN_WIDTH, 700) + (12,))
        self.page.touch("touchStart", points)
        self.page.pump(seconds)
        self.page.touch("touchEnd", [])
        self.page.pump(0.1)

    def settings(self):
        return self.probe()["settings"]

    def wait_saved(self):
        """Until the page's copy to IndexedDB has run after the last write."""
        self.page.pump(0.6)
        self.page.wait_for("!window.zorvanePageState.syncing()", 10, "the progress copy to IndexedDB")


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def run(self, name, fn):
        start = time.time()
        try:
            fn()
            self.passed += 1
            print(f"PASS {name} ({time.time() - start:.1f} s)", flush=True)
            return True
        except Exception as e:
            self.failed += 1
            print(f"FAIL {name} ({time.time() - start:.1f} s): {e}", flush=True)
            if not isinstance(e, (Failed, cdp.CdpError)):
                traceback.print_exc()
            return False


def expect(condition, message):
    if not condition:
        raise Failed(message)


def inventory_prices(asset_dir):
    with open(os.path.join(asset_dir, "inventory.json")) as f:
        data = json.load(f)
    return data["magnets5"], data[f"Board_{BOARD}"]


def lose_ball(game, life, seconds=90):
    """Holds one half until the ball rolls off. In real time the board can end up pinned to a wall
    with the ball bouncing on it for good: every few seconds the other half takes over."""
    page = game.page
    deadline = time.time() + seconds
    side = 0.25
    while True:
        probe = game.probe()
        page.touch("touchStart", [game.design_to_css(probe, side * DESIGN_WIDTH, 700) + (11,)])
        try:
            game.wait(lambda p: p["game"]["lives"] < life, min(6, max(0.5, deadline - time.time())), "a lost ball")
            page.touch("touchEnd", [])
            page.pump(0.1)
            return
        except Failed:
            page.touch("touchEnd", [])
            if time.time() >= deadline:
                raise Failed(f"ball {4 - life} was not lost in {seconds} s of holding one half")
            page.pump(0.3)
            side = 1 - side


def lose_every_ball(game, menu_seconds=10):
    """Loses the three balls one by one (a tap goes on after each) and waits for the game-over menu."""
    for life in (3, 2, 1):
        lose_ball(game, life)
        if game.probe()["game"]["message"] == "Touch to Continue":
            game.tap_design(100, 100)
    game.wait(lambda p: p["game"]["stopped"], 10, "the game over")
    game.wait(lambda p: "gameOverMenu/home" in p["buttons"], menu_seconds, "the game-over menu",
              buttons=("gameOverMenu/home",))


def set_visibility(page, state):
    """The page as hidden or shown (a tab switched away, a phone locked): what the browser reports."""
    page.evaluate("Object.defineProperty(document, 'visibilityState', {configurable: true, get: function () { "
                  f"return '{state}'; }}}}); document.dispatchEvent(new Event('visibilitychange')); true")


def hide_and_show(game):
    """A hidden page pauses the game and its music as a phone's background does; shown, both go on."""
    page = game.page
    before = game.probe()
    expect(before["animating"] and before["music"], f"the game is not running with music: {before['animating']}, "
           f"{before['music']}")
    set_visibility(page, "hidden")
    hidden = game.probe()
    expect(not hidden["animating"] and not hidden["music"], "hiding the page left the game or the music running")
    set_visibility(page, "visible")
    game.wait(lambda p: p["animating"] and p["music"], 3, "the game and the music after the page shows again")


def play_route(game, prices, kept):
    """The desktop whole-loop route, with touches. Fills `kept` with what must survive."""
    page = game.page
    pack_price, board_price = prices
    game.started()
    first = game.probe()
    expect(first["layer"] in ("Splash", "MenuScene"), f"the game opened on {first['layer']}, not the splash")
    game.layer("MenuScene", 20)
    game.press("Play.PNG")
    # Browsers allow sound from the first gesture on: SDL resumes its audio context on it. (Headless
    # Chromium lets a page start sound without one, so only "playing by now" is checked.)
    audio = "Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'"
    page.wait_for(f"({audio}) === 'running'", 5, "the sound to play after the first tap")
    tutorial = game.wait(lambda p: p["game"] and p["game"]["playable"], 15, "a playable tutorial game")
    expect(tutorial["game"]["tutorial"], "the first game is not the tutorial")
    game.wait(lambda p: p["game"]["step"] == 1 and p["game"]["hand"], 6, "the tutorial's first hint")
    game.hold(True, False, 2.0)
    expect(game.probe()["game"]["step"] == 2, "holding the left half did not pass tutorial step 1")
    game.hold(False, True, 2.0)
    expect(game.probe()["game"]["step"] == 3, "holding the right half did not pass tutorial step 2")
    game.hold(True, True, 3.5)  # two fingers at once
    expect(game.probe()["game"]["step"] == 4, "holding both halves did not pass tutorial step 3")
    game.press("magnetButton", settle=0.1)
    game.wait(lambda p: p["game"]["step"] == 5, 10, "tutorial step 5 (after the magnet)")
    game.press("tezzButton", settle=0.1)
    game.wait(lambda p: p["game"]["step"] == 6, 35, "tutorial step 6 (after the boost)")
    game.tap_design(DESIGN_WIDTH / 2, 300)
    game.wait(lambda p: p["settings"].get("FirstGame") == 1, 5, "FirstGame stored after the tutorial")

    play = game.wait(lambda p: p["game"] and p["game"]["playable"] and not p["game"]["tutorial"], 15,
                     "the real game after the tutorial")
    lose_every_ball(game)
    page.pump(0.5)
    game.press("gameOverMenu/home")
    game.layer("MenuScene")
    del play

    after_play = game.settings()
    coins, magnets = after_play["TotalEarnedCoins"], after_play.get("TotalEarnedMagnets", 0)
    expect(coins >= GIVEN_COINS, f"coins went down in play: {coins}")
    game.press("Powerups.PNG")
    game.layer("Inventory")
    game.press("Magnet")
    game.press("magnets5")
    s = game.wait(lambda p: p["settings"].get("TotalEarnedMagnets", 0) == magnets + 5, 5, "the 5-magnet pack bought")
    expect(s["settings"]["TotalEarnedCoins"] == coins - pack_price,
           f"the pack cost {coins - s['settings']['TotalEarnedCoins']} coins, not {pack_price}")
    page.pump(0.4)
    game.tap_design(DESIGN_WIDTH / 2, 1000)  # closes the "Success" box
    game.press("back")
    game.press("back")
    game.layer("MenuScene")

    game.press("Board.PNG")
    game.layer("EquipmentUpgrade")
    for _ in range(1, BOARD):
        game.press("right")
    game.press("unlock")
    s = game.wait(lambda p: p["settings"].get(f"Board_{BOARD}") == 1, 5, f"board {BOARD} bought")
    expect(s["settings"]["TotalEarnedCoins"] == coins - pack_price - board_price,
           f"coins after the board: {s['settings']['TotalEarnedCoins']}, not {coins - pack_price - board_price}")
    expect(s["settings"].get("SelectedBoard") == BOARD, f"the bought board is not chosen: {s['settings'].get('SelectedBoard')}")
    page.pump(0.4)
    game.tap_design(DESIGN_WIDTH / 2, 1000)
    game.press("back")
    game.layer("MenuScene")

    game.press("Play.PNG")
    g = game.wait(lambda p: p["game"] and p["game"]["playable"], 15, "a game on the new board")["game"]
    expect(not g["tutorial"], "the tutorial came back")
    expect(g["board"] == BOARD and f"Board_{BOARD}_" in g["boardFrame"], f"the game rides {g['boardFrame']}, not board {BOARD}")
    expect(g["magnets"] == magnets + 5, f"the game has {g['magnets']} magnets, not {magnets + 5}")
    game.hold(True, False, 1.0)
    hide_and_show(game)
    final = game.settings()
    kept.update({k: final.get(k) for k in ("TotalEarnedCoins", "TotalEarnedMagnets", f"Board_{BOARD}", "SelectedBoard",
                                           "FirstGame")})
    game.wait_saved()


def check_kept(game, kept, how):
    game.started()
    game.layer("MenuScene", 20)
    now = game.settings()
    lost = {k: (v, now.get(k)) for k, v in kept.items() if now.get(k) != v}
    expect(not lost, f"after {how} the store differs (kept, now): {lost}")


def quit_game(game):
    """Escape (the back key) on the menu, then Yes: the game ends and the page says so and stays alive."""
    page = game.page
    page.key("Escape", "Escape", 27)
    game.press("yes")
    page.wait_for("zorvanePageState.quit", 10, "the game to quit")
    text = page.wait_for("document.getElementById('message').style.display === 'block' && "
                         "document.getElementById('message').textContent", 5, "the closing message")
    expect("Thanks for playing" in text, f"the page shows {text!r} after quitting")
    expect(page.evaluate("1 + 1") == 2, "the page does not answer after quitting")
    page.wait_for("!zorvanePageState.syncing()", 10, "the last copy of the progress")


def corrupt_store(game):
    """Garbage where the store's file is (the game has quit, the file is closed): the next start
    keeps it aside, says so in one line and starts fresh."""
    page = game.page
    page.evaluate("FS.writeFile('/zorvane-data/settings.db', 'a note, not a database: '.repeat(40)); "
                  "zorvanePageState.syncOut(); true")
    page.wait_for("!zorvanePageState.syncing()", 10, "the damaged file copied to IndexedDB")
    page.console.clear()
    page.send("Page.reload")
    game.started()
    game.layer("MenuScene", 30)
    lines = [c for c in page.console if "started a fresh store" in c]
    expect(len(lines) == 1, f"{len(lines)} recovery lines in the log, not one: {page.console[-10:]}")
    kept = page.evaluate("FS.readdir('/zorvane-data').filter(function (n) { return n.indexOf('settings.db.corrupt') === 0; })")
    expect(kept, "the damaged file was not kept aside")
    expect("FirstGame" not in game.settings(), "the fresh store holds old progress")


def offline_start(root, out_dir):
    """After one visit the service worker's copy starts the game with the server gone."""
    server = serve.make_server(root, 0, quiet=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    browser = cdp.Browser(os.path.join(out_dir, "profile-offline"), os.path.join(out_dir, "chromium.log"))
    page = browser.start()
    try:
        page.emulate(390, 844, 3.0, mobile=True, touch=True)
        page.navigate(page_url(server.server_address[1]))
        game = Game(page)
        game.started()
        page.wait_for("navigator.serviceWorker.controller !== null", 20, "the offline copy to take over")
        page.wait_for("caches.keys().then(function (k) { return k.length > 0; })", 20, "the offline cache")
        page.pump(2)
        server.shutdown()
        server.server_close()
        page.send("Page.reload")
        page.pump(0.5)
        game.started()
        game.layer("MenuScene", 20)
        expect(page.evaluate("FS.analyzePath('/assets/Game 1-3.mp3').exists"), "the theme music is missing offline")
    finally:
        browser.stop()


def picture_check(args, port, out_dir, scene, frames):
    """The page's frame `frames` of `scene` against the native headless picture of it."""
    native = os.path.join(out_dir, f"native-{scene}.png")
    web = os.path.join(out_dir, f"web-{scene}.png")
    data = tempfile.mkdtemp(prefix="zorvane-native-")
    try:
        cmd = [args.game, "--headless", "--window", "1024x768", "--scene", scene, "--dt", "0.0166667",
               "--frames", str(frames), "--data-dir", data, "--screenshot", native] + settings_args(START_SETTINGS)
        run = subprocess.run(cmd, capture_output=True, text=True, timeout=120,
                             env=dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy"))
        expect(run.returncode == 0 and os.path.exists(native), f"native screenshot failed: {run.stderr[-400:]}")
    finally:
        shutil.rmtree(data, ignore_errors=True)
    browser = cdp.Browser(os.path.join(out_dir, f"profile-pictures-{scene}"), os.path.join(out_dir, "chromium.log"))
    page = browser.start()
    try:
        page.emulate(1024, 768, 1.0, mobile=False, touch=False)
        urlargs = ["--scene", scene, "--dt", "0.0166667", "--frames", str(frames)] + settings_args(START_SETTINGS)
        page.navigate(page_url(port, urlargs, "&no-sw"))
        page.wait_for(f"window.zorvanePageState && window.zorvanePageState.framesDone >= {frames}", 90,
                      f"frame {frames} of {scene}")
        page.evaluate("document.getElementById('fullscreen').style.display = 'none'")  # page, not game
        page.pump(0.3)
        page.screenshot(web)
    finally:
        browser.stop()
    result = pictures.compare(native, web, os.path.join(out_dir, f"diff-{scene}.png"))
    print(f"     {scene}: {result}", flush=True)
    expect(result.ok, f"{scene}: the browser's picture differs from the native one ({result}); see {out_dir}")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--root", default="build-web")
    ap.add_argument("--game", default="build/zorvane", help="the native binary (pictures to compare with)")
    ap.add_argument("--assets", default="", help="generated assets (prices); default: beside the game")
    ap.add_argument("--out", default="build-web-obj/test")
    ap.add_argument("--skip-route", action="store_true")
    ap.add_argument("--skip-pictures", action="store_true")
    args = ap.parse_args()
    assets = args.assets or os.path.join(os.path.dirname(os.path.abspath(args.game)), "assets")
    shutil.rmtree(args.out, ignore_errors=True)
    os.makedirs(args.out)
    server = serve.make_server(args.root, 0, quiet=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    port = server.server_address[1]
    checks = Checks()
    started = time.time()

    if not args.skip_route:
        profile = os.path.join(args.out, "profile-phone")
        log = os.path.join(args.out, "chromium.log")
        browser = cdp.Browser(profile, log)
        kept = {}
        try:
            page = browser.start()
            page.emulate(390, 844, 3.0, mobile=True, touch=True)
            page.navigate(page_url(port, settings_args(START_SETTINGS)))
            game = Game(page)
            routed = checks.run("route: splash, menu, tutorial by touch, a lost game, shop, board, play on it",
                                lambda: play_route(game, inventory_prices(assets), kept))
            page.screenshot(os.path.join(args.out, "phone-portrait-game.png"))
            with open(os.path.join(args.out, "console-route.txt"), "w") as f:
                f.write("\n".join(page.console) + "\n")
            if routed:
                def reload():
                    page.send("Page.reload", ignoreCache=False)
                    page.pump(0.5)
                    check_kept(game, kept, "a reload")
                checks.run("progress kept over a reload", reload)
            browser.stop()
            if routed:
                restarted = {}

                def restart():
                    page2 = browser.start()
                    page2.emulate(390, 844, 3.0, mobile=True, touch=True)
                    page2.navigate(page_url(port))
                    restarted["game"] = Game(page2)
                    check_kept(restarted["game"], kept, "a browser restart")
                if checks.run("progress kept over a browser restart", restart):
                    if checks.run("the exit alert's Yes leaves a live page", lambda: quit_game(restarted["game"])):
                        checks.run("damaged stored progress: kept aside, one line, a fresh start",
                                   lambda: corrupt_store(restarted["game"]))
        finally:
            browser.stop()

    if not args.skip_route:
        checks.run("a second start with the server gone (the offline copy)", lambda: offline_start(args.root, args.out))

    if not args.skip_pictures:
        for scene, frames in (("menu", 150), ("shop", 120), ("game", 240)):
            checks.run(f"picture of {scene} matches the native build",
                       lambda s=scene, f=frames: picture_check(args, port, args.out, s, f))

    server.shutdown()
    print(f"web-test: {time.time() - started:.0f} s; pictures and logs in {args.out}")
    print(f"{checks.passed} passed, {checks.failed} failed")
    return 0 if checks.failed == 0 and checks.passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
