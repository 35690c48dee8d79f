"""Registry: collects what the generator modules make and writes it out.

Modules call, during register(reg):
  reg.image(pattern, draw)            one PNG per bucket when the pattern holds "%s", else one at
                                      the Medium scale; draw(scale) returns an RGBA PIL image whose
                                      pixel size is its size in points times scale
  reg.frame(sheet, name, draw)        a frame of a sprite sheet; sheet is a pattern such as
                                      "Common_%s.plist" (one sheet per bucket) or "Game.plist"
                                      (one sheet at the High scale, tagged with its pointScale)
  reg.frame(..., buckets=("High",))   only in the listed buckets (sheets whose layout differs by bucket);
                                      reg.image takes the same keyword
  reg.sheet(sheet, buckets=None)      declares a sheet that is written even when it holds no frame
  reg.file(name, data)                any other file (bytes or str)
  reg.shapes(name, bodies, xml)       a body-shape file and the body names it holds
  reg.particle(name, xml)             a particle file
  reg.sound(name, data)               an mp3
  reg.later(fn, *args, heavy=False, done=None)
                                      fn(*args) runs in a worker while the pictures render; done(result)
                                      gets its result in this process. At most one heavy job (one
                                      that holds hundreds of megabytes) runs at a time, and meanwhile
                                      the other workers take the smallest pictures
  reg.on_finish(fn)                   fn() runs once everything is written (or failed)
  reg.font(name, data), reg.shader(name, text), reg.data(name, text)

write_all() renders pictures on the CPUs the process may use, packs the sheets (see docs/sprite-sheet-format.md) and
writes manifest.json, which lists every asset name the game may load.
"""
import collections
import io
import json
import multiprocessing
import os
import queue
import shutil
import sys
import tempfile

from PIL import Image

BUCKETS = {"High": 0.703125, "Medium": 0.5, "Small": 0.3125}
PLAIN_SCALE = BUCKETS["Medium"]
SHEET_MAX_SIDE = 4096   # largest texture side the game asks a device for
PADDING = 2
PNG_LEVEL = 6

_TASKS = []  # (draw, scale, output file or None) tuples; read by forked workers
_JOBS = []   # (fn, args) of reg.later; read by forked workers
_SCRATCH = [None]  # folder where workers leave trimmed sheet frames for the sheet encoders


def default_jobs():
    """Worker count: the CPUs this process may run on (taskset, cgroup cpusets), not the machine's."""
    try:
        return max(1, len(os.sched_getaffinity(0)))
    except (AttributeError, OSError):
        return os.cpu_count() or 2


def _frame_file(index):
    return os.path.join(_SCRATCH[0], f"{index}.rgba")


def _render(index):
    """Renders one task. Plain pictures are written by the worker itself; a sheet frame is trimmed to
    its opaque region and left in the scratch folder as raw RGBA, and only its box and sizes come
    back, so the parent never holds pixels."""
    draw, scale, path = _TASKS[index]
    img = draw(scale)
    if img.mode != "RGBA":
        img = img.convert("RGBA")
    if path is not None:
        img.save(path, format="PNG", compress_level=PNG_LEVEL)
        return img.width, img.height, None
    box = img.getchannel("A").getbbox() or (0, 0, 1, 1)
    crop = img.crop(box)
    with open(_frame_file(index), "wb") as f:
        f.write(crop.tobytes())
    return (img.width, img.height), box, (crop.width, crop.height)


def _run_job(index):
    fn, args = _JOBS[index]
    return fn(*args)


def _encode(job):
    """Composes a sheet from its frames' scratch files and writes its picture."""
    path, size, pieces = job
    sheet = Image.new("RGBA", size, (0, 0, 0, 0))
    for index, piece_size, spot in pieces:
        with open(_frame_file(index), "rb") as f:
            sheet.paste(Image.frombytes("RGBA", piece_size, f.read()), spot)
    sheet.save(path, format="PNG", compress_level=PNG_LEVEL)
    return path


def _shelf_pack(sizes, width):
    """Shelf-packs (w, h) sizes, given tallest first, into the given width; returns positions and the
    height used."""
    x = y = PADDING
    shelf_h = 0
    spots = []
    for w, h in sizes:
        if x + w + PADDING > width and x > PADDING:
            x = PADDING
            y += shelf_h + PADDING
            shelf_h = 0
        spots.append((x, y))
        x += w + PADDING
        shelf_h = max(shelf_h, h)
    return spots, y + shelf_h + PADDING


def pack(sizes):
    """Chooses the sheet width that gives the squarest, smallest sheet. sizes are in packing order.
    Returns (width, height, positions)."""
    if not sizes:
        return 4, 4, []
    widest = max(w for w, _ in sizes) + 2 * PADDING
    area = sum((w + PADDING) * (h + PADDING) for w, h in sizes)
    candidates = {widest, max(widest, 256)}
    for side in (512, 1024, 1536, 2048, 2560, 3072, 4096):
        if side >= widest:
            candidates.add(side)
    candidates.add(max(widest, int(area ** 0.5) + 2 * PADDING))
    best = None
    for width in sorted(candidates):
        spots, height = _shelf_pack(sizes, width)
        key = (max(width, height) > SHEET_MAX_SIDE, width * height, max(width, height))
        if best is None or key < best[0]:
            best = (key, width, height, spots)
    _, width, height, spots = best
    return width, height, spots


class Registry:
    def __init__(self, out_dir, jobs=None):
        self.out = out_dir
        self.jobs = max(1, jobs if jobs else default_jobs())
        self._images = []          # (file name, task index)
        self._image_names = set()
        self._frames = {}          # sheet file name -> {"scale": s, "frames": [(frame name, task index)]}
        self._files = {}           # file name -> bytes
        self._later = []           # (job index, heavy, done)
        self._finish = []
        self.manifest = {
            "pictures": [], "sheets": {}, "particles": [], "shapes": {}, "sounds": [],
            "fonts": [], "shaders": [], "data": [],
        }

    # --- registration ----------------------------------------------------------------------
    def later(self, fn, *args, heavy=False, done=None):
        _JOBS.append((fn, args))
        self._later.append((len(_JOBS) - 1, heavy, done))

    def on_finish(self, fn):
        self._finish.append(fn)

    def _task(self, draw, scale, path=None):
        _TASKS.append((draw, scale, path))
        return len(_TASKS) - 1

    @staticmethod
    def _buckets(buckets):
        if buckets is None:
            return list(BUCKETS.items())
        unknown = [b for b in buckets if b not in BUCKETS]
        if unknown:
            raise ValueError(f"unknown buckets {unknown}")
        return [(b, BUCKETS[b]) for b in buckets]

    def image(self, pattern, draw, buckets=None):
        if "%s" in pattern:
            for bucket, scale in self._buckets(buckets):
                name = pattern.replace("%s", bucket)
                self._add_image(name, draw, scale)
        else:
            self._add_image(pattern, draw, PLAIN_SCALE)

    def _add_image(self, name, draw, scale):
        if name in self._image_names:
            raise ValueError(f"picture registered twice: {name}")
        self._image_names.add(name)
        self._images.append((name, self._task(draw, scale, os.path.join(self.out, name))))
        self.manifest["pictures"].append(name)

    def _sheet_targets(self, sheet, buckets):
        if "%s" in sheet:
            return [(sheet.replace("%s", b), s) for b, s in self._buckets(buckets)]
        return [(sheet, BUCKETS["High"])]

    def sheet(self, sheet, buckets=None):
        for sheet_name, scale in self._sheet_targets(sheet, buckets):
            self._frames.setdefault(sheet_name, {"scale": scale, "frames": [], "names": set()})

    def frame(self, sheet, name, draw, buckets=None):
        for sheet_name, scale in self._sheet_targets(sheet, buckets):
            entry = self._frames.setdefault(sheet_name, {"scale": scale, "frames": []})
            names = entry.setdefault("names", set())
            if len(names) != len(entry["frames"]):  # frames added straight to the entry
                names.update(n for n, _ in entry["frames"])
            if name in names:
                raise ValueError(f"frame {name} registered twice in {sheet_name}")
            names.add(name)
            entry["frames"].append((name, self._task(draw, scale)))

    def sheet_names(self):
        """Sheet file name -> frame names registered so far (for layout checks)."""
        return {k: [n for n, _ in v["frames"]] for k, v in self._frames.items()}

    def file(self, name, data):
        if isinstance(data, str):
            data = data.encode("utf-8")
        if name in self._files:
            raise ValueError(f"file registered twice: {name}")
        self._files[name] = data

    def shapes(self, name, bodies, xml):
        self.file(name, xml)
        self.manifest["shapes"][name] = list(bodies)

    def particle(self, name, xml):
        self.file(name, xml)
        self.manifest["particles"].append(name)

    def sound(self, name, data):
        self.file(name, data)
        self.manifest["sounds"].append(name)

    def font(self, name, data):
        self.file(name, data)
        self.manifest["fonts"].append(name)

    def shader(self, name, text):
        self.file(name, text)
        self.manifest["shaders"].append(name)

    def data(self, name, text):
        self.file(name, text)
        self.manifest["data"].append(name)

    # --- output ----------------------------------------------------------------------------
    def write_all(self):
        os.makedirs(self.out, exist_ok=True)
        _SCRATCH[0] = tempfile.mkdtemp(prefix=".frames-", dir=self.out)
        ctx = multiprocessing.get_context("fork")
        pool = ctx.Pool(self.jobs) if self.jobs > 1 else None
        try:
            results = self._render_all(pool)
            jobs = []
            for sheet_name, entry in sorted(self._frames.items()):
                jobs.append(self._layout_sheet(sheet_name, entry, results))
            # Encode the biggest sheets first so the pool stays busy to the end.
            jobs.sort(key=lambda j: -j[1][0] * j[1][1])
            if pool is None:
                for job in jobs:
                    _encode(job)
            else:
                for _ in pool.imap_unordered(_encode, jobs):
                    pass
        finally:
            if pool is not None:
                pool.close()
                pool.join()
            shutil.rmtree(_SCRATCH[0], ignore_errors=True)
            for fn in self._finish:
                fn()
        for name, data in sorted(self._files.items()):
            path = os.path.join(self.out, name)
            with open(path, "wb") as f:
                f.write(data)
        for key in ("pictures", "particles", "sounds", "fonts", "shaders", "data"):
            self.manifest[key].sort()
        with open(os.path.join(self.out, "manifest.json"), "w") as f:
            json.dump(self.manifest, f, indent=1, sort_keys=True)

    def _render_all(self, pool):
        """Renders every picture and runs the jobs of reg.later; returns the pictures' results."""
        n = len(_TASKS)
        print(f"assets: rendering {n} pictures and {len(self._later)} other jobs on {self.jobs} cores", flush=True)
        results = [None] * n
        if pool is None:
            for index, _, done in self._later:
                result = _run_job(index)
                if done:
                    done(result)
            return [_render(i) for i in range(n)]
        # Big pictures first, so the slowest are not the last ones handed out; the smallest from the
        # other end while a heavy job runs, so that the two together stay small.
        pictures = collections.deque(sorted(range(n), key=lambda i: -_TASKS[i][1]))
        heavy = collections.deque(job for job in self._later if job[1])
        light = collections.deque(job for job in self._later if not job[1])
        arrived = queue.Queue()
        busy = {"heavy": False, "count": 0}

        def submit(kind, item):
            fn, args = (_run_job, (item[0],)) if kind != "picture" else (_render, (item,))
            busy["count"] += 1
            pool.apply_async(fn, args, callback=lambda r: arrived.put((kind, item, r, None)),
                             error_callback=lambda e: arrived.put((kind, item, None, e)))

        def fill():
            while busy["count"] < self.jobs:
                if heavy and not busy["heavy"]:
                    busy["heavy"] = True
                    submit("heavy", heavy.popleft())
                elif light:
                    submit("light", light.popleft())
                elif pictures:
                    submit("picture", pictures.pop() if busy["heavy"] else pictures.popleft())
                else:
                    return

        done_pictures = 0
        fill()
        while busy["count"]:
            kind, item, result, error = arrived.get()
            busy["count"] -= 1
            if error is not None:
                raise error
            if kind == "picture":
                results[item] = result  # sizes only: the pixels are in files already
                done_pictures += 1
                if done_pictures % 500 == 0:
                    print(f"assets: {done_pictures}/{n} pictures", flush=True)
            else:
                busy["heavy"] = busy["heavy"] and kind != "heavy"
                if item[2]:
                    item[2](result)
            fill()
        return results

    def _layout_sheet(self, sheet_name, entry, results):
        """Packs a sheet's trimmed frames (tallest first), writes its property list and returns the
        encoding job of its picture."""
        items = []
        for frame_name, index in entry["frames"]:
            orig, box, size = results[index]
            items.append((frame_name, size, box, orig, index))
        items.sort(key=lambda it: (-it[1][1], -it[1][0], it[0]))
        width, height, spots = pack([it[1] for it in items])
        placed = []
        pieces = []
        for (frame_name, size, box, orig, index), (px, py) in zip(items, spots):
            pieces.append((index, size, (px, py)))
            placed.append((frame_name, size, box, orig, px, py))
        base = sheet_name[:-len(".plist")] if sheet_name.endswith(".plist") else sheet_name
        picture = base + ".png"
        lines = [
            '<?xml version="1.0" encoding="UTF-8"?>',
            '<plist version="1.0">', "<dict>",
            "  <key>format</key><string>zorvane-sheet-1</string>",
            f"  <key>picture</key><string>{picture}</string>",
            f"  <key>pictureWidth</key><integer>{width}</integer>",
            f"  <key>pictureHeight</key><integer>{height}</integer>",
            f"  <key>pointScale</key><real>{entry['scale']}</real>",
            "  <key>frames</key>", "  <dict>",
        ]
        for frame_name, size, box, orig, px, py in sorted(placed, key=lambda p: p[0]):
            lines += [
                f"    <key>{_xml(frame_name)}</key>", "    <dict>",
                f"      <key>x</key><integer>{px}</integer>",
                f"      <key>y</key><integer>{py}</integer>",
                f"      <key>width</key><integer>{size[0]}</integer>",
                f"      <key>height</key><integer>{size[1]}</integer>",
                "      <key>rotated</key><false/>",
                f"      <key>trimLeft</key><integer>{box[0]}</integer>",
                f"      <key>trimTop</key><integer>{box[1]}</integer>",
                f"      <key>originalWidth</key><integer>{orig[0]}</integer>",
                f"      <key>originalHeight</key><integer>{orig[1]}</integer>",
                "    </dict>",
            ]
        lines += ["  </dict>", "</dict>", "</plist>", ""]
        with open(os.path.join(self.out, sheet_name), "w") as f:
            f.write("\n".join(lines))
        self.manifest["sheets"][sheet_name] = sorted(p[0] for p in placed)
        return os.path.join(self.out, picture), (width, height), pieces


def _xml(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def png_bytes(img):
    buf = io.BytesIO()
    img.save(buf, format="PNG")
    return buf.getvalue()


if __name__ == "__main__":
    sys.exit("run assets/generate.py")
