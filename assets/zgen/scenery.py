"""Course scenery: the backgrounds of the ten themes, the transition backgrounds, the side bushes and the
level-up art.

A background is 2048 x 1536 points and is stacked on the one below it with a 5-point overlap; slot 9
shows the theme's first picture upside down. So that the course looks continuous whatever picture comes
next, every picture of a theme shares the same edge bands: the ground colour depends on y only through
cos(2 pi y / H) (the same at the top and the bottom, and unchanged by a vertical flip), decorations stay
clear of the edges, and the one feature that runs through (stream, road, lava river) crosses both edges
at the theme's fixed x with a vertical tangent. Bushes are 256 x 1536 points, as tall as a background: the
course keeps two per side, removed once their top reaches the screen's bottom, so two must cover the whole
screen height. They repeat with a period of their height less the overlap, so a column of them is seamless. Transition pictures and bushes fade from
one theme at the bottom into the next at the top.
"""
import math
import random

import numpy as np
from PIL import Image, ImageDraw

from . import scenery_depth, sheets
from .draw import BlendDraw, Canvas, Gradient, hexc, mix, rgba, shade, blob, regular, star

W, H = 2048, 1536
BUSH_W, BUSH_H = 256, 1536
OVERLAP = 5
EDGE = 110  # decorations keep this far from the top and bottom edges


# --- theme palettes --------------------------------------------------------------------------------
# edge/mid: ground colour at the picture edges and at mid-height. path: (colour, rim, x at the edges,
# width, swing) of the feature that runs through. bush: (base, mid, light, kind).
THEMES = {
    1: dict(edge=hexc("86c96c"), mid=hexc("6cb85e"), path=(hexc("7cc9e6"), hexc("d9f2f7"), 1520, 150, 260),
            bush=(hexc("2f7d3a"), hexc("47a04a"), hexc("7fcb62"), "leaf")),
    2: dict(edge=hexc("eab878"), mid=hexc("dca265"), path=(hexc("c98a52"), hexc("f3cf98"), 560, 200, 240),
            bush=(hexc("9a5430"), hexc("bf6f3e"), hexc("e29a5c"), "rock")),
    3: dict(edge=hexc("d8f1fb"), mid=hexc("b6e0f3"), path=(hexc("7fc2e6"), hexc("f4fbff"), 1100, 170, 300),
            bush=(hexc("7fb6d8"), hexc("b7dcef"), hexc("f2faff"), "ice")),
    4: dict(edge=hexc("4d3539"), mid=hexc("3b2a30"), path=(hexc("ff7a1c"), hexc("ffd45a"), 820, 150, 280),
            bush=(hexc("221619"), hexc("3a2629"), hexc("6b4a44"), "rock")),
    5: dict(edge=hexc("1f5a98"), mid=hexc("174478"), path=None,
            bush=(hexc("b8406a"), hexc("e0607c"), hexc("ff9aa8"), "coral")),
    6: dict(edge=hexc("46973d"), mid=hexc("357f35"), path=(hexc("3ea39c"), hexc("9fe0c4"), 1300, 170, 300),
            bush=(hexc("1d5a25"), hexc("2e7d32"), hexc("5fb04a"), "leaf")),
    7: dict(edge=hexc("262a52"), mid=hexc("1b1e40"), path=(hexc("34354a"), hexc("50526a"), 1024, 230, 0),
            bush=(hexc("2a2d52"), hexc("3b3f6e"), hexc("ffd46a"), "tower")),
    8: dict(edge=hexc("96d6ff"), mid=hexc("72c1f4"), path=None,
            bush=(hexc("c9e6fb"), hexc("e6f4ff"), hexc("ffffff"), "cloud")),
    9: dict(edge=hexc("3e2d5e"), mid=hexc("2d2049"), path=(hexc("7a5cff"), hexc("c8b8ff"), 700, 130, 260),
            bush=(hexc("2a1d44"), hexc("5b3d8f"), hexc("7ff0ff"), "crystal")),
    10: dict(edge=hexc("10143a"), mid=hexc("080b22"), path=None,
             bush=(hexc("3a3550"), hexc("5a5470"), hexc("8a84a0"), "rock")),
}


def _base(c, theme):
    """Ground colour: edge colour at the top and bottom, mid colour at half height, a little darker
    towards the sides. Computed coarse and scaled up: it is smooth anyway."""
    p = THEMES[theme]
    gw, gh = 256, 192
    y = (np.arange(gh, dtype=np.float32) + 0.5) / gh
    x = (np.arange(gw, dtype=np.float32) + 0.5) / gw
    ty = (1 - np.cos(2 * np.pi * y)) / 2
    side = (np.abs(x - 0.5) * 2) ** 2.5 * 0.12
    e = np.array(p["edge"][:3], np.float32)
    m = np.array(p["mid"][:3], np.float32)
    col = e[None, None, :] + (m - e)[None, None, :] * ty[:, None, None]
    col = col * (1 - side[None, :, None])
    arr = np.clip(col, 0, 255).astype(np.uint8)
    small = Image.fromarray(np.dstack([arr, np.full((gh, gw), 255, np.uint8)]), "RGBA")
    c.img.paste(small.resize(c.img.size, Image.BILINEAR))


def _path_x(theme, y, variant):
    """x of the theme's running feature at height y (points from the top)."""
    col, rim, x0, width, swing = THEMES[theme]["path"]
    sign = 1 if variant % 2 else -1
    s = math.sin(math.pi * y / H)
    wig = math.sin(2 * math.pi * y / H * (1 + variant % 2)) * 0.25
    return x0 + sign * swing * s * s * (1 + wig)


def _path(c, theme, variant):
    col, rim, x0, width, swing = THEMES[theme]["path"]
    ys = [i * H / 96 for i in range(97)]
    left = [(_path_x(theme, y, variant) - width / 2, y) for y in ys]
    right = [(_path_x(theme, y, variant) + width / 2, y) for y in ys]
    # a stretch above and below the picture so the ends are square
    ext = lambda pts, d: [(pts[0][0], -d)] + pts + [(pts[-1][0], H + d)]
    if theme == 7:  # road: kerbs, lanes, dashes on a 96-point grid that survives a flip
        c.draw.polygon(c.pts(ext([(x - 18, y) for x, y in left], 10) + ext([(x + 18, y) for x, y in right], 10)[::-1]),
                       fill=rgba(rim))
        c.draw.polygon(c.pts(ext(left, 10) + ext(right, 10)[::-1]), fill=rgba(col))
        for k in range(16):
            yc = 48 + 96 * k
            c.draw.rectangle(c.bx((x0 - 7, yc - 24, x0 + 7, yc + 24)), fill=hexc("f2c84b"))
        return
    glow = {4: (255, 140, 40, 70), 9: (150, 120, 255, 60)}.get(theme)
    if glow:
        for g in (70, 40):
            c.draw.polygon(c.pts(ext([(x - g, y) for x, y in left], 10) + ext([(x + g, y) for x, y in right], 10)[::-1]),
                           fill=glow)
    c.draw.polygon(c.pts(ext([(x - 14, y) for x, y in left], 10) + ext([(x + 14, y) for x, y in right], 10)[::-1]),
                   fill=rgba(rim))
    c.draw.polygon(c.pts(ext(left, 10) + ext(right, 10)[::-1]), fill=rgba(col))
    # a lighter current line in the middle; its wiggle is whole waves over the height and calms towards
    # the edges, so it leaves the picture straight where the next picture carries it on
    mid = [(_path_x(theme, y, variant) + width * 0.12 * math.sin(math.pi * y / H) * math.sin(2 * math.pi * 17 * y / H),
            y) for y in ys]
    c.draw.line(c.pts(ext(mid, 10)), fill=rgba(rim, 110), width=int(c.p(10)), joint="curve")


def _clear_of_path(theme, variant, x, y, r):
    p = THEMES[theme]["path"]
    if p is None:
        return True
    return abs(x - _path_x(theme, y, variant)) > p[3] / 2 + r + 30


def _spots(rng, theme, variant, n, r_min, r_max, margin=EDGE, avoid_centre=False):
    """Random (x, y, r) spots inside the edge margins, clear of the running feature."""
    out = []
    tries = 0
    while len(out) < n and tries < n * 40:
        tries += 1
        r = rng.uniform(r_min, r_max)
        x = rng.uniform(40 + r, W - 40 - r)
        y = rng.uniform(margin + r, H - margin - r)
        if not _clear_of_path(theme, variant, x, y, r):
            continue
        if avoid_centre and abs(x - W / 2) < 260 + r and abs(y - H / 2) < 420:
            continue
        if any((x - a) ** 2 + (y - b) ** 2 < (r + q + 12) ** 2 for a, b, q in out):
            continue
        out.append((x, y, r))
    return out


def _shadow(c, pts, dx=10, dy=12, a=60):
    c.draw.polygon(c.pts([(x + dx, y + dy) for x, y in pts]), fill=(0, 0, 0, a))


def _helpers(theme, rng, v):
    """Spot picking and the path test of one picture, for the painters of scenery_depth."""
    def spots(n, r_min, r_max, avoid_centre=False):
        return _spots(rng, theme, v, n, r_min, r_max, avoid_centre=avoid_centre)

    def clear(x, y, r):
        return _clear_of_path(theme, v, x, y, r)
    return spots, clear


# --- decoration painters, one per theme -----------------------------------------------------------
def _meadow(c, rng, v):
    for x, y, r in _spots(rng, 1, v, 26, 50, 110):
        pts = blob(x, y, r, rng, lumps=6, wobble=0.25)
        _shadow(c, pts, 14, 16, 45)
        c.draw.polygon(c.pts(pts), fill=hexc("3f9a45"))
        c.draw.polygon(c.pts(blob(x - r * 0.15, y - r * 0.18, r * 0.7, rng, 5, 0.2)), fill=hexc("5cb552"))
        c.draw.ellipse(c.bx((x - r * 0.45, y - r * 0.55, x - r * 0.05, y - r * 0.2)), fill=hexc("8fd36f", 200))
    for x, y, r in _spots(rng, 1, v, 40, 30, 50):
        cols = [hexc("ffffff"), hexc("ffe26a"), hexc("ff9ec2"), hexc("c9a8ff")]
        col = rng.choice(cols)
        for k in range(5):
            a = 2 * math.pi * k / 5 + rng.uniform(0, 1)
            fx, fy = x + math.cos(a) * r * 0.6, y + math.sin(a) * r * 0.6
            for px, py in regular(fx, fy, 9, 5):
                c.draw.ellipse(c.bx((px - 6, py - 6, px + 6, py + 6)), fill=col)
            c.draw.ellipse(c.bx((fx - 5, fy - 5, fx + 5, fy + 5)), fill=hexc("f4a23a"))
    for x, y, r in _spots(rng, 1, v, 70, 14, 24):
        for k in (-1, 0, 1):
            c.draw.polygon(c.pts([(x + k * 10 - 6, y + 8), (x + k * 14, y - r), (x + k * 10 + 6, y + 8)]),
                           fill=hexc("4f9e48", 200))
    for x, y, r in _spots(rng, 1, v, 10, 22, 34):
        c.draw.ellipse(c.bx((x - r, y - r * 0.7, x + r, y + r * 0.7)), fill=hexc("b9c4b0"))
        c.draw.ellipse(c.bx((x - r * 0.7, y - r * 0.6, x + r * 0.3, y)), fill=hexc("dde4d6"))


def _canyon(c, rng, v):
    for k in range(26):
        y = rng.uniform(EDGE + 20, H - EDGE - 20)
        x = rng.uniform(100, W - 300)
        ln = rng.uniform(160, 380)
        pts = [(x + i * ln / 12, y + 10 * math.sin(i / 2.0)) for i in range(13)]
        if all(_clear_of_path(2, v, px, py, 6) for px, py in pts):
            c.draw.line(c.pts(pts), fill=hexc("f6d29b", 170), width=int(c.p(7)), joint="curve")
    for x, y, r in _spots(rng, 2, v, 14, 70, 150, avoid_centre=True):
        pts = [(x + r * math.cos(a) * rng.uniform(0.75, 1.05), y + r * math.sin(a) * rng.uniform(0.6, 0.85))
               for a in np.linspace(0, 2 * math.pi, 9)[:-1]]
        _shadow(c, pts, 22, 22, 70)
        c.draw.polygon(c.pts(pts), fill=hexc("b8683b"))
        c.draw.polygon(c.pts([(x + (px - x) * 0.72 - r * 0.08, y + (py - y) * 0.72 - r * 0.1) for px, py in pts]),
                       fill=hexc("d4864d"))
        c.draw.polygon(c.pts([(x + (px - x) * 0.4 - r * 0.15, y + (py - y) * 0.4 - r * 0.18) for px, py in pts]),
                       fill=hexc("e9a466"))
    for x, y, r in _spots(rng, 2, v, 16, 26, 40):
        for px, py in regular(x, y, r * 0.55, 5, rng.uniform(0, 90)):
            c.draw.ellipse(c.bx((px - r * 0.42, py - r * 0.42, px + r * 0.42, py + r * 0.42)), fill=hexc("4f8f46"))
        c.draw.ellipse(c.bx((x - r * 0.5, y - r * 0.5, x + r * 0.5, y + r * 0.5)), fill=hexc("6fb05a"))
        c.draw.ellipse(c.bx((x - 6, y - 6, x + 6, y + 6)), fill=hexc("ff7fa0"))


def _glacier(c, rng, v):
    scenery_depth.glacier(c, rng, v, *_helpers(3, rng, v), EDGE, W, H)


def _volcano(c, rng, v):
    for k in range(22):
        x, y = rng.uniform(120, W - 120), rng.uniform(EDGE + 50, H - EDGE - 50)
        pts = [(x, y)]
        a = rng.uniform(0, 2 * math.pi)
        for i in range(5):
            a += rng.uniform(-0.9, 0.9)
            x, y = x + math.cos(a) * 36, y + math.sin(a) * 36
            pts.append((x, y))
        if all(_clear_of_path(4, v, px, py, 12) and EDGE < py < H - EDGE for px, py in pts):
            c.draw.line(c.pts(pts), fill=(255, 110, 30, 90), width=int(c.p(16)), joint="curve")
            c.draw.line(c.pts(pts), fill=hexc("ff9a3c"), width=int(c.p(5)), joint="curve")
    for x, y, r in _spots(rng, 4, v, 22, 45, 120, avoid_centre=True):
        pts = [(x + r * math.cos(a) * rng.uniform(0.7, 1.0), y + r * math.sin(a) * rng.uniform(0.7, 1.0))
               for a in np.linspace(0, 2 * math.pi, 8)[:-1]]
        _shadow(c, pts, 14, 16, 90)
        c.draw.polygon(c.pts(pts), fill=hexc("2a1d21"))
        c.draw.polygon(c.pts([(x + (px - x) * 0.6 - r * 0.15, y + (py - y) * 0.6 - r * 0.18) for px, py in pts]),
                       fill=hexc("4a3438"))
    for x, y, r in _spots(rng, 4, v, 40, 6, 12):
        c.draw.ellipse(c.bx((x - r, y - r, x + r, y + r)), fill=hexc("ffb347", 200))


def _deep_sea(c, rng, v):
    for k in range(7):  # light shafts
        x = rng.uniform(0, W)
        c.draw.polygon(c.pts([(x, EDGE), (x + 120, EDGE), (x + 260, H - EDGE), (x + 60, H - EDGE)]),
                       fill=(140, 200, 255, 14))
    for x, y, r in _spots(rng, 5, v, 12, 60, 110, avoid_centre=True):
        top = max(EDGE, y - r * 3)
        pts = [(x + 22 * math.sin((yy - top) / 45 + x), yy) for yy in np.linspace(top, min(H - EDGE, y + r * 3), 20)]
        c.draw.line(c.pts(pts), fill=hexc("2f8f6a"), width=int(c.p(18)), joint="curve")
        for i in range(2, len(pts) - 1, 3):
            px, py = pts[i]
            c.draw.ellipse(c.bx((px - 30, py - 10, px + 4, py + 10)), fill=hexc("3fae7e"))
    for x, y, r in _spots(rng, 5, v, 16, 30, 60, avoid_centre=True):  # fish
        d = rng.choice((-1, 1))
        col = rng.choice([hexc("ffb347"), hexc("ff7a8a"), hexc("8fe3ff"), hexc("ffe066")])
        c.draw.ellipse(c.bx((x - r, y - r * 0.5, x + r, y + r * 0.5)), fill=col)
        c.draw.polygon(c.pts([(x - d * r * 0.8, y), (x - d * r * 1.5, y - r * 0.5), (x - d * r * 1.5, y + r * 0.5)]),
                       fill=col)
        c.draw.ellipse(c.bx((x + d * r * 0.5 - 5, y - 9, x + d * r * 0.5 + 5, y + 1)), fill=hexc("1b2a40"))
    for x, y, r in _spots(rng, 5, v, 60, 5, 16):
        c.draw.ellipse(c.bx((x - r, y - r, x + r, y + r)), outline=(200, 235, 255, 150), width=max(1, int(c.p(3))))
        c.draw.ellipse(c.bx((x - r * 0.5, y - r * 0.6, x - r * 0.1, y - r * 0.2)), fill=(255, 255, 255, 170))


def _jungle(c, rng, v):
    for x, y, r in _spots(rng, 6, v, 22, 70, 140, avoid_centre=True):
        a0 = rng.uniform(0, 2 * math.pi)
        for k in range(5):
            a = a0 + k * 2 * math.pi / 5
            ex, ey = x + math.cos(a) * r, y + math.sin(a) * r
            leaf = [(x + (ex - x) * t + math.cos(a + math.pi / 2) * r * 0.28 * math.sin(math.pi * t),
                     y + (ey - y) * t + math.sin(a + math.pi / 2) * r * 0.28 * math.sin(math.pi * t))
                    for t in np.linspace(0, 1, 10)]
            leaf += [(x + (ex - x) * t - math.cos(a + math.pi / 2) * r * 0.28 * math.sin(math.pi * t),
                      y + (ey - y) * t - math.sin(a + math.pi / 2) * r * 0.28 * math.sin(math.pi * t))
                     for t in np.linspace(1, 0, 10)]
            _shadow(c, leaf, 10, 12, 50)
            c.draw.polygon(c.pts(leaf), fill=hexc("2a7a30") if k % 2 else hexc("3a9a3c"))
            c.draw.line(c.pts([(x, y), (ex, ey)]), fill=hexc("7cc85a", 200), width=max(1, int(c.p(4))))
    for x, y, r in _spots(rng, 6, v, 14, 16, 26):
        for px, py in regular(x, y, r * 0.7, 5, rng.uniform(0, 72)):
            c.draw.ellipse(c.bx((px - r * 0.55, py - r * 0.55, px + r * 0.55, py + r * 0.55)), fill=hexc("ff5a6e"))
        c.draw.ellipse(c.bx((x - r * 0.4, y - r * 0.4, x + r * 0.4, y + r * 0.4)), fill=hexc("ffd34d"))


def _city(c, rng, v):
    road = THEMES[7]["path"]
    scenery_depth.city(c, rng, v, *_helpers(7, rng, v), EDGE, W, H, road[2], road[3])


def _sky(c, rng, v):
    clouds = []
    for x, y, r in _spots(rng, 8, v, 16, 70, 150, avoid_centre=False):
        clouds.append((x, y, r, [(x + dx * r, y + dy * r, rr * r) for dx, dy, rr in
                                 ((-0.9, 0.15, 0.55), (-0.35, -0.15, 0.75), (0.35, -0.05, 0.65), (0.95, 0.2, 0.5))]))
    # one shadow for all the puffs (overlapping see-through puffs would show every overlap), then solid
    # clouds: white tops, a blue-grey underside
    shadow = c.mask()
    d = ImageDraw.Draw(shadow)
    for x, y, r, parts in clouds:
        for px, py, pr in parts:
            d.ellipse(c.bx((px - pr + 10, py - pr * 0.8 + 14, px + pr + 10, py + pr * 0.8 + 14)), fill=255)
    c.paint(shadow, (70, 140, 200, 60))
    for x, y, r, parts in clouds:
        for px, py, pr in parts:
            c.draw.ellipse(c.bx((px - pr, py - pr * 0.8, px + pr, py + pr * 0.8)), fill=hexc("c9def2"))
        c.draw.ellipse(c.bx((x - r * 1.3, y + r * 0.05, x + r * 1.3, y + r * 0.55)), fill=hexc("c9def2"))
        for px, py, pr in parts:
            c.draw.ellipse(c.bx((px - pr * 0.9, py - pr * 0.8, px + pr * 0.9, py + pr * 0.55)), fill=hexc("ffffff"))
        c.draw.ellipse(c.bx((x - r * 1.15, y + r * 0.02, x + r * 1.15, y + r * 0.38)), fill=hexc("ffffff"))
    for x, y, r in _spots(rng, 8, v, 10, 14, 22, avoid_centre=True):
        c.draw.line(c.pts([(x - r, y - r * 0.4), (x - r * 0.4, y - r * 0.7), (x, y),
                           (x + r * 0.4, y - r * 0.7), (x + r, y - r * 0.4)]),
                    fill=hexc("3a5a7a"), width=max(1, int(c.p(5))), joint="curve")


def _crystal(c, rng, v):
    scenery_depth.crystal_cave(c, rng, v, *_helpers(9, rng, v), EDGE, W, H)


def _space(c, rng, v):
    for x, y, r in _spots(rng, 10, v, 5, 180, 320, avoid_centre=False):
        col = rng.choice([(120, 60, 200), (40, 110, 210), (200, 60, 140)])
        for k in range(6):
            rr = r * (1 - k * 0.13)
            c.draw.ellipse(c.bx((x - rr * 1.3, y - rr * 0.7, x + rr * 1.3, y + rr * 0.7)), fill=col + (14,))
    for k in range(420):
        x, y = rng.uniform(0, W), rng.uniform(12, H - 12)
        r = rng.choice((1.6, 2.2, 2.2, 3.0, 4.2))
        c.draw.ellipse(c.bx((x - r, y - r, x + r, y + r)), fill=(255, 255, 240, rng.randint(120, 255)))
    for x, y, r in _spots(rng, 10, v, 10, 4, 7):
        for px, py in star(x, y, r * 3, r * 0.7, 4):
            pass
        c.draw.polygon(c.pts(star(x, y, r * 3.2, r * 0.6, 4)), fill=hexc("fff3c4"))
    for x, y, r in _spots(rng, 10, v, 2, 70, 120, avoid_centre=True):
        col = rng.choice([hexc("ff9a5a"), hexc("6ad3c4"), hexc("c48aff")])
        c.draw.ellipse(c.bx((x - r, y - r, x + r, y + r)), fill=col)
        c.draw.ellipse(c.bx((x - r * 0.35, y - r * 0.3, x + r, y + r)), fill=shade(col, 0.75))
        c.draw.ellipse(c.bx((x - r * 0.7, y - r * 0.7, x - r * 0.2, y - r * 0.3)), fill=(255, 255, 255, 90))
        c.draw.arc(c.bx((x - r * 1.8, y - r * 0.45, x + r * 1.8, y + r * 0.45)), 200, 340,
                   fill=hexc("ffe9b0", 200), width=int(c.p(8)))
    for x, y, r in _spots(rng, 10, v, 8, 18, 40, avoid_centre=True):
        pts = blob(x, y, r, rng, 5, 0.35)
        c.draw.polygon(c.pts(pts), fill=hexc("5a5470"))
        c.draw.ellipse(c.bx((x - r * 0.3, y - r * 0.3, x + r * 0.1, y + r * 0.1)), fill=hexc("3a3550"))


PAINTERS = {1: _meadow, 2: _canyon, 3: _glacier, 4: _volcano, 5: _deep_sea, 6: _jungle, 7: _city,
            8: _sky, 9: _crystal, 10: _space}


def paint_theme(theme, variant, scale):
    """One background of a theme as a finished RGBA picture."""
    c = Canvas(W, H, scale, ss=2)
    _base(c, theme)
    rng = random.Random(1000 * theme + variant)
    if THEMES[theme]["path"] is not None:
        _path(c, theme, variant)
    PAINTERS[theme](c, rng, variant)
    return c.done()


def _blend_vertical(bottom, top, seed, band=110, cut=None):
    """Bottom picture below a wavy line, the top picture above it, with a soft band between."""
    w, h = bottom.size
    rng = random.Random(seed)
    cut = h / 2 if cut is None else cut
    x = np.arange(w, dtype=np.float32) / w
    ph1, ph2 = rng.uniform(0, 6.28), rng.uniform(0, 6.28)
    line = cut + h * (0.05 * np.sin(2 * np.pi * 2 * x + ph1) + 0.03 * np.sin(2 * np.pi * 5 * x + ph2))
    y = np.arange(h, dtype=np.float32)[:, None]
    b = band * h / H
    t = np.clip((line[None, :] - y) / b + 0.5, 0, 1)  # 1 above the line
    t = t * t * (3 - 2 * t)
    a = np.asarray(bottom, np.float32)
    bb = np.asarray(top, np.float32)
    out = a * (1 - t[..., None]) + bb * t[..., None]
    return Image.fromarray(np.clip(out + 0.5, 0, 255).astype(np.uint8), "RGBA"), line


def paint_transition(lower, upper, scale):
    """The background that closes theme `lower` and opens theme `upper`."""
    a = paint_theme(lower, 7, scale)
    b = paint_theme(upper, 8, scale)
    img, line = _blend_vertical(a, b, 77 * lower)
    c = Canvas(W, H, scale, ss=1)
    c.img = img
    c.draw = BlendDraw(c.img)
    rng = random.Random(lower * 31)
    # a seam of stones in both themes' colours along the line
    ca, cb = THEMES[lower]["bush"][1], THEMES[upper]["bush"][1]
    for k in range(30):
        px = rng.uniform(0, img.width)
        py = line[min(img.width - 1, int(px))]
        x, y = px / c.k, py / c.k + rng.uniform(-30, 30)
        r = rng.uniform(16, 38)
        col = mix(ca, cb, rng.random())
        pts = blob(x, y, r, rng, 5, 0.3)
        c.draw.polygon(c.pts([(px_ + 6, py_ + 8) for px_, py_ in pts]), fill=(0, 0, 0, 50))
        c.draw.polygon(c.pts(pts), fill=col)
        c.draw.ellipse(c.bx((x - r * 0.5, y - r * 0.5, x, y - r * 0.1)), fill=shade(col, 1.3)[:3] + (160,))
    return c.img


def paint_coming_soon(scale):
    img = paint_transition(10, 1, scale)
    c = Canvas(W, H, scale, ss=2)
    c.fill("rrect", (574, 598, 1474, 938), (30, 40, 80, 235), stroke=10, stroke_fill=hexc("ffd45a"), radius=60,
           shadow=(0, 16, 18, (0, 0, 0, 110)))
    c.text("NEW WORLDS", 1024, 710, 110, "play", fill=hexc("ffd45a"), stroke=5, stroke_fill=hexc("7a4a10"))
    c.text("coming soon", 1024, 840, 80, "play-bold", fill=hexc("ffffff"))
    sign = c.done()
    img.alpha_composite(sign)
    return img


def join_problems(scale=0.1, limit=8):
    """Joins where stacked backgrounds do not meet: for every picture that may lie on top of another
    (a theme's pictures either way up, its transition, the next theme's pictures), the upper one's
    bottom row against the lower one's top row. A join fails when its worst pixels (the 99.5th
    percentile of the per-pixel channel difference) differ by more than limit levels."""
    def rows(img):
        a = np.asarray(img, np.float32)[..., :3]
        return {"top": a[0], "bottom": a[-1], "flipped top": a[-1], "flipped bottom": a[0]}

    def own(t):
        return [(f"{t}_{v}", rows(paint_theme(t, v, scale))) for v in ((1,) if t in sheets.SINGLE_PICTURE_THEMES
                                                                         else (1, 2, 3))]
    problems = []
    pictures = {t: own(t) for t in THEMES}
    for t in THEMES:
        last = rows(paint_transition(t, t + 1, scale) if t < 10 else paint_coming_soon(scale))
        pairs = []
        for an, a in pictures[t]:
            for bn, b in pictures[t]:
                for fa in ("", "flipped "):
                    for fb in ("", "flipped "):
                        pairs.append((f"{fa}{an} on {fb}{bn}", a[fa + "bottom"], b[fb + "top"]))
            pairs.append((f"transition {t} on {an}", last["bottom"], a["top"]))
        if t < 10:
            for bn, b in pictures[t + 1]:
                pairs.append((f"{bn} on transition {t}", b["bottom"], last["top"]))
        for name, upper, lower in pairs:
            d = float(np.percentile(np.abs(upper - lower).max(axis=1), 99.5))
            if d > limit:
                problems.append(f"{name}: the join differs by {d:.0f} levels")
    return problems


# --- bushes -----------------------------------------------------------------------------------------
def paint_bush(theme, scale, seed=0):
    """Right-side bush strip of a theme (solid at the right edge), periodic in y with period
    BUSH_H - OVERLAP."""
    base, midc, light, kind = THEMES[theme]["bush"]
    c = Canvas(BUSH_W, BUSH_H, scale, ss=3)
    P = BUSH_H - OVERLAP
    rng = random.Random(500 + theme * 7 + seed)
    n = 13  # about one lump per 118 points of height
    elems = []
    for i in range(n):
        y = (i + rng.uniform(-0.2, 0.2)) * P / n
        r = rng.uniform(62, 96)
        x = BUSH_W - r * rng.uniform(0.55, 1.05)
        elems.append((x, y, r, rng.random()))

    def each(fn):
        for x, y, r, q in elems:
            for dy in (-P, 0, P):
                if -r * 1.6 < y + dy < BUSH_H + r * 1.6:
                    fn(x, y + dy, r, q)

    c.draw.rectangle(c.bx((BUSH_W - 70, -10, BUSH_W + 10, BUSH_H + 10)), fill=rgba(base))
    if kind == "tower":
        def tower(x, y, r, q):
            # a block seen from above: its roof with a lit parapet, the wall facing the viewer below it
            x0 = BUSH_W - r * 1.9
            top, bottom = y - r * 0.85, y + r * 0.85
            wall = r * 0.55
            c.draw.rectangle(c.bx((x0 - 12, top + 10, BUSH_W, bottom + 12)), fill=(0, 0, 20, 110))
            c.draw.rectangle(c.bx((x0, bottom - wall, BUSH_W, bottom)), fill=shade(midc, 0.7))
            for i in range(4):
                wx = x0 + 12 + i * 28
                lit = (i + int(q * 10)) % 3 != 0
                c.draw.rectangle(c.bx((wx, bottom - wall + 10, wx + 16, bottom - 12)),
                                 fill=rgba(light) if lit else shade(midc, 0.45))
            c.draw.rectangle(c.bx((x0, top, BUSH_W, bottom - wall)), fill=shade(midc, 1.2))
            c.draw.rectangle(c.bx((x0 + 8, top + 8, BUSH_W, bottom - wall - 6)), fill=rgba(midc))
            c.draw.rectangle(c.bx((x0 + 8, top + 8, BUSH_W, top + 13)), fill=shade(midc, 0.6))
            c.draw.rectangle(c.bx((x0 + 24 + q * 30, top + 26, x0 + 56 + q * 30, top + 50)), fill=hexc("9aa0b4"))
            c.draw.ellipse(c.bx((x0 + 30 + q * 30, top + 29, x0 + 50 + q * 30, top + 47)), fill=hexc("4a4e62"))
        each(tower)
        return _without_overlap(c.done())
    if kind == "crystal":
        def cry(x, y, r, q):
            c.draw.ellipse(c.bx((x - r * 0.9, y - r * 0.7, x + r * 1.3, y + r * 0.7)), fill=rgba(base))
            pts = [(BUSH_W, y - r * 0.45), (x - r * 0.7, y - r * 0.18), (x - r * 1.05, y),
                   (x - r * 0.7, y + r * 0.18), (BUSH_W, y + r * 0.45)]
            c.draw.polygon(c.pts(pts), fill=rgba(midc))
            c.draw.polygon(c.pts(pts[:3] + [(BUSH_W, y)]), fill=rgba(light))
        each(cry)
        return _without_overlap(c.done())

    def lump(x, y, r, q):
        if kind in ("rock", "ice"):
            pts = [(x + r * math.cos(a) * (0.8 + 0.2 * math.sin(a * 3 + q * 9)),
                    y + r * math.sin(a) * (0.75 + 0.2 * math.cos(a * 2 + q * 5))) for a in np.linspace(0, 2 * math.pi, 9)[:-1]]
            c.draw.polygon(c.pts([(px - 10, py + 12) for px, py in pts]), fill=(0, 0, 0, 70))
            c.draw.polygon(c.pts(pts), fill=rgba(midc))
            c.draw.polygon(c.pts([(x + (px - x) * 0.6 - r * 0.15, y + (py - y) * 0.6 - r * 0.15) for px, py in pts]),
                           fill=rgba(light))
        else:
            rr = r * (0.9 if kind != "cloud" else 1.0)
            c.draw.ellipse(c.bx((x - rr - 8, y - rr + 10, x + rr - 8, y + rr + 10)), fill=(0, 0, 0, 50))
            c.draw.ellipse(c.bx((x - rr, y - rr, x + rr, y + rr)), fill=rgba(midc))
            c.draw.ellipse(c.bx((x - rr * 0.8, y - rr * 0.85, x + rr * 0.4, y + rr * 0.2)), fill=rgba(light))
            if kind == "leaf":
                for k in range(3):
                    a = q * 6 + k * 2.1
                    lx, ly = x + math.cos(a) * rr * 0.5, y + math.sin(a) * rr * 0.5
                    c.draw.ellipse(c.bx((lx - 7, ly - 7, lx + 7, ly + 7)), fill=shade(light, 1.25))
            if kind == "coral":
                for k in range(4):
                    a = math.pi * (0.7 + 0.6 * k / 3)
                    c.draw.line(c.pts([(x, y), (x + math.cos(a) * rr * 1.5, y + math.sin(a) * rr * 0.9)]),
                                fill=rgba(light), width=int(c.p(12)))
    each(lump)
    return _without_overlap(c.done())


def _without_overlap(img):
    """Clears the rows the next bush up covers: the bushes are stacked with an overlap, and the soft,
    see-through parts (shadows, rims) would otherwise be laid down twice there, a dark line at each join."""
    rows = int(OVERLAP * img.height / BUSH_H)
    if rows > 0:
        img.paste((0, 0, 0, 0), (0, img.height - rows, img.width, img.height))
    return img


def paint_bush_transition(lower, upper, scale):
    a = paint_bush(lower, scale)
    b = paint_bush(upper, scale)
    img, line = _blend_vertical(a, b, lower * 13, band=70, cut=a.height / 2)
    c = Canvas(BUSH_W, BUSH_H, scale, ss=1)
    c.img = img
    c.draw = BlendDraw(c.img)
    rng = random.Random(lower)
    ca, cb = THEMES[lower]["bush"][1], THEMES[upper]["bush"][1]
    for k in range(6):
        x = BUSH_W - rng.uniform(20, 150)
        y = BUSH_H / 2 + rng.uniform(-40, 40)
        r = rng.uniform(30, 55)
        col = mix(ca, cb, k / 5)
        pts = blob(x, y, r, rng, 5, 0.25)
        c.draw.polygon(c.pts(pts), fill=col)
        c.draw.ellipse(c.bx((x - r * 0.5, y - r * 0.55, x, y - r * 0.1)), fill=shade(col, 1.3)[:3] + (170,))
    return c.img


def _mirror(fn):
    return lambda s: fn(s).transpose(Image.FLIP_LEFT_RIGHT)


# --- level-up art -----------------------------------------------------------------------------------
def paint_levelup(theme, scale):
    p = THEMES[theme]
    c = Canvas(1000, 320, scale)
    c.fill("rrect", (20, 20, 980, 300), vgrad_theme(theme), stroke=8, stroke_fill=(255, 255, 255), radius=70,
           shadow=(0, 10, 12, (0, 0, 0, 90)))
    c.text(f"LEVEL {theme}", 500, 120, 90, "play", fill=(255, 255, 255), stroke=5, stroke_fill=shade(p["mid"], 0.5))
    c.text(sheets.THEME_NAMES[theme], 500, 225, 62, "play-bold", fill=hexc("fff2b0"), stroke=3,
           stroke_fill=shade(p["mid"], 0.5))
    return c.done()


def _no_lighter(colour, luma):
    """The colour darkened, hue kept, until its luminance is at most luma (0-255)."""
    y = 0.299 * colour[0] + 0.587 * colour[1] + 0.114 * colour[2]
    return shade(colour, luma / y) if y > luma else colour


def vgrad_theme(theme):
    """The plate of a theme's level-up picture and number badge. White lettering sits on it, so the
    pale themes (glacier, sky) are darkened to keep the words readable."""
    p = THEMES[theme]
    top, bottom = shade(p["bush"][2], 1.05), shade(p["bush"][0], 0.9)
    if _no_lighter(bottom, 120) != bottom:  # pale bushes all through: take the theme's middle colour
        top, bottom = p["mid"], shade(p["mid"], 0.6)
    return Gradient([(0, _no_lighter(top, 150)), (1, _no_lighter(bottom, 95))])


def paint_strip(scale):
    c = Canvas(2048, 200, scale, ss=2)
    c.fill("poly", [(0, 40), (2048, 40), (1990, 100), (2048, 160), (0, 160), (58, 100)],
           Gradient([(0, hexc("ffd45a")), (1, hexc("f08a1c"))]), stroke=6, stroke_fill=hexc("8a4a10"))
    c.text("LEVEL UP!", 1024, 100, 96, "play", fill=(255, 255, 255), stroke=6, stroke_fill=hexc("8a4a10"))
    return c.done()


def paint_badge(theme, scale):
    p = THEMES[theme]
    c = Canvas(160, 160, scale)
    c.fill("ellipse", (12, 12, 148, 148), vgrad_theme(theme), stroke=7, stroke_fill=(255, 255, 255),
           shadow=(0, 5, 6, (0, 0, 0, 90)))
    c.text(str(theme), 80, 82, 70, "play", fill=(255, 255, 255), stroke=4, stroke_fill=shade(p["mid"], 0.45))
    return c.done()


# --- registration -----------------------------------------------------------------------------------
def _register_in(reg, targets, name, draw):
    for pattern, buckets in targets:
        reg.frame(pattern, name, draw, buckets=buckets)


def register(reg):
    sheets.declare_all(reg)
    for t in sheets.THEMES:
        names = sheets.theme_background_frames(t)
        if t in sheets.SINGLE_PICTURE_THEMES:
            pics = [(names[0], (lambda t: lambda s: paint_theme(t, 1, s))(t))]
        else:
            pics = [(names[i], (lambda t, v: lambda s: paint_theme(t, v, s))(t, i + 1)) for i in range(3)]
        last = names[-1]
        if t == 10:
            pics.append((last, paint_coming_soon))
        else:
            pics.append((last, (lambda t: lambda s: paint_transition(t, t + 1, s))(t)))
        for name, draw in pics:
            _register_in(reg, sheets.background_targets(t, name), name, draw)
        # bushes: the right one as drawn, the left one mirrored
        own = (lambda t: lambda s: paint_bush(t, s))(t)
        for name in sheets.theme_bush_frames(t):
            if name.endswith("_Left.png") or name.endswith("_Right.png"):
                is_transition = t < 10 and name.startswith(f"Bush_{t}{t + 1}_")
                fn = (lambda t: lambda s: paint_bush_transition(t, t + 1, s))(t) if is_transition else own
                draw = _mirror(fn) if name.endswith("_Left.png") else fn
            else:
                draw = own
            _register_in(reg, sheets.background_targets(t, name), name, draw)
        _register_in(reg, sheets.levelup_targets(t), f"LevelUp_{t}.png",
                     (lambda t: lambda s: paint_levelup(t, s))(t))
        reg.frame("Level1_%s.plist", f"LevelBadge_{t}.png", (lambda t: lambda s: paint_badge(t, s))(t))
    reg.frame("Levelupstrip_%s.plist", "Levelupstrip.png", paint_strip)
