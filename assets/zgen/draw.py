"""Drawing helpers shared by the picture modules.

Everything is given in points; a Canvas turns points into pixels of its bucket (scale = pixels per
point) times a supersampling factor, and done() filters it down, so edges stay smooth in every bucket.
Colours are (r, g, b) or (r, g, b, a) tuples. Fills are a colour or a Gradient.
"""
import math
import os

import numpy as np
from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

FONT_DIR = "/usr/share/fonts/truetype"
FONTS = {
    "sans": f"{FONT_DIR}/dejavu/DejaVuSans-Bold.ttf",
    "serif": f"{FONT_DIR}/dejavu/DejaVuSerif-Bold.ttf",
    "cond": f"{FONT_DIR}/dejavu/DejaVuSansCondensed-Bold.ttf",
    "round": f"{FONT_DIR}/liberation/LiberationSans-Bold.ttf",
    "title": f"{FONT_DIR}/liberation/LiberationSerif-Bold.ttf",
    # the family of the game's own texts (its fonts), for the words painted into pictures of play
    "play": f"{FONT_DIR}/lato/Lato-Black.ttf",
    "play-bold": f"{FONT_DIR}/lato/Lato-Bold.ttf",
}
_font_cache = {}


def font(kind, px):
    key = (kind, int(px))
    if key not in _font_cache:
        _font_cache[key] = ImageFont.truetype(FONTS.get(kind, kind), max(1, int(px)))
    return _font_cache[key]


# --- colours --------------------------------------------------------------------------------------
def rgba(c, a=None):
    c = tuple(int(v) for v in c)
    if len(c) == 3:
        c = c + (255,)
    if a is not None:
        c = c[:3] + (int(a),)
    return c


def mix(a, b, t):
    a, b = rgba(a), rgba(b)
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(4))


def shade(c, f):
    """f < 1 darkens, f > 1 lightens towards white."""
    c = rgba(c)
    if f <= 1:
        return (int(c[0] * f), int(c[1] * f), int(c[2] * f), c[3])
    t = min(1.0, f - 1)
    return mix(c, (255, 255, 255, c[3]), t)


def hexc(s, a=255):
    s = s.lstrip("#")
    return (int(s[0:2], 16), int(s[2:4], 16), int(s[4:6], 16), a)


# --- gradients ------------------------------------------------------------------------------------
_RAMP_PIXELS = 1 << 18  # pixels of a gradient worked out at once


class Gradient:
    """Linear gradient through colour stops [(t, colour)], along the angle in degrees (90 = top to
    bottom), over the box it fills."""

    def __init__(self, stops, angle=90):
        self.stops = [(t, rgba(c)) for t, c in stops]
        self.angle = angle

    def image(self, w, h):
        w, h = max(1, w), max(1, h)
        a = math.radians(self.angle)
        dx, dy = math.cos(a), math.sin(a)
        xs = (np.arange(w, dtype=np.float32) + 0.5) / w - 0.5
        ys = (np.arange(h, dtype=np.float32) + 0.5) / h - 0.5
        span = abs(dx) + abs(dy)
        # A band of rows at a time: the colour of each pixel depends on that pixel alone, and a
        # full-screen ramp in floats would take hundreds of megabytes.
        out = np.empty((h, w, 4), dtype=np.uint8)
        rows = max(1, _RAMP_PIXELS // w)
        for y0 in range(0, h, rows):
            t = (xs[None, :] * dx + ys[y0:y0 + rows, None] * dy) / span + 0.5
            out[y0:y0 + rows] = ramp(t, self.stops)
        return Image.fromarray(out, "RGBA")


def vgrad(top, bottom, *mid):
    stops = [(0.0, top)] + [(float(t), c) for t, c in mid] + [(1.0, bottom)]
    return Gradient(sorted(stops, key=lambda s: s[0]), 90)


def ramp(t, stops):
    """Maps an array of t in [0, 1] through colour stops to an RGBA uint8 array."""
    t = np.clip(t, 0.0, 1.0)
    pos = np.array([s[0] for s in stops], dtype=np.float32)
    cols = np.array([s[1] for s in stops], dtype=np.float32)
    out = np.empty(t.shape + (4,), dtype=np.float32)
    for ch in range(4):
        out[..., ch] = np.interp(t, pos, cols[:, ch])
    return np.clip(out + 0.5, 0, 255).astype(np.uint8)


# --- canvas ---------------------------------------------------------------------------------------
class BlendDraw:
    """ImageDraw-like drawing that blends translucent colours over an RGBA picture (PIL's own RGBA
    drawing replaces pixels there). Each primitive is drawn into a mask of its own box only."""

    def __init__(self, img):
        self.img = img

    def _do(self, xy, pad, fill, fn):
        flat = []
        for v in xy:
            if isinstance(v, (tuple, list)):
                flat.extend(v)
            else:
                flat.append(v)
        xs, ys = flat[0::2], flat[1::2]
        x0, y0 = int(max(0, min(xs) - pad - 2)), int(max(0, min(ys) - pad - 2))
        x1 = int(min(self.img.width, max(xs) + pad + 3))
        y1 = int(min(self.img.height, max(ys) + pad + 3))
        if x1 <= x0 or y1 <= y0:
            return
        m = Image.new("L", (x1 - x0, y1 - y0), 0)
        d = ImageDraw.Draw(m)
        shifted = [(flat[i] - x0, flat[i + 1] - y0) for i in range(0, len(flat), 2)]
        fn(d, shifted)
        col = rgba(fill)
        layer = Image.new("RGBA", m.size, col)
        if col[3] < 255:
            m = m.point(lambda v: v * col[3] // 255)
        layer.putalpha(m)
        self.img.alpha_composite(layer, dest=(x0, y0))

    def polygon(self, xy, fill=None, outline=None, width=1):
        if fill is not None:
            self._do(xy, 0, fill, lambda d, p: d.polygon(p, fill=255))
        if outline is not None:
            self._do(xy, width, outline, lambda d, p: d.line(p + [p[0]], fill=255, width=width, joint="curve"))

    def line(self, xy, fill=None, width=1, joint=None):
        self._do(xy, width, fill, lambda d, p: d.line(p, fill=255, width=width, joint=joint))

    def ellipse(self, xy, fill=None, outline=None, width=1):
        box = [(xy[0], xy[1]), (xy[2], xy[3])]
        if fill is not None:
            self._do(box, 0, fill, lambda d, p: d.ellipse((p[0][0], p[0][1], p[1][0], p[1][1]), fill=255))
        if outline is not None:
            self._do(box, width, outline,
                     lambda d, p: d.ellipse((p[0][0], p[0][1], p[1][0], p[1][1]), outline=255, width=width))

    def rectangle(self, xy, fill=None):
        box = [(xy[0], xy[1]), (xy[2], xy[3])]
        self._do(box, 0, fill, lambda d, p: d.rectangle((p[0][0], p[0][1], p[1][0], p[1][1]), fill=255))

    def rounded_rectangle(self, xy, radius=0, fill=None):
        box = [(xy[0], xy[1]), (xy[2], xy[3])]
        self._do(box, 0, fill, lambda d, p: d.rounded_rectangle((p[0][0], p[0][1], p[1][0], p[1][1]),
                                                                 radius=radius, fill=255))

    def arc(self, xy, start, end, fill=None, width=1):
        box = [(xy[0], xy[1]), (xy[2], xy[3])]
        self._do(box, width, fill, lambda d, p: d.arc((p[0][0], p[0][1], p[1][0], p[1][1]), start, end,
                                                      fill=255, width=width))


class Canvas:
    """A picture of w × h points at `scale` pixels per point, drawn supersampled."""

    def __init__(self, w, h, scale, ss=None, bg=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.W, self.H = max(1, round(w * scale)), max(1, round(h * scale))
        if ss is None:
            ss = 4 if self.W * self.H <= 400_000 else 2
        self.ss = ss
        self.k = self.W * ss / w  # working pixels per point
        self.img = Image.new("RGBA", (self.W * ss, self.H * ss), rgba(bg))
        self.draw = BlendDraw(self.img)

    # conversions
    def p(self, v):
        return v * self.k

    def pt(self, x, y):
        return (x * self.k, y * self.k)

    def pts(self, points):
        return [(x * self.k, y * self.k) for x, y in points]

    def bx(self, box):
        x0, y0, x1, y1 = box
        return (x0 * self.k, y0 * self.k, x1 * self.k - 1, y1 * self.k - 1)

    # masks ---------------------------------------------------------------------------------------
    def mask(self):
        return Image.new("L", self.img.size, 0)

    def shape_mask(self, kind, geom, **kw):
        m = self.mask()
        self.shape_into(ImageDraw.Draw(m), kind, geom, 255, **kw)
        return m

    def shape_into(self, d, kind, geom, fill, grow=0.0, radius=0.0):
        g = grow
        if kind == "rect":
            x0, y0, x1, y1 = geom
            d.rectangle(self.bx((x0 - g, y0 - g, x1 + g, y1 + g)), fill=fill)
        elif kind == "rrect":
            x0, y0, x1, y1 = geom
            r = max(0.0, radius + g)
            d.rounded_rectangle(self.bx((x0 - g, y0 - g, x1 + g, y1 + g)), radius=self.p(r), fill=fill)
        elif kind == "ellipse":
            x0, y0, x1, y1 = geom
            d.ellipse(self.bx((x0 - g, y0 - g, x1 + g, y1 + g)), fill=fill)
        elif kind == "poly":
            pts = self.pts(geom)
            d.polygon(pts, fill=fill)
            if g > 0:
                d.line(pts + [pts[0]], fill=fill, width=max(1, int(self.p(2 * g))), joint="curve")
                r = self.p(g)
                for x, y in pts:
                    d.ellipse((x - r, y - r, x + r, y + r), fill=fill)
        elif kind == "line":  # geom = (points, width)
            pts, width = geom
            pts = self.pts(pts)
            wd = self.p(width + 2 * g)
            d.line(pts, fill=fill, width=max(1, int(wd)), joint="curve")
            r = wd / 2
            for x, y in (pts[0], pts[-1]):
                d.ellipse((x - r, y - r, x + r, y + r), fill=fill)
        elif kind == "mask":  # geom is a mask image already
            d.bitmap((0, 0), geom, fill=fill)
        else:
            raise ValueError(kind)

    # painting ------------------------------------------------------------------------------------
    def paint(self, mask, fill, clip=None, opacity=1.0):
        """Composites fill (colour or Gradient over the mask's box) through the mask."""
        if clip is not None:
            mask = ImageChops.multiply(mask, clip)
        box = mask.getbbox()
        if not box:
            return
        m = mask.crop(box)
        w, h = m.size
        if isinstance(fill, Gradient):
            layer = fill.image(w, h)
        elif isinstance(fill, Image.Image):
            layer = fill.crop(box) if fill.size == self.img.size else fill.resize((w, h))
        else:
            layer = Image.new("RGBA", (w, h), rgba(fill))
        a = ImageChops.multiply(layer.getchannel("A"), m)
        if opacity < 1.0:
            a = a.point(lambda v: int(v * opacity))
        layer.putalpha(a)
        self.img.alpha_composite(layer, dest=box[:2])

    def fill(self, kind, geom, fill, stroke=0.0, stroke_fill=(0, 0, 0), clip=None, radius=0.0,
             gbox=None, shadow=None):
        """A shape with an optional outline and soft drop shadow. gbox: the box a Gradient spans
        (default: the shape's own box). shadow = (dx, dy, blur, colour)."""
        if shadow is not None:
            dx, dy, blur, col = shadow
            m = self.shape_mask(kind, geom, grow=stroke, radius=radius)
            self.soft(m, dx, dy, blur, col)
        if stroke > 0:
            self.paint(self.shape_mask(kind, geom, grow=stroke, radius=radius), stroke_fill, clip)
        m = self.shape_mask(kind, geom, radius=radius)
        if isinstance(fill, Gradient) and gbox is not None:
            full = self.mask()
            ImageDraw.Draw(full).rectangle(self.bx(gbox), fill=255)
            g = fill.image(int(self.p(gbox[2] - gbox[0])), int(self.p(gbox[3] - gbox[1])))
            layer = Image.new("RGBA", self.img.size, (0, 0, 0, 0))
            layer.paste(g, (int(self.p(gbox[0])), int(self.p(gbox[1]))))
            self.paint(m, layer, clip)
        else:
            self.paint(m, fill, clip)
        return m

    def soft(self, mask, dx, dy, blur, colour):
        """Soft shadow or glow of a mask, offset by (dx, dy) points."""
        box = mask.getbbox()
        if not box:
            return
        pad = int(self.p(blur) * 2 + 2)
        x0, y0 = max(0, box[0] - pad), max(0, box[1] - pad)
        x1, y1 = min(mask.width, box[2] + pad), min(mask.height, box[3] + pad)
        m = mask.crop((x0, y0, x1, y1))
        # Blur at a reduced size: much cheaper and the result is soft anyway.
        f = max(1, int(self.p(blur) / 4))
        small = m.resize((max(1, m.width // f), max(1, m.height // f)), Image.BILINEAR)
        small = small.filter(ImageFilter.GaussianBlur(max(0.5, self.p(blur) / f / 2)))
        m = small.resize(m.size, Image.BILINEAR)
        full = self.mask()
        full.paste(m, (x0 + int(self.p(dx)), y0 + int(self.p(dy))))
        self.paint(full, colour)

    def text(self, s, x, y, size, kind="sans", fill=(255, 255, 255), stroke=0.0,
             stroke_fill=(0, 0, 0), anchor="mm", shadow=None, spacing=0.0, gbox=None):
        """Text centred (by anchor) on (x, y) points; size in points. Returns its box in points."""
        f = font(kind, self.p(size))
        m = self.mask()
        d = ImageDraw.Draw(m)
        sw = int(round(self.p(stroke)))
        kw = dict(font=f, anchor=anchor, align="center", spacing=self.p(spacing))
        if shadow is not None:
            dx, dy, blur, col = shadow
            sm = self.mask()
            ImageDraw.Draw(sm).text(self.pt(x, y), s, fill=255, stroke_width=sw, **kw)
            self.soft(sm, dx, dy, blur, col)
        if sw > 0:
            d.text(self.pt(x, y), s, fill=255, stroke_width=sw, stroke_fill=255, **kw)
            self.paint(m, stroke_fill)
            m = self.mask()
            d = ImageDraw.Draw(m)
        d.text(self.pt(x, y), s, fill=255, **kw)
        box = m.getbbox() or (0, 0, 0, 0)
        if isinstance(fill, Gradient):
            gb = gbox or tuple(v / self.k for v in box)
            self.fill("mask", m, fill, gbox=gb)
        else:
            self.paint(m, fill)
        return tuple(v / self.k for v in box)

    def paste(self, pic, x, y, anchor="mm"):
        """Composites an RGBA image made at this canvas's working resolution at (x, y) points."""
        ax = {"l": 0, "m": 0.5, "r": 1}[anchor[0]]
        ay = {"t": 0, "m": 0.5, "b": 1}[anchor[1]]
        px = int(self.p(x) - pic.width * ax)
        py = int(self.p(y) - pic.height * ay)
        layer = Image.new("RGBA", self.img.size, (0, 0, 0, 0))
        layer.paste(pic, (px, py))
        self.img.alpha_composite(layer)

    def done(self):
        if self.ss == 1:
            return self.img
        return self.img.resize((self.W, self.H), Image.LANCZOS if self.ss <= 2 else Image.BOX)


def text_size(s, size, kind="sans"):
    """Width and height in points of a line of text."""
    f = font(kind, size * 4)
    b = f.getbbox(s)
    return (b[2] - b[0]) / 4, (b[3] - b[1]) / 4


def fit_size(s, size, max_w, kind="sans"):
    w, _ = text_size(s, size, kind)
    return size if w <= max_w else size * max_w / w


# --- simple vector shapes (points lists) ---------------------------------------------------------
def star(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def regular(cx, cy, r, n, rot=-90):
    return [(cx + r * math.cos(math.radians(rot + i * 360 / n)),
             cy + r * math.sin(math.radians(rot + i * 360 / n))) for i in range(n)]


def arc_points(cx, cy, r, a0, a1, steps=40):
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]


def blob(cx, cy, r, rng, lumps=7, wobble=0.18, steps=48):
    """A soft irregular round shape."""
    phases = [rng.uniform(0, 2 * math.pi) for _ in range(3)]
    amps = [rng.uniform(0.3, 1.0) * wobble for _ in range(3)]
    freqs = [lumps, lumps // 2 + 1, lumps + 3]
    pts = []
    for i in range(steps):
        a = 2 * math.pi * i / steps
        k = 1 + sum(am * math.sin(f * a + ph) for am, f, ph in zip(amps, freqs, phases)) / 2
        pts.append((cx + r * k * math.cos(a), cy + r * k * math.sin(a)))
    return pts


def lightning(cx, cy, s):
    """A lightning bolt of height about 2s centred on (cx, cy)."""
    p = [(0.15, -1.0), (-0.55, 0.12), (-0.05, 0.12), (-0.25, 1.0), (0.6, -0.2), (0.08, -0.2), (0.35, -1.0)]
    return [(cx + x * s, cy + y * s) for x, y in p]


def heart(cx, cy, s, steps=60):
    pts = []
    for i in range(steps):
        t = 2 * math.pi * i / steps
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((cx + x * s / 17, cy - y * s / 17 - s * 0.1))
    return pts


def load_font_path(kind):
    path = FONTS.get(kind, kind)
    if not os.path.exists(path):
        raise FileNotFoundError(path)
    return path
