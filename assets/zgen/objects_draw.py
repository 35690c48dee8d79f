"""Vector-style painting for the object pictures: polygons, circles and strokes given in points
(origin at the picture centre, y up), drawn supersampled and reduced so every bucket is crisp.

Paints are a colour ("#rrggbb", (r, g, b) or (r, g, b, a)), or a gradient: ("lin", c0, c1, (x0, y0),
(x1, y1)) between two points, or ("rad", c_centre, c_edge, (cx, cy), r).
"""
import math

import numpy as np
from PIL import Image, ImageDraw

OUTLINE = (28, 24, 40, 255)


def rgba(c, alpha=None):
    if isinstance(c, str):
        c = c.lstrip("#")
        c = tuple(int(c[i:i + 2], 16) for i in (0, 2, 4))
    if len(c) == 3:
        c = tuple(c) + (255,)
    if alpha is not None:
        c = c[:3] + (int(alpha),)
    return tuple(int(v) for v in c)


def mix(a, b, t):
    a, b = rgba(a), rgba(b)
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(4))


def shade(c, k):
    """Lighter (k > 0) or darker (k < 0) version of a colour."""
    return mix(c, (255, 255, 255, rgba(c)[3]) if k > 0 else (0, 0, 0, rgba(c)[3]), abs(k))


class Canvas:
    def __init__(self, w, h, scale, ss=None):
        self.w, self.h = float(w), float(h)
        self.W = max(1, int(round(w * scale)))
        self.H = max(1, int(round(h * scale)))
        if ss is None:
            ss = 4 if self.W * self.H < 200_000 else (3 if self.W * self.H < 600_000 else 2)
        self.ss = ss
        self.k = self.W * ss / self.w        # supersampled pixels per point
        self.img = Image.new("RGBA", (self.W * ss, self.H * ss), (0, 0, 0, 0))

    # point -> supersampled pixel
    def px(self, x, y):
        return ((x + self.w / 2) * self.k, (self.h / 2 - y) * self.k)

    def _pxs(self, pts):
        return [self.px(x, y) for x, y in pts]

    def _layer(self, mask_draw_fn, paint, alpha=1.0, bbox=None):
        """Draws a mask with mask_draw_fn(draw, ox, oy) over the pixel bbox and composites the paint."""
        x0, y0, x1, y1 = bbox
        x0 = max(0, int(math.floor(x0)) - 2)
        y0 = max(0, int(math.floor(y0)) - 2)
        x1 = min(self.img.width, int(math.ceil(x1)) + 2)
        y1 = min(self.img.height, int(math.ceil(y1)) + 2)
        if x1 <= x0 or y1 <= y0:
            return
        mask = Image.new("L", (x1 - x0, y1 - y0), 0)
        mask_draw_fn(ImageDraw.Draw(mask), x0, y0)
        src = self._paint(paint, x0, y0, x1 - x0, y1 - y0)
        a = np.asarray(mask, dtype=np.float32) / 255.0 * alpha
        src[..., 3] = src[..., 3] * a
        self.img.alpha_composite(Image.fromarray(src.astype(np.uint8), "RGBA"), (x0, y0))

    def _paint(self, paint, x0, y0, w, h):
        if isinstance(paint, tuple) and paint and paint[0] in ("lin", "rad"):
            kind = paint[0]
            c0 = np.array(rgba(paint[1]), dtype=np.float32)
            c1 = np.array(rgba(paint[2]), dtype=np.float32)
            xs = (np.arange(w, dtype=np.float32) + x0 + 0.5) / self.k - self.w / 2
            ys = self.h / 2 - (np.arange(h, dtype=np.float32) + y0 + 0.5) / self.k
            X, Y = np.meshgrid(xs, ys)
            if kind == "lin":
                (ax, ay), (bx, by) = paint[3], paint[4]
                dx, dy = bx - ax, by - ay
                t = ((X - ax) * dx + (Y - ay) * dy) / max(1e-6, dx * dx + dy * dy)
            else:
                (cx, cy), r = paint[3], paint[4]
                t = np.hypot(X - cx, Y - cy) / max(1e-6, r)
            t = np.clip(t, 0, 1)[..., None]
            return c0 + (c1 - c0) * t
        c = np.array(rgba(paint), dtype=np.float32)
        return np.broadcast_to(c, (h, w, 4)).copy()

    # --- primitives ---------------------------------------------------------------------------
    def poly(self, pts, paint, alpha=1.0):
        p = self._pxs(pts)
        xs, ys = [q[0] for q in p], [q[1] for q in p]
        self._layer(lambda d, ox, oy: d.polygon([(x - ox, y - oy) for x, y in p], fill=255), paint, alpha,
                    (min(xs), min(ys), max(xs), max(ys)))

    def polys(self, polys, paint, alpha=1.0):
        """Several polygons as one mask (no seams between touching pieces)."""
        ps = [self._pxs(pts) for pts in polys]
        xs = [q[0] for p in ps for q in p]
        ys = [q[1] for p in ps for q in p]
        if not xs:
            return

        def draw(d, ox, oy):
            for p in ps:
                d.polygon([(x - ox, y - oy) for x, y in p], fill=255)
        self._layer(draw, paint, alpha, (min(xs), min(ys), max(xs), max(ys)))

    def circle(self, cx, cy, r, paint, alpha=1.0):
        self.ellipse(cx, cy, r, r, paint, alpha)

    def ellipse(self, cx, cy, rx, ry, paint, alpha=1.0):
        x0, y0 = self.px(cx - rx, cy + ry)
        x1, y1 = self.px(cx + rx, cy - ry)
        self._layer(lambda d, ox, oy: d.ellipse((x0 - ox, y0 - oy, x1 - ox, y1 - oy), fill=255), paint, alpha,
                    (x0, y0, x1, y1))

    def ring(self, cx, cy, rx, ry, thick, paint, alpha=1.0):
        x0, y0 = self.px(cx - rx, cy + ry)
        x1, y1 = self.px(cx + rx, cy - ry)
        t = thick * self.k

        def draw(d, ox, oy):
            d.ellipse((x0 - ox, y0 - oy, x1 - ox, y1 - oy), fill=255)
            d.ellipse((x0 - ox + t, y0 - oy + t, x1 - ox - t, y1 - oy - t), fill=0)
        self._layer(draw, paint, alpha, (x0, y0, x1, y1))

    def stroke(self, pts, width, paint=OUTLINE, closed=True, alpha=1.0):
        p = self._pxs(pts)
        if closed:
            p = p + [p[0], p[1 % len(p)]]
        wpx = max(1, int(round(width * self.k)))
        xs, ys = [q[0] for q in p], [q[1] for q in p]
        r = wpx / 2 + 2

        def draw(d, ox, oy):
            q = [(x - ox, y - oy) for x, y in p]
            d.line(q, fill=255, width=wpx, joint="curve")
            for x, y in (q if not closed else []):
                d.ellipse((x - wpx / 2, y - wpx / 2, x + wpx / 2, y + wpx / 2), fill=255)
        self._layer(draw, paint, alpha, (min(xs) - r, min(ys) - r, max(xs) + r, max(ys) + r))

    def line(self, pts, width, paint=OUTLINE, alpha=1.0):
        self.stroke(pts, width, paint, closed=False, alpha=alpha)

    def stroke_circle(self, cx, cy, r, width, paint=OUTLINE, alpha=1.0):
        self.ring(cx, cy, r + width / 2, r + width / 2, width, paint, alpha)

    def outlined(self, polys, paint, width=4.0, outline=OUTLINE):
        """Fills the union of the polygons with one outline around the whole silhouette."""
        for pts in polys:
            self.stroke(pts, width, outline)
        self.polys(polys, paint)

    def glow(self, cx, cy, r, colour, alpha=0.6):
        self.circle(cx, cy, r, ("rad", rgba(colour, 255), rgba(colour, 0), (cx, cy), r), alpha)

    def image(self):
        img = self.img.convert("RGBa").reduce(self.ss).convert("RGBA")
        return img


def inset(poly, d):
    """Moves every edge of a convex CCW polygon inwards by d (for highlights and bevels)."""
    n = len(poly)
    lines = []
    for i in range(n):
        (x0, y0), (x1, y1) = poly[i], poly[(i + 1) % n]
        ex, ey = x1 - x0, y1 - y0
        L = math.hypot(ex, ey) or 1.0
        nx, ny = -ey / L, ex / L                  # inward normal of a CCW polygon
        lines.append(((x0 + nx * d, y0 + ny * d), (ex, ey)))
    out = []
    for i in range(n):
        (p, r), (q, s) = lines[i - 1], lines[i]
        den = r[0] * s[1] - r[1] * s[0]
        if abs(den) < 1e-9:
            out.append(q)
            continue
        t = ((q[0] - p[0]) * s[1] - (q[1] - p[1]) * s[0]) / den
        out.append((p[0] + r[0] * t, p[1] + r[1] * t))
    return out


def top_band(poly, frac=0.35):
    """The upper part of a convex polygon (a highlight band), clipped at a horizontal line."""
    ys = [p[1] for p in poly]
    cut = max(ys) - (max(ys) - min(ys)) * frac
    return clip_above(poly, cut)


def clip_above(poly, cut):
    out = []
    n = len(poly)
    for i in range(n):
        a, b = poly[i], poly[(i + 1) % n]
        ina, inb = a[1] >= cut, b[1] >= cut
        if ina:
            out.append(a)
        if ina != inb:
            t = (cut - a[1]) / (b[1] - a[1])
            out.append((a[0] + (b[0] - a[0]) * t, cut))
    return out
