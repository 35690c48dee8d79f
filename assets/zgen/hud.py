"""Heads-up display, buttons, overlays, menus, shop, equipment, settings, credits, splash and loading
pictures.

Buttons share one look: a rounded body with a top-to-bottom gradient, a white rim and a dark outline,
a soft drop shadow and a white icon or word. The pressed picture is the same button darker, sunk a few
points with a shorter shadow and an inner shadow at the top, so a press reads at a glance. Sizes are in
points on the 2048 x 1536 design screen.
"""
import math
import random

from PIL import Image, ImageChops, ImageDraw

from . import sheets
from .draw import (Canvas, Gradient, arc_points, blob, fit_size, heart, hexc, lightning, mix, regular, rgba,
                   shade, star, text_size)
from .scenery import paint_theme

# palette
BLUE = hexc("3d8bfd")
GREEN = hexc("3fbf5a")
ORANGE = hexc("ff9a2e")
RED = hexc("ef4d5a")
PURPLE = hexc("8a5cf6")
TEAL = hexc("22b8b0")
GOLD = hexc("ffc93c")
INK = hexc("1d2b4f")
WHITE = (255, 255, 255, 255)
PANEL = hexc("213266", 225)


# --- icons: drawn at centre (x, y) with size s (about the icon's half height) ---------------------
def icon_play(c, x, y, s, col):
    c.fill("poly", [(x - s * 0.55, y - s * 0.8), (x + s * 0.85, y), (x - s * 0.55, y + s * 0.8)], col,
           stroke=s * 0.12, stroke_fill=INK)


def icon_pause(c, x, y, s, col):
    for dx in (-0.42, 0.42):
        c.fill("rrect", (x + dx * s - s * 0.2, y - s * 0.75, x + dx * s + s * 0.2, y + s * 0.75), col,
               radius=s * 0.08, stroke=s * 0.1, stroke_fill=INK)


def icon_retry(c, x, y, s, col):
    r = s * 0.6
    pts = arc_points(x, y, r, -30, 250, 40)
    c.fill("line", (pts, s * 0.24), col, stroke=s * 0.09, stroke_fill=INK)
    # arrowhead at the start of the arc, pointing along it (clockwise travel ends here)
    a = math.radians(-30)
    ex, ey = x + r * math.cos(a), y + r * math.sin(a)
    tx, ty = -math.sin(a), math.cos(a)  # tangent
    nx, ny = math.cos(a), math.sin(a)   # outward normal
    tip = (ex - tx * s * 0.42, ey - ty * s * 0.42)
    c.fill("poly", [tip, (ex + nx * s * 0.36 + tx * s * 0.12, ey + ny * s * 0.36 + ty * s * 0.12),
                    (ex - nx * s * 0.36 + tx * s * 0.12, ey - ny * s * 0.36 + ty * s * 0.12)],
           col, stroke=s * 0.09, stroke_fill=INK)


def icon_home(c, x, y, s, col):
    c.fill("poly", [(x - s * 0.9, y - s * 0.05), (x, y - s * 0.85), (x + s * 0.9, y - s * 0.05),
                    (x + s * 0.62, y - s * 0.05), (x + s * 0.62, y + s * 0.75), (x + s * 0.18, y + s * 0.75),
                    (x + s * 0.18, y + s * 0.25), (x - s * 0.18, y + s * 0.25), (x - s * 0.18, y + s * 0.75),
                    (x - s * 0.62, y + s * 0.75), (x - s * 0.62, y - s * 0.05)], col, stroke=s * 0.1,
           stroke_fill=INK)


def icon_music(c, x, y, s, col):
    c.fill("poly", [(x - s * 0.35, y + s * 0.5), (x - s * 0.35, y - s * 0.65), (x + s * 0.65, y - s * 0.85),
                    (x + s * 0.65, y + s * 0.35), (x + s * 0.5, y + s * 0.35), (x + s * 0.5, y - s * 0.5),
                    (x - s * 0.2, y - s * 0.36), (x - s * 0.2, y + s * 0.5)], col, stroke=s * 0.1, stroke_fill=INK)
    for cx, cy in ((x - s * 0.52, y + s * 0.52), (x + s * 0.33, y + s * 0.37)):
        c.fill("ellipse", (cx - s * 0.3, cy - s * 0.22, cx + s * 0.3, cy + s * 0.22), col, stroke=s * 0.1,
               stroke_fill=INK)


def icon_ball_sound(c, x, y, s, col):
    bx = x - s * 0.3
    c.fill("ellipse", (bx - s * 0.5, y - s * 0.5, bx + s * 0.5, y + s * 0.5), col, stroke=s * 0.1, stroke_fill=INK)
    c.fill("line", (arc_points(bx, y, s * 0.5, 200, 340, 12), s * 0.06), INK)
    for r in (0.75, 1.05):
        c.fill("line", (arc_points(bx, y, s * r, -40, 40, 12), s * 0.14), col, stroke=s * 0.06, stroke_fill=INK)


def icon_gear(c, x, y, s, col):
    pts = []
    for i in range(48):
        a = 2 * math.pi * i / 48
        r = s * (0.85 if (i // 3) % 2 == 0 else 0.64)
        pts.append((x + r * math.cos(a), y + r * math.sin(a)))
    c.fill("poly", pts, col, stroke=s * 0.1, stroke_fill=INK)
    c.fill("ellipse", (x - s * 0.28, y - s * 0.28, x + s * 0.28, y + s * 0.28), INK)


def icon_share(c, x, y, s, col):
    a, b, d = (x + s * 0.55, y - s * 0.55), (x - s * 0.55, y), (x + s * 0.55, y + s * 0.55)
    c.fill("line", ([a, b, d], s * 0.14), col, stroke=s * 0.07, stroke_fill=INK)
    for px, py in (a, b, d):
        c.fill("ellipse", (px - s * 0.28, py - s * 0.28, px + s * 0.28, py + s * 0.28), col, stroke=s * 0.09,
               stroke_fill=INK)


def icon_invite(c, x, y, s, col):
    px = x - s * 0.2
    c.fill("ellipse", (px - s * 0.32, y - s * 0.8, px + s * 0.32, y - s * 0.16), col, stroke=s * 0.09, stroke_fill=INK)
    c.fill("rrect", (px - s * 0.62, y - s * 0.05, px + s * 0.62, y + s * 0.8), col, radius=s * 0.4, stroke=s * 0.09,
           stroke_fill=INK)
    qx, qy = x + s * 0.62, y - s * 0.3
    c.fill("poly", [(qx - s * 0.1, qy - s * 0.38), (qx + s * 0.1, qy - s * 0.38), (qx + s * 0.1, qy - s * 0.1),
                    (qx + s * 0.38, qy - s * 0.1), (qx + s * 0.38, qy + s * 0.1), (qx + s * 0.1, qy + s * 0.1),
                    (qx + s * 0.1, qy + s * 0.38), (qx - s * 0.1, qy + s * 0.38), (qx - s * 0.1, qy + s * 0.1),
                    (qx - s * 0.38, qy + s * 0.1), (qx - s * 0.38, qy - s * 0.1), (qx - s * 0.1, qy - s * 0.1)],
           GOLD, stroke=s * 0.07, stroke_fill=INK)


def icon_arrow(c, x, y, s, col, direction=-1):
    """An arrow with its tip on the side of direction (-1: left, the back key)."""
    d = direction
    c.fill("poly", [(x + d * s * 0.8, y), (x - d * s * 0.05, y - s * 0.75), (x - d * s * 0.05, y - s * 0.3),
                    (x - d * s * 0.8, y - s * 0.3), (x - d * s * 0.8, y + s * 0.3), (x - d * s * 0.05, y + s * 0.3),
                    (x - d * s * 0.05, y + s * 0.75)], col, stroke=s * 0.1, stroke_fill=INK)


def icon_chevron(c, x, y, s, col, direction=-1):
    d = direction
    c.fill("line", ([(x - d * s * 0.35, y - s * 0.75), (x + d * s * 0.35, y), (x - d * s * 0.35, y + s * 0.75)],
                    s * 0.34), col, stroke=s * 0.1, stroke_fill=INK)


def icon_check(c, x, y, s, col):
    c.fill("line", ([(x - s * 0.7, y), (x - s * 0.2, y + s * 0.5), (x + s * 0.75, y - s * 0.6)], s * 0.3), col,
           stroke=s * 0.09, stroke_fill=INK)


def icon_cross(c, x, y, s, col):
    for a, b in (((-1, -1), (1, 1)), ((-1, 1), (1, -1))):
        c.fill("line", ([(x + a[0] * s * 0.6, y + a[1] * s * 0.6), (x + b[0] * s * 0.6, y + b[1] * s * 0.6)], s * 0.3),
               col, stroke=s * 0.09, stroke_fill=INK)


def icon_magnet(c, x, y, s, col=None):
    pts = arc_points(x, y - s * 0.05, s * 0.55, 0, 180, 30)
    pts = [(x + s * 0.55, y - s * 0.75)] + pts[::-1][::-1] + [(x - s * 0.55, y - s * 0.75)]
    pts = [(x + s * 0.55, y - s * 0.75)] + arc_points(x, y - s * 0.05, s * 0.55, 0, 180, 30) + [(x - s * 0.55, y - s * 0.75)]
    c.fill("line", (pts, s * 0.42), RED, stroke=s * 0.1, stroke_fill=INK)
    for sx in (-1, 1):
        c.fill("rect", (x + sx * s * 0.55 - s * 0.21, y - s * 0.85, x + sx * s * 0.55 + s * 0.21, y - s * 0.55),
               hexc("e8eef7"), stroke=s * 0.05, stroke_fill=INK)
    c.fill("ellipse", (x - s * 0.58, y + s * 0.15, x - s * 0.3, y + s * 0.3), (255, 255, 255, 120))


def icon_bolt(c, x, y, s, col=GOLD):
    c.fill("poly", lightning(x, y, s * 0.9), Gradient([(0, hexc("fff27a")), (1, hexc("ff9a1c"))]), stroke=s * 0.1,
           stroke_fill=INK)


def icon_heart(c, x, y, s, col=RED):
    c.fill("poly", heart(x, y, s * 0.95), Gradient([(0, hexc("ff7a86")), (1, hexc("d42a44"))]), stroke=s * 0.1,
           stroke_fill=INK)
    c.fill("ellipse", (x - s * 0.55, y - s * 0.55, x - s * 0.2, y - s * 0.3), (255, 255, 255, 150))


def icon_coin(c, x, y, s, col=GOLD):
    c.fill("ellipse", (x - s, y - s, x + s, y + s), Gradient([(0, hexc("ffe27a")), (1, hexc("f0a012"))]),
           stroke=s * 0.1, stroke_fill=hexc("8a5a08"))
    c.fill("ellipse", (x - s * 0.72, y - s * 0.72, x + s * 0.72, y + s * 0.72), (0, 0, 0, 0), stroke=s * 0.07,
           stroke_fill=hexc("c77f0a"))
    c.fill("poly", star(x, y, s * 0.5, s * 0.22), hexc("fff3b8"))


def icon_ball(c, x, y, s, col=hexc("ff6b4a")):
    c.fill("ellipse", (x - s, y - s, x + s, y + s), Gradient([(0, shade(col, 1.3)), (1, shade(col, 0.7))]),
           stroke=s * 0.1, stroke_fill=INK)
    c.fill("line", (arc_points(x, y, s * 0.96, 200, 340, 16), s * 0.12), (255, 255, 255, 200))
    c.fill("ellipse", (x - s * 0.55, y - s * 0.6, x - s * 0.1, y - s * 0.25), (255, 255, 255, 170))


def icon_board(c, x, y, s, col=hexc("4ac0ff")):
    c.fill("poly", [(x + s * 0.5, y + s * 0.25), (x + s * 0.3, y + s * 0.9), (x + s * 0.7, y + s * 0.25)], ORANGE)
    c.fill("poly", [(x - s * 0.5, y + s * 0.25), (x - s * 0.3, y + s * 0.9), (x - s * 0.7, y + s * 0.25)], ORANGE)
    c.fill("rrect", (x - s, y - s * 0.12, x + s, y + s * 0.3), Gradient([(0, shade(col, 1.3)), (1, shade(col, 0.7))]),
           radius=s * 0.2, stroke=s * 0.09, stroke_fill=INK)
    icon_ball(c, x, y - s * 0.5, s * 0.38)


def icon_lock(c, x, y, s, col):
    c.fill("line", (arc_points(x, y - s * 0.15, s * 0.38, 180, 360, 20), s * 0.18), col, stroke=s * 0.08,
           stroke_fill=INK)
    c.fill("rrect", (x - s * 0.6, y - s * 0.2, x + s * 0.6, y + s * 0.75), col, radius=s * 0.15, stroke=s * 0.1,
           stroke_fill=INK)
    c.fill("ellipse", (x - s * 0.12, y + s * 0.1, x + s * 0.12, y + s * 0.34), INK)


def icon_film(c, x, y, s, col):
    c.fill("rrect", (x - s * 0.9, y - s * 0.6, x + s * 0.5, y + s * 0.6), col, radius=s * 0.15, stroke=s * 0.1,
           stroke_fill=INK)
    c.fill("poly", [(x + s * 0.45, y - s * 0.05), (x + s * 0.95, y - s * 0.45), (x + s * 0.95, y + s * 0.45),
                    (x + s * 0.45, y + s * 0.05)], col, stroke=s * 0.1, stroke_fill=INK)
    c.fill("poly", [(x - s * 0.45, y - s * 0.3), (x + s * 0.1, y), (x - s * 0.45, y + s * 0.3)], INK)


def icon_trophy(c, x, y, s, col=GOLD):
    g = Gradient([(0, hexc("ffe27a")), (1, hexc("e08e10"))])
    for sx in (-1, 1):
        c.fill("line", (arc_points(x + sx * s * 0.55, y - s * 0.45, s * 0.3, -90 if sx > 0 else 90,
                                   90 if sx > 0 else 270, 16), s * 0.12), col, stroke=s * 0.06, stroke_fill=INK)
    c.fill("poly", [(x - s * 0.6, y - s * 0.8)] + arc_points(x, y - s * 0.8, s * 0.6, 180, 0, 24)[::-1][::-1] +
           [(x + s * 0.6, y - s * 0.8)], g, stroke=s * 0.08, stroke_fill=INK)
    c.fill("poly", [(x - s * 0.6, y - s * 0.8)] + arc_points(x, y - s * 0.8, s * 0.6, 180, 0, 24), g)
    c.fill("rect", (x - s * 0.1, y - s * 0.1, x + s * 0.1, y + s * 0.45), g, stroke=s * 0.06, stroke_fill=INK)
    c.fill("rrect", (x - s * 0.45, y + s * 0.45, x + s * 0.45, y + s * 0.75), g, radius=s * 0.08, stroke=s * 0.08,
           stroke_fill=INK)
    c.fill("poly", star(x, y - s * 0.55, s * 0.25, s * 0.1), hexc("fff6c8"))


# --- buttons ---------------------------------------------------------------------------------------
def _body(c, w, h, color, pressed, shape, radius=None, margin=10):
    """Draws a button body; returns the vertical offset of its content."""
    sink = 7 if pressed else 0
    col = shade(color, 0.75) if pressed else rgba(color)
    x0, y0, x1, y1 = margin, margin, w - margin, h - margin - 10
    kind = "ellipse" if shape == "circle" else "rrect"
    r = (min(w, h) * 0.28) if radius is None else radius
    c.fill(kind, (x0, y0 + 10, x1, y1 + 10), (0, 0, 0, 0), shadow=(0, 2 if pressed else 8, 6, (0, 0, 0, 90)),
           radius=r, stroke=3)
    c.fill(kind, (x0, y0 + 10, x1, y1 + 10), shade(col, 0.55), radius=r, stroke=4, stroke_fill=INK)  # side
    g = Gradient([(0, shade(col, 1.28)), (0.55, col), (1, shade(col, 0.82))])
    box = (x0, y0 + sink, x1, y1 + sink)
    c.fill(kind, box, g, radius=r, stroke=4, stroke_fill=INK)
    inner = (x0 + 6, y0 + sink + 6, x1 - 6, y1 + sink - 6)
    clip = c.shape_mask(kind, inner, radius=max(0, r - 6))
    if pressed:  # inner shadow along the top: the face looks pushed in
        band = c.shape_mask(kind, (inner[0], inner[1] + 14, inner[2], inner[3] + 40), radius=r)
        c.paint(ImageChops.subtract(clip, band), (0, 0, 0, 100))
    else:  # glossy highlight on the upper half
        c.fill(kind, (inner[0] + 8, inner[1] + 2, inner[2] - 8, inner[1] + (inner[3] - inner[1]) * 0.5),
               (255, 255, 255, 60), radius=max(0, r - 10), clip=clip)
    return sink


def button(w, h, color, content=None, shape="rrect", radius=None, slash=False):
    """(normal draw, pressed draw). content(c, cx, cy, pressed) paints the face."""
    def make(pressed):
        def draw(scale):
            c = Canvas(w, h, scale)
            sink = _body(c, w, h, color, pressed, shape, radius)
            cy = (h - 10) / 2 + sink
            if content is not None:
                content(c, w / 2, cy, pressed)
            if slash and pressed:
                s = min(w, h) * 0.3
                c.fill("line", ([(w / 2 - s, cy + s), (w / 2 + s, cy - s)], s * 0.22), RED, stroke=5,
                       stroke_fill=INK)
            return c.done()
        return draw
    return make(False), make(True)


def with_icon(icon, size=0.3, col=WHITE, **kw):
    def content(c, x, y, pressed):
        s = min(c.w, c.h) * size
        icon(c, x, y, s, shade(col, 0.85) if pressed else col, **kw)
    return content


def with_word(word, size, col=WHITE, icon=None, icon_col=WHITE):
    """A word, or an icon and a word centred together as one group with a clear gap between them."""
    def content(c, x, y, pressed):
        tx = x
        if icon is not None:
            s = c.h * 0.24
            half = s * 0.85  # the icons reach about 0.8 s either side of their centre, outline included
            gap = s * 0.5
            sz = fit_size(word, size, c.w * 0.8 - 2 * half - gap - 2 * 24)
            tw = text_size(word, sz)[0]
            left = x - (2 * half + gap + tw) / 2
            icon(c, left + half, y, s, icon_col)
            tx = left + 2 * half + gap + tw / 2
        else:
            sz = fit_size(word, size, c.w * 0.8)
        c.text(word, tx, y, sz, "sans", fill=shade(col, 0.88) if pressed else col, stroke=sz * 0.08,
               stroke_fill=INK)
    return content


def with_icon_caption(icon, word, col=WHITE):
    def content(c, x, y, pressed):
        s = min(c.w, c.h) * 0.24
        icon(c, x, y - c.h * 0.08, s, col)
        c.text(word, x, y + c.h * 0.27, fit_size(word, c.h * 0.12, c.w * 0.75), "sans", fill=col, stroke=4,
               stroke_fill=INK)
    return content


# --- plates and panels ------------------------------------------------------------------------------
def plate(w, h, color=PANEL, rim=WHITE, radius=None, coin=None, caption=None, icon=None):
    def draw(scale):
        c = Canvas(w, h, scale)
        r = h * 0.45 if radius is None else radius
        c.fill("rrect", (8, 8, w - 8, h - 14), color, stroke=5, stroke_fill=rim, radius=r,
               shadow=(0, 6, 6, (0, 0, 0, 80)))
        clip = c.shape_mask("rrect", (14, 14, w - 14, h - 20), radius=max(0, r - 6))
        c.fill("rect", (0, 0, w, (h - 14) * 0.45), (255, 255, 255, 28), clip=clip)
        if coin is not None:
            icon_coin(c, w * coin, h / 2 - 3, h * 0.32)
        if icon is not None:
            icon[0](c, w * icon[1], h / 2 - 3, h * 0.3)
        if caption:
            c.text(caption, w / 2, h * 0.16, h * 0.13, "sans", fill=GOLD)
        return c.done()
    return draw


MESSAGE_PLATE = (600, 170)


def _message_plate(c):
    """The left half of the pill behind the big messages of play ("Touch to Continue", "Game Over"): a
    rounded end on the left, cut straight on the right, opaque and even across, since the game lays it
    and a mirrored copy side by side, overlapping as much as the text needs."""
    w, h = c.w, c.h
    r = (h - 12) / 2
    c.fill("rrect", (6, 6, w + h, h - 6), Gradient([(0, hexc("2a3f7e")), (1, hexc("16224a"))]), stroke=6,
           stroke_fill=WHITE, radius=r)
    clip = c.shape_mask("rrect", (12, 12, w + h, h - 12), radius=r - 6)
    c.fill("rect", (0, 0, w, h * 0.45), (255, 255, 255, 30), clip=clip)


def badge(w, h, color=RED):
    def draw(scale):
        c = Canvas(w, h, scale)
        c.fill("rrect", (5, 5, w - 5, h - 8), Gradient([(0, shade(color, 1.25)), (1, shade(color, 0.8))]),
               stroke=4, stroke_fill=WHITE, radius=(h - 13) / 2, shadow=(0, 3, 3, (0, 0, 0, 90)))
        return c.done()
    return draw


def panel(w, h, color=PANEL, radius=48):
    def draw(scale):
        c = Canvas(w, h, scale)
        c.fill("rrect", (10, 10, w - 10, h - 16), color, stroke=6, stroke_fill=hexc("9fc4ff"), radius=radius,
               shadow=(0, 8, 8, (0, 0, 0, 80)))
        return c.done()
    return draw


def pic(w, h, painter, ss=None):
    def draw(scale):
        c = Canvas(w, h, scale, ss=ss)
        painter(c)
        return c.done()
    return draw


def icon_button_round(icon, color, d=150, **kw):
    return button(d, d + 10, color, with_icon(icon, 0.3, **kw), shape="circle")


# --- full-screen pictures ---------------------------------------------------------------------------
def _sky_backdrop(c, top, bottom, seed, hills=True, clouds=None, shaded=False):
    """clouds: a painter clouds(c, rng) instead of the simple see-through ones; shaded: hills with a lit
    crest and shade in their folds."""
    c.fill("rect", (0, 0, c.w, c.h), Gradient([(0, top), (1, bottom)]))
    rng = random.Random(seed)
    if clouds is not None:
        clouds(c, rng)
    for k in range(0 if clouds is not None else 9):
        x, y, r = rng.uniform(0, c.w), rng.uniform(80, c.h * 0.55), rng.uniform(60, 130)
        for dx, dy, rr in ((-0.9, 0.15, 0.55), (-0.3, -0.15, 0.75), (0.35, 0, 0.65), (0.9, 0.2, 0.5)):
            c.draw.ellipse(c.bx((x + dx * r - rr * r, y + dy * r - rr * r * 0.8, x + dx * r + rr * r,
                                 y + dy * r + rr * r * 0.8)), fill=(255, 255, 255, 150))
    if hills:
        for i, (col, base, amp) in enumerate(((hexc("7fcf78"), 0.78, 60), (hexc("5cb85a"), 0.86, 45),
                                              (hexc("3f9a48"), 0.93, 30))):
            pts = [(x, c.h * base + amp * math.sin(x / 260 + i * 2 + seed)) for x in range(0, int(c.w) + 41, 40)]
            if shaded:
                c.fill("poly", pts + [(c.w, c.h), (0, c.h)],
                       Gradient([(0, shade(col, 1.08)), (0.5, col), (1, shade(col, 0.7))]),
                       gbox=(0, c.h * base - amp, c.w, c.h))
                c.draw.line(c.pts(pts), fill=shade(col, 1.3)[:3] + (200,), width=max(1, int(c.p(6))), joint="curve")
            else:
                c.draw.polygon(c.pts(pts + [(c.w, c.h), (0, c.h)]), fill=col)


def _title(c, x, y, size, text="ZORVANE"):
    c.text(text, x, y, size, "sans", fill=Gradient([(0, hexc("fff27a")), (0.5, hexc("ffb01c")), (1, hexc("ff6a1c"))]),
           stroke=size * 0.09, stroke_fill=INK, shadow=(0, size * 0.08, size * 0.06, (0, 0, 0, 110)))


def _menu_background(c):
    _sky_backdrop(c, hexc("5aa8ff"), hexc("bfe6ff"), 3)


def _menu_title(c):
    """The game's name over the main menu; a picture of its own so the menu can size it to the screen."""
    _title(c, c.w / 2, 112, 230)
    # the subtitle in the title's own face
    c.text("ride the jet board, keep the ball aloft", c.w / 2, 262, 52, "sans", fill=WHITE, stroke=3,
           stroke_fill=hexc("2a5a9a"))


def _game_over_background(c):
    c.fill("rect", (0, 0, c.w, c.h), (14, 20, 48, 170))
    c.fill("rrect", (180, 90, 1868, 1446), (28, 42, 92, 200), stroke=8, stroke_fill=hexc("9fc4ff"), radius=90)
    _title(c, 1024, 250, 170, "GAME OVER")
    for k, (x, y) in enumerate(((330, 180), (1720, 190), (300, 1300), (1750, 1290))):
        c.fill("poly", star(x, y, 40, 16), hexc("ffd45a", 200))


def _showroom(c, seed):
    c.fill("rect", (0, 0, c.w, c.h), Gradient([(0, hexc("2b2f6e")), (0.6, hexc("4a3f8f")), (1, hexc("1d1f4a"))]))
    for k in range(12):
        a = -0.9 + k * 0.16
        c.draw.polygon(c.pts([(1024, -50), (1024 + 2200 * math.sin(a), 1600), (1024 + 2200 * math.sin(a + 0.07), 1600)]),
                       fill=(255, 255, 255, 14))
    c.draw.ellipse(c.bx((424, 1040, 1624, 1400)), fill=(0, 0, 0, 60))
    rng = random.Random(seed)
    for k in range(60):
        x, y = rng.uniform(0, c.w), rng.uniform(0, c.h)
        r = rng.uniform(2, 5)
        c.draw.ellipse(c.bx((x - r, y - r, x + r, y + r)), fill=(255, 255, 255, rng.randint(60, 160)))


def _cloud(c, x, y, r, rng):
    """A solid cumulus: round puffs on a flat base, white on top, blue-grey underneath, with a soft
    shadow and a lit rim."""
    puffs = [(x + dx * r, y + dy * r, rr * r) for dx, dy, rr in
             ((-1.0, 0.12, 0.42), (-0.5, -0.18, 0.62), (0.1, -0.42, 0.78), (0.65, -0.12, 0.6), (1.05, 0.14, 0.4))]
    puffs = [(px + rng.uniform(-0.06, 0.06) * r, py, pr * rng.uniform(0.9, 1.1)) for px, py, pr in puffs]
    base = y + r * 0.32

    def union(grow=0.0, dx=0.0, dy=0.0, scale=1.0):
        m = c.mask()
        d = ImageDraw.Draw(m)
        for px, py, pr in puffs:
            rr = pr * scale + grow
            d.ellipse(c.bx((px - rr + dx, py - rr + dy, px + rr + dx, py + rr + dy)), fill=255)
        d.rectangle(c.bx((x - r * 1.45, base, x + r * 1.45, base + r * 2)), fill=0)
        return m
    body = union()
    c.soft(body, 16, 24, 22, (40, 80, 150, 70))
    box = (x - r * 1.5, y - r * 1.25, x + r * 1.5, base)
    c.fill("mask", body, Gradient([(0, hexc("ffffff")), (0.55, hexc("f4f9ff")), (1, hexc("b9cfe8"))]), gbox=box)
    c.paint(union(dx=r * 0.05, dy=r * 0.1, scale=0.8), (255, 255, 255, 255), clip=body, opacity=0.75)
    c.paint(ImageChops.subtract(body, union(dx=r * 0.04, dy=r * 0.06)), (255, 255, 255, 255), opacity=0.9)


def _cumulus(c, rng):
    for k in range(8):
        x, y, r = rng.uniform(80, c.w - 80), rng.uniform(140, c.h * 0.58), rng.uniform(70, 140)
        _cloud(c, x, y, r, rng)


def _loading_background(c):
    _sky_backdrop(c, hexc("3d7fe0"), hexc("9fd6ff"), 11, clouds=_cumulus, shaded=True)
    # The game stands this picture on the screen's bottom edge, so a 16:9 screen shows only its lower
    # 1152 points; the title sits low enough to stay whole there and still clear "Loading..." at 4:3.
    _title(c, 1024, 545, 200)


def _loading_text(c):
    c.text("Loading...", c.w / 2, c.h / 2, 96, "sans", fill=WHITE, stroke=7, stroke_fill=INK,
           shadow=(0, 6, 6, (0, 0, 0, 100)))


def _go(c):
    c.text("GO!", c.w / 2, c.h / 2, 300, "play", fill=Gradient([(0, hexc("b8ff7a")), (1, hexc("2fb84a"))]),
           stroke=22, stroke_fill=INK, shadow=(0, 20, 14, (0, 0, 0, 110)))


def _quillmoth_bg(c):
    c.fill("rect", (0, 0, c.w, c.h), Gradient([(0, hexc("fdf6e8")), (1, hexc("f1dfc0"))]))
    rng = random.Random(5)
    for k in range(40):
        x, y, r = rng.uniform(0, c.w), rng.uniform(0, c.h), rng.uniform(20, 70)
        c.draw.ellipse(c.bx((x - r, y - r, x + r, y + r)), fill=(230, 200, 150, 40))


def _quillmoth_logo(c):
    cx, cy = c.w / 2, c.h / 2
    c.fill("ellipse", (70, 70, c.w - 70, c.h - 70), Gradient([(0, hexc("4a3b8f")), (1, hexc("2a1f5a"))]), stroke=10,
           stroke_fill=hexc("e8c88a"), shadow=(0, 12, 12, (0, 0, 0, 90)))
    wing = Gradient([(0, hexc("ffd27a")), (1, hexc("e0823a"))])
    for sx in (-1, 1):
        up = [(cx, cy - 20), (cx + sx * 90, cy - 190), (cx + sx * 230, cy - 170), (cx + sx * 210, cy - 40), (cx, cy + 10)]
        lo = [(cx, cy), (cx + sx * 170, cy + 20), (cx + sx * 170, cy + 140), (cx + sx * 60, cy + 130)]
        c.fill("poly", up, wing, stroke=6, stroke_fill=hexc("5a3410"))
        c.fill("poly", lo, wing, stroke=6, stroke_fill=hexc("5a3410"))
        c.fill("ellipse", (cx + sx * 150 - 28, cy - 130, cx + sx * 150 + 28, cy - 74), hexc("5a3b8f"))
        c.fill("line", ([(cx + sx * 10, cy - 120), (cx + sx * 70, cy - 200)], 5), hexc("e8c88a"))
    c.fill("ellipse", (cx - 26, cy - 130, cx + 26, cy + 150), hexc("3a2a20"), stroke=4, stroke_fill=hexc("e8c88a"))
    # the quill the moth carries
    c.fill("poly", [(cx + 60, cy + 210), (cx + 230, cy - 10), (cx + 250, cy + 10), (cx + 80, cy + 225)], hexc("f5f0e6"),
           stroke=4, stroke_fill=hexc("5a3410"))
    c.fill("line", ([(cx + 62, cy + 215), (cx + 36, cy + 245)], 6), hexc("2a1f3a"))


def _zorvane_title(c):
    paint_title_scene(c)


def paint_title_scene(c):
    bg = paint_theme(8, 3, c.k / c.ss)
    bg = bg.resize((c.img.width, round(c.img.width * 1536 / 2048)), Image.BILINEAR)
    c.img.alpha_composite(bg.crop((0, bg.height - c.img.height, c.img.width, bg.height)))
    h = c.h
    c.fill("rect", (0, 0, c.w, h), Gradient([(0, (255, 255, 255, 0)), (1, (40, 60, 140, 120))]))
    _title(c, 1024, h * 0.32, 300)
    tagline = h * 0.32 + 210
    c.text("a jet board, a ball, and a long way up", 1024, tagline, 60, "sans", fill=WHITE, stroke=4,
           stroke_fill=hexc("2a5a9a"))
    # the hero: board with ball, flames below; on the wide picture low enough that the ball keeps
    # clear of the tagline
    x, y = 1024, max(h * 0.7, tagline + 340)
    for sx in (-1, 1):
        c.fill("poly", [(x + sx * 160, y + 40), (x + sx * 120, y + 190), (x + sx * 200, y + 40)],
               Gradient([(0, hexc("fff27a")), (1, (255, 90, 30, 0))]))
    c.fill("rrect", (x - 260, y - 20, x + 260, y + 50), Gradient([(0, hexc("7fd8ff")), (1, hexc("2a7ad0"))]), radius=30,
           stroke=8, stroke_fill=INK, shadow=(0, 14, 10, (0, 0, 0, 80)))
    icon_ball(c, x, y - 110, 90)


def _credit1(c):
    c.fill("rrect", (10, 10, c.w - 10, c.h - 10), (255, 255, 255, 225), stroke=8, stroke_fill=hexc("3d8bfd"),
           radius=60, shadow=(0, 10, 10, (0, 0, 0, 70)))
    _title(c, c.w / 2, 130, 130)
    lines = [("Game design and code", "the Zorvane team"), ("Art", "drawn by our own generator"),
             ("Music and sound", "synthesised in-house"), ("Published by", "Quillmoth")]
    for i, (a, b) in enumerate(lines):
        y = 290 + i * 110
        c.text(a, c.w / 2, y, 40, "sans", fill=hexc("3d8bfd"))
        c.text(b, c.w / 2, y + 48, 50, "serif", fill=INK)


def _credit2(c):
    top = c.h * 0.3
    c.fill("rrect", (10, top, c.w - 10, c.h - 10), (255, 255, 255, 225), stroke=8, stroke_fill=hexc("3fbf5a"),
           radius=60, shadow=(0, 10, 10, (0, 0, 0, 70)))
    c.text("Lettering: DejaVu and Liberation fonts", c.w / 2, top + 90, 42, "sans", fill=INK)
    c.text("Thanks for playing!", c.w / 2, top + 200, 64, "serif", fill=hexc("ff7a1c"), stroke=3,
           stroke_fill=INK)


def _base_pedestal(c):
    w, h = c.w, c.h
    c.fill("rect", (110, 60, w - 110, h - 60), Gradient([(0, hexc("5a6fb0")), (1, hexc("2a3468"))], angle=0))
    c.fill("ellipse", (100, h - 110, w - 100, h - 10), hexc("232c5a"), stroke=5, stroke_fill=INK)
    c.fill("rect", (100, 60, w - 100, h - 60), Gradient([(0, hexc("3a4a8a")), (0.5, hexc("6a80c8")), (1, hexc("2a3468"))],
                                                       angle=0), stroke=0)
    c.fill("ellipse", (100, 10, w - 100, 110), Gradient([(0, hexc("a8c4ff")), (1, hexc("6a86d0"))]), stroke=5,
           stroke_fill=INK)
    c.fill("ellipse", (160, 22, w - 160, 98), (255, 255, 255, 50))
    # three lights in the middle, all behind the Unlock button when it shows (none peeks out beside it)
    for k in (-1, 0, 1):
        x = w / 2 + k * 100
        c.fill("ellipse", (x - 10, h * 0.55 - 10, x + 10, h * 0.55 + 10), hexc("7fe8ff"))


def _banner(word, color, icon=None):
    def painter(c):
        w, h = c.w, c.h
        c.fill("poly", [(0, 30), (70, 30), (70, h - 30), (0, h - 30), (35, h / 2)], shade(color, 0.6))
        c.fill("poly", [(w, 30), (w - 70, 30), (w - 70, h - 30), (w, h - 30), (w - 35, h / 2)], shade(color, 0.6))
        c.fill("rrect", (50, 10, w - 50, h - 20), Gradient([(0, shade(color, 1.25)), (1, shade(color, 0.8))]),
               radius=24, stroke=6, stroke_fill=INK, shadow=(0, 6, 6, (0, 0, 0, 80)))
        size = fit_size(word, h * 0.42, w * 0.56)
        tx = w / 2
        if icon:
            # icon and word centred together, a clear gap between them
            tw = text_size(word, size)[0]
            iw, gap = 2 * h * 0.28, 22
            left = w / 2 - (iw + gap + tw) / 2
            icon(c, left + iw / 2, h / 2 - 5, h * 0.28, WHITE)
            tx = left + iw + gap + tw / 2
        c.text(word, tx, h / 2 - 5, size, "sans", fill=WHITE, stroke=5, stroke_fill=INK)
    return painter


def _speech_balloon(c):
    """The balloon's body leaves its right end free for the tail, which rises to the right towards the
    guide's face (the guide stands to the balloon's right, its head level with the balloon's top)."""
    w, h = c.w, c.h
    edge = dict(stroke=7, stroke_fill=hexc("2863c7"))
    c.fill("poly", [(w * 0.78, h * 0.26), (w * 0.98, h * 0.14), (w * 0.82, h * 0.5)], WHITE, **edge)
    c.fill("ellipse", (12, 12, w * 0.86, h * 0.9), WHITE, shadow=(0, 8, 8, (0, 0, 0, 70)), **edge)
    c.fill("poly", [(w * 0.77, h * 0.3), (w * 0.96, h * 0.16), (w * 0.8, h * 0.47)], WHITE)


# The game puts the balloon's centre at (guide box left - balloon width / 4.5, guide box top - balloon
# height / 1.25), the guide's box standing in the lower right corner. So the box must be at least 1.3
# balloon heights tall for the balloon's bottom to stay on the screen, and the balloon's top (box top
# - 0.3 balloon heights) must stay under the board, which rests at 0.4 of the screen height (460 points
# on a 16:9 screen). The extra width on the box's left keeps the balloon's body clear of the figure.
BALLOON_SIZE = (900, 340)
MASCOT_BOX = (560, 470)
MASCOT_FIGURE = (400, 470)


def _mascot(c):
    """The tutorial guide: a little jet-pack moth pilot, standing at the right of its box."""
    fw, fh = MASCOT_FIGURE
    ox, oy = c.w - fw, c.h - fh
    cx = ox + fw / 2

    def y(f):
        return oy + fh * f

    wing = Gradient([(0, hexc("ffd27a")), (1, hexc("ef8a3a"))])
    for sx in (-1, 1):
        c.fill("poly", [(cx, y(0.45)), (cx + sx * 170, y(0.2)), (cx + sx * 185, y(0.48)), (cx + sx * 60, y(0.6))],
               wing, stroke=6, stroke_fill=INK)
    c.fill("ellipse", (cx - 95, y(0.38), cx + 95, y(0.93)), Gradient([(0, hexc("8a6cf0")), (1, hexc("4a3ab0"))]),
           stroke=7, stroke_fill=INK, shadow=(0, 10, 8, (0, 0, 0, 70)))
    c.fill("ellipse", (cx - 110, y(0.08), cx + 110, y(0.48)), Gradient([(0, hexc("a890ff")), (1, hexc("6a54d8"))]),
           stroke=7, stroke_fill=INK)
    for sx in (-1, 1):
        c.fill("ellipse", (cx + sx * 48 - 30, y(0.2), cx + sx * 48 + 30, y(0.33)), WHITE, stroke=4, stroke_fill=INK)
        c.fill("ellipse", (cx + sx * 48 - 12, y(0.24), cx + sx * 48 + 14, y(0.31)), INK)
        c.fill("line", ([(cx + sx * 30, y(0.1)), (cx + sx * 80, oy + 14)], 7), INK)
        c.fill("ellipse", (cx + sx * 80 - 14, oy + 4, cx + sx * 80 + 14, oy + 32), GOLD, stroke=3, stroke_fill=INK)
    c.fill("line", (arc_points(cx, y(0.33), 36, 20, 160, 12), 7), INK)
    c.fill("rrect", (cx - 60, y(0.62), cx + 60, y(0.72)), GOLD, radius=16, stroke=4, stroke_fill=INK)
    icon_bolt(c, cx, y(0.67), 26)


def _hand(pressed):
    """A pointing hand seen from the back: index finger up on the left, the other three fingers
    curled beside it, the thumb across the front, a cuff below."""
    def painter(c):
        w, h = c.w, c.h
        sink = 16 if pressed else 0
        fx = w * 0.36  # index finger axis
        top = 16 + sink
        if pressed:
            for r, a in ((66, 110), (44, 170)):
                c.fill("ellipse", (fx - r, top - r * 0.45, fx + r, top + r * 0.45), (0, 0, 0, 0), stroke=6,
                       stroke_fill=(255, 255, 255, a))
        skin = Gradient([(0, hexc("ffe3c8")), (1, hexc("f0b284"))])
        ink = dict(stroke=5, stroke_fill=INK)
        c.fill("rrect", (fx - 22, top, fx + 22, h * 0.6), skin, radius=22, **ink)
        for k, dy in enumerate((0.42, 0.47, 0.52)):  # curled fingers, each a little lower
            x0 = fx + 8 + k * 34
            c.fill("rrect", (x0, h * dy + sink * 0.5, x0 + 40, h * dy + 64 + sink * 0.5), skin, radius=20, **ink)
        c.fill("rrect", (fx - 34, h * 0.5, fx + 118, h * 0.86), skin, radius=40, **ink)
        c.fill("rrect", (fx - 20, top + 2, fx + 20, h * 0.5 + 10), skin, radius=20)
        c.fill("poly", [(fx - 40, h * 0.62), (fx + 30, h * 0.55), (fx + 60, h * 0.64), (fx - 10, h * 0.74)], skin, **ink)
        c.fill("rrect", (fx - 30, h * 0.84, fx + 112, h * 0.97), hexc("3d8bfd"), radius=12, **ink)
        c.fill("rrect", (fx - 12, top + 8, fx + 12, top + 30), (255, 255, 255, 150), radius=10)
    return painter


def _arrow_down(c):
    w, h = c.w, c.h
    c.fill("poly", [(w / 2 - 30, 10), (w / 2 + 30, 10), (w / 2 + 30, h * 0.5), (w / 2 + 62, h * 0.5), (w / 2, h - 12),
                    (w / 2 - 62, h * 0.5), (w / 2 - 30, h * 0.5)],
           Gradient([(0, hexc("ffe27a")), (1, hexc("ff8a1c"))]), stroke=7, stroke_fill=INK,
           shadow=(0, 6, 6, (0, 0, 0, 90)))


def _pack(kind, count):
    color = RED if kind == "magnet" else ORANGE
    icon = icon_magnet if kind == "magnet" else icon_bolt

    def painter(c):
        w, h = c.w, c.h
        c.fill("rrect", (14, 14, w - 14, h - 20), Gradient([(0, shade(color, 1.35)), (1, shade(color, 0.75))]),
               radius=50, stroke=7, stroke_fill=INK, shadow=(0, 10, 8, (0, 0, 0, 90)))
        c.fill("rrect", (34, 34, w - 34, h * 0.62), (255, 255, 255, 60), radius=36)
        n = {5: 1, 10: 2, 15: 3}[count]
        for i in range(n):
            dx = (i - (n - 1) / 2) * 95
            icon(c, w / 2 + dx, h * 0.34 + abs(dx) * 0.2, 70 if n > 1 else 95)
        c.text(f"x{count}", w / 2, h * 0.8, 110, "sans", fill=WHITE, stroke=8, stroke_fill=INK)
    return painter


def _power_card(kind):
    color = RED if kind == "magnet" else ORANGE
    icon = icon_magnet if kind == "magnet" else icon_bolt
    word = "MAGNET" if kind == "magnet" else "TEZZ"

    def painter(c):
        w, h = c.w, c.h
        c.fill("rrect", (14, 14, w - 14, h - 20), Gradient([(0, shade(color, 1.35)), (1, shade(color, 0.7))]),
               radius=60, stroke=8, stroke_fill=INK, shadow=(0, 12, 10, (0, 0, 0, 90)))
        c.fill("ellipse", (w / 2 - 170, 70, w / 2 + 170, 410), (255, 255, 255, 70))
        icon(c, w / 2, 240, 140)
        c.text(word, w / 2, h - 110, fit_size(word, 100, w * 0.8), "sans", fill=WHITE, stroke=8, stroke_fill=INK)
    return painter


def _alert(c):
    w, h = c.w, c.h
    c.fill("rrect", (16, 16, w - 16, h - 24), Gradient([(0, hexc("3a58b8")), (1, hexc("1f2f6e"))]), radius=70,
           stroke=10, stroke_fill=hexc("9fc4ff"), shadow=(0, 12, 12, (0, 0, 0, 110)))
    c.fill("rrect", (50, 50, w - 50, h * 0.55), (255, 255, 255, 30), radius=50)
    c.fill("ellipse", (w / 2 - 55, -10, w / 2 + 55, 100), GOLD, stroke=6, stroke_fill=INK)
    c.text("!", w / 2, 45, 80, "sans", fill=INK)


def _revival(c):
    w, h = c.w, c.h
    c.fill("ellipse", (20, 20, w - 20, h - 20), Gradient([(0, hexc("ff8a96")), (1, hexc("c8243c"))]), stroke=10,
           stroke_fill=WHITE, shadow=(0, 12, 12, (0, 0, 0, 110)))
    c.fill("ellipse", (60, 50, w - 60, h * 0.5), (255, 255, 255, 50))
    icon_heart(c, w / 2, h * 0.42, w * 0.26)
    c.text("REVIVE", w / 2, h * 0.76, 70, "sans", fill=WHITE, stroke=6, stroke_fill=INK)


def _ball_life(c):
    icon_ball(c, c.w / 2, c.h / 2, c.w * 0.4)


def _trophy(c):
    icon_trophy(c, c.w / 2, c.h * 0.55, c.w * 0.42)


def _tezz_middle(c):
    # A ribbon across the gap under the middle pack, which says why the pack stands out; a bolt alone
    # there read as a stray icon.
    c.fill("rrect", (4, 4, c.w - 4, c.h - 6), Gradient([(0, hexc("ffd54a")), (1, hexc("ff8a1c"))]), radius=(c.h - 10) / 2,
           stroke=4, stroke_fill=INK, shadow=(0, 3, 3, (0, 0, 0, 90)))
    icon_bolt(c, 34, c.h / 2, c.h * 0.3)
    c.text("BEST VALUE", c.w / 2 + 14, c.h / 2, 34, "play", fill=WHITE, stroke=3, stroke_fill=INK)


def _coin(c):
    icon_coin(c, c.w / 2, c.h / 2, c.w * 0.42)


def _icon_disc(icon, color):
    def painter(c):
        w, h = c.w, c.h
        c.fill("ellipse", (8, 8, w - 8, h - 12), Gradient([(0, shade(color, 1.3)), (1, shade(color, 0.75))]),
               stroke=6, stroke_fill=WHITE, shadow=(0, 5, 5, (0, 0, 0, 90)))
        icon(c, w / 2, h / 2 - 2, w * 0.3)
    return painter


# --- registration -----------------------------------------------------------------------------------
def _pair(reg, sheet, name, drawers):
    normal, pressed = drawers
    base = name[:-4]
    reg.frame(sheet, name, normal)
    reg.frame(sheet, f"{base}_Pressed.PNG", pressed)


def _window_icon(scale):
    # The desktop icon, small enough for a window's title bar and task switcher (a fixed pixel size).
    import desktop_files  # beside the generator; it imports zgen, so not at the top of this module
    return desktop_files.paint_icon(256).resize((128, 128), Image.LANCZOS)


def register(reg):
    F = reg.frame
    reg.image("AppIcon.png", _window_icon)
    # gameplay HUD
    on = "OnScreenOptions_%s.plist"
    _pair(reg, on, "GameRetry.PNG", icon_button_round(icon_retry, GREEN, 160))
    _pair(reg, on, "GamePause.PNG", icon_button_round(icon_pause, BLUE, 160))
    F(on, "GamePowerupsHUD.PNG", panel(400, 230, radius=60))
    F(on, "GameScore.PNG", plate(520, 150, caption=None, icon=(lambda c, x, y, s, col=None: icon_trophy(c, x, y, s), 0.13)))
    F(on, "GameBall.PNG", pic(110, 110, _ball_life))
    F(on, "MessagePlate.PNG", pic(*MESSAGE_PLATE, _message_plate))
    icons = "PowerupsIcons_%s.plist"
    F(icons, "TezzIcon.PNG", pic(150, 150, _icon_disc(icon_bolt, ORANGE)))
    F(icons, "MagnetIcon.PNG", pic(150, 150, _icon_disc(icon_magnet, BLUE)))
    F(icons, "RevivalIcon.PNG", pic(150, 150, _icon_disc(icon_heart, PURPLE)))
    F(icons, "IconCountHUD.PNG", badge(96, 76))  # room for a three-digit count
    F(icons, "IconBackground.PNG", panel(640, 230, radius=60))
    reg.image("Go_%s.PNG", pic(760, 420, _go))
    reg.image("LoadingBackground_%s.png", pic(2048, 1536, _loading_background, ss=2))
    reg.image("Loading_%s.png", pic(700, 180, _loading_text))

    # shared
    com = "Common_%s.plist"
    F(com, "Alert.PNG", pic(1200, 700, _alert))
    _pair(reg, com, "Yes.PNG", button(280, 130, GREEN, with_word("YES", 64, icon=icon_check)))
    _pair(reg, com, "No.PNG", button(280, 130, RED, with_word("NO", 64, icon=icon_cross)))
    _pair(reg, com, "Back.PNG", icon_button_round(icon_arrow, ORANGE, 150))
    _pair(reg, com, "Share.PNG", button(300, 120, BLUE, with_word("SHARE", 52, icon=icon_share)))
    _pair(reg, com, "Buy.PNG", button(300, 130, GREEN, with_word("BUY", 70)))
    F(com, "PriceHUD.PNG", plate(380, 120, coin=0.17))
    F(com, "CoinHUD.PNG", plate(560, 140, coin=0.86))
    F(com, "CoinsPrefix.PNG", pic(100, 100, _coin))

    # pause menu
    pause = "InGameOptions_%s.plist"
    _pair(reg, pause, "Pause_Home.PNG", icon_button_round(icon_home, ORANGE, 240))
    _pair(reg, pause, "InGamePlay.PNG", icon_button_round(icon_play, GREEN, 300))
    _pair(reg, pause, "Pause_Music.PNG", button(220, 230, BLUE, with_icon(icon_music, 0.3), shape="circle", slash=True))
    _pair(reg, pause, "Pause_Ball_Sound.PNG", button(220, 230, PURPLE, with_icon(icon_ball_sound, 0.3),
                                                     shape="circle", slash=True))

    # revival
    rev = "Revival_Screen_%s.plist"
    F(rev, "Revival.PNG", pic(420, 420, _revival))
    F(rev, "RevivalCountHUD.PNG", badge(250, 110))  # "999+" is 176 points wide at the game's size 60
    # The game writes "Watch Ad" (about 370 points wide) across the middle; the film icon keeps clear of it.
    _pair(reg, rev, "AdHud.PNG", button(720, 170, TEAL, lambda c, x, y, p: icon_film(c, x - 285, y, 46, WHITE)))

    # game over
    sc = "Score_%s.plist"
    F(sc, "Background.PNG", pic(2048, 1536, _game_over_background, ss=2))
    F(sc, "ScorePlate.PNG", plate(900, 300, caption="SCORE", radius=80))
    _pair(reg, sc, "Home.PNG", icon_button_round(icon_home, ORANGE, 240))
    _pair(reg, sc, "Retry.PNG", icon_button_round(icon_retry, GREEN, 280))
    powerups = button(280, 290, PURPLE, with_icon(lambda c, x, y, s, col: (icon_bolt(c, x - s * 0.35, y, s * 0.85),
                                                                        icon_magnet(c, x + s * 0.45, y + s * 0.1,
                                                                                    s * 0.6)), 0.3))
    _pair(reg, sc, "Powerups.PNG", powerups)
    F(sc, "TrophyLeft.PNG", pic(300, 360, _trophy))
    F(sc, "TrophyRight.PNG", lambda s: pic(300, 360, _trophy)(s).transpose(Image.FLIP_LEFT_RIGHT))

    # main menu
    mm = "GameMenu_%s.plist"
    F(mm, "Menu.PNG", pic(2048, 1536, _menu_background, ss=2))
    F(mm, "MenuTitle.PNG", pic(1290, 300, _menu_title))
    _pair(reg, mm, "Settings.PNG", icon_button_round(icon_gear, hexc("7a86a8"), 150))
    _pair(reg, mm, "Music.PNG", button(150, 160, BLUE, with_icon(icon_music, 0.3), shape="circle", slash=True))
    _pair(reg, mm, "Ball_Sound.PNG", button(150, 160, PURPLE, with_icon(icon_ball_sound, 0.3), shape="circle",
                                            slash=True))
    _pair(reg, mm, "Play.PNG", icon_button_round(icon_play, GREEN, 420))
    _pair(reg, mm, "Invite.PNG", icon_button_round(icon_invite, TEAL, 170))
    _pair(reg, mm, "Ball.PNG", button(280, 290, ORANGE, with_icon(lambda c, x, y, s, col: icon_ball(c, x, y, s), 0.3)))
    _pair(reg, mm, "Board.PNG", button(280, 290, BLUE, with_icon(lambda c, x, y, s, col: icon_board(c, x, y, s), 0.32)))
    _pair(reg, mm, "Powerups.PNG", powerups)

    # shop
    reg.image("InventoryBackground_%s.PNG", pic(2048, 1536, lambda c: _showroom(c, 2), ss=2))
    F("PowerupsInventory_%s.plist", "Magnet.PNG", pic(500, 600, _power_card("magnet")))
    F("PowerupsInventory_%s.plist", "Tezz.PNG", pic(500, 600, _power_card("tezz")))
    for n in (5, 10, 15):
        F("MagnetInventory_%s.plist", f"Magnet{n}.PNG", pic(500, 520, _pack("magnet", n)))
        F("TezzInventory_%s.plist", f"Tezz{n}.PNG", pic(500, 520, _pack("tezz", n)))
    F("TezzInventory_%s.plist", "TezzMiddleIcon.PNG", pic(300, 64, _tezz_middle))

    # equipment
    up = "Upgrade_%s.plist"
    F(up, "BoardInventoryBackground.PNG", pic(2048, 1536, lambda c: _showroom(c, 4), ss=2))
    F(up, "Base.PNG", pic(760, 300, _base_pedestal))
    F(up, "Select.PNG", pic(600, 150, _banner("SELECTED", GREEN, icon_check)))
    F(up, "Locked.PNG", pic(600, 150, _banner("LOCKED", hexc("8a8fa8"), icon_lock)))
    _pair(reg, up, "Left.PNG", button(150, 230, ORANGE, with_icon(icon_chevron, 0.32, direction=-1)))
    _pair(reg, up, "Right.PNG", button(150, 230, ORANGE, with_icon(icon_chevron, 0.32, direction=1)))
    _pair(reg, up, "Unlock.PNG", button(380, 140, GREEN, with_word("UNLOCK", 60, icon=icon_lock)))

    # settings and credits
    st = "Settings_%s.plist"
    F(st, "Menu.PNG", pic(2048, 1536, _menu_background, ss=2))
    # dark enough for the best score, written in white on it
    F(st, "SettingsHighscoreHUD.PNG", plate(420, 130, color=hexc("2a4a9a", 235), rim=WHITE))
    normal, pressed = button(640, 180, BLUE)
    reg.image("SettingsButton_%s.PNG", normal)
    reg.image("SettingsButton_Pressed_%s.PNG", pressed)
    reg.image("Credit1_%s.png", pic(1500, 760, _credit1))
    reg.image("Credit2_%s.png", pic(1500, 480, _credit2))

    # tutorial
    ins = "Instruction_%s.plist"
    F(ins, "InstructionTezz.png", pic(*MASCOT_BOX, _mascot))
    F(ins, "InstructionBalloon.png", pic(*BALLOON_SIZE, _speech_balloon))
    F(ins, "InstructionHand.png", pic(200, 240, _hand(False)))
    F(ins, "InstructionHand_Pressed.png", pic(200, 240, _hand(True)))
    F(ins, "InstructionArrow.png", pic(150, 190, _arrow_down))

    # splash
    reg.image("Quillmoth3_%s.png", pic(2048, 1536, _quillmoth_bg, ss=2))
    reg.image("Quillmoth1_%s.png", pic(640, 640, _quillmoth_logo))
    reg.image("Zorvane_%s.png", pic(2048, 1536, paint_title_scene, ss=2))
    reg.image("Zorvane_Wide_%s.png", pic(2048, 1152, paint_title_scene, ss=2))
