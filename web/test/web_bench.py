#!/usr/bin/env python3
"""Figures of the web build, measured in headless Chromium (and the native build beside it).

  sizes      the wasm raw, gzip -9 and brotli -q 11; the packs
  load       a fresh profile in a 390 x 844 touch screen at DPR 3 (the Medium bucket): bytes the
             page downloaded before its first frame and before the menu, the times to both, how
             often the progress bar moved; then a second visit's bytes (the browser's cache)
  frame      gameplay at 1024 x 768 with both halves held, the browser and the native headless
             build interleaved (ROUNDS each, all on the CPUs of --cpus): CPU time per frame of the
             thread that runs the game (the renderer's main thread, from /proc with nothing tracing
             it; the native main thread), then what a traced stretch says the browser's is made of
             (the game's frame, the sound mixed on that thread, the browser's own frame work), the
             main thread of a page that only clears a WebGL canvas, and all processes (both draw on
             the CPU here: SwiftShader in the browser's GPU process, llvmpipe's threads natively)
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
import bisect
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


def probe_frame(page):
    return page.evaluate("JSON.parse(Module.ccall('zorvane_web_probe','string',['string'],['']))['frame']")


def web_frames(port, out_dir, frames, split_frames):
    """The game's page with both halves held: first a stretch of `frames` frames that nothing but the
    /proc clocks watches (the headline), then `split_frames` more under the browser's trace, which
    says what the main thread's time is made of (tracing itself costs that thread time, so the
    headline never comes from the traced stretch)."""
    browser = cdp.Browser(os.path.join(out_dir, "profile-frame"), os.path.join(out_dir, "chromium.log"))
    page = browser.start()
    try:
        open_playable_game(page, port)
        page.touch("touchStart", [(256, 400, 11), (768, 400, 12)])
        page.pump(1.0)
        f0 = probe_frame(page)
        cpu0 = process_tree_cpu(browser.proc.pid)
        main0 = renderer_main_threads(browser.proc.pid)
        page.evaluate("window.benchMs = []; (function tick() { benchMs.push(Module._zorvane_web_frame_stats()); "
                      "if (benchMs.length < %d) requestAnimationFrame(tick); })()" % frames)
        page.wait_for(f"benchMs.length >= {frames}", frames / 20 + 30, "the measured frames", poll=1.0)
        f1 = probe_frame(page)
        cpu1 = process_tree_cpu(browser.proc.pid)
        main1 = renderer_main_threads(browser.proc.pid)
        step_ms = page.evaluate("benchMs")
        start_trace(page, TASK_CATEGORIES)
        t0 = probe_frame(page)
        traced0 = renderer_main_threads(browser.proc.pid)
        page.pump(split_frames / 60)
        t1 = probe_frame(page)
        traced1 = renderer_main_threads(browser.proc.pid)
        events = end_trace(page)
        page.touch("touchEnd", [])
    finally:
        browser.stop()
    main_pid, main_cpu = max(((p, main1[p] - main0.get(p, 0.0)) for p in main1), key=lambda x: x[1], default=(0, 0.0))
    traced_frames = max(1, t1 - t0)
    split = main_thread_split(events, traced_frames)
    traced_cpu = traced1.get(main_pid, 0.0) - traced0.get(main_pid, 0.0)
    split["traced_main_cpu_ms_per_frame"] = traced_cpu * 1000 / traced_frames
    # The thread's time in no task: the scheduler, idle-time work, the trace's own bookkeeping.
    split["outside_tasks"] = max(0.0, split["traced_main_cpu_ms_per_frame"] - split["tasks"])
    return {"cpu_ms_per_frame": (cpu1 - cpu0) * 1000 / max(1, f1 - f0), "step_ms_median": statistics.median(step_ms),
            "main_cpu_ms_per_frame": main_cpu * 1000 / max(1, f1 - f0), "frames": f1 - f0,
            "callback_cpu_ms_per_frame": split["animation_frame"], "split": split}


# The trace categories of the split: the page's own events and every task the threads run.
TASK_CATEGORIES = ["devtools.timeline", "toplevel"]


def main_thread_split(events, frames):
    """The renderer main thread's CPU per frame by kind of work, from the thread clock (tdur) of the
    traced stretch: every task the thread ran; the animation-frame callbacks, and in them the game's
    frame (emscripten's main-loop runner: the wasm and its WebGL calls; the rest is the bench's
    counting tick); the sound (the game's calls outside animation frames: SDL's audioprocess handler
    mixing in wasm, which natively runs on an audio thread); the page's other scripts; and the
    browser's own frame work (what is left of the tasks: rendering, the compositor commit, input,
    messages). Calls are told apart by their script (a cached compile may drop a function's name)."""
    names = {}
    for e in events:
        if e.get("ph") == "M" and e.get("name") == "thread_name":
            names[(e.get("pid"), e.get("tid"))] = e.get("args", {}).get("name", "")
    per_thread = {}
    for e in events:
        key = (e.get("pid"), e.get("tid"))
        if names.get(key) == "CrRendererMain" and e.get("ph") == "X" and "tdur" in e:
            per_thread.setdefault(key, []).append(e)
    out = {"tasks": 0.0, "animation_frame": 0.0, "game_frame": 0.0, "sound": 0.0, "other_scripts": 0.0}
    if not per_thread:
        return out
    # The page's thread is the one that ran the animation frames.
    chosen = max(per_thread.values(), key=lambda es: sum(e["tdur"] for e in es if e["name"] == "FireAnimationFrame"))
    frames_at = sorted((e["ts"], e["ts"] + e.get("dur", 0)) for e in chosen if e["name"] == "FireAnimationFrame")
    starts = [begin for begin, _ in frames_at]

    def in_animation_frame(ts):
        i = bisect.bisect_right(starts, ts) - 1
        return i >= 0 and frames_at[i][0] <= ts <= frames_at[i][1]

    outside = {}
    for e in chosen:
        ms = e["tdur"] / 1000 / frames
        name = e["name"]
        data = e.get("args", {}).get("data", {}) if name == "FunctionCall" else {}
        # The game's loader (zorvane.js) runs the main loop in animation frames and, outside them,
        # little but SDL's audio handler; the bench's tick has no script file, the page's is page.js.
        game = os.path.basename(data.get("url", "")).startswith("zorvane")
        if name in ("ThreadControllerImpl::RunTask", "RunTask"):
            out["tasks"] += ms
        elif name == "FireAnimationFrame":
            out["animation_frame"] += ms
        elif name == "FunctionCall" and in_animation_frame(e["ts"]):
            if game:
                out["game_frame"] += ms
        elif name == "FunctionCall":
            out["sound" if game else "other_scripts"] += ms
            key = f"{data.get('functionName') or '(anonymous)'} {os.path.basename(data.get('url', ''))}"
            outside[key] = outside.get(key, 0.0) + ms
    out["browser"] = max(0.0, out["tasks"] - out["animation_frame"] - out["sound"] - out["other_scripts"])
    out["scripts_outside_frames"] = outside
    return out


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
        page.wait_for(f"floorFrames >= {f0 + frames}", frames / 20 + 30, "the blank page's frames", poll=1.0)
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


def start_trace(page, categories=("devtools.timeline",)):
    """Records the page's timeline (its console.timeStamp marks carry the thread's CPU clock)."""
    page.send("Tracing.start", transferMode="ReturnAsStream",
              traceConfig={"includedCategories": list(categories), "recordMode": "recordUntilFull",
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


def spread(values):
    return statistics.median(values), min(values), max(values)


def show(v, unit=" ms"):
    return f"{v[0]:.2f}{unit} ({v[1]:.2f}-{v[2]:.2f})"


def frame_rounds(args, port):
    """The native build, the game's page and the blank WebGL page in turn, ROUNDS times: the headline
    is the game thread's CPU per frame, browser over native, as the median and range of the rounds."""
    web, native, floor = [], [], []
    for r in range(args.rounds):
        native.append(native_frames(args.game, args.frames))
        web.append(web_frames(port, args.out, args.frames, args.split_frames))
        floor.append(floor_frames(args.out, args.frames))
        n, w, sp = native[-1], web[-1], web[-1]["split"]
        print(f"frame round {r + 1}: main thread CPU native {n['main_cpu_ms_per_frame']:.2f} ms, web "
              f"{w['main_cpu_ms_per_frame']:.2f} ms = {w['main_cpu_ms_per_frame'] / n['main_cpu_ms_per_frame']:.2f}x "
              f"(traced: game frame {sp['game_frame']:.2f}, sound {sp['sound']:.2f}, browser {sp['browser']:.2f}, "
              f"other scripts {sp['other_scripts']:.2f}, no task {sp['outside_tasks']:.2f} ms); "
              f"a blank WebGL page {floor[-1]['main_cpu_ms_per_frame']:.2f} ms; "
              f"all processes native {n['cpu_ms_per_frame']:.2f} ms, web {w['cpu_ms_per_frame']:.2f} ms "
              f"(SwiftShader draws on the CPU)", flush=True)
    w, n = spread([x["main_cpu_ms_per_frame"] for x in web]), spread([x["main_cpu_ms_per_frame"] for x in native])
    wa, na = spread([x["cpu_ms_per_frame"] for x in web]), spread([x["cpu_ms_per_frame"] for x in native])
    fl = spread([x["main_cpu_ms_per_frame"] for x in floor])
    ratios = spread([x["main_cpu_ms_per_frame"] / y["main_cpu_ms_per_frame"] for x, y in zip(web, native)])
    split = {k: spread([x["split"][k] for x in web]) for k in web[0]["split"] if k != "scripts_outside_frames"}
    cb = split["animation_frame"]
    result = {"web": web, "native": native, "floor": floor, "cpus": sorted(os.sched_getaffinity(0)),
              "web_main_cpu_ms": w[0], "native_main_cpu_ms": n[0], "main_ratio": w[0] / n[0],
              "main_ratio_per_round": ratios, "web_callback_cpu_ms": cb[0], "callback_ratio": cb[0] / n[0],
              "game_frame_ratio": split["game_frame"][0] / n[0], "web_split_ms": {k: v[0] for k, v in split.items()},
              "blank_page_main_cpu_ms": fl[0], "web_all_cpu_ms": wa[0], "native_all_cpu_ms": na[0],
              "all_ratio": wa[0] / na[0]}
    print(f"frame, {args.rounds} rounds on CPUs {cpu_list(os.sched_getaffinity(0))}, median (range): main thread web "
          f"{show(w)} / native {show(n)} = {w[0] / n[0]:.2f}x; per round {show(ratios, 'x')}", flush=True)
    print(f"  the web main thread per frame (a traced stretch of {args.split_frames} frames, which tracing makes "
          f"{split['traced_main_cpu_ms_per_frame'][0]:.2f} ms): the game's frame {show(split['game_frame'])} = "
          f"{split['game_frame'][0] / n[0]:.2f}x native (animation-frame callbacks {show(cb)}); the sound mixed on "
          f"this thread {show(split['sound'])}; the browser's own frame work {show(split['browser'])} (a blank "
          f"WebGL page's whole main thread {show(fl)}); other scripts {show(split['other_scripts'])}; outside any "
          f"task {show(split['outside_tasks'])}", flush=True)
    print(f"  all processes web {show(wa)} / native {show(na)}", flush=True)
    return result


def cpu_list(cpus):
    """'6-14' for {6, ..., 14}."""
    cpus, runs = sorted(cpus), []
    for c in cpus:
        if runs and c == runs[-1][1] + 1:
            runs[-1][1] = c
        else:
            runs.append([c, c])
    return ",".join(f"{a}-{b}" if a != b else f"{a}" for a, b in runs)


def parse_cpus(text):
    """'6-14' or '6,8,10-12' as a set of CPU numbers."""
    out = set()
    for part in text.split(","):
        first, _, last = part.partition("-")
        out.update(range(int(first), int(last or first) + 1))
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--root", default="build-web")
    ap.add_argument("--game", default="build/zorvane")
    ap.add_argument("--out", default="build-web-obj/bench")
    ap.add_argument("--rounds", type=int, default=5, help="interleaved frame rounds (native, web, blank page)")
    ap.add_argument("--frames", type=int, default=900, help="browser frames a round measures (the native build 3x)")
    ap.add_argument("--split-frames", type=int, default=300, help="traced browser frames a round splits by kind")
    ap.add_argument("--cpus", type=parse_cpus, help="CPUs for the bench, the browser and the native build (e.g. 6-14)")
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
    if args.cpus:
        os.sched_setaffinity(0, args.cpus)  # the browser and the native build inherit it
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
    figures["frame"] = frame_rounds(args, port)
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
