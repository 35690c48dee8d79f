"""Boards, balls, hurdles, rings, magic walls and course pickups, with their body-shape files.

Outlines come from outlines.py; the same polygons are painted here and written to the shape files.
Run as a script to get a debug overlay of the shapes over the pictures:
    /usr/bin/python3 -m zgen.objects --overlay OUT_DIR      (from the assets folder)
"""
import json
import math
import os
import random

from . import outlines as ol
from .objects_draw import OUTLINE, Canvas, shade, top_band
from . import sheets
from .hurdle_art import paint_hurdle

HERE = os.path.dirname(os.path.abspath(__file__))
INVENTORY = os.path.join(os.path.dirname(HERE), "data", "inventory.json")
PTM = 32.0

THEMES = range(1, 11)
HURDLE_TYPES = range(1, 11)
BOARDS = range(1, 12)
BALLS = range(1, 10)
BALL_SIZE = 128.0        # the ball's body is a circle of half the picture height
INVENTORY_BALL = 2.0     # the equipment scene shows balls at twice their play size
ANIMATED_BALL_FRAMES = {8: (4, 4), 9: (4, 6)}   # ball -> (frames in play, frames in the equipment scene)


def _exhaust_distances():
    try:
        with open(INVENTORY, encoding="utf-8") as f:
            doc = json.load(f)
        return {n: int(doc.get(f"Board_{n}_Exhuast_Distance", 60)) for n in BOARDS}
    except (OSError, ValueError):
        return {n: 60 for n in BOARDS}


# --- sheets --------------------------------------------------------------------------------------
# Theme sheets hold different frames per bucket; sheets.py is the one table of where frames live.

def _frame_in(reg, targets, name, draw):
    for pattern, buckets in targets:
        reg.frame(pattern, name, draw, buckets=buckets)


def ring_targets():
    return [("Hurdle8_4_%s.plist", sheets.HIGH), ("Hurdle8_2_%s.plist", sheets.LOW)]


PICKUP_SHEET = "Level1_%s.plist"     # shared by every theme
MAGIC_WALL_SHEET = "MagicWall_%s.plist"
HAWK_SHEET = "Hawk_%s.plist"
BALL_INVENTORY = "BallInventory_%s.plist"
BOARD_INVENTORY = "BoardInventory_%s.plist"


# --- shape files ---------------------------------------------------------------------------------

def _pt(x, y):
    return "{%s,%s}" % (_num(x), _num(y))


def _num(v):
    v = round(float(v), 2)
    return str(int(v)) if v == int(v) else repr(v)


MATERIALS = {
    # role -> (density, friction, restitution)
    "board": (1.0, 0.3, 0.0),
    "booster": (0.5, 0.3, 0.0),
    "solid": (1.0, 0.4, 0.2),
    "deadly": (1.0, 0.4, 0.2),
    "sensor": (0.0, 0.0, 0.0),
}


def _fixture_xml(parts, role, material, shape_kind):
    density, friction, restitution = MATERIALS[material]
    category = ol.DEADLY_CATEGORY if role == "deadly" else 1
    lines = ["        <dict>",
             f"          <key>density</key><real>{_num(density)}</real>",
             f"          <key>filter_categoryBits</key><integer>{category}</integer>",
             "          <key>filter_groupIndex</key><integer>0</integer>",
             "          <key>filter_maskBits</key><integer>65535</integer>",
             f"          <key>friction</key><real>{_num(friction)}</real>",
             f"          <key>id</key><string>{role}</string>",
             f"          <key>isSensor</key>{'<true/>' if role == 'sensor' else '<false/>'}",
             f"          <key>restitution</key><real>{_num(restitution)}</real>"]
    if shape_kind == "circle":
        cx, cy, r = parts[0].circle
        lines += ["          <key>fixture_type</key><string>CIRCLE</string>",
                  "          <key>circle</key>", "          <dict>",
                  f"            <key>position</key><string>{_pt(cx, cy)}</string>",
                  f"            <key>radius</key><real>{_num(r)}</real>",
                  "          </dict>"]
    else:
        lines += ["          <key>fixture_type</key><string>POLYGON</string>",
                  "          <key>polygons</key>", "          <array>"]
        for p in parts:
            lines.append("            <array>" + "".join(f"<string>{_pt(x, y)}</string>" for x, y in ol.ccw(p.pts))
                         + "</array>")
        lines.append("          </array>")
    lines.append("        </dict>")
    return lines


def shapes_xml(bodies, material_of=lambda role: role):
    """A body-shape property list: polygons grouped into one fixture entry per role, circles apart."""
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<plist version="1.0">', "<dict>",
             "  <key>bodies</key>", "  <dict>"]
    for body in bodies:
        lines += [f"    <key>{body.name}</key>", "    <dict>",
                  "      <key>anchorpoint</key><string>{0.5,0.5}</string>",
                  "      <key>fixtures</key>", "      <array>"]
        parts = body.physics_parts()
        for role in ("solid", "deadly", "sensor"):
            polys = [p for p in parts if p.role == role and p.shape == "poly"]
            if polys:
                lines += _fixture_xml(polys, role, material_of(role), "poly")
            for c in (p for p in parts if p.role == role and p.shape == "circle"):
                lines += _fixture_xml([c], role, material_of(role), "circle")
        lines += ["      </array>", "    </dict>"]
    lines += ["  </dict>", "  <key>metadata</key>", "  <dict>",
              "    <key>format</key><integer>1</integer>",
              f"    <key>ptm_ratio</key><real>{_num(PTM)}</real>",
              "  </dict>", "</dict>", "</plist>", ""]
    return "\n".join(lines)


# --- boards --------------------------------------------------------------------------------------

def _metal(c0="#c9d1de", c1="#59606e", y0=0, y1=-50):
    return ("lin", c0, c1, (0, y0), (0, y1))


def _nozzle_paint(cv, part, glow="#ffb347"):
    pts = part.pts
    cv.poly(pts, _metal("#dfe5ee", "#4b5260", max(p[1] for p in pts), min(p[1] for p in pts)))
    ys = [p[1] for p in pts]
    xs = [p[0] for p in pts]
    cx, bottom = sum(xs) / len(xs), min(ys)
    wb = (max(xs) - min(xs)) * 0.34
    cv.ellipse(cx, bottom + 5, wb, 4, "#231d2e")
    cv.ellipse(cx, bottom + 5, wb * 0.6, 2.4, glow)
    cv.line([(cx - wb * 0.9, max(ys) - 6), (cx - wb * 0.9, bottom + 10)], 2.5, (255, 255, 255, 110))


def paint_board(body, scale, overlay_only=False):
    st = body.info["style"]
    n = body.info["board"]
    c0, c1, c2 = st["colours"]
    w, h = body.size
    cv = Canvas(w, h, scale)
    parts = body.parts
    for p in parts:
        cv.stroke(p.pts, 5.0)
    deck = next(p for p in parts if p.kind == "deck")
    top = max(q[1] for q in deck.pts)
    bottom = min(q[1] for q in deck.pts)
    for p in parts:
        if p.kind == "pylon":
            cv.poly(p.pts, _metal("#7d8594", "#3a3f4a", p.bbox()[3], p.bbox()[1]))
        elif p.kind == "nozzle":
            _nozzle_paint(cv, p)
        elif p.kind in ("fin", "spoiler"):
            cv.poly(p.pts, ("lin", shade(c1, 0.1), shade(c1, -0.35), (0, p.bbox()[3]), (0, p.bbox()[1])))
    cv.poly(deck.pts, ("lin", shade(c0, 0.25), shade(c1, -0.1), (0, top), (0, bottom)))
    # a glossy top rim and a darker belly
    band = top_band(deck.pts, 0.22)
    if len(band) >= 3:
        cv.poly(band, ("lin", (255, 255, 255, 150), (255, 255, 255, 0), (0, top), (0, top - 14)))
    hw = w / 2
    rng = random.Random(n)
    mid = (top + bottom) / 2
    deco = n % 7
    if deco == 1:      # one racing stripe
        cv.poly([(-hw + 70, mid + 6), (hw - 70, mid + 6), (hw - 84, mid - 6), (-hw + 84, mid - 6)], c2)
    elif deco == 2:    # twin stripes
        for dy in (9, -7):
            cv.poly([(-hw + 80, mid + dy + 3), (hw - 80, mid + dy + 3), (hw - 86, mid + dy - 3),
                     (-hw + 86, mid + dy - 3)], c2)
    elif deco == 3:    # chevrons pointing forward from the middle
        for i in range(-3, 4):
            x = i * 38
            cv.line([(x - 10, mid + 10), (x + 6, mid), (x - 10, mid - 10)], 5, c2)
    elif deco == 4:    # a lightning streak
        cv.poly([(-hw + 90, mid + 4), (-20, mid + 8), (-8, mid - 2), (hw - 90, mid - 2), (10, mid - 10),
                 (-4, mid)], c2)
    elif deco == 5:    # a row of lights
        for i in range(-4, 5):
            cv.glow(i * 30, mid, 9, c2, 0.55)
            cv.circle(i * 30, mid, 4, c2)
    elif deco == 6:    # check pattern along the side
        for i in range(-6, 6):
            if i % 2 == 0:
                cv.poly([(i * 22, mid + 10), (i * 22 + 22, mid + 10), (i * 22 + 22, mid - 8), (i * 22, mid - 8)], c2)
    else:              # circuit lines with nodes
        for i in range(5):
            x = -hw + 90 + i * (w - 180) / 4
            y = mid + rng.uniform(-6, 6)
            cv.line([(x, y), (x + 30, y), (x + 44, mid - 8)], 3, c2)
            cv.circle(x, y, 4, c2)
    # the seat where the ball rests
    cv.ellipse(0, top - 7, 42, 5, shade(c1, -0.3), 0.6)
    cv.ellipse(0, top - 7, 28, 3, (255, 255, 255, 180), 0.5)
    # end lights
    for sx in (-1, 1):
        cv.glow(sx * (hw - 34), top - 22, 10, c2, 0.8)
        cv.circle(sx * (hw - 34), top - 22, 3.5, (255, 255, 255, 230))
    img = cv.image()
    if overlay_only:
        return img
    return img


def paint_board7(body, scale):
    w, h = body.size
    cv = Canvas(w, h, scale)
    for p in body.parts:
        cv.stroke(p.pts, 5.0)
    deck, keel = body.parts[0], body.parts[1]
    for p in body.parts[2:]:
        cv.poly(p.pts, ("lin", "#f6e7b8", "#c99a3a", (0, p.bbox()[3]), (0, p.bbox()[1])))
    cv.poly(keel.pts, ("lin", "#d9b25a", "#8a5a1c", (0, -30), (0, -60)))
    top = max(q[1] for q in deck.pts)
    cv.poly(deck.pts, ("lin", "#fffaf0", "#e2c47a", (0, top), (0, -30)))
    # feather scallops along the deck
    for i in range(-4, 5):
        x = i * 34
        cv.ellipse(x, 6, 20, 12, (214, 170, 80, 160))
        cv.ellipse(x, 9, 16, 8, (255, 246, 220, 200))
    band = top_band(deck.pts, 0.18)
    if len(band) >= 3:
        cv.poly(band, ("lin", (255, 255, 255, 200), (255, 255, 255, 0), (0, top), (0, top - 12)))
    cv.ellipse(0, top - 7, 40, 5, (150, 110, 40, 150))
    cv.glow(0, -44, 14, "#7fe3ff", 0.8)
    cv.circle(0, -44, 6, "#e9fbff")
    return cv.image()


def wing_picture(scale, mirrored=False, size=ol.WING_SIZE):
    w, h = size
    cv = Canvas(w, h, scale)
    outline = ol.wing_outline()
    if mirrored:
        outline = ol.mirror_x(outline)
    sx = -1 if mirrored else 1
    pieces = ol.convex_pieces(outline)
    for p in pieces:
        cv.stroke(p, 4.0)
    cv.polys(pieces, ("lin", "#fffdf5", "#d9b45e", (sx * w / 2, -h / 2), (-sx * w / 2, h / 2)))
    # feathers: strokes fanning from the hinge
    hx, hy = sx * (w / 2 - 2), -h / 2 + 2
    for i in range(5):
        t = 0.25 + i * 0.17
        ex, ey = sx * (-w / 2 + 10 + i * 16), h / 2 - 12 - i * 16
        cv.line([(hx - sx * 20, hy + 12), (hx + (ex - hx) * t * 1.2, hy + (ey - hy) * t * 1.2)], 2.5,
                (190, 140, 50, 200))
    return cv.image()


def hawk_frame(i, scale):
    """Frame i (1..30) of the hawk: wings beat once over the thirty frames."""
    w, h = ol.HAWK_SIZE
    cv = Canvas(w, h, scale)
    phase = math.sin(2 * math.pi * (i - 1) / ol.HAWK_FRAMES)
    lift = phase * 70                       # wing tips from -70 to +70
    body_pts = ol.hawk_outline()
    wings = []
    for sx in (-1, 1):
        tip_y = 20 + lift
        pts = [(sx * 62, 28), (sx * 120, 40 + lift * 0.45), (sx * 200, tip_y + 16), (sx * 214, tip_y - 6),
               (sx * 180, tip_y - 24), (sx * 130, 4 + lift * 0.3), (sx * 62, -18)]
        pts = [(x, max(-h / 2 + 6, min(h / 2 - 6, y))) for x, y in pts]
        wings.append(pts)
    tail = [(-34, -62), (34, -62), (52, -92), (0, -97), (-52, -92)]
    pieces = []
    for wpts in wings:
        pieces += ol.convex_pieces(wpts)
    body_pieces = ol.convex_pieces(body_pts)
    for p in pieces + body_pieces + [tail]:
        cv.stroke(p, 4.5)
    cv.poly(tail, ("lin", "#a4622b", "#5b3212", (0, -62), (0, -97)))
    for k in range(-2, 3):
        cv.line([(k * 9, -64), (k * 18, -92)], 2.2, (60, 30, 10, 160))
    for sx, wpts in zip((-1, 1), wings):
        cv.polys(ol.convex_pieces(wpts), ("lin", "#c98a45", "#6a3b16", (sx * 60, 0), (sx * 214, 0)))
        # feather tips
        tx, ty = wpts[3]
        for k in range(4):
            fx = sx * (200 - k * 24)
            fy = ty + (wpts[5][1] - ty) * k / 4
            cv.line([(fx, fy + 4), (fx - sx * 10, fy - 14)], 3, (70, 38, 14, 200))
        cv.line([(sx * 70, 16), (sx * 180, (wpts[2][1] + 16) * 0.9)], 3, (255, 230, 190, 120))
    cv.polys(body_pieces, ("lin", "#d69a55", "#7a4418", (0, ol.DECK_TOP), (0, -70)))
    # pale chest and face
    cv.ellipse(0, -18, 40, 40, ("lin", "#f7e6c4", "#d9b98a", (0, 20), (0, -58)))
    for k in range(3):
        cv.line([(-18 + k * 18, -10 - k * 4), (-12 + k * 18, -18 - k * 4)], 2.5, (150, 100, 50, 180))
    for sx in (-1, 1):
        cv.ellipse(sx * 22, 22, 10, 9, "#fff6d8")
        cv.circle(sx * 22, 21, 5, "#1b1424")
        cv.circle(sx * 20, 23, 1.8, "#ffffff")
        cv.line([(sx * 10, 34), (sx * 34, 30)], 3.5, (60, 30, 10, 230))
    beak = [(-11, 12), (11, 12), (0, -6)]
    cv.stroke(beak, 3)
    cv.poly(beak, ("lin", "#ffd23f", "#d08a00", (0, 12), (0, -6)))
    return cv.image()


BASE_COLOURS = {10: ("#4a5568", "#1f2430", "#ff9f1c"), 11: ("#2dd4bf", "#0f5f5a", "#ffe066")}


def paint_base(n, scale, body=None):
    body = body or ol.base_body()
    c0, c1, c2 = BASE_COLOURS[n]
    w, h = body.size
    cv = Canvas(w, h, scale)
    _paint_base_into(cv, body, c0, c1, c2, 0.0)
    return cv.image()


def _paint_base_into(cv, body, c0, c1, c2, dy):
    parts = [ol.transform(p.pts, 0, dy) for p in body.parts]
    for p in parts:
        cv.stroke(p, 5.0)
    deck, mount = parts
    top = max(q[1] for q in deck)
    cv.poly(mount, _metal("#aab2c0", "#3b404b", max(q[1] for q in mount), min(q[1] for q in mount)))
    cv.poly(deck, ("lin", shade(c0, 0.3), shade(c1, -0.1), (0, top), (0, dy - 12)))
    band = top_band(deck, 0.25)
    if len(band) >= 3:
        cv.poly(band, ("lin", (255, 255, 255, 150), (255, 255, 255, 0), (0, top), (0, top - 12)))
    for i in range(-3, 4):
        cv.poly([(i * 44 - 16, dy + 18), (i * 44 + 16, dy + 18), (i * 44 + 10, dy + 8), (i * 44 - 10, dy + 8)],
                c2, 0.85)
    cv.circle(0, dy - 24, 9, "#2a2f3a")
    cv.circle(0, dy - 24, 4, c2)
    for sx in (-1, 1):
        cv.glow(sx * 150, top - 16, 9, c2, 0.8)
        cv.circle(sx * 150, top - 16, 3, (255, 255, 255, 230))


def paint_booster(n, scale):
    body = ol.booster_body()
    w, h = body.size
    cv = Canvas(w, h, scale)
    _paint_booster_into(cv, body, n, 0.0)
    return cv.image()


def _paint_booster_into(cv, body, n, dy):
    c0, c1, c2 = BASE_COLOURS[n]
    pod, nozzle = [ol.transform(p.pts, 0, dy) for p in body.parts]
    cv.stroke(pod, 4.5)
    cv.stroke(nozzle, 4.5)
    cv.poly(nozzle, _metal("#e3e8f0", "#4a505c", dy - 4, dy - 28))
    cv.poly(pod, ("lin", shade(c0, 0.3), shade(c1, -0.1), (-24, 0), (24, 0)))
    cv.circle(0, dy + 12, 10, "#2a2f3a")
    cv.circle(0, dy + 12, 5, c2)         # the hinge
    cv.ellipse(0, dy - 25, 13, 3.5, "#231d2e")
    cv.ellipse(0, dy - 25, 8, 2, "#ffb347")


def paint_geared_board(n, scale):
    """Boards 10 and 11 for the equipment scene: the base with its booster hanging below."""
    base, booster = ol.base_body(), ol.booster_body()
    bw, bh = base.size
    drop = 56.0          # centre to centre at rest: hinge 1.0 m below the base, 0.75 m above the booster
    h = 2 * (drop + booster.size[1] / 2 + 2)
    cv = Canvas(bw, h, scale)
    _paint_booster_into(cv, booster, n, -drop)
    _paint_base_into(cv, base, *BASE_COLOURS[n], 0.0)
    return cv.image()


# --- the speed-boost rocket ----------------------------------------------------------------------

POWERUP_SIZE = (260.0, 240.0)


def paint_powerup(scale):
    w, h = POWERUP_SIZE
    cv = Canvas(w, h, scale)
    hull_pts = [(-34, -80), (34, -80), (44, -20), (40, 50), (24, 86), (-24, 86), (-40, 50), (-44, -20)]
    cradle = [(-90, 86), (60, 86), (70, 104), (-100, 104)]
    fins = [[(-40, -10), (-40, -70), (-96, -104), (-100, -60)], [(40, -10), (100, -60), (96, -104), (40, -70)]]
    nozzle = [(-26, -80), (26, -80), (34, -112), (-34, -112)]
    for p in [hull_pts, cradle, nozzle] + fins:
        cv.stroke(p, 5)
    cv.poly(nozzle, _metal("#e3e8f0", "#4a505c", -80, -112))
    cv.ellipse(0, -108, 22, 4, "#231d2e")
    cv.ellipse(0, -108, 14, 2.5, "#ffb347")
    for f in fins:
        cv.poly(f, ("lin", "#ffcf3f", "#d97706", (0, -10), (0, -104)))
    cv.poly(hull_pts, ("lin", "#f4f7fb", "#9aa6b8", (-44, 0), (44, 0)))
    cv.poly([(-42, 10), (42, 10), (43, -4), (-43, -4)], "#ff8a1f")
    cv.circle(0, 40, 17, "#2a2f3a")
    cv.circle(0, 40, 12, ("rad", "#bff4ff", "#2a8fd6", (-4, 44), 14))
    cv.poly(cradle, ("lin", "#ffe066", "#d08a00", (0, 104), (0, 86)))
    cv.line([(-36, 70), (-36, -60)], 4, (255, 255, 255, 140))
    return cv.image()


# --- balls ---------------------------------------------------------------------------------------

def _ball_base(cv, r, c_light, c_dark, shine=True):
    cv.circle(0, 0, r + 2, OUTLINE)
    cv.circle(0, 0, r, ("rad", c_light, c_dark, (-r * 0.35, r * 0.4), r * 1.5))


def _ball_shine(cv, r):
    cv.ellipse(-r * 0.32, r * 0.42, r * 0.38, r * 0.24, ("rad", (255, 255, 255, 210), (255, 255, 255, 0),
                                                          (-r * 0.32, r * 0.42), r * 0.4))
    cv.circle(-r * 0.38, r * 0.48, r * 0.08, (255, 255, 255, 230))


def _clip_circle(cv_img_fn):
    return cv_img_fn


def paint_ball(n, scale, frame=1, frames=1, size=BALL_SIZE):
    cv = Canvas(size, size, scale)
    r = size / 2 - 3
    k = r / 61.0
    if n == 1:        # polished silver
        _ball_base(cv, r, "#ffffff", "#5d6675")
        cv.ellipse(0, -r * 0.45, r * 0.8, r * 0.22, (255, 255, 255, 70))
        cv.ring(0, 0, r, r, 6 * k, (40, 50, 65, 90))
    elif n == 2:      # coffee bean
        _ball_base(cv, r, "#c08457", "#4a2a14")
        cv.line([(-8 * k, r * 0.85), (10 * k, r * 0.3), (-10 * k, -r * 0.3), (8 * k, -r * 0.85)], 9 * k,
                (60, 32, 14, 230))
        cv.line([(-6 * k, r * 0.8), (11 * k, r * 0.28)], 3 * k, (230, 180, 130, 120))
    elif n == 3:      # beach ball: six wedges
        cv.circle(0, 0, r + 2, OUTLINE)
        cols = ["#ff5f5f", "#ffffff", "#3fa9f5", "#ffd23f", "#ffffff", "#4cd97b"]
        for i in range(6):
            a0, a1 = i * math.pi / 3 + 0.3, (i + 1) * math.pi / 3 + 0.3
            pts = [(0, 0)] + [(r * math.cos(a0 + (a1 - a0) * t / 8), r * math.sin(a0 + (a1 - a0) * t / 8))
                              for t in range(9)]
            cv.poly(pts, cols[i])
        cv.circle(0, 0, r, ("rad", (255, 255, 255, 0), (0, 0, 0, 90), (-r * 0.3, r * 0.3), r * 1.5))
        cv.circle(0, 0, r * 0.16, "#ffffff")
        cv.stroke_circle(0, 0, r * 0.16, 2 * k)
    elif n == 4:      # basketball
        _ball_base(cv, r, "#ffa94d", "#b3470f")
        cv.line([(-r, 0), (r, 0)], 3.5 * k)
        cv.line([(0, -r), (0, r)], 3.5 * k)
        for sx in (-1, 1):
            pts = [(sx * r * 0.55 * math.cos(t) + sx * r * 0.0, r * 0.95 * math.sin(t))
                   for t in [math.pi / 2 - j * math.pi / 12 for j in range(13)]]
            pts = [(sx * (r * 0.9 - abs(y) * 0.45), y) for _, y in pts]
            cv.line(pts, 3.5 * k)
    elif n == 5:      # football: a pentagon in the middle, five around
        _ball_base(cv, r, "#ffffff", "#b7c0cc")

        def pent(cx, cy, s, rot):
            return [(cx + s * math.cos(rot + i * 2 * math.pi / 5), cy + s * math.sin(rot + i * 2 * math.pi / 5))
                    for i in range(5)]
        cv.poly(pent(0, 0, 20 * k, math.pi / 2), "#23212b")
        for i in range(5):
            a = math.pi / 2 + i * 2 * math.pi / 5 + math.pi / 5
            cx, cy = 46 * k * math.cos(a), 46 * k * math.sin(a)
            cv.poly(pent(cx, cy, 17 * k, a + math.pi), "#23212b")
            a2 = math.pi / 2 + i * 2 * math.pi / 5
            cv.line([(20 * k * math.cos(a2), 20 * k * math.sin(a2)), (38 * k * math.cos(a2), 38 * k * math.sin(a2))],
                    2.5 * k, (60, 60, 70, 200))
        cv.circle(0, 0, r, ("rad", (255, 255, 255, 0), (0, 0, 0, 70), (-r * 0.3, r * 0.3), r * 1.4))
    elif n == 6:      # eight ball
        _ball_base(cv, r, "#5a5f73", "#0c0c14")
        cv.circle(6 * k, 8 * k, 24 * k, "#f8f6ef")
        cv.ring(6 * k, 17 * k, 8 * k, 8 * k, 4 * k, "#15131c")
        cv.ring(6 * k, 0, 10 * k, 10 * k, 4.5 * k, "#15131c")
    elif n == 7:      # tennis ball: two seams curving away from each other
        _ball_base(cv, r, "#e9ff7a", "#8fb31d")
        for sx in (-1, 1):
            c = sx * r * 1.25
            rr = r * 0.95
            pts = []
            for j in range(25):
                a = math.pi * (j / 24 - 0.5) * 0.9
                x, y = c - sx * rr * math.cos(a), rr * math.sin(a)
                if x * x + y * y < (r - 3 * k) ** 2:
                    pts.append((x, y))
            cv.line(pts, 5 * k, "#ffffff")
    elif n == 8:      # plasma orb: arcs turn a quarter of their symmetry per frame
        _ball_base(cv, r, "#b18cff", "#260a57")
        cv.glow(0, 0, r * 0.7, "#e0c8ff", 0.7)
        rot = (frame - 1) / frames * (2 * math.pi / 3)
        for j in range(3):
            a = rot + j * 2 * math.pi / 3
            pts = []
            for s in range(9):
                t = s / 8
                rr = r * 0.15 + t * r * 0.78
                wob = 0.35 * math.sin(t * 9 + j * 2)
                pts.append((rr * math.cos(a + wob), rr * math.sin(a + wob)))
            cv.line(pts, 6 * k, (200, 160, 255, 120))
            cv.line(pts, 2.5 * k, "#ffffff")
        cv.circle(0, 0, r * 0.2, ("rad", "#ffffff", "#c9a8ff", (0, 0), r * 0.2))
    elif n == 9:      # fire ball: flames flicker around a hot core
        cv.circle(0, 0, r + 2, OUTLINE)
        cv.circle(0, 0, r, ("rad", "#fff3b0", "#e8420c", (0, 0), r))
        rng = random.Random(900 + frame)
        for j in range(9):
            a = j * 2 * math.pi / 9 + (frame - 1) * 0.35
            l = r * rng.uniform(0.45, 0.75)
            base = r * 0.25
            pts = [(base * math.cos(a - 0.35), base * math.sin(a - 0.35)),
                   (l * math.cos(a + 0.12), l * math.sin(a + 0.12)),
                   (base * math.cos(a + 0.35), base * math.sin(a + 0.35))]
            cv.poly(pts, (255, 214, 90, 210))
        cv.circle(0, 0, r * 0.28, ("rad", "#ffffff", "#ffe27a", (0, 0), r * 0.28))
        cv.ring(0, 0, r, r, 5 * k, (170, 40, 0, 150))
    if n not in (3, 9):
        _ball_shine(cv, r)
    else:
        _ball_shine(cv, r * 0.9)
    return cv.image()


# --- hurdles: pictures in hurdle_art.py ---------------------------------------------------------


# --- ring and magic wall -------------------------------------------------------------------------

def paint_ring(scale, front_only=False):
    w, h = ol.RING_SIZE
    rx, ry = ol.RING_RADII
    t = ol.RING_THICK
    cv = Canvas(w, h, scale)
    cv.ring(0, 0, rx + 2, ry + 2, t + 4, OUTLINE)
    cv.ring(0, 0, rx, ry, t, ("lin", "#fff3a3", "#e39b12", (0, ry), (0, -ry)))
    cv.ring(0, -2, rx - 5, ry - 5, t * 0.35, (255, 255, 255, 120))
    # studs of light around the hoop
    for i in range(12):
        a = i * 2 * math.pi / 12
        x, y = (rx - t / 2) * math.cos(a), (ry - t * 0.45) * math.sin(a)
        cv.glow(x, y, 9, "#fffbe0", 0.7)
    img = cv.image()
    if front_only:
        # the front of the hoop is its lower half: it is drawn over the ball flying through
        alpha = img.getchannel("A")
        cut = img.height // 2
        alpha.paste(0, (0, 0, img.width, cut))
        img.putalpha(alpha)
    else:
        # the back half a little darker, it is further away
        import numpy as np
        from PIL import Image
        a = np.asarray(img).copy()
        cut = img.height // 2
        a[:cut, :, :3] = (a[:cut, :, :3].astype(np.float32) * 0.78).astype(np.uint8)
        img = Image.fromarray(a, "RGBA")
    return img


def paint_magic_wall(scale, frame=1):
    w, h = ol.WALL_SIZE
    cv = Canvas(w, h, scale)
    body = ol.magic_wall_body()
    bar = body.parts[0].pts
    flash = [0.0, 1.0, 0.8, 0.55, 0.3, 0.1][frame - 1]
    cv.glow(0, 0, w / 2, "#8ef6ff", 0.25 + 0.5 * flash)
    for sx in (-1, 1):
        cv.glow(sx * (w / 2 - 40), 0, 30, "#ff8cf5", 0.35 + 0.5 * flash)
    cv.stroke(bar, 5)
    cv.poly(bar, ("lin", "#7a5cff", "#22d3ee", (-w / 2, 0), (w / 2, 0)))
    cv.poly(ol.rect(-w / 2 + 24, -3, w / 2 - 24, 5), (255, 255, 255, 200))
    for i in range(-4, 5):
        cv.circle(i * 30, 1, 3.5, (255, 255, 255, 230))
    if flash > 0:
        cv.poly(bar, (255, 255, 255, 255), 0.75 * flash)
        for i in range(-2, 3):
            x = i * 60
            cv.line([(x - 12, 0), (x + 12, 0)], 3, (255, 255, 255, 255), flash)
    return cv.image()


# --- pickups -------------------------------------------------------------------------------------

def paint_bag(scale):
    w, h = 110.0, 120.0
    cv = Canvas(w, h, scale)
    sack = ol.rounded_poly([(-44, -54), (44, -54), (50, -10), (24, 30), (-24, 30), (-50, -10)], 18)
    neck = [(-18, 30), (18, 30), (28, 52), (-28, 52)]
    for p in (sack, neck):
        cv.stroke(p, 5)
    cv.poly(neck, ("lin", "#e0b36a", "#a06d2a", (0, 52), (0, 30)))
    cv.poly(sack, ("rad", "#f0c97b", "#9a6124", (-14, 0), 70))
    cv.line([(-24, 30), (24, 30)], 7, "#7a4a1a")
    cv.circle(0, -16, 24, OUTLINE)
    cv.circle(0, -16, 21, ("rad", "#fff4a8", "#e0a100", (-6, -10), 26))
    star = [(0 + 12 * math.cos(math.pi / 2 + i * math.pi / 5) * (1 if i % 2 == 0 else 0.45),
             -16 + 12 * math.sin(math.pi / 2 + i * math.pi / 5) * (1 if i % 2 == 0 else 0.45)) for i in range(10)]
    cv.poly(star, "#fff9d6")
    cv.ellipse(-22, 6, 8, 12, (255, 255, 255, 90))
    return cv.image()


def paint_suitcase(scale):
    w, h = 140.0, 110.0
    cv = Canvas(w, h, scale)
    case = ol.chamfer_rect(-64, -48, 64, 30, 12)
    handle = [(-26, 30), (-20, 50), (20, 50), (26, 30), (16, 30), (12, 40), (-12, 40), (-16, 30)]
    for p in ol.convex_pieces(handle):
        cv.stroke(p, 4)
    cv.stroke(case, 5)
    cv.polys(ol.convex_pieces(handle), "#4a3220")
    cv.poly(case, ("lin", "#3fb8a8", "#17655f", (0, 30), (0, -48)))
    cv.poly(ol.rect(-64, -6, 64, 6), "#0f4d48")
    for sx in (-1, 1):
        cv.poly(ol.rect(sx * 40 - 8, -48, sx * 40 + 8, 30), (255, 222, 100, 230))
        cv.poly(ol.chamfer_rect(sx * 40 - 11, -8, sx * 40 + 11, 8, 3), "#ffd23f")
    band = top_band(case, 0.25)
    cv.poly(band, ("lin", (255, 255, 255, 110), (255, 255, 255, 0), (0, 30), (0, 14)))
    return cv.image()


def paint_magnet(scale):
    w, h = 110.0, 110.0
    cv = Canvas(w, h, scale)
    # a horseshoe: outer arc minus inner arc, legs pointing down
    outer, inner = 46.0, 20.0
    arc = []
    for i in range(17):
        a = math.pi * i / 16
        arc.append((outer * math.cos(a), 4 + outer * math.sin(a)))
    for i in range(16, -1, -1):
        a = math.pi * i / 16
        arc.append((inner * math.cos(a), 4 + inner * math.sin(a)))
    legs = [ol.rect(-outer, -40, -inner, 4), ol.rect(inner, -40, outer, 4)]
    tips = [ol.rect(-outer, -52, -inner, -38), ol.rect(inner, -52, outer, -38)]
    pieces = ol.convex_pieces(arc) + legs
    for p in pieces + tips:
        cv.stroke(p, 5)
    cv.polys(pieces, ("lin", "#7aa7ff", "#2448b8", (-40, 40), (40, -40)))
    for t in tips:
        cv.poly(t, _metal("#ffffff", "#9aa4b2", -38, -52))
    cv.line([(-36, 4), (-36, -34)], 4, (255, 255, 255, 140))
    cv.line([(-30, 30), (-10, 44)], 4, (255, 255, 255, 140))
    return cv.image()


def paint_powericon(scale):
    w, h = 120.0, 120.0
    cv = Canvas(w, h, scale)
    cv.glow(0, 0, 58, "#8ef6ff", 0.6)
    cv.circle(0, 0, 46, OUTLINE)
    cv.circle(0, 0, 43, ("rad", "#4fd1ff", "#1b3fa8", (-12, 14), 60))
    bolt = [(6, 36), (-22, -4), (-2, -4), (-10, -36), (22, 8), (2, 8)]
    pieces = ol.convex_pieces(bolt)
    for p in pieces:
        cv.stroke(p, 4)
    cv.polys(pieces, ("lin", "#fff7a1", "#ffb000", (0, 36), (0, -36)))
    cv.ellipse(-16, 20, 16, 9, (255, 255, 255, 110))
    return cv.image()


# --- registration --------------------------------------------------------------------------------

def register(reg):
    exhaust = _exhaust_distances()
    bounds = {}

    # boards
    board_bodies = {}
    for n in BOARDS:
        if n in (10, 11):
            continue
        body = ol.board_body(n, exhaust[n])
        board_bodies[n] = body
        bounds[body.name] = list(body.size)
        reg.shapes(f"Board_{n}.plist", [body.name], shapes_xml([body], lambda role: "board"))
    for n, body in board_bodies.items():
        if n == 8:
            for i in range(1, ol.HAWK_FRAMES + 1):
                reg.frame(HAWK_SHEET, f"Board_8_{i}.png", lambda s, i=i: hawk_frame(i, s))
            continue
        draw = (lambda s, b=body: paint_board7(b, s)) if n == 7 else (lambda s, b=body: paint_board(b, s))
        reg.image(f"Board_{n}_%s.PNG", draw)
        reg.frame(BOARD_INVENTORY, f"Board_{n}.PNG", draw)
    reg.image("Board_7WingLeft_%s.PNG", lambda s: wing_picture(s))
    reg.image("Board_7WingRight_%s.PNG", lambda s: wing_picture(s, mirrored=True))
    reg.frame(BOARD_INVENTORY, "Board_7WingLeft.PNG", lambda s: wing_picture(s))
    reg.frame(BOARD_INVENTORY, "Board_7WingRight.PNG", lambda s: wing_picture(s, mirrored=True))

    base, booster = ol.base_body(), ol.booster_body()
    bounds[base.name] = list(base.size)
    bounds[booster.name] = list(booster.size)
    reg.shapes("Board_Base.plist", [base.name], shapes_xml([base], lambda role: "board"))
    reg.shapes("Booster_Physics.plist", [booster.name], shapes_xml([booster], lambda role: "booster"))
    for n in (10, 11):
        reg.image(f"Board_{n}_Base_%s.PNG", lambda s, n=n: paint_base(n, s))
        reg.image(f"Gear_Booster_{n}_%s.PNG", lambda s, n=n: paint_booster(n, s))
        reg.frame(BOARD_INVENTORY, f"Board_{n}.PNG", lambda s, n=n: paint_geared_board(n, s))

    # balls
    inv = BALL_SIZE * INVENTORY_BALL
    for n in BALLS:
        if n in ANIMATED_BALL_FRAMES:
            play, shown = ANIMATED_BALL_FRAMES[n]
            for f in range(1, play + 1):
                reg.image(f"Ball_{n}_{f}_%s.PNG", lambda s, n=n, f=f, k=play: paint_ball(n, s, f, k))
            for f in range(1, shown + 1):
                reg.frame(BALL_INVENTORY, f"Ball_{n}_{f}.PNG",
                          lambda s, n=n, f=f, k=shown: paint_ball(n, s, f, k, size=inv))
        else:
            reg.image(f"Ball_{n}_%s.PNG", lambda s, n=n: paint_ball(n, s))
            reg.frame(BALL_INVENTORY, f"Ball_{n}.PNG", lambda s, n=n: paint_ball(n, s, size=inv))

    # hurdles
    for theme in THEMES:
        bodies = [ol.hurdle_body(theme, k) for k in HURDLE_TYPES]
        reg.shapes(f"Hurdle_{theme}.plist", [b.name for b in bodies], shapes_xml(bodies))
        for k, body in zip(HURDLE_TYPES, bodies):
            bounds[body.name] = list(body.size)
            _frame_in(reg, sheets.hurdle_targets(theme, k), f"Hurdle{theme}_{k}.png",
                      lambda s, b=body: paint_hurdle(b, s))

    # ring (theme 8) and magic walls
    ring = ol.ring_body()
    bounds[ring.name] = list(ring.size)
    reg.shapes("Ring.plist", [ring.name], shapes_xml([ring]))
    _frame_in(reg, ring_targets(), "Ring.png", lambda s: paint_ring(s))
    # the front half is created when theme 8's background sheet arrives, so it lives there
    _frame_in(reg, sheets.background_targets(8, "RingForward.png"), "RingForward.png",
              lambda s: paint_ring(s, front_only=True))
    wall = ol.magic_wall_body()
    bounds[wall.name] = list(wall.size)
    reg.shapes("MagicWall.plist", [wall.name], shapes_xml([wall]))
    for f in range(1, 7):
        reg.frame(MAGIC_WALL_SHEET, f"MagicWall_{f}.PNG", lambda s, f=f: paint_magic_wall(s, f))

    # pickups and the boost rocket
    reg.frame(PICKUP_SHEET, "bag.png", paint_bag)
    reg.frame(PICKUP_SHEET, "suitcase.png", paint_suitcase)
    reg.frame(PICKUP_SHEET, "magnet.png", paint_magnet)
    reg.frame(PICKUP_SHEET, "powericon.png", paint_powericon)
    reg.frame(PICKUP_SHEET, "powerup.png", paint_powerup)

    reg.manifest.setdefault("shapeBounds", {}).update(bounds)


# --- debug overlay -------------------------------------------------------------------------------

def overlay(out_dir, scale=0.5):
    """Draws every body's shapes over its picture (red: deadly, green: solid, blue: sensor)."""
    from PIL import Image, ImageDraw
    os.makedirs(out_dir, exist_ok=True)
    exhaust = _exhaust_distances()
    items = []
    for n in BOARDS:
        if n in (10, 11):
            continue
        b = ol.board_body(n, exhaust[n])
        pic = (lambda s, b=b: hawk_frame(1, s)) if n == 8 else \
            (lambda s, b=b: paint_board7(b, s)) if n == 7 else (lambda s, b=b: paint_board(b, s))
        items.append((b, pic))
    items.append((ol.base_body(), lambda s: paint_base(10, s)))
    items.append((ol.booster_body(), lambda s: paint_booster(10, s)))
    items.append((ol.ring_body(), lambda s: paint_ring(s)))
    items.append((ol.magic_wall_body(), lambda s: paint_magic_wall(s)))
    for theme in THEMES:
        for k in HURDLE_TYPES:
            b = ol.hurdle_body(theme, k)
            items.append((b, lambda s, b=b: paint_hurdle(b, s)))
    colours = {"solid": (0, 255, 0, 255), "deadly": (255, 0, 0, 255), "sensor": (0, 120, 255, 255)}
    sheets = {}
    for body, pic in items:
        img = pic(scale).convert("RGBA")
        d = ImageDraw.Draw(img)
        w, h = body.size

        def px(x, y):
            return ((x + w / 2) * scale, (h / 2 - y) * scale)
        d.rectangle((0, 0, img.width - 1, img.height - 1), outline=(255, 255, 0, 255))
        for p in body.physics_parts():
            c = colours[p.role]
            if p.shape == "circle":
                cx, cy, r = p.circle
                x, y = px(cx, cy)
                d.ellipse((x - r * scale, y - r * scale, x + r * scale, y + r * scale), outline=c, width=2)
            else:
                d.line([px(*q) for q in p.pts + [p.pts[0]]], fill=c, width=2)
        key = body.name.split("_")[0] if body.name.startswith("Hurdle") else "bodies"
        sheets.setdefault(key, []).append(img)
    for key, imgs in sheets.items():
        W = max(i.width for i in imgs)
        H = sum(i.height + 6 for i in imgs)
        sheet = Image.new("RGBA", (W, H), (70, 80, 100, 255))
        y = 0
        for i in imgs:
            sheet.alpha_composite(i, (0, y))
            y += i.height + 6
        sheet.save(os.path.join(out_dir, f"overlay_{key}.png"))


if __name__ == "__main__":
    import argparse
    ap = argparse.ArgumentParser()
    ap.add_argument("--overlay", required=True)
    ap.add_argument("--scale", type=float, default=0.5)
    a = ap.parse_args()
    overlay(a.overlay, a.scale)
