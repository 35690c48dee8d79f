"""Decorations of the glacier, night-city and crystal-cave backgrounds, drawn with light and shade:
faceted seracs and crevasses in the snow, rooftops with lit walls seen from above, crystal clusters
growing out of rock with a soft glow. Light comes from the upper left everywhere, as in the other
themes. Painters take the Canvas of scenery.py (points, y down) and keep off the picture's top and
bottom bands, so the backgrounds still meet seamlessly.
"""
import math

from PIL import ImageDraw

from .draw import blob, hexc, mix, shade


def _glow(c, spots, colour, blur):
    """Soft light around (x, y, r) spots, in one pass per colour."""
    if not spots:
        return
    m = c.mask()
    d = ImageDraw.Draw(m)
    for x, y, r in spots:
        d.ellipse(c.bx((x - r, y - r, x + r, y + r)), fill=255)
    c.soft(m, 0, 0, blur, colour)


def _soft_shadow(c, polys, dx, dy, blur, colour):
    if not polys:
        return
    m = c.mask()
    d = ImageDraw.Draw(m)
    for pts in polys:
        d.polygon(c.pts(pts), fill=255)
    c.soft(m, dx, dy, blur, colour)


# --- glacier --------------------------------------------------------------------------------------

def glacier(c, rng, v, spots, clear, edge, W, H):
    # wind ripples in the snow
    for k in range(34):
        x, y = rng.uniform(80, W - 380), rng.uniform(edge + 30, H - edge - 30)
        ln = rng.uniform(180, 360)
        pts = [(x + ln * t, y + 14 * math.sin(t * 5 + k)) for t in [i / 10 for i in range(11)]]
        if all(clear(px, py, 8) for px, py in pts):
            c.draw.line(c.pts(pts), fill=(150, 200, 230, 70), width=max(1, int(c.p(5))), joint="curve")
            c.draw.line(c.pts([(px, py - 5) for px, py in pts]), fill=(255, 255, 255, 110),
                        width=max(1, int(c.p(3))), joint="curve")
    # crevasses: a dark blue rift with a snow lip on the lit side
    for x, y, r in spots(7, 70, 150, avoid_centre=True):
        a = rng.uniform(-0.5, 0.5)
        ux, uy = math.cos(a), math.sin(a)
        nx, ny = -uy, ux
        n = 7
        top, bottom = [], []
        for i in range(n + 1):
            t = i / n * 2 - 1
            wd = r * 0.16 * (1 - t * t) + 2
            jag = rng.uniform(-6, 6)
            px, py = x + ux * r * 1.4 * t + nx * jag, y + uy * r * 1.4 * t + ny * jag
            top.append((px - nx * wd, py - ny * wd))
            bottom.append((px + nx * wd, py + ny * wd))
        rift = top + bottom[::-1]
        c.draw.polygon(c.pts([(px + nx * 5, py + ny * 5) for px, py in top] + bottom[::-1]), fill=hexc("a6d3ee"))
        c.draw.polygon(c.pts(rift), fill=hexc("5a9bd0"))
        c.draw.polygon(c.pts([(px + (bx - px) * 0.45, py + (by - py) * 0.45)
                              for (px, py), (bx, by) in zip(top, bottom)] + bottom[::-1]), fill=hexc("3574b0"))
        c.draw.line(c.pts(top), fill=hexc("ffffff"), width=max(1, int(c.p(5))), joint="curve")
    # seracs: faceted ice blocks with a lit top face and shaded sides
    blocks = []
    for x, y, r in spots(12, 45, 95, avoid_centre=True):
        n = rng.randint(5, 7)
        pts = [(x + r * math.cos(2 * math.pi * i / n + rng.uniform(-0.2, 0.2)) * rng.uniform(0.8, 1.05),
                y + r * 0.75 * math.sin(2 * math.pi * i / n + rng.uniform(-0.2, 0.2)) * rng.uniform(0.8, 1.05))
               for i in range(n)]
        blocks.append((x, y, r, pts))
    _soft_shadow(c, [pts for *_, pts in blocks], 18, 22, 14, (40, 90, 140, 90))
    for x, y, r, pts in blocks:
        c.draw.polygon(c.pts(pts), fill=hexc("6fb2de"))
        top = [(x + (px - x) * 0.62 - r * 0.12, y + (py - y) * 0.62 - r * 0.16) for px, py in pts]
        # side facets: each edge of the top face joined to the outline, lit by its direction
        for i in range(len(pts)):
            a, b = pts[i], pts[(i + 1) % len(pts)]
            ta, tb = top[i], top[(i + 1) % len(pts)]
            mx, my = (a[0] + b[0]) / 2 - x, (a[1] + b[1]) / 2 - y
            lit = (-mx - my) / (math.hypot(mx, my) + 1e-6)   # facing the upper left
            col = mix(hexc("3f86bf"), hexc("e6f6ff"), 0.5 + 0.5 * lit)
            c.draw.polygon(c.pts([a, b, tb, ta]), fill=col)
        c.draw.polygon(c.pts(top), fill=hexc("f6fcff"))
        c.draw.line(c.pts([top[-1], top[0], top[1]]), fill=hexc("ffffff"), width=max(1, int(c.p(4))), joint="curve")
    # snowdrifts: soft mounds with a blue shade on their far side
    for x, y, r in spots(10, 50, 110):
        pts = blob(x, y, r, rng, 4, 0.18)
        pts = [(x + (px - x) * 1.5, y + (py - y) * 0.6) for px, py in pts]
        c.draw.polygon(c.pts([(px + 8, py + 10) for px, py in pts]), fill=(120, 175, 215, 120))
        c.draw.polygon(c.pts(pts), fill=hexc("eef8fe"))
        c.draw.polygon(c.pts([(x + (px - x) * 0.7 - r * 0.2, y + (py - y) * 0.6 - r * 0.12) for px, py in pts]),
                       fill=hexc("ffffff"))
    for x, y, r in spots(30, 3, 6):   # glints
        c.draw.polygon(c.pts([(x, y - r * 2.4), (x + r * 0.5, y), (x, y + r * 2.4), (x - r * 0.5, y)]),
                       fill=(255, 255, 255, 230))
        c.draw.polygon(c.pts([(x - r * 2.4, y), (x, y - r * 0.5), (x + r * 2.4, y), (x, y + r * 0.5)]),
                       fill=(255, 255, 255, 230))


# --- night city -----------------------------------------------------------------------------------

_WALLS = [hexc("3b3f6e"), hexc("453d72"), hexc("2f4868"), hexc("4a4a66")]
_WINDOWS = [hexc("ffd46a"), hexc("ffe9a8"), hexc("8fdcff"), hexc("ffb86a")]


def city(c, rng, v, spots, clear, edge, W, H, road_x, road_w):
    # street lamps along both kerbs, on a grid that survives the vertical flip
    lamps = []
    for k in range(1, 8):
        y = H / 2 + (k - 4) * 180
        for sx in (-1, 1):
            lamps.append((road_x + sx * (road_w / 2 + 34), y, 34))
    _glow(c, lamps, (255, 214, 130, 120), 22)
    for x, y, _ in lamps:
        c.draw.ellipse(c.bx((x - 9, y - 9, x + 9, y + 9)), fill=hexc("2a2c40"))
        c.draw.ellipse(c.bx((x - 5, y - 5, x + 5, y + 5)), fill=hexc("fff1c0"))
    # rooftops seen from above, the wall facing the viewer below each roof
    towers = []
    for x, y, r in spots(24, 80, 160):
        wd, dp = r * rng.uniform(1.1, 1.6), r * rng.uniform(0.9, 1.4)
        wall = r * rng.uniform(0.45, 0.75)        # how much of the front wall shows: taller towers more
        x0, x1 = x - wd / 2, x + wd / 2
        y0 = max(edge + 4, y - (dp + wall) / 2)
        y2 = min(H - edge - 4, y + (dp + wall) / 2)
        y1 = y2 - wall
        if y1 - y0 < 60 or not all(clear(px, py, 4) for px in (x0, x1) for py in (y0, y2)):
            continue
        towers.append((x0, y0, x1, y1, y2))
    _soft_shadow(c, [[(a, b), (cc, b), (cc, e), (a, e)] for a, b, cc, _, e in towers], 22, 18, 16, (0, 0, 20, 130))
    for x0, y0, x1, y1, y2 in towers:
        body = rng.choice(_WALLS)
        # front wall with rows of windows
        c.draw.rectangle(c.bx((x0, y1, x1, y2)), fill=shade(body, 0.72))
        rows = max(1, int((y2 - y1 - 10) // 26))
        cols = max(1, int((x1 - x0 - 16) // 26))
        for j in range(rows):
            for i in range(cols):
                wx, wy = x0 + 12 + i * 26, y1 + 8 + j * 26
                if rng.random() < 0.55:
                    col = rng.choice(_WINDOWS)
                    c.draw.rectangle(c.bx((wx - 3, wy - 3, wx + 17, wy + 19)), fill=col[:3] + (60,))
                    c.draw.rectangle(c.bx((wx, wy, wx + 14, wy + 16)), fill=col)
                else:
                    c.draw.rectangle(c.bx((wx, wy, wx + 14, wy + 16)), fill=shade(body, 0.5))
        c.draw.rectangle(c.bx((x1 - 10, y1, x1, y2)), fill=shade(body, 0.55))   # the corner in shade
        # roof: parapet, deck, and the things that stand on it
        c.draw.rectangle(c.bx((x0, y0, x1, y1)), fill=shade(body, 1.25))
        c.draw.rectangle(c.bx((x0 + 9, y0 + 9, x1 - 9, y1 - 7)), fill=shade(body, 0.88))
        c.draw.rectangle(c.bx((x0 + 9, y0 + 9, x1 - 9, y0 + 14)), fill=shade(body, 0.6))
        c.draw.line(c.pts([(x0, y0 + 1), (x1, y0 + 1)]), fill=shade(body, 1.5), width=max(1, int(c.p(3))))
        for k in range(int((x1 - x0) * (y1 - y0) / 5000)):
            gx, gy = rng.uniform(x0 + 14, x1 - 14), rng.uniform(y0 + 16, y1 - 12)
            c.draw.ellipse(c.bx((gx - 2, gy - 2, gx + 2, gy + 2)), fill=shade(body, 0.7))
        roll = rng.random()
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        if roll < 0.3 and min(x1 - x0, y1 - y0) > 120:           # helipad
            rr = min(x1 - x0, y1 - y0) * 0.32
            c.draw.ellipse(c.bx((cx - rr, cy - rr, cx + rr, cy + rr)), fill=hexc("2c2f48"))
            c.draw.ellipse(c.bx((cx - rr, cy - rr, cx + rr, cy + rr)), outline=hexc("ffd46a"),
                           width=max(1, int(c.p(4))))
            hw = rr * 0.35
            for px in (cx - hw, cx + hw - 8):
                c.draw.rectangle(c.bx((px, cy - hw, px + 8, cy + hw)), fill=hexc("f2f2f2"))
            c.draw.rectangle(c.bx((cx - hw, cy - 4, cx + hw, cy + 4)), fill=hexc("f2f2f2"))
        elif roll < 0.65:                                        # water tank
            rr = min(x1 - x0, y1 - y0) * 0.18
            tx, ty = x0 + 20 + rr, y0 + 22 + rr
            c.draw.ellipse(c.bx((tx - rr + 6, ty - rr + 7, tx + rr + 6, ty + rr + 7)), fill=(0, 0, 0, 90))
            c.draw.ellipse(c.bx((tx - rr, ty - rr, tx + rr, ty + rr)), fill=hexc("8a6a52"))
            c.draw.ellipse(c.bx((tx - rr * 0.75, ty - rr * 0.75, tx + rr * 0.6, ty + rr * 0.6)), fill=hexc("a8866a"))
        # air-conditioning boxes with their fans
        for k in range(rng.randint(1, 3)):
            bx = rng.uniform(x0 + 20, x1 - 56)
            by = rng.uniform(y0 + 20, y1 - 50)
            if abs(bx + 18 - cx) < 60 and abs(by + 15 - cy) < 60 and roll < 0.3:
                continue
            c.draw.rectangle(c.bx((bx + 5, by + 6, bx + 41, by + 36)), fill=(0, 0, 0, 90))
            c.draw.rectangle(c.bx((bx, by, bx + 36, by + 30)), fill=hexc("9aa0b4"))
            c.draw.rectangle(c.bx((bx, by, bx + 36, by + 5)), fill=hexc("c8ccd8"))
            c.draw.ellipse(c.bx((bx + 8, by + 7, bx + 28, by + 27)), fill=hexc("4a4e62"))
        # an antenna with its red warning light
        if rng.random() < 0.5:
            ax, ay = x1 - 24, y0 + 24
            _glow(c, [(ax, ay, 14)], (255, 60, 60, 140), 10)
            c.draw.ellipse(c.bx((ax - 5, ay - 5, ax + 5, ay + 5)), fill=hexc("ff5a5a"))
    # cars: headlights and tail lights in the two lanes
    for k in range(4):
        lane = -1 if k % 2 else 1
        y = rng.uniform(edge + 60, H - edge - 60)
        x = road_x + lane * road_w * 0.25
        c.draw.rounded_rectangle(c.bx((x - 22, y - 38, x + 22, y + 38)), radius=c.p(12),
                                 fill=rng.choice([hexc("c0392b"), hexc("2e86de"), hexc("f1c40f"), hexc("ecf0f1")]))
        c.draw.rounded_rectangle(c.bx((x - 16, y - 20, x + 16, y + 16)), radius=c.p(8), fill=hexc("1c2233"))
        front = -lane
        ly = y + front * 36
        _glow(c, [(x - 12, ly + front * 30, 18), (x + 12, ly + front * 30, 18)], (255, 240, 170, 90), 10)
        for lx in (x - 13, x + 13):
            c.draw.ellipse(c.bx((lx - 5, ly - 4, lx + 5, ly + 4)), fill=hexc("fff8d0"))
            c.draw.ellipse(c.bx((lx - 4, y - front * 36 - 3, lx + 4, y - front * 36 + 3)), fill=hexc("ff4a4a"))
    for x, y, r in spots(26, 3, 6):     # lit dust in the air
        c.draw.ellipse(c.bx((x - r, y - r, x + r, y + r)), fill=(255, 220, 140, 120))


# --- crystal cave ---------------------------------------------------------------------------------

_CRYSTALS = [hexc("7ff0ff"), hexc("ff8ae0"), hexc("b48aff")]


def _prism(c, x, y, a, ln, wd, col):
    """One crystal lying along angle a from its root (x, y): a lit face, a shaded face, a bright tip."""
    ux, uy = math.cos(a), math.sin(a)
    px, py = -uy, ux
    root_l, root_r = (x + px * wd, y + py * wd), (x - px * wd, y - py * wd)
    sh_l = (x + ux * ln * 0.78 + px * wd, y + uy * ln * 0.78 + py * wd)
    sh_r = (x + ux * ln * 0.78 - px * wd, y + uy * ln * 0.78 - py * wd)
    tip = (x + ux * ln, y + uy * ln)
    ridge0, ridge1 = (x + px * wd * 0.1, y + py * wd * 0.1), (tip[0], tip[1])
    # which side faces the light (upper left)
    lit_left = (px * -1 + py * -1) > 0
    light, dark = shade(col, 1.35), shade(col, 0.55)
    c.draw.polygon(c.pts([root_l, sh_l, tip, ridge1, ridge0]), fill=light if lit_left else dark)
    c.draw.polygon(c.pts([ridge0, ridge1, tip, sh_r, root_r]), fill=dark if lit_left else light)
    c.draw.polygon(c.pts([sh_l, tip, sh_r]), fill=shade(col, 1.6)[:3] + (200,))
    c.draw.line(c.pts([ridge0, ridge1]), fill=(255, 255, 255, 170), width=max(1, int(c.p(3))))
    c.draw.polygon(c.pts([root_l, sh_l, tip, sh_r, root_r]), outline=shade(col, 0.35)[:3] + (200,),
                   width=max(1, int(c.p(3))))


def crystal_cave(c, rng, v, spots, clear, edge, W, H):
    # the rock floor: large dark slabs with lit rims
    for x, y, r in spots(14, 90, 200):
        pts = blob(x, y, r, rng, 5, 0.25)
        c.draw.polygon(c.pts(pts), fill=(20, 12, 36, 70))
        c.draw.polygon(c.pts([(x + (px - x) * 0.92 - 6, y + (py - y) * 0.92 - 6) for px, py in pts]),
                       fill=(90, 70, 130, 40))
    clusters = []
    for x, y, r in spots(16, 45, 105, avoid_centre=True):
        clusters.append((x, y, r, rng.choice(_CRYSTALS)))
    for col in _CRYSTALS:
        _glow(c, [(x, y, r * 1.1) for x, y, r, cc in clusters if cc == col], col[:3] + (110,), 40)
    for x, y, r, col in clusters:
        base = blob(x, y + r * 0.15, r * 0.55, rng, 5, 0.25)
        c.draw.polygon(c.pts([(px + 10, py + 12) for px, py in base]), fill=(0, 0, 0, 90))
        c.draw.polygon(c.pts(base), fill=hexc("3a2a58"))
        c.draw.polygon(c.pts([(x + (px - x) * 0.6 - r * 0.1, y + r * 0.15 + (py - y - r * 0.15) * 0.6 - r * 0.1)
                              for px, py in base]), fill=hexc("54407a"))
        n = rng.randint(4, 6)
        prisms = []
        for k in range(n):
            a = -math.pi / 2 + (k - (n - 1) / 2) * rng.uniform(0.35, 0.55) + rng.uniform(-0.15, 0.15)
            ln = r * rng.uniform(0.8, 1.35) * (1.15 if abs(k - (n - 1) / 2) < 1 else 0.85)
            wd = r * rng.uniform(0.14, 0.22)
            prisms.append((abs(k - (n - 1) / 2), a, ln, wd))
        # outer ones first, the tall middle ones in front
        for _, a, ln, wd in sorted(prisms, key=lambda p: -p[0]):
            _prism(c, x, y + r * 0.1, a, ln, wd, col)
    for x, y, r in spots(36, 3, 6):     # glints in the dark
        col = rng.choice(_CRYSTALS)
        c.draw.polygon(c.pts([(x, y - r * 2.2), (x + r * 0.45, y), (x, y + r * 2.2), (x - r * 0.45, y)]),
                       fill=shade(col, 1.5)[:3] + (220,))
        c.draw.polygon(c.pts([(x - r * 2.2, y), (x, y - r * 0.45), (x + r * 2.2, y), (x, y + r * 0.45)]),
                       fill=shade(col, 1.5)[:3] + (220,))
