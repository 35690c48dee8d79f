#!/usr/bin/env python3
"""Figures of the web build, measured in headless Chromium (and the native build beside it).

  sizes      the wasm raw, gzip -9 and brotli -q 11; the packs
  load       a fresh profile in a 390 x 844 touch screen at DPR 3 (the Medium bucket): bytes the
             page downloaded before its first frame and before the menu, the times to both, how
             often the progress bar moved; then a second visit's bytes (the browser's cache)
  frame      gameplay at 1024 x 768 with both halves held, the browser and the native headless
             build interleaved (ROUNDS each): CPU time per frame of the thread that runs the game
             (the renderer's main thread; the native main thread), of the page's animation-frame
             callbacks alone (the browser trace's thread clock), of a page that only clears a WebGL
             canvas, and of all processes (both draw on the CPU here: SwiftShader in the browser's
             GPU process, llvmpipe's threads natively)
  climb      the long climb in the page (4 game frames per animation frame, each timed, not drawn so
             that SwiftShader's waits stay out: the game's own main-thread work, picture decoding
             and uploads included): the worst frame around a theme change against a quiet frame on
             the thread's CPU clock (marks in the browser's trace) and the wall clock, the slowest
             frames split by loader phase, and the game's memory (allocator, wasm memory, texture
             pixels) at each theme change
  profile    (--profile-seconds) WebGL calls per gameplay frame by name and the functions with the
             most time in a sampling profile
  screens    the menu, the shop and play on a 390 x 844 phone (DPR 3), an 844 x 390 one and a
             1280 x 800 desktop window, as PNGs in --out

Writes bench.json in --out and prints a summary.
"""
import argparse
import base64
import gzip
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))
import cdp  # noqa: E402
import serve  # noqa: E402
from web_test import START_SETTINGS, page_url, settings_args  # noqa: E402

CLK_TCK = os.sysconf("SC_CLK_TCK")
# The loader's phases the page times per frame (engine/base/FramePhases.h).
PHASES = ("decode", "upload", "sheets", "delete", "music")


def sizes(root):
    wasm = open(os.path.join(root, "zorvane.wasm"), "rb").read()
    out = {"wasm_mb": len(wasm) / 1e6, "wasm_gzip_mb": len(gzip.compress(wasm, 9)) / 1e6}
    if shutil.which("brotli"):
        out["wasm_brotli_mb"] = len(subprocess.run(["brotli", "-q", "11", "-c"], input=wasm, capture_output=True,
                                                   check=True).stdout) / 1e6
    packs = json.load(open(os.path.join(root, "packs.json")))
    out["packs_mb"] = {k: v["bytes"] / 1e6 for k, v in packs.items()}
    return out


def harvest(page, seen):
    """Adds the page's finished requests to `seen` (request id: bytes on the wire) and forgets the events."""
    for e in page.events:
        if e.get("method") == "Network.loadingFinished":
            seen[e["params"]["requestId"]] = e["params"].get("encodedDataLength", 0)
    page.events.clear()
    return sum(seen.values())


def load(port, out_dir, server):
    browser = cdp.Browser(os.path.join(out_dir, "profile-load"), os.path.join(out_dir, "chromium.log"))
    page = browser.start()
    result = {}
    try:
        page.send("Network.enable")
        page.emulate(390, 844, 3.0, mobile=True, touch=True)
        page.events.clear()
        start = time.time()
        served0 = server.bytes_sent
        page.navigate(page_url(port, settings_args(START_SETTINGS)))
        widths = set()
        seen = {}
        while time.time() - start < 60:
            state = page.evaluate("window.zorvanePageState ? JSON.stringify({s: zorvanePageState.started, "
                                  "w: document.getElementById('fill').style.width}) : null")
            harvest(page, seen)
            if state:
                state = json.loads(state)
                widths.add(state["w"])
                if state["s"]:
                    break
            page.pump(0.03)
        result["first_frame_s"] = page.evaluate("zorvanePageState.menuMs") / 1000
        result["bytes_before_first_frame_mb"] = harvest(page, seen) / 1e6
        result["served_before_first_frame_mb"] = (server.bytes_sent - served0) / 1e6
        result["progress_bar_values"] = len(widths)
        result["bucket"] = page.evaluate("zorvanePageState.bucket")
        while time.time() - start < 60:
            layer = page.evaluate("JSON.parse(Module.ccall('zorvane_web_probe','string',['string'],['']))['layer']")
            harvest(page, seen)
            if layer == "MenuScene":
                break
            page.pump(0.05)
        result["menu_s"] = time.time() - start
        result["bytes_before_menu_mb"] = harvest(page, seen) / 1e6
        # What the server sent (the offline copy's own requests and the music pack included).
        result["served_before_menu_mb"] = (server.bytes_sent - served0) / 1e6
        page.pump(2)  # the offline copy settles
        page.events.clear()
        served1 = server.bytes_sent
        page.navigate(page_url(port))
        again = {}
        served = set()
        while not page.evaluate("window.zorvanePageState && window.zorvanePageState.started"):
            served.update(e["params"]["requestId"] for e in page.events if e.get("method") == "Network.responseReceived"
                          and (e["params"]["response"].get("fromServiceWorker") or
                               e["params"]["response"].get("fromDiskCache")))
            harvest(page, again)
            page.pump(0.05)
        page.pump(0.5)
        served.update(e["params"]["requestId"] for e in page.events if e.get("method") == "Network.responseReceived"
                      and (e["params"]["response"].get("fromServiceWorker") or e["params"]["response"].get("fromDiskCache")))
        harvest(page, again)
        result["second_visit_network_mb"] = sum(v for k, v in again.items() if k not in served) / 1e6
        result["second_visit_served_mb"] = (server.bytes_sent - served1) / 1e6
        result["second_visit_first_frame_s"] = page.evaluate("zorvanePageState.menuMs") / 1000
    finally:
        browser.stop()
    return result


def process_tree_cpu(root_pid):
    """CPU seconds of a process and all its descendants."""
    children = {}
    total = 0.0
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            stat = open(f"/proc/{pid}/stat").read()
        except OSError:
            continue
        fields = stat[stat.rindex(")") + 2:].split()
        children.setdefault(int(fields[1]), []).append((int(pid), (int(fields[11]) + int(fields[12])) / CLK_TCK))
    stack = [root_pid]
    own = {}
    for parent, kids in children.items():
        for pid, cpu in kids:
            own[pid] = cpu
    seen = set()
    while stack:
        pid = stack.pop()
        if pid in seen:
            continue
        seen.add(pid)
        total += own.get(pid, 0.0)
        stack += [k for k, _ in children.get(pid, [])]
    return total


def renderer_main_threads(root_pid):
    """CPU seconds of each renderer process's main thread (the page's JavaScript and wasm run there)."""
    out = {}
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            if b"--type=renderer" not in open(f"/proc/{pid}/cmdline", "rb").read():
                continue
            stat = open(f"/proc/{pid}/task/{pid}/stat").read()
        except OSError:
            continue
        fields = stat[stat.rindex(")") + 2:].split()
        out[int(pid)] = (int(fields[11]) + int(fields[12])) / CLK_TCK
    return out


def open_playable_game(page, port):
    """A 1024x768 touch window on the gameplay scene (past the tutorial), once it can be played."""
    page.emulate(1024, 768, 1.0, mobile=False, touch=True)
    page.navigate(page_url(port, ["--scene", "game"] + settings_args(START_SETTINGS + ["FirstGame=1"]), "&no-sw"))
    page.wait_for("window.zorvanePageState && zorvanePageState.started", 60, "the game")
    page.wait_for("JSON.parse(Module.ccall('zorvane_web_probe','string',['string'],['']))['game'].playable", 30,
                  "a playable game")


def web_frames(port, out_dir, frames):
    browser = cdp.Browser(os.path.join(out_dir, "profile-frame"), os.path.join(out_dir, "chromium.log"))
    page = browser.start()
    try:
        open_playable_game(page, port)
        page.touch("touchStart", [(256, 400, 11), (768, 400, 12)])
        page.pump(1.0)
        f0 = page.evaluate("JSON.parse(Module.ccall('zorvane_web_probe','string',['string'],['']))['frame']")
        start_trace(page)
        cpu0 = process_tree_cpu(browser.proc.pid)
        main0 = renderer_main_threads(browser.proc.pid)
        page.evaluate("window.benchMs = []; (function tick() { benchMs.push(Module._zorvane_web_frame_stats()); "
                      "if (benchMs.length < %d) requestAnimationFrame(tick); })()" % frames)
        page.wait_for(f"benchMs.length >= {frames}", frames / 20 + 30, "the measured frames")
        f1 = page.evaluate("JSON.parse(Module.ccall('zorvane_web_probe','string',['string'],['']))['frame']")
        cpu1 = process_tree_cpu(browser.proc.pid)
        main1 = renderer_main_threads(browser.proc.pid)
        main = page.evaluate("benchMs")
        events = end_trace(page)
        page.touch("touchEnd", [])
    finally:
        browser.stop()
    main_cpu = max((main1[p] - main0.get(p, 0.0) for p in main1), default=0.0)
    # The animation-frame callbacks' CPU (the game's frame with its WebGL calls, and the counting tick).
    callbacks = [e for e in events if e.get("name") == "FireAnimationFrame" and "tdur" in e]
    callback_ms = sum(e["tdur"] for e in callbacks) / 1000
    return {"cpu_ms_per_frame": (cpu1 - cpu0) * 1000 / max(1, f1 - f0), "main_ms_median": statistics.median(main),
            "main_cpu_ms_per_frame": main_cpu * 1000 / max(1, f1 - f0), "frames": f1 - f0,
            "callback_cpu_ms_per_frame": callback_ms / max(1, f1 - f0)}


# A page that only clears a WebGL canvas of the game's kind every animation frame: what the browser's
# main thread spends on a frame of any WebGL page.
FLOOR_PAGE = """<!doctype html><html><head><style>html,body{margin:0;height:100%;overflow:hidden;background:#000}
canvas{position:fixed;left:0;top:0;width:100vw;height:100vh;display:block}</style></head><body><canvas></canvas>
<script>var c = document.querySelector('canvas'); c.width = innerWidth; c.height = innerHeight;
var gl = c.getContext('webgl', {antialias: false, depth: true, stencil: true, alpha: true});
window.floorFrames = 0;
(function tick() { gl.clearColor((floorFrames % 60) / 60, 0, 0, 1); gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
  floorFrames++; requestAnimationFrame(tick); })();</script></body></html>"""


def floor_frames(out_dir, frames):
    """Main-thread CPU per frame of FLOOR_PAGE at 1024 x 768."""
    root = tempfile.mkdtemp(prefix="zorvane-floor-")
    with open(os.path.join(root, "index.html"), "w") as f:
        f.write(FLOOR_PAGE)
    server = serve.make_server(root, 0, quiet=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    browser = cdp.Browser(os.path.join(out_dir, "profile-floor"), os.path.join(out_dir, "chromium.log"))
    page = browser.start()
    try:
        page.emulate(1024, 768, 1.0, mobile=False, touch=True)
        page.navigate(f"http://127.0.0.1:{server.server_address[1]}/index.html")
        page.wait_for("window.floorFrames > 60", 30, "the blank page's frames")
        f0 = page.evaluate("floorFrames")
        main0 = renderer_main_threads(browser.proc.pid)
        page.wait_for(f"floorFrames >= {f0 + frames}", frames / 20 + 30, "the blank page's frames")
        f1 = page.evaluate("floorFrames")
        main1 = renderer_main_threads(browser.proc.pid)
    finally:
        browser.stop()
        server.shutdown()
        shutil.rmtree(root, ignore_errors=True)
    main_cpu = max((main1[p] - main0.get(p, 0.0) for p in main1), default=0.0)
    return {"main_cpu_ms_per_frame": main_cpu * 1000 / max(1, f1 - f0), "frames": f1 - f0}


# Counts the WebGL calls of every frame by name (wraps the canvas context's methods).
COUNT_GL_CALLS = """(function () {
  const gl = Module.canvas.getContext('webgl2') || Module.canvas.getContext('webgl');
  window.glCalls = {}; window.glFrames = 0;
  for (const name in gl) {
    if (typeof gl[name] !== 'function') continue;
    const real = gl[name];
    gl[name] = function () { glCalls[name] = (glCalls[name] || 0) + 1; return real.apply(gl, arguments); };
  }
  (function tick() { glFrames++; requestAnimationFrame(tick); })();
})()"""


def web_profile(port, out_dir, seconds):
    """Where the page's main thread spends a gameplay frame: WebGL calls per frame by name, then the
    functions that take the most time in a sampling profile (wasm names need a build linked with
    --profiling-funcs), and the time per frame in the game against the time in the browser."""
    browser = cdp.Browser(os.path.join(out_dir, "profile-prof"), os.path.join(out_dir, "chromium.log"))
    page = browser.start()
    try:
        open_playable_game(page, port)
        page.touch("touchStart", [(256, 400, 11), (768, 400, 12)])
        page.pump(1.0)
        page.evaluate(COUNT_GL_CALLS)
        page.pump(3.0)
        calls, frames = page.evaluate("[glCalls, glFrames]")
        page.navigate("about:blank")
        open_playable_game(page, port)  # a fresh page without the counting wrappers
        page.touch("touchStart", [(256, 400, 11), (768, 400, 12)])
        page.pump(1.0)
        page.send("Profiler.enable")
        page.send("Profiler.setSamplingInterval", interval=100)
        page.send("Profiler.start")
        page.pump(seconds)
        profile = page.send("Profiler.stop")["profile"]
        page.touch("touchEnd", [])
    finally:
        browser.stop()
    with open(os.path.join(out_dir, "profile.cpuprofile"), "w") as f:
        json.dump(profile, f)
    per_frame = sorted(((n / max(1, frames), k) for k, n in calls.items()), reverse=True)
    print(f"WebGL calls per frame ({frames} frames): {sum(n for n, _ in per_frame):.0f} in all")
    for n, k in per_frame[:25]:
        print(f"  {k:32s} {n:8.1f}")
    nodes = {n["id"]: n for n in profile["nodes"]}
    self_us = {}
    deltas = profile.get("timeDeltas", [])
    for sample, dt in zip(profile["samples"], deltas[1:] + [0]):
        frame = nodes[sample]["callFrame"]
        key = f"{frame['functionName'] or '(anonymous)'} {os.path.basename(frame.get('url', ''))}"
        self_us[key] = self_us.get(key, 0) + dt
    total = sum(self_us.values()) or 1
    busy = total - self_us.get("(idle) ", 0) - self_us.get("(program) ", 0)
    print(f"sampled {total / 1e6:.1f} s, busy {busy / 1e6:.2f} s; top self time:")
    for k, us in sorted(self_us.items(), key=lambda kv: -kv[1])[:40]:
        print(f"  {us / 1e3:9.1f} ms {100 * us / total:5.1f}%  {k}")
    return {"gl_calls_per_frame": dict((k, n) for n, k in per_frame), "self_ms": {k: v / 1e3 for k, v in self_us.items()}}


def native_cpu(game, frames):
    """CPU seconds of one native headless run of the gameplay scene with both halves held."""
    data = tempfile.mkdtemp(prefix="zorvane-bench-")
    script = os.path.join(data, "hold.txt")
    with open(script, "w") as f:
        f.write("2 down 11 512 700\n2 down 12 1536 700\n")
    try:
        cmd = [game, "--headless", "--window", "1024x768", "--scene", "game", "--dt", "0.0166667", "--frames",
               str(frames), "--data-dir", os.path.join(data, "d"), "--input", script] + settings_args(
                   START_SETTINGS + ["FirstGame=1"])
        before = os.times()
        proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                env=dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy"))
        main = 0.0  # the main thread's CPU, read until the process ends (the last few ms are missed)
        while proc.poll() is None:
            try:
                stat = open(f"/proc/{proc.pid}/task/{proc.pid}/stat").read()
                fields = stat[stat.rindex(")") + 2:].split()
                main = (int(fields[11]) + int(fields[12])) / CLK_TCK
            except (OSError, ValueError, IndexError):
                pass
            time.sleep(0.005)
        if proc.returncode != 0:
            raise RuntimeError(f"the native run failed ({proc.returncode}): {' '.join(cmd)}")
        after = os.times()
        return (after.children_user - before.children_user) + (after.children_system - before.children_system), main
    finally:
        shutil.rmtree(data, ignore_errors=True)


def native_frames(game, frames):
    # The difference of a long and a short run leaves out the boot and the intro; the native build runs
    # unthrottled, so its measured stretch is made three times as long to span about as much of the
    # machine's changing load as the browser's frames do.
    measured = 3 * frames
    (short, short_main), (long, long_main) = native_cpu(game, 300), native_cpu(game, 300 + measured)
    return {"cpu_ms_per_frame": (long - short) * 1000 / measured,
            "main_cpu_ms_per_frame": (long_main - short_main) * 1000 / measured}


def start_trace(page):
    """Records the page's timeline (its console.timeStamp marks carry the thread's CPU clock)."""
    page.send("Tracing.start", transferMode="ReturnAsStream",
              traceConfig={"includedCategories": ["devtools.timeline"], "recordMode": "recordUntilFull",
                           "traceBufferSizeInKb": 400 * 1024})


def end_trace(page, timeout=120):
    """The trace's events since start_trace."""
    page.send("Tracing.end")
    deadline = time.time() + timeout
    stream = None
    while stream is None:
        for e in page.events:
            if e.get("method") == "Tracing.tracingComplete":
                stream = e["params"].get("stream")
                break
        if stream is None:
            if time.time() > deadline:
                raise cdp.CdpError("the trace did not complete")
            try:
                page.events.append(page._receive(0.2))
            except Exception:
                pass
    chunks = []
    while True:
        r = page.send("IO.read", handle=stream, size=1 << 22)
        data = r.get("data", "")
        chunks.append(base64.b64decode(data).decode() if r.get("base64Encoded") else data)
        if r.get("eof"):
            break
    page.send("IO.close", handle=stream)
    events = json.loads("".join(chunks))
    return events["traceEvents"] if isinstance(events, dict) else events


def frame_cpu_ms(events, count):
    """CPU milliseconds of each climb frame: the thread clock between its start and end marks (None
    where a mark is missing)."""
    begin, end = {}, {}
    for e in events:
        if e.get("name") != "TimeStamp" or "tts" not in e:
            continue
        message = e.get("args", {}).get("data", {}).get("message", "")
        kind, _, index = message.partition(" ")
        if kind in ("climb", "climb-end") and index.isdigit():
            (begin if kind == "climb" else end)[int(index)] = e["tts"]
    return [(end[i] - begin[i]) / 1000 if i in begin and i in end else None for i in range(count)]


def climb_figures(ms, themes, label):
    """The worst frame around a theme change against the median quiet frame."""
    changes = [i for i in range(1, len(themes)) if themes[i] != themes[i - 1]]
    near = set()
    for c in changes:
        # The next theme's sheets load from one background slot before the change (up to some 800
        # frames), the old ones go a few slots after: all of it counts as the theme change.
        near.update(range(max(0, c - 1000), min(len(ms), c + 900)))
    valid = [i for i in range(len(ms)) if ms[i] is not None]
    quiet = [ms[i] for i in valid if i not in near] or [ms[i] for i in valid]
    worst = max((ms[i] for i in near if ms[i] is not None), default=0.0)
    median = statistics.median(quiet)
    return {f"{label}_quiet_median_ms": median, f"{label}_worst_theme_change_ms": worst,
            f"{label}_worst_over_quiet_ms": worst - median, f"{label}_worst_quiet_ms": max(quiet),
            f"{label}_frames_over_8ms_above_quiet": sum(1 for i in valid if ms[i] > median + 8)}, changes, near


def climb(port, out_dir, seconds, steps=4, draw=False, passes=1):
    browser = cdp.Browser(os.path.join(out_dir, "profile-climb"), os.path.join(out_dir, "chromium.log"))
    page = browser.start()
    try:
        open_playable_game(page, port)
        start_trace(page)
        page.evaluate(f"Module._zorvane_web_start_climb({steps}, {1 if draw else 0}, 1)")
        deadline = time.time() + seconds
        report = None
        while time.time() < deadline:
            page.pump(5)
            report = json.loads(page.evaluate("Module.ccall('zorvane_web_climb_report','string',[],[])"))
            # Whole passes through the ten themes and back into the first.
            if len(report["memory"]) >= 10 * passes + 1:
                break
        page.evaluate("Module._zorvane_web_start_climb(0, 1, 0)")  # stops it (and its marks)
        events = end_trace(page)
        heap = page.send("Runtime.getHeapUsage")
        with open(os.path.join(out_dir, "climb-console.txt"), "w") as f:
            f.write("\n".join(page.console) + "\n")
    finally:
        browser.stop()
    ms, themes = report["ms"], report["theme"]
    cpu = frame_cpu_ms(events, len(ms))
    report["cpu"] = cpu
    with open(os.path.join(out_dir, "climb.json"), "w") as f:
        json.dump(report, f)
    figures, changes, near = climb_figures(ms, themes, "wall")
    figures.update(climb_figures(cpu, themes, "cpu")[0])
    phase_names = [p for p in PHASES if p in report]
    worst_frames = sorted(range(len(ms)), key=lambda i: -(cpu[i] if cpu[i] is not None else ms[i]))[:12]
    for i in worst_frames:
        nearest = min(changes, key=lambda c: abs(c - i)) if changes else 0
        split = ", ".join(f"{p} {report[p][i]:.1f}" for p in phase_names if report[p][i] >= 0.05)
        c = f"{cpu[i]:.1f} ms CPU" if cpu[i] is not None else "CPU unknown"
        print(f"  slow frame {i}: {c}, {ms[i]:.1f} ms wall, {i - nearest:+d} frames from the change to theme "
              f"{themes[nearest]} ({split or 'no loader work'})")
    # Each phase's worst frame near a change (wall milliseconds), and the rest of the frame (the game's own step).
    phase_worst = {p: max((report[p][i] for i in near), default=0.0) for p in phase_names}
    rest = [ms[i] - sum(report[p][i] for p in phase_names) for i in range(len(ms))]
    phase_worst["rest"] = max((rest[i] for i in near), default=0.0)
    phase_worst["rest_quiet"] = max((rest[i] for i in range(len(ms)) if i not in near), default=0.0)
    print("  worst per phase near a change (ms): " + ", ".join(f"{k} {v:.1f}" for k, v in phase_worst.items()))
    figures.update({"frames": len(ms), "frames_with_cpu": sum(1 for c in cpu if c is not None),
                    "themes_passed": len(changes), "phase_worst_ms": phase_worst, "memory": report["memory"],
                    "js_heap_mb": heap.get("usedSize", 0) / 1e6})
    return figures


SCREENS = (("phone-portrait", 390, 844, 3.0, True), ("phone-landscape", 844, 390, 3.0, True),
           ("desktop", 1280, 800, 1.0, False))


def screenshots(port, out_dir):
    """The menu, the shop and play on a portrait and a landscape phone and in a desktop window."""
    made = []
    for name, w, h, dpr, mobile in SCREENS:
        for scene, settle in (("menu", 3), ("shop", 2), ("game", 5)):
            browser = cdp.Browser(os.path.join(out_dir, f"profile-shot-{name}-{scene}"),
                                  os.path.join(out_dir, "chromium.log"))
            page = browser.start()
            try:
                page.emulate(w, h, dpr, mobile=mobile, touch=mobile)
                args = ["--scene", scene] + settings_args(START_SETTINGS + ["FirstGame=1"])
                page.navigate(page_url(port, args, "&no-sw"))
                page.wait_for("window.zorvanePageState && zorvanePageState.started", 60, f"{scene} on {name}")
                page.pump(settle)
                made.append(page.screenshot(os.path.join(out_dir, f"{name}-{scene}.png")))
            finally:
                browser.stop()
    return made


def print_climb(c):
    print(f"climb: {c['frames']} frames, {c['themes_passed']} theme changes; CPU per frame (the thread clock): "
          f"quiet {c['cpu_quiet_median_ms']:.2f} ms, worst at a theme change {c['cpu_worst_theme_change_ms']:.2f} ms "
          f"({c['cpu_worst_over_quiet_ms']:.2f} ms over; worst quiet frame {c['cpu_worst_quiet_ms']:.2f} ms); wall: "
          f"worst at a theme change {c['wall_worst_theme_change_ms']:.2f} ms, worst quiet {c['wall_worst_quiet_ms']:.2f} ms",
          flush=True)
    for m in c["memory"]:
        print(f"  frame {m['frame']:6d} theme {m['theme']:2d}: heap {m['heapMb']:.1f} MB, wasm memory "
              f"{m['wasmMb']:.0f} MB, textures {m['textureMb']:.1f} MB")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--root", default="build-web")
    ap.add_argument("--game", default="build/zorvane")
    ap.add_argument("--out", default="build-web-obj/bench")
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--frames", type=int, default=600)
    ap.add_argument("--climb-seconds", type=float, default=360)
    ap.add_argument("--screenshots-only", action="store_true", help="only the screenshots of SCREENS")
    ap.add_argument("--climb-only", action="store_true", help="only the long climb")
    ap.add_argument("--frame-only", action="store_true", help="only the frame rounds")
    ap.add_argument("--load-only", action="store_true", help="only the sizes and the load")
    ap.add_argument("--profile-seconds", type=float, default=0,
                    help="only a gameplay profile of that many seconds (WebGL calls per frame, top functions)")
    ap.add_argument("--climb-steps", type=int, default=4, help="game frames per animation frame in the climb")
    ap.add_argument("--climb-draw", action="store_true", help="draw the climb's frames (wall times then hold GL waits)")
    ap.add_argument("--climb-passes", type=int, default=1, help="passes through the ten themes")
    args = ap.parse_args()
    shutil.rmtree(args.out, ignore_errors=True)
    os.makedirs(args.out)
    server = serve.make_server(args.root, 0, quiet=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    port = server.server_address[1]

    if args.profile_seconds:
        web_profile(port, args.out, args.profile_seconds)
        return
    if args.climb_only:
        c = climb(port, args.out, args.climb_seconds, args.climb_steps, args.climb_draw, args.climb_passes)
        print(json.dumps({k: v for k, v in c.items() if k != "memory"}))
        print_climb(c)
        return
    if args.screenshots_only:
        print("\n".join(screenshots(port, args.out)))
        return
    figures = {"sizes": sizes(args.root)}
    print("sizes:", json.dumps(figures["sizes"]), flush=True)
    if not args.frame_only:
        figures["load"] = load(port, args.out, server)
        print("load:", json.dumps(figures["load"]), flush=True)
    if args.load_only:
        return
    web, native, floor = [], [], []
    for r in range(args.rounds):
        native.append(native_frames(args.game, args.frames))
        web.append(web_frames(port, args.out, args.frames))
        floor.append(floor_frames(args.out, args.frames))
        print(f"frame round {r + 1}: main thread CPU native {native[-1]['main_cpu_ms_per_frame']:.2f} ms, web "
              f"{web[-1]['main_cpu_ms_per_frame']:.2f} ms (its animation-frame callbacks "
              f"{web[-1]['callback_cpu_ms_per_frame']:.2f} ms; a blank WebGL page {floor[-1]['main_cpu_ms_per_frame']:.2f} ms); "
              f"all processes native {native[-1]['cpu_ms_per_frame']:.2f} ms, web {web[-1]['cpu_ms_per_frame']:.2f} ms "
              f"(SwiftShader draws on the CPU)", flush=True)

    def spread(rows, key):
        values = [x[key] for x in rows]
        return statistics.median(values), min(values), max(values)

    w, n, wa, na = (spread(web, "main_cpu_ms_per_frame"), spread(native, "main_cpu_ms_per_frame"),
                    spread(web, "cpu_ms_per_frame"), spread(native, "cpu_ms_per_frame"))
    cb, fl = spread(web, "callback_cpu_ms_per_frame"), spread(floor, "main_cpu_ms_per_frame")
    ratios = [x["main_cpu_ms_per_frame"] / y["main_cpu_ms_per_frame"] for x, y in zip(web, native)
              if y["main_cpu_ms_per_frame"]]
    figures["frame"] = {"web": web, "native": native, "floor": floor, "web_main_cpu_ms": w[0], "native_main_cpu_ms": n[0],
                        "main_ratio": w[0] / n[0] if n[0] else None, "main_ratio_per_round": ratios,
                        "web_callback_cpu_ms": cb[0], "callback_ratio": cb[0] / n[0] if n[0] else None,
                        "blank_page_main_cpu_ms": fl[0], "web_all_cpu_ms": wa[0], "native_all_cpu_ms": na[0],
                        "all_ratio": wa[0] / na[0] if na[0] else None}

    def show(v):
        return f"{v[0]:.2f} ms ({v[1]:.2f}-{v[2]:.2f})"

    print(f"frame, medians over {args.rounds} rounds (range): main thread web {show(w)} / native {show(n)} = "
          f"{w[0] / n[0]:.2f}x; the page's animation-frame callbacks {show(cb)} = {cb[0] / n[0]:.2f}x native; "
          f"a blank WebGL page's main thread {show(fl)}; all processes {show(wa)} / {show(na)}", flush=True)
    if args.frame_only:
        return
    figures["climb"] = climb(port, args.out, args.climb_seconds, args.climb_steps, args.climb_draw, args.climb_passes)
    c = figures["climb"]
    print_climb(c)
    figures["screenshots"] = screenshots(port, args.out)
    with open(os.path.join(args.out, "bench.json"), "w") as f:
        json.dump(figures, f, indent=1)
    server.shutdown()


if __name__ == "__main__":
    main()
