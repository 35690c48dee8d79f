"""A small DevTools-protocol client for headless Chromium (Debian's chromium and python3-websocket).

Browser starts a Chromium on a profile folder and connects to its first page; Page sends commands
and waits for events. Only what the web tests need: navigation, script evaluation, touch / mouse /
key input, device emulation and screenshots.
"""
import base64
import json
import os
import shutil
import signal
import subprocess
import time

import websocket

FLAGS = [
    "--headless", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--no-default-browser-check", "--disable-default-apps", "--mute-audio",
    "--autoplay-policy=user-gesture-required", "--remote-debugging-port=0", "--remote-allow-origins=*",
]


class CdpError(RuntimeError):
    pass


def find_chromium():
    """The browser on PATH (or $CHROMIUM)."""
    for name in (os.environ.get("CHROMIUM", ""), "chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name) if name else None
        if path:
            return path
    raise CdpError("no Chromium found: install Debian's chromium (scripts/install-deps.sh --web) or set CHROMIUM")


class Page:
    def __init__(self, ws_url):
        self.ws = websocket.create_connection(ws_url, timeout=60, suppress_origin=True)
        self.next_id = 0
        self.events = []
        self.console = []

    def close(self):
        try:
            self.ws.close()
        except Exception:
            pass

    def _receive(self, timeout):
        self.ws.settimeout(max(0.05, timeout))
        message = json.loads(self.ws.recv())
        if message.get("method") == "Runtime.consoleAPICalled":
            args = message["params"].get("args", [])
            self.console.append(" ".join(str(a.get("value", a.get("description", ""))) for a in args))
        elif message.get("method") == "Runtime.exceptionThrown":
            details = message["params"]["exceptionDetails"]
            self.console.append("EXCEPTION " + details.get("exception", {}).get("description", details.get("text", "")))
        return message

    def send(self, method, timeout=60, **params):
        self.next_id += 1
        my_id = self.next_id
        self.ws.send(json.dumps({"id": my_id, "method": method, "params": params}))
        deadline = time.time() + timeout
        while True:
            left = deadline - time.time()
            if left <= 0:
                raise CdpError(f"{method}: no answer in {timeout} s")
            try:
                message = self._receive(left)
            except websocket.WebSocketTimeoutException:
                continue
            if message.get("id") == my_id:
                if "error" in message:
                    raise CdpError(f"{method}: {message['error'].get('message')}")
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)

    def pump(self, seconds):
        """Reads events for a while (console lines are kept)."""
        deadline = time.time() + seconds
        while time.time() < deadline:
            try:
                self.events.append(self._receive(deadline - time.time()))
            except websocket.WebSocketTimeoutException:
                pass
        del self.events[:-200]

    def evaluate(self, expression, timeout=60):
        result = self.send("Runtime.evaluate", timeout=timeout, expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise CdpError(f"script failed: {expression[:80]}: {result['exceptionDetails'].get('text')} "
                           f"{result['exceptionDetails'].get('exception', {}).get('description', '')}")
        return result.get("result", {}).get("value")

    def wait_for(self, expression, timeout=60, what=None, poll=0.1):
        deadline = time.time() + timeout
        while time.time() < deadline:
            value = self.evaluate(expression)
            if value:
                return value
            self.pump(poll)
        tail = "\n".join(self.console[-25:])
        raise CdpError(f"timed out after {timeout} s waiting for {what or expression}\nlast console lines:\n{tail}")

    def emulate(self, width, height, scale=1.0, mobile=False, touch=True):
        self.send("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=scale,
                  mobile=mobile, screenWidth=width, screenHeight=height)
        self.send("Emulation.setTouchEmulationEnabled", enabled=touch, maxTouchPoints=5 if touch else 1)

    def navigate(self, url):
        self.send("Page.navigate", url=url)

    def touch(self, kind, points):
        """kind: touchStart / touchMove / touchEnd; points: [(x, y, id), ...] in CSS pixels."""
        self.send("Input.dispatchTouchEvent", type=kind,
                  touchPoints=[{"x": x, "y": y, "id": i, "radiusX": 4, "radiusY": 4, "force": 1} for x, y, i in points])

    def tap(self, x, y, hold=0.08, finger=1):
        self.touch("touchStart", [(x, y, finger)])
        self.pump(hold)
        self.touch("touchEnd", [])

    def key(self, key, code, key_code, hold=0.05):
        for kind in ("keyDown", "keyUp"):
            self.send("Input.dispatchKeyEvent", type=kind, key=key, code=code, windowsVirtualKeyCode=key_code,
                      nativeVirtualKeyCode=key_code)
            if kind == "keyDown":
                self.pump(hold)

    def screenshot(self, path, clip=None):
        params = {"format": "png", "captureBeyondViewport": False}
        if clip:
            params["clip"] = dict(clip, scale=1)
        data = self.send("Page.captureScreenshot", **params)["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
        return path


class Browser:
    """A headless Chromium on `profile` (kept between starts: a restart keeps the page's storage)."""

    def __init__(self, profile, log_path):
        self.profile = profile
        self.log_path = log_path
        self.proc = None
        self.page = None

    def start(self):
        os.makedirs(self.profile, exist_ok=True)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        if os.path.exists(port_file):
            os.remove(port_file)
        flags = list(FLAGS)
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            flags.append("--no-sandbox")  # Chromium refuses to start as root with its sandbox
        self.log = open(self.log_path, "ab")
        self.proc = subprocess.Popen([find_chromium()] + flags + [f"--user-data-dir={self.profile}", "about:blank"],
                                     stdout=self.log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                     start_new_session=True)
        deadline = time.time() + 60
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if self.proc.poll() is not None:
                raise CdpError(f"Chromium exited at start (code {self.proc.returncode}); see {self.log_path}")
            if time.time() > deadline:
                raise CdpError(f"Chromium did not open its DevTools port; see {self.log_path}")
            time.sleep(0.05)
        port = int(open(port_file).read().split()[0])
        import urllib.request
        targets = []
        while not targets and time.time() < deadline:
            with urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=10) as r:
                targets = [t for t in json.load(r) if t.get("type") == "page"]
            if not targets:
                time.sleep(0.1)
        if not targets:
            raise CdpError("Chromium has no page to drive")
        self.page = Page(targets[0]["webSocketDebuggerUrl"])
        for domain in ("Page.enable", "Runtime.enable"):
            self.page.send(domain)
        return self.page

    def stop(self):
        """Closes the browser as a person would (so it writes its storage), killing it if it hangs."""
        if self.page:
            try:
                self.page.send("Browser.close", timeout=10)
            except Exception:
                pass
            self.page.close()
            self.page = None
        if self.proc:
            try:
                self.proc.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
            # Helpers it leaves behind (its own process group) go with it.
            try:
                os.killpg(self.proc.pid, signal.SIGKILL)
            except (ProcessLookupError, PermissionError):
                pass
            self.proc = None
        if getattr(self, "log", None):
            self.log.close()
