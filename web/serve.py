#!/usr/bin/env python3
"""Serves the web build on this computer only (127.0.0.1), with the types browsers insist on:
application/wasm for the game (streaming compilation needs it) and a binary type for the packs. The
game's code goes out gzip-compressed where the build left a .gz twin beside it.
The page and the service worker are always revalidated, so a new build shows on the next load."""
import argparse
import functools
import http.server
import os
import sys
import threading

TYPES = {
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".js": "text/javascript",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".html": "text/html; charset=utf-8",
    ".png": "image/png",
}
REVALIDATE = {"index.html", "sw.js", "packs.json", ""}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES)
    quiet = False

    def send_head(self):
        # Nothing hidden (dot files) and nothing outside the root is served.
        parts = [p for p in self.path.split("?", 1)[0].split("/") if p]
        if any(p.startswith(".") for p in parts):
            self.send_error(404)
            return None
        zipped = self.translate_path(self.path) + ".gz"
        if "gzip" in self.headers.get("Accept-Encoding", "") and os.path.isfile(zipped):
            return self.send_zipped(zipped)
        return super().send_head()

    def send_zipped(self, zipped):
        """The precompressed twin of the file asked for, under the original's type."""
        f = open(zipped, "rb")
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(zipped[:-3]))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
        self.end_headers()
        return f

    def end_headers(self):
        name = self.path.split("?", 1)[0].rsplit("/", 1)[-1]
        self.send_header("Cache-Control", "no-cache" if name in REVALIDATE else "public, max-age=3600")
        self.send_header("X-Content-Type-Options", "nosniff")
        super().end_headers()

    def copyfile(self, source, outputfile):
        # Bytes of bodies sent, for the benchmark's "downloaded before the menu".
        start = source.tell()
        super().copyfile(source, outputfile)
        with self.server.count_lock:
            self.server.bytes_sent += source.tell() - start

    def log_message(self, fmt, *args):
        if not self.quiet:
            super().log_message(fmt, *args)


def make_server(root, port, quiet=False):
    """A threaded server on 127.0.0.1:port (0 = any free port) serving `root`."""
    handler = functools.partial(type("H", (Handler,), {"quiet": quiet}), directory=os.path.abspath(root))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    server.bytes_sent = 0
    server.count_lock = threading.Lock()
    return server


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--root", default="build-web")
    ap.add_argument("--port", type=int, default=8080)
    args = ap.parse_args()
    if not os.path.isfile(os.path.join(args.root, "index.html")):
        sys.exit(f"serve.py: {args.root} holds no web build (run make web)")
    server = make_server(args.root, args.port)
    print(f"Zorvane: http://127.0.0.1:{server.server_address[1]}/ (Ctrl+C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
