#!/usr/bin/env python3
"""Lays out the web build: the page, the game's loader and wasm, and the asset packs.

The generated assets are split into one pack per resolution bucket (files named ..._Small.*,
..._Medium.*, ..._High.*) and one shared pack with everything else, so a device downloads only the
pack its screen needs beside the shared one; the themes' music comes in a pack of its own once the
game shows. Each pack is an emscripten file-packager pair (.data,
.js) that mounts its files under /assets. packs.json lists them with their sizes (the page's
progress bar); the service worker is stamped with a build id so a new build replaces the old
offline copy.
"""
import argparse
import gzip
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

BUCKETS = ("Small", "Medium", "High")
BUCKET_FILE = re.compile(r"_(Small|Medium|High)\.[^./]+$")
SHELL_FILES = ("index.html", "page.js", "manifest.webmanifest")
FILE_PACKAGER = "/usr/share/emscripten/tools/file_packager.py"


# Files no screen before the first game needs (the themes' music, a megabyte and a half each): a
# pack of their own that the page fetches once the game shows, so they do not hold up the menu.
LATER_FILE = re.compile(r"^Game [0-9-]+\.mp3$")
PACKS = ("shared",) + BUCKETS + ("later",)


def pack_of(relative_path):
    match = BUCKET_FILE.search(relative_path)
    if match:
        return match.group(1)
    return "later" if LATER_FILE.match(relative_path) else "shared"


def asset_files(asset_dir):
    for root, dirs, files in os.walk(asset_dir):
        dirs[:] = sorted(d for d in dirs if not d.startswith("."))
        for name in sorted(files):
            if not name.startswith("."):
                yield os.path.relpath(os.path.join(root, name), asset_dir)


def stage(asset_dir, stage_dir):
    """Links every asset into stage_dir/<pack>/ (same relative path); returns bytes per pack."""
    shutil.rmtree(stage_dir, ignore_errors=True)
    sizes = {name: 0 for name in PACKS}
    for rel in asset_files(asset_dir):
        pack = pack_of(rel)
        src = os.path.join(asset_dir, rel)
        dst = os.path.join(stage_dir, pack, rel)
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        try:
            os.link(src, dst)
        except OSError:
            shutil.copy2(src, dst)
        sizes[pack] += os.path.getsize(src)
    return sizes


def build_pack(name, stage_dir, out_dir):
    data = f"assets-{name}.data"
    js = f"assets-{name}.js"
    source = os.path.join(stage_dir, name)
    os.makedirs(source, exist_ok=True)
    env = dict(os.environ, NODE_PATH=os.environ.get("NODE_PATH", "/usr/share/nodejs"))
    proc = subprocess.run([sys.executable, FILE_PACKAGER, data, "--preload", f"{source}@/assets", f"--js-output={js}",
                    "--no-node"], cwd=out_dir, env=env, capture_output=True, text=True)
    if proc.returncode != 0:
        sys.exit(f"package.py: packing {name} failed:\n{proc.stdout}{proc.stderr}")
    return {"data": data, "js": js, "bytes": os.path.getsize(os.path.join(out_dir, data))}


def file_digest(paths):
    h = hashlib.sha256()
    for p in paths:
        with open(p, "rb") as f:
            for chunk in iter(lambda: f.read(1 << 20), b""):
                h.update(chunk)
    return h.hexdigest()[:16]


def set_scores_url(page, url):
    """The score server of this deployment, in the page's meta tag (part of the build's digest, so a
    new server reaches returning players with the page)."""
    if url and not re.fullmatch(r"https?://[A-Za-z0-9.\-\[\]:]+(/[A-Za-z0-9._~\-/]*)?", url):
        sys.exit(f"package.py: --scores-url must be an http(s) address without query or markup, not {url!r}")
    with open(page) as f:
        text = f.read()
    with open(page, "w") as f:
        f.write(text.replace("@SCORES_URL@", url))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--game", required=True, help="folder with zorvane.js and zorvane.wasm (the emcc output)")
    ap.add_argument("--assets", required=True, help="generated asset folder")
    ap.add_argument("--icons", default="", help="folder of the desktop icons (hicolor/NxN/apps/*.png)")
    ap.add_argument("--out", required=True, help="the folder to serve")
    ap.add_argument("--scores-url", default="", help="the score server the page's game sends to (http(s)://...)")
    args = ap.parse_args()
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)
    if not os.path.isdir(args.assets) or not any(asset_files(args.assets)):
        sys.exit(f"package.py: no generated assets in {args.assets}")

    sizes = stage(args.assets, os.path.join(out, ".stage"))
    packs = {name: build_pack(name, os.path.join(out, ".stage"), out) for name in PACKS}
    shutil.rmtree(os.path.join(out, ".stage"), ignore_errors=True)
    with open(os.path.join(out, "packs.json"), "w") as f:
        json.dump(packs, f, indent=1)

    for name in ("zorvane.js", "zorvane.wasm"):
        shutil.copy2(os.path.join(args.game, name), os.path.join(out, name))
        # Beside each, its gzip form for servers that send precompressed files (web/serve.py does).
        with open(os.path.join(out, name), "rb") as src, gzip.open(os.path.join(out, name + ".gz"), "wb", 9) as dst:
            shutil.copyfileobj(src, dst)
    for name in SHELL_FILES:
        shutil.copy2(os.path.join(here, "shell", name), os.path.join(out, name))
    set_scores_url(os.path.join(out, "index.html"), args.scores_url)
    for size in (256, 512):
        icon = os.path.join(args.icons, "hicolor", f"{size}x{size}", "apps") if args.icons else ""
        found = sorted(f for f in os.listdir(icon) if f.endswith(".png")) if icon and os.path.isdir(icon) else []
        if found:
            shutil.copy2(os.path.join(icon, found[0]), os.path.join(out, f"icon-{size}.png"))
        else:
            print(f"package.py: no {size}px icon in {args.icons or '(no icon folder)'}; the manifest's icon is missing",
                  file=sys.stderr)

    build = file_digest([os.path.join(out, n) for n in ("zorvane.js", "zorvane.wasm", "page.js", "index.html")] +
                        [os.path.join(out, p["data"]) for p in packs.values()])
    with open(os.path.join(here, "shell", "sw.js")) as f:
        worker = f.read()
    worker = (worker.replace("@BUILD@", build).replace("@SHARED_JS@", packs["shared"]["js"])
              .replace("@SHARED_DATA@", packs["shared"]["data"]))
    with open(os.path.join(out, "sw.js"), "w") as f:
        f.write(worker)

    wasm = os.path.getsize(os.path.join(out, "zorvane.wasm"))
    print(f"web build in {out}: wasm {wasm / 1e6:.2f} MB; packs " +
          ", ".join(f"{n} {p['bytes'] / 1e6:.1f} MB" for n, p in packs.items()) + f" (build {build})")


if __name__ == "__main__":
    main()
