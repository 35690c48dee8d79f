"""Hurdle pictures: each theme builds its hurdles from its own material (timber, sandstone, glacier
ice, ash stone, reef rock, temple stone, steel girders, floating islands, amethyst, hull plating),
shaded with a bevel and a dark outline; on dark themes a soft light rim lifts the silhouette off the
background. Deadly parts are hot red in every theme.

The parts are the ones of outlines.py, painted where they collide; the rim and the outline reach a
few points past the body, never more.

contrast_problems() measures how well each theme's hurdles stand out from its backgrounds.
"""
import math
import random

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

from . import outlines as ol
from .objects_draw import OUTLINE, Canvas, clip_above, inset, shade, top_band

# fill: (top, bottom) of slabs, beams and arms; rock: (top, bottom) of rocks; cap: colour of the
# grass / snow / moss on slab tops (None: none); rim: the light halo of dark themes (None: none);
# tex: the texture painter.
MATERIALS = {
    1: dict(fill=("#8a5a2e", "#4a2a12"), rock=("#7d838c", "#3c4047"), cap="#5cb83e", rim=None, tex="planks"),
    2: dict(fill=("#b4532c", "#5e2210"), rock=("#9a4628", "#4c1a0b"), cap=None, rim=None, tex="strata"),
    3: dict(fill=("#3f8ccc", "#143c6e"), rock=("#4a94d0", "#173f70"), cap="#ffffff", rim=None, tex="ice"),
    4: dict(fill=("#d8cdc4", "#8c7e76"), rock=("#cfc3ba", "#857770"), cap=None, rim=(255, 150, 60, 150),
            tex="embers"),
    5: dict(fill=("#f4dcae", "#b8895a"), rock=("#f0d3a4", "#ae7f52"), cap="#53c06a", rim=(140, 230, 255, 110),
            tex="reef"),
    6: dict(fill=("#fbf5e0", "#cfc29a"), rock=("#f4ecd0", "#c4b68c"), cap="#6cc858", rim=(255, 250, 215, 235),
            tex="temple"),
    7: dict(fill=("#ffcf45", "#c27410"), rock=("#cfd3db", "#7e8592"), cap=None, rim=(90, 230, 255, 150),
            tex="girder"),
    8: dict(fill=("#8c5a34", "#4a2a16"), rock=("#8c5a34", "#4a2a16"), cap="#6cc24a", rim=None, tex="island"),
    9: dict(fill=("#d9c8ff", "#7c5cc8"), rock=("#d2bfff", "#7454bd"), cap="#7ff3ff", rim=(160, 240, 255, 140),
            tex="amethyst"),
    10: dict(fill=("#e2e8f1", "#7d889c"), rock=("#a89e95", "#5a514b"), cap=None, rim=(150, 200, 255, 120),
             tex="hull"),
}
DEADLY = ("#ff5a3c", "#b0101c")          # light side, dark side: danger is always hot red
# the steel arms that hold the saws: gunmetal on light grounds, bright steel on dark ones
ARM_DARK, ARM_LIGHT = ("#6b7383", "#262a33"), ("#d3d9e3", "#5e6574")
LIGHT_GROUNDS = (1, 2, 3, 8)
HALO = 7.0                                # how far the rim glows past the outline, in points
OUTLINE_W = 5.0
MIN_CONTRAST = 1.8                        # hurdle against background, luminance contrast ratio


# --- deadly parts ---------------------------------------------------------------------------------

def _spike(cv, part):
    pts = part.pts
    # the tip is the vertex farthest from the other two's midpoint
    best = max(range(3), key=lambda i: math.dist(pts[i], ((pts[(i + 1) % 3][0] + pts[(i + 2) % 3][0]) / 2,
                                                           (pts[(i + 1) % 3][1] + pts[(i + 2) % 3][1]) / 2)))
    tip = pts[best]
    a, b = pts[(best + 1) % 3], pts[(best + 2) % 3]
    mid = ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2)
    light, dark = DEADLY
    # lit from the upper left: the half facing it is bright, the other in shade
    left, right = (a, b) if (a[0] - b[0]) + (a[1] - b[1]) * 0.3 < 0 else (b, a)
    cv.poly([left, mid, tip], ("lin", shade(light, 0.25), light, mid, tip))
    cv.poly([mid, right, tip], ("lin", dark, shade(dark, -0.25), mid, tip))
    cv.line([(mid[0] * 0.7 + left[0] * 0.3, mid[1] * 0.7 + left[1] * 0.3),
             (tip[0] * 0.88 + mid[0] * 0.12, tip[1] * 0.88 + mid[1] * 0.12)], 2.2, (255, 240, 230, 190))


def _saw(cv, part, hub):
    cx, cy, r_phys = part.circle
    r = part.data.get("r", r_phys / 0.86)
    teeth = 14
    star = []
    for i in range(teeth * 2):
        a = i * math.pi / teeth
        rr = r if i % 2 == 0 else r * 0.8
        star.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    light, dark = DEADLY
    cv.stroke(star, 4)
    cv.poly(star, ("rad", light, dark, (cx - r * 0.2, cy + r * 0.2), r * 1.1))
    cv.circle(cx, cy, r * 0.62, ("rad", hub[0], hub[1], (cx - r * 0.2, cy + r * 0.2), r * 0.8))
    cv.stroke_circle(cx, cy, r * 0.62, 3)
    for j in range(3):
        a = j * 2 * math.pi / 3 + 0.4
        cv.circle(cx + r * 0.36 * math.cos(a), cy + r * 0.36 * math.sin(a), r * 0.08, "#3a3f4a")
    cv.circle(cx, cy, r * 0.14, dark)
    cv.stroke_circle(cx, cy, r * 0.14, 2.5)


def _mine(cv, part):
    cx, cy, r_phys = part.circle
    r = part.data.get("r", r_phys / 0.86)
    light, dark = DEADLY
    spikes = []
    for i in range(10):
        a = i * 2 * math.pi / 10 + 0.2
        spikes.append([(cx + r * 0.7 * math.cos(a - 0.22), cy + r * 0.7 * math.sin(a - 0.22)),
                       (cx + r * math.cos(a), cy + r * math.sin(a)),
                       (cx + r * 0.7 * math.cos(a + 0.22), cy + r * 0.7 * math.sin(a + 0.22))])
    for s in spikes:
        cv.stroke(s, 3.5)
    cv.circle(cx, cy, r * 0.74, OUTLINE)
    for s in spikes:
        cv.poly(s, ("lin", light, dark, (cx, cy), s[1]))
    cv.circle(cx, cy, r * 0.7, ("rad", light, dark, (cx - r * 0.25, cy + r * 0.25), r))
    cv.circle(cx - r * 0.25, cy + r * 0.25, r * 0.14, (255, 255, 255, 170))


def _bolt(cv, part):
    pts = part.pts
    top, bottom = max(p[1] for p in pts), min(p[1] for p in pts)
    cv.poly(pts, ("lin", "#ffe066", DEADLY[1], (0, top), (0, bottom)))
    cx = sum(p[0] for p in pts) / len(pts)
    cv.line([(cx, top - 6), (cx, bottom + (top - bottom) * 0.35)], 3, (255, 255, 235, 200))


# --- solid parts ----------------------------------------------------------------------------------

def _bevel(cv, poly, c0, c1, depth=7.0):
    """A convex part in its material: a darker rim, the body in a top-to-bottom gradient, a light
    edge along the top and a deeper shade along the bottom."""
    poly = ol.ccw(poly)
    ys = [p[1] for p in poly]
    top, bottom = max(ys), min(ys)
    cv.poly(poly, ("lin", shade(c0, -0.15), shade(c1, -0.35), (0, top), (0, bottom)))
    inner = inset(poly, min(depth, (top - bottom) * 0.22))
    cv.poly(inner, ("lin", c0, c1, (0, top), (0, bottom)))
    band = clip_above(poly, top - min(depth, (top - bottom) * 0.22))
    if len(band) >= 3:
        cv.poly(band, shade(c0, 0.35), 0.8)
    hl = top_band(inner, 0.3)
    if len(hl) >= 3:
        cv.poly(hl, ("lin", (255, 255, 255, 80), (255, 255, 255, 0), (0, top), (0, top - 24)))


def _inside(poly, x, y, margin):
    poly = ol.ccw(poly)
    for i in range(len(poly)):
        (ax, ay), (bx, by) = poly[i], poly[(i + 1) % len(poly)]
        L = math.hypot(bx - ax, by - ay) or 1.0
        if ((bx - ax) * (y - ay) - (by - ay) * (x - ax)) / L < margin:
            return False
    return True


def _texture(cv, part, m, rng):
    """Surface detail of a slab or rock, kept inside the part."""
    x0, y0, x1, y1 = part.bbox()
    poly = part.pts
    c0, c1 = m["rock"] if part.kind == "rock" else m["fill"]
    tex = m["tex"]
    if part.kind == "rock":
        # cracks and speckles
        for _ in range(int((x1 - x0) * (y1 - y0) / 2200) + 1):
            x, y = rng.uniform(x0, x1), rng.uniform(y0, y1)
            if _inside(poly, x, y, 14):
                cv.ellipse(x, y, rng.uniform(4, 9), rng.uniform(3, 6), shade(c1, -0.3), 0.5)
        for _ in range(2):
            x, y = rng.uniform(x0 + 30, x1 - 30), rng.uniform(y0 + 20, y1 - 20)
            pts = [(x, y)]
            for k in range(3):
                x, y = x + rng.uniform(-26, 26), y + rng.uniform(-20, 20)
                pts.append((x, y))
            if all(_inside(poly, px, py, 12) for px, py in pts):
                cv.line(pts, 3, shade(c1, -0.4), 0.7)
                if tex == "embers":
                    cv.line(pts, 1.6, "#ffb347", 0.95)
        if tex == "amethyst":
            _facets(cv, poly, c0, rng)
        return
    if part.kind not in ("slab",):
        return
    if tex == "planks":
        y = y1 - 16
        while y > y0 + 14:
            cv.line([(x0 + 10, y), (x1 - 10, y)], 2.5, shade(c1, -0.35), 0.8)
            cv.line([(x0 + 10, y - 3), (x1 - 10, y - 3)], 1.5, shade(c0, 0.2), 0.4)
            y -= 26
        x = x0 + rng.uniform(40, 90)
        while x < x1 - 20:
            yy = rng.uniform(y0 + 12, y1 - 22)
            cv.circle(x, yy, 3.2, shade(c1, -0.4))
            cv.ellipse(x + 30, yy + 6, 12, 4, shade(c1, -0.3), 0.5)
            x += rng.uniform(90, 160)
    elif tex == "strata":
        y = y1 - 22
        k = 0
        while y > y0 + 10:
            col = shade(c0, 0.25) if k % 2 else shade(c1, -0.2)
            cv.line([(x0 + 10, y), ((x0 + x1) / 2, y + rng.uniform(-3, 3)), (x1 - 10, y + rng.uniform(-4, 4))],
                    3, col, 0.55)
            y -= rng.uniform(14, 24)
            k += 1
    elif tex == "ice":
        for _ in range(int((x1 - x0) / 70) + 1):
            x = rng.uniform(x0 + 20, x1 - 60)
            y = rng.uniform(y0 + 14, y1 - 30)
            cv.poly([(x, y), (x + 26, y + 20), (x + 34, y + 20), (x + 8, y)], (200, 235, 255, 150))
        for _ in range(int((x1 - x0) / 200) + 1):
            x = rng.uniform(x0 + 30, x1 - 30)
            cv.line([(x, y0 + 10), (x + rng.uniform(-14, 14), (y0 + y1) / 2), (x + rng.uniform(-10, 10), y1 - 16)],
                    2, (12, 40, 80, 120))
    elif tex == "embers":
        x = x0 + 30
        while x < x1 - 30:
            pts = [(x, y0 + 8)]
            xx = x
            for yy in np.linspace(y0 + 8, y1 - 10, 4)[1:]:
                xx += rng.uniform(-14, 14)
                pts.append((xx, yy))
            cv.line(pts, 4.5, (90, 30, 10, 200))
            cv.line(pts, 2, "#ffb347")
            x += rng.uniform(110, 190)
    elif tex == "reef":
        for _ in range(int((x1 - x0) / 55) + 1):
            x, y = rng.uniform(x0 + 16, x1 - 16), rng.uniform(y0 + 12, y1 - 24)
            r = rng.uniform(4, 8)
            cv.circle(x, y, r, shade(c1, -0.2))
            cv.circle(x - r * 0.2, y + r * 0.2, r * 0.5, shade(c0, 0.4))
    elif tex == "temple":
        step = 90
        rows = max(1, int((y1 - y0 - 16) // 40))
        for j in range(rows + 1):
            y = y1 - 12 - j * (y1 - y0 - 24) / max(1, rows)
            if j not in (0, rows):
                cv.line([(x0 + 10, y), (x1 - 10, y)], 2.5, shade(c1, -0.3), 0.75)
        for j in range(rows):
            ya = y1 - 12 - j * (y1 - y0 - 24) / rows
            yb = y1 - 12 - (j + 1) * (y1 - y0 - 24) / rows
            x = x0 + (step / 2 if j % 2 else step)
            while x < x1 - 20:
                cv.line([(x, ya), (x, yb)], 2.5, shade(c1, -0.3), 0.75)
                x += step
        # vines hanging over the face
        for _ in range(int((x1 - x0) / 260) + 1):
            x = rng.uniform(x0 + 30, x1 - 30)
            ln = rng.uniform(0.4, 0.8) * (y1 - y0)
            pts = [(x + 6 * math.sin(t * 5), y1 - 6 - t * ln) for t in np.linspace(0, 1, 6)]
            cv.line(pts, 4, "#2f7d32")
            for px, py in pts[1::2]:
                cv.ellipse(px + 6, py, 7, 4, "#4fae45")
    elif tex == "girder":
        # hazard stripes at the ends, rivets along the flanges, a web of cross braces
        h = y1 - y0
        cv.line([(x0 + 8, y1 - 10), (x1 - 8, y1 - 10)], 3, shade(c1, -0.35), 0.7)
        cv.line([(x0 + 8, y0 + 10), (x1 - 8, y0 + 10)], 3, shade(c1, -0.35), 0.7)
        if h > 50:
            x = x0 + 30
            up = True
            while x + 60 < x1 - 30:
                a, b = (x, y0 + 16), (x + 60, y1 - 16)
                if not up:
                    a, b = (x, y1 - 16), (x + 60, y0 + 16)
                cv.line([a, b], 5, shade(c1, -0.3), 0.7)
                x += 60
                up = not up
        for x in range(int(x0) + 20, int(x1) - 14, 36):
            cv.circle(x, y1 - 10, 3, shade(c0, 0.5))
            cv.circle(x, y0 + 10, 3, shade(c0, 0.5))
        for xa, xb in ((x0 + 8, x0 + 8 + min(90, (x1 - x0) * 0.25)), (x1 - 8 - min(90, (x1 - x0) * 0.25), x1 - 8)):
            if xb - xa < 30 or x1 - x0 < 2 * h:   # hazard ends on long beams only
                continue
            lean = (h - 32) * 0.5
            k = xa - lean
            while k < xb:
                stripe = _clip_x([(k, y0 + 16), (k + 17, y0 + 16), (k + 17 + lean, y1 - 16), (k + lean, y1 - 16)],
                                 xa, xb)
                if len(stripe) >= 3:
                    cv.poly(stripe, (30, 26, 34, 230))
                k += 34
    elif tex == "amethyst":
        _facets(cv, poly, c0, rng)
    elif tex == "hull":
        for x in range(int(x0) + 70, int(x1) - 40, 130):
            cv.line([(x, y0 + 8), (x, y1 - 8)], 2.5, shade(c1, -0.3), 0.7)
            cv.line([(x + 2.5, y0 + 8), (x + 2.5, y1 - 8)], 1.5, (255, 255, 255, 120))
            cv.circle(x + 14, y1 - 12, 3, shade(c1, -0.2))
            cv.circle(x + 14, y0 + 12, 3, shade(c1, -0.2))
        if (y1 - y0) > 60:
            x = x0 + 40
            while x < x1 - 80:
                cv.poly(ol.rect(x, (y0 + y1) / 2 - 5, x + 36, (y0 + y1) / 2 + 5), "#6ad8ff", 0.9)
                x += 260


def _clip_x(poly, xa, xb):
    """The part of a convex polygon between the vertical lines x = xa and x = xb."""
    for keep in (lambda p: p[0] >= xa, lambda p: p[0] <= xb):
        edge = xa if keep((xa + 1, 0)) and not keep((xa - 1, 0)) else xb
        out = []
        for i in range(len(poly)):
            a, b = poly[i], poly[(i + 1) % len(poly)]
            if keep(a):
                out.append(a)
            if keep(a) != keep(b):
                t = (edge - a[0]) / (b[0] - a[0])
                out.append((edge, a[1] + (b[1] - a[1]) * t))
        poly = out
        if not poly:
            break
    return poly


def _facets(cv, poly, c0, rng):
    """Crystal facets: light and dark wedges from a point inside the part."""
    x0 = min(p[0] for p in poly)
    x1 = max(p[0] for p in poly)
    y0 = min(p[1] for p in poly)
    y1 = max(p[1] for p in poly)
    n = max(2, int((x1 - x0) / 120))
    for i in range(n):
        cx = x0 + (i + 0.5) * (x1 - x0) / n + rng.uniform(-20, 20)
        cy = (y0 + y1) / 2 + rng.uniform(-8, 8)
        w = (x1 - x0) / n * 0.45
        hh = (y1 - y0) * 0.4
        pts = [(cx - w, cy - hh * 0.3), (cx - w * 0.3, cy + hh), (cx + w * 0.4, cy + hh * 0.8), (cx + w, cy - hh * 0.2),
               (cx, cy - hh)]
        if all(_inside(poly, px, py, 8) for px, py in pts):
            cv.poly(pts[:3] + [(cx, cy)], (255, 255, 255, 70))
            cv.poly(pts[2:] + [(cx, cy)], (60, 30, 110, 60))


def _cap(cv, part, m, rng):
    """Grass, snow, sand or moss on top of a slab, inside the slab's outline."""
    x0, y0, x1, y1 = part.data.get("box", part.bbox())
    cap = m["cap"]
    if cap is None or (y1 - y0) < 30:
        return
    depth = min(20, (y1 - y0) * 0.32)
    band = top_band(part.pts, depth / (y1 - y0))
    if len(band) < 3:
        return
    cv.poly(band, ("lin", shade(cap, 0.35), shade(cap, -0.15), (0, y1), (0, y1 - depth)))
    if m["tex"] in ("planks", "temple", "reef", "island"):   # tufts hanging over the edge of the cap
        x = x0 + 18
        while x < x1 - 18:
            cv.poly([(x - 9, y1 - depth + 2), (x + 9, y1 - depth + 2), (x, y1 - depth - 9)], shade(cap, -0.15))
            x += rng.uniform(22, 34)
    elif m["tex"] == "ice":                                   # icicles under the snow
        x = x0 + 20
        while x < x1 - 20:
            ln = rng.uniform(8, 18)
            cv.poly([(x - 6, y1 - depth + 2), (x + 6, y1 - depth + 2), (x, y1 - depth - ln)], "#e8f6ff")
            x += rng.uniform(26, 44)
    cv.line([(x0 + 12, y1 - 2.5), (x1 - 12, y1 - 2.5)], 2.5, (255, 255, 255, 140))


def _beam(cv, part, c0, c1):
    _bevel(cv, part.pts, c0, c1, 6)
    a, L = part.data["angle"], part.data["length"]
    cx, cy = part.data["centre"]
    for t in (-0.4, 0.0, 0.4):
        x, y = cx + math.cos(a) * L * t, cy + math.sin(a) * L * t
        cv.circle(x, y, 6, shade(c1, -0.3))
        cv.circle(x - 1.2, y + 1.2, 3, shade(c0, 0.5))


def _island_cloud(cv, parts):
    """Fair-weather cloud banks of the sky become floating islands: trees (the puffs) growing from an
    earth clod (the base) with a grass top."""
    bases = [p for p in parts if p.kind == "cloudbase"]
    puffs = [p for p in parts if p.kind == "puff"]
    for p in puffs:
        cv.stroke_circle(*p.circle, OUTLINE_W)
    for p in bases:
        cv.stroke(p.pts, OUTLINE_W)
    for p in puffs:
        cx, cy, r = p.circle
        cv.circle(cx, cy, r, ("rad", "#7fd460", "#2c7a2e", (cx - r * 0.3, cy + r * 0.35), r * 1.3))
        for k in range(3):
            a = 0.9 + k * 0.9
            cv.circle(cx + r * 0.45 * math.cos(a), cy + r * 0.45 * math.sin(a), r * 0.28, (160, 230, 120, 110))
    m = MATERIALS[8]
    for p in bases:
        x0, y0, x1, y1 = p.bbox()
        _bevel(cv, p.pts, *m["fill"])
        band = top_band(p.pts, min(0.35, 16 / (y1 - y0)))
        if len(band) >= 3:
            cv.poly(band, ("lin", "#8be06a", "#3f9b3a", (0, y1), (0, y1 - 16)))
        for k in range(4):
            x = x0 + (k + 0.5) * (x1 - x0) / 4
            cv.ellipse(x, (y0 + y1) / 2 - 4, 7, 5, "#6b6f78")
            cv.ellipse(x - 2, (y0 + y1) / 2 - 2, 3, 2, "#b8bcc6")


def _storm_cloud(cv, parts):
    for p in parts:
        if p.shape == "circle":
            cv.stroke_circle(*p.circle, OUTLINE_W)
        else:
            cv.stroke(p.pts, OUTLINE_W)
    for p in parts:
        x0, y0, x1, y1 = p.bbox()
        paint = ("lin", "#8d95b4", "#3c4262", (0, y1 + 30), (0, y0 - 10))
        if p.shape == "circle":
            cx, cy, r = p.circle
            cv.circle(cx, cy, r, paint)
            cv.ellipse(cx - r * 0.25, cy + r * 0.35, r * 0.45, r * 0.25, (230, 236, 255, 120))
        else:
            cv.poly(p.pts, paint)


def _rim(cv, parts, colour):
    """A soft light halo around the whole silhouette."""
    small = 4
    w, h = cv.img.width // small, cv.img.height // small
    m = Image.new("L", (w, h), 0)
    d = ImageDraw.Draw(m)
    k = cv.k / small
    grow = (OUTLINE_W / 2 + HALO * 0.5) * k
    for p in parts:
        if p.shape == "circle":
            cx, cy, r = p.circle
            x, y = (cx + cv.w / 2) * k, (cv.h / 2 - cy) * k
            rr = (p.data.get("r", r / 0.86)) * k + grow
            d.ellipse((x - rr, y - rr, x + rr, y + rr), fill=255)
        else:
            q = [((x + cv.w / 2) * k, (cv.h / 2 - y) * k) for x, y in p.pts]
            d.polygon(q, fill=255)
            d.line(q + [q[0]], fill=255, width=max(1, int(2 * grow)), joint="curve")
    m = m.filter(ImageFilter.GaussianBlur(max(1.0, HALO * 0.5 * k)))
    a = np.asarray(m, np.float32) * (colour[3] / 255.0)
    layer = np.zeros((h, w, 4), np.float32)
    layer[..., :3] = colour[:3]
    layer[..., 3] = a
    img = Image.fromarray(layer.astype(np.uint8), "RGBA").resize(cv.img.size, Image.BILINEAR)
    cv.img.alpha_composite(img)


def paint_hurdle(body, scale):
    theme = body.info["theme"]
    m = MATERIALS[theme]
    w, h = body.size
    cv = Canvas(w, h, scale)
    rng = random.Random(body.info["seed"])
    solids = [p for p in body.parts if p.role == "solid"]
    deadly = [p for p in body.parts if p.role == "deadly"]
    if m["rim"] is not None:
        _rim(cv, body.parts, m["rim"])
    # spikes behind the solid parts they grow from
    for p in deadly:
        if p.kind in ("spike", "bolt"):
            cv.stroke(p.pts, 4)
    for p in deadly:
        if p.kind == "spike":
            _spike(cv, p)
        elif p.kind == "bolt":
            _bolt(cv, p)
    clouds = [p for p in solids if p.kind in ("cloudbase", "puff")]
    solids = [p for p in solids if p not in clouds]
    fair = [p for p in clouds if not p.data.get("storm", False)]
    storm = [p for p in clouds if p.data.get("storm", False)]
    if fair:
        _island_cloud(cv, fair)
    if storm:
        _storm_cloud(cv, storm)
    for p in solids:
        cv.stroke(p.pts, OUTLINE_W)
    for p in solids:
        if p.kind == "arm":
            _beam_arm(cv, p, ARM_DARK if theme in LIGHT_GROUNDS else ARM_LIGHT)
            continue
        c0, c1 = m["rock"] if p.kind == "rock" else m["fill"]
        if p.kind == "beam":
            _beam(cv, p, c0, c1)
            continue
        _bevel(cv, p.pts, c0, c1)
        _texture(cv, p, m, rng)
        if p.kind == "slab":
            _cap(cv, p, m, rng)
    for p in deadly:
        if p.kind == "saw":
            _saw(cv, p, ("#dfe4ec", "#3a404c") if theme in LIGHT_GROUNDS else ("#ffffff", "#9aa2b0"))
        elif p.kind == "mine":
            _mine(cv, p)
    return cv.image()


def _beam_arm(cv, part, colours):
    _bevel(cv, part.pts, *colours, depth=5)
    x0, y0, x1, y1 = part.bbox()
    cv.line([(x0 + 10, (y0 + y1) / 2), (x1 - 10, (y0 + y1) / 2)], 2, (255, 255, 255, 110))


# --- contrast check -------------------------------------------------------------------------------

def luminance(rgb):
    """Relative luminance (0..1) of sRGB values (an array with the channels last)."""
    c = np.asarray(rgb, np.float64)[..., :3] / 255.0
    c = np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)
    return c @ np.array([0.2126, 0.7152, 0.0722])


def contrast_ratio(l1, l2):
    hi, lo = max(l1, l2), min(l1, l2)
    return (hi + 0.05) / (lo + 0.05)


def hurdle_contrast(theme, scale=0.15):
    """Per hurdle type: the luminance contrast ratio between the hurdle's opaque pixels and the pixels
    of the theme's backgrounds around it (the band the hurdle covers), each averaged."""
    from . import scenery
    variants = (1,) if theme in (5, 10) else (1, 2, 3)
    bgs = [np.asarray(scenery.paint_theme(theme, v, scale)) for v in variants]
    out = {}
    for kind in range(1, 11):
        body = ol.hurdle_body(theme, kind)
        pic = paint_hurdle(body, scale)
        mask = np.asarray(pic)[..., 3] > 128    # what the eye takes for the hurdle, its rim included
        ratios = []
        for bg in bgs:
            H = bg.shape[0]
            y0 = max(0, (H - pic.height) // 2)
            band = Image.fromarray(bg[y0:y0 + pic.height, :pic.width])
            seen = band.copy()
            seen.alpha_composite(pic.crop((0, 0) + band.size))
            m = mask[:band.height, :band.width]
            l_h = luminance(np.asarray(seen))[m].mean()
            ratios.append(contrast_ratio(l_h, luminance(np.asarray(band))[~m].mean()))
        out[kind] = min(ratios)
    return out


def contrast_problems(threshold=MIN_CONTRAST):
    problems = []
    for theme in sorted(MATERIALS):
        for kind, r in hurdle_contrast(theme).items():
            if r < threshold:
                problems.append(f"Hurdle{theme}_{kind}: contrast {r:.2f} against its background, "
                                f"wanted {threshold}")
    return problems
