"""Registry: collects what the generator modules make and writes it out.

Modules call, during register(reg):
  reg.image(pattern, draw)            one PNG per bucket when the pattern holds "%s", else one at
                                      the Medium scale; draw(scale) returns an RGBA PIL image whose
                                      pixel size is its size in points times scale
  reg.frame(sheet, name, draw)        a frame of a sprite sheet; sheet is a pattern such as
                                      "Common_%s.plist" (one sheet per bucket) or "Game.plist"
                                      (one sheet at the High scale, tagged with its pointScale)
  reg.file(name, data)                any other file (bytes or str)
  reg.shapes(name, bodies, xml)       a body-shape file and the body names it holds
  reg.particle(name, xml)             a particle file
  reg.sound(name, data)               an mp3
  reg.font(name, data), reg.shader(name, text), reg.data(name, text)

write_all() renders pictures on all cores, packs the sheets (see docs/sprite-sheet-format.md) and
writes manifest.json, which lists every asset name the game may load.
"""
import io
import json
import multiprocessing
import os
import sys

from PIL import Image

BUCKETS = {"High": 0.703125, "Medium": 0.5, "Small": 0.3125}
PLAIN_SCALE = BUCKETS["Medium"]
SHEET_MAX_WIDTH = 2048
PADDING = 2

_TASKS = []  # (draw, scale) tuples; read by forked workers


def _render(index):
    draw, scale = _TASKS[index]
    img = draw(scale)
    if img.mode != "RGBA":
        img = img.convert("RGBA")
    return img.width, img.height, img.tobytes()


class Registry:
    def __init__(self, out_dir, jobs=2):
        self.out = out_dir
        self.jobs = max(1, jobs)
        self._images = []          # (file name, task index)
        self._frames = {}          # sheet file name -> {"scale": s, "frames": [(frame name, task index)]}
        self._files = {}           # file name -> bytes
        self.manifest = {
            "pictures": [], "sheets": {}, "particles": [], "shapes": {}, "sounds": [],
            "fonts": [], "shaders": [], "data": [],
        }

    # --- registration ----------------------------------------------------------------------
    def _task(self, draw, scale):
        _TASKS.append((draw, scale))
        return len(_TASKS) - 1

    def image(self, pattern, draw):
        if "%s" in pattern:
            for bucket, scale in BUCKETS.items():
                name = pattern.replace("%s", bucket)
                self._add_image(name, draw, scale)
        else:
            self._add_image(pattern, draw, PLAIN_SCALE)

    def _add_image(self, name, draw, scale):
        if any(n == name for n, _ in self._images):
            raise ValueError(f"picture registered twice: {name}")
        self._images.append((name, self._task(draw, scale)))
        self.manifest["pictures"].append(name)

    def frame(self, sheet, name, draw):
        if "%s" in sheet:
            targets = [(sheet.replace("%s", b), s) for b, s in BUCKETS.items()]
        else:
            targets = [(sheet, BUCKETS["High"])]
        for sheet_name, scale in targets:
            entry = self._frames.setdefault(sheet_name, {"scale": scale, "frames": []})
            if any(n == name for n, _ in entry["frames"]):
                raise ValueError(f"frame {name} registered twice in {sheet_name}")
            entry["frames"].append((name, self._task(draw, scale)))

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
        results = self._render_all()
        for name, index in self._images:
            w, h, raw = results[index]
            self._write_png(name, Image.frombytes("RGBA", (w, h), raw))
        for sheet_name, entry in sorted(self._frames.items()):
            self._write_sheet(sheet_name, entry, results)
        for name, data in sorted(self._files.items()):
            path = os.path.join(self.out, name)
            with open(path, "wb") as f:
                f.write(data)
        for key in ("pictures", "particles", "sounds", "fonts", "shaders", "data"):
            self.manifest[key].sort()
        with open(os.path.join(self.out, "manifest.json"), "w") as f:
            json.dump(self.manifest, f, indent=1, sort_keys=True)

    def _render_all(self):
        n = len(_TASKS)
        if n == 0:
            return []
        print(f"assets: rendering {n} pictures on {self.jobs} cores", flush=True)
        if self.jobs == 1:
            return [_render(i) for i in range(n)]
        ctx = multiprocessing.get_context("fork")
        with ctx.Pool(self.jobs) as pool:
            results = []
            for i, r in enumerate(pool.imap(_render, range(n), chunksize=4)):
                results.append(r)
                if (i + 1) % 500 == 0:
                    print(f"assets: {i + 1}/{n} pictures", flush=True)
            return results

    def _write_png(self, name, img):
        path = os.path.join(self.out, name)
        img.save(path, format="PNG", compress_level=3)

    def _write_sheet(self, sheet_name, entry, results):
        # Trim transparent borders, then shelf-pack the frames, tallest first.
        items = []
        for frame_name, index in entry["frames"]:
            w, h, raw = results[index]
            img = Image.frombytes("RGBA", (w, h), raw)
            box = img.getchannel("A").getbbox() or (0, 0, 1, 1)
            items.append((frame_name, img.crop(box), box, (w, h)))
        items.sort(key=lambda it: (-it[1].height, it[0]))
        x = y = PADDING
        shelf_h = 0
        width = min(SHEET_MAX_WIDTH, max(it[1].width for it in items) + 2 * PADDING)
        width = max(width, min(SHEET_MAX_WIDTH, 256))
        placed = []
        for frame_name, img, box, orig in items:
            if x + img.width + PADDING > width and x > PADDING:
                x = PADDING
                y += shelf_h + PADDING
                shelf_h = 0
            placed.append((frame_name, img, box, orig, x, y))
            x += img.width + PADDING
            shelf_h = max(shelf_h, img.height)
        height = y + shelf_h + PADDING
        sheet = Image.new("RGBA", (width, height), (0, 0, 0, 0))
        for frame_name, img, box, orig, px, py in placed:
            sheet.paste(img, (px, py))
        base = sheet_name[:-len(".plist")] if sheet_name.endswith(".plist") else sheet_name
        picture = base + ".png"
        self._write_png(picture, sheet)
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
        for frame_name, img, box, orig, px, py in sorted(placed, key=lambda p: p[0]):
            lines += [
                f"    <key>{_xml(frame_name)}</key>", "    <dict>",
                f"      <key>x</key><integer>{px}</integer>",
                f"      <key>y</key><integer>{py}</integer>",
                f"      <key>width</key><integer>{img.width}</integer>",
                f"      <key>height</key><integer>{img.height}</integer>",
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


def _xml(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def png_bytes(img):
    buf = io.BytesIO()
    img.save(buf, format="PNG")
    return buf.getvalue()


if __name__ == "__main__":
    sys.exit("run assets/generate.py")
