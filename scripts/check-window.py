#!/usr/bin/env python3
"""The windowed game on an X server (Xvfb): plays a few seconds into a window and saves the last frame.

  check-window.py BUILD_DIR

Twice: as it starts on a desktop (its GL context from EGL), and with EGL unable to reach the display
(the window falls back to GLX and says so once). Each run must exit cleanly and leave a frame with a
picture in it, not a blank one. Then the loader test on a window: the picture loader shares the EGL
context and sends pictures up on its own thread. First of all, the window's class and icon.
"""
import os
import subprocess
import sys
import tempfile

from PIL import Image


def run(build, work, name, extra_env):
    shot = os.path.join(work, name + ".png")
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", ZORVANE_LOG="info", XDG_DATA_HOME=os.path.join(work, name + "-data"), **extra_env)
    env.pop("SDL_VIDEODRIVER", None)  # the X11 driver, not the offscreen one the tests use
    # -noreset: a desktop's X server stays up between clients; Xvfb would reset when the window falls
    # back to GLX and reconnects.
    cmd = ["xvfb-run", "-a", "-s", "-noreset -screen 0 1280x800x24", os.path.join(build, "zorvane"),
           "--frames", "240", "--dt", "0.0166667", "--window", "800x600", "--scene", "game",
           "--set", "FirstGame=1", "--screenshot", shot]
    done = subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=300)
    log = done.stdout + done.stderr
    if done.returncode != 0:
        sys.exit(f"{name}: exit status {done.returncode}\n{log}")
    colours = Image.open(shot).convert("RGB").getcolors(1 << 20)
    if colours is None or len(colours) < 1000:
        sys.exit(f"{name}: the frame saved holds {len(colours or [])} colours, not a picture")
    print(f"{name}: ok, {len(colours)} colours in the last frame")
    return log


def check_identity(build, work):
    """The window names itself as the desktop entry does and carries its own icon, so a dock ties
    the two together."""
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", XDG_DATA_HOME=os.path.join(work, "identity-data"))
    env.pop("SDL_VIDEODRIVER", None)
    env.pop("SDL_VIDEO_X11_WMCLASS", None)
    game = [os.path.join(build, "zorvane"), "--frames", "600", "--window", "640x480", "--scene", "menu"]
    script = ('"$@" & game=$!; for i in $(seq 50); do xprop -name Zorvane WM_CLASS >/dev/null 2>&1 && break; '
              'sleep 0.2; done; xprop -name Zorvane WM_CLASS _NET_WM_ICON | head -c 4000; kill $game; wait $game')
    done = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 800x600x24", "sh", "-c", script, "sh"] + game, env=env,
                          capture_output=True, text=True, errors="replace", timeout=300)
    out = done.stdout
    if 'WM_CLASS(STRING) = "org.zorvane.Zorvane", "org.zorvane.Zorvane"' not in out:
        sys.exit("the window's class is not the desktop entry's org.zorvane.Zorvane\n" + out + done.stderr)
    if "_NET_WM_ICON(CARDINAL) = " not in out or "Icon (128 x 128)" not in out:
        sys.exit("the window has no icon of its own\n" + out + done.stderr)
    print("identity: ok, class org.zorvane.Zorvane and a 128 x 128 icon")


def main():
    build = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as work:
        check_identity(build, work)
        log = run(build, work, "egl", {})
        if "trying GLX" in log:
            sys.exit("egl: the window fell back to GLX on a display EGL can reach\n" + log)
        log = run(build, work, "glx", {"__EGL_VENDOR_LIBRARY_FILENAMES": os.path.join(work, "none.json")})
        if log.count("trying GLX") != 1:
            sys.exit("glx: expected one line saying the window fell back to GLX\n" + log)
        # The picture loader on the window's context: it must share it and upload on its own thread.
        env = dict(os.environ, SDL_VIDEODRIVER="x11")
        tests = os.path.join(build, "tests", "zorvane_engine_tests")
        done = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 640x480x24", tests, "--gtest_filter=X11LoaderTest.*"],
                              env=env, capture_output=True, text=True, timeout=300)
        if done.returncode != 0 or "[  PASSED  ] 1 test" not in done.stdout:
            sys.exit("the loader test on X11 failed\n" + done.stdout + done.stderr)
        print("loader: ok, pictures go up on its own context")


if __name__ == "__main__":
    main()
