"""Outlines of every object that has a body: boards, boosters, hurdles, rings, magic walls.

Everything here is in points, origin at the centre of the object's picture, y up (the way the physics
body sees it: a sprite's body sits at the sprite's centre). Both the picture and the body-shape file
are made from these outlines, so what the player sees is what collides.

An object is a Body: its picture size and a list of Parts. A Part is one convex polygon (3 to 8
vertices) or one circle, with a role ("solid", "deadly", "sensor") and a kind that tells the painter
what it is ("slab", "spike", "saw", "deck", ...). Concave outlines go through convex_pieces() first.
"""
import math
import random

MAX_VERTICES = 8
DEADLY_CATEGORY = 3          # a fixture whose category bits are 3 breaks the ball
SCREEN_W = 2048
BOARD_CLEARANCE = 560        # free width a hurdle leaves at every height: the board is 400 wide


class Part:
    __slots__ = ("shape", "pts", "circle", "role", "kind", "data")

    def __init__(self, pts=None, circle=None, role="solid", kind="slab", **data):
        self.shape = "circle" if circle is not None else "poly"
        self.pts = [(float(x), float(y)) for x, y in pts] if pts is not None else None
        self.circle = tuple(float(v) for v in circle) if circle is not None else None
        self.role = role
        self.kind = kind
        self.data = data

    def bbox(self):
        if self.shape == "circle":
            cx, cy, r = self.circle
            return cx - r, cy - r, cx + r, cy + r
        xs = [p[0] for p in self.pts]
        ys = [p[1] for p in self.pts]
        return min(xs), min(ys), max(xs), max(ys)


class Body:
    def __init__(self, name, size, parts, physics=True, **info):
        self.name = name
        self.size = size            # (w, h) points of the picture
        self.parts = parts          # all parts, drawn in order
        self.info = info            # painter hints (theme, colours, ...)

    def physics_parts(self):
        return [p for p in self.parts if p.data.get("physics", True)]


# --- polygon helpers ------------------------------------------------------------------------------

def area(poly):
    s = 0.0
    for i in range(len(poly)):
        x0, y0 = poly[i]
        x1, y1 = poly[(i + 1) % len(poly)]
        s += x0 * y1 - x1 * y0
    return s / 2.0


def ccw(poly):
    return list(poly) if area(poly) > 0 else list(reversed(poly))


def _cross(o, a, b):
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])


def is_convex(poly, eps=1e-6):
    """Strictly convex, counter-clockwise or clockwise, no repeated points."""
    n = len(poly)
    if n < 3:
        return False
    sign = 0
    for i in range(n):
        c = _cross(poly[i], poly[(i + 1) % n], poly[(i + 2) % n])
        if abs(c) <= eps:
            return False
        s = 1 if c > 0 else -1
        if sign == 0:
            sign = s
        elif s != sign:
            return False
    return True


def hull(points):
    pts = sorted(set((round(x, 4), round(y, 4)) for x, y in points))
    if len(pts) <= 2:
        return pts
    lower, upper = [], []
    for p in pts:
        while len(lower) >= 2 and _cross(lower[-2], lower[-1], p) <= 1e-9:
            lower.pop()
        lower.append(p)
    for p in reversed(pts):
        while len(upper) >= 2 and _cross(upper[-2], upper[-1], p) <= 1e-9:
            upper.pop()
        upper.append(p)
    return lower[:-1] + upper[:-1]


def transform(poly, dx=0.0, dy=0.0, angle=0.0, sx=1.0, sy=1.0):
    c, s = math.cos(angle), math.sin(angle)
    out = []
    for x, y in poly:
        x, y = x * sx, y * sy
        out.append((x * c - y * s + dx, x * s + y * c + dy))
    return out if sx * sy > 0 else list(reversed(out))


def mirror_x(poly):
    return [(-x, y) for x, y in reversed(poly)]


def rect(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def chamfer_rect(x0, y0, x1, y1, c):
    """Rectangle with its corners cut: an octagon (a rounded block for physics)."""
    c = min(c, (x1 - x0) / 2.01, (y1 - y0) / 2.01)
    if c <= 0.5:
        return rect(x0, y0, x1, y1)
    return [(x0 + c, y0), (x1 - c, y0), (x1, y0 + c), (x1, y1 - c), (x1 - c, y1), (x0 + c, y1),
            (x0, y1 - c), (x0, y0 + c)]


def ngon(cx, cy, rx, ry=None, n=8, phase=0.0):
    ry = rx if ry is None else ry
    return [(cx + rx * math.cos(phase + 2 * math.pi * i / n), cy + ry * math.sin(phase + 2 * math.pi * i / n))
            for i in range(n)]


def rounded_poly(poly, r, steps=4):
    """A smooth version of a convex or concave polygon for drawing: corners replaced by arcs that stay
    inside the original outline (so the picture never spills past the body)."""
    n = len(poly)
    out = []
    for i in range(n):
        p0, p1, p2 = poly[i - 1], poly[i], poly[(i + 1) % n]
        a = (p0[0] - p1[0], p0[1] - p1[1])
        b = (p2[0] - p1[0], p2[1] - p1[1])
        la, lb = math.hypot(*a), math.hypot(*b)
        rr = min(r, la * 0.45, lb * 0.45)
        if rr < 0.5:
            out.append(p1)
            continue
        qa = (p1[0] + a[0] / la * rr, p1[1] + a[1] / la * rr)
        qb = (p1[0] + b[0] / lb * rr, p1[1] + b[1] / lb * rr)
        for k in range(steps + 1):
            t = k / steps
            # quadratic Bezier from qa through the corner to qb
            x = (1 - t) ** 2 * qa[0] + 2 * (1 - t) * t * p1[0] + t * t * qb[0]
            y = (1 - t) ** 2 * qa[1] + 2 * (1 - t) * t * p1[1] + t * t * qb[1]
            out.append((x, y))
    return out


def simplify_collinear(poly, eps=1e-3):
    out = list(poly)
    changed = True
    while changed and len(out) > 3:
        changed = False
        for i in range(len(out)):
            a, b, c = out[i - 1], out[i], out[(i + 1) % len(out)]
            if abs(_cross(a, b, c)) <= eps * max(1.0, math.dist(a, c)) or math.dist(a, b) < 1e-6:
                del out[i]
                changed = True
                break
    return out


# --- convex decomposition -------------------------------------------------------------------------

def _point_in_tri(p, a, b, c):
    d1, d2, d3 = _cross(a, b, p), _cross(b, c, p), _cross(c, a, p)
    return d1 >= -1e-9 and d2 >= -1e-9 and d3 >= -1e-9


def triangulate(poly):
    """Ear clipping of a simple polygon; returns counter-clockwise triangles."""
    pts = simplify_collinear(ccw(poly))
    idx = list(range(len(pts)))
    tris = []
    guard = 0
    while len(idx) > 3 and guard < 10000:
        guard += 1
        found = False
        for k in range(len(idx)):
            i0, i1, i2 = idx[k - 1], idx[k], idx[(k + 1) % len(idx)]
            a, b, c = pts[i0], pts[i1], pts[i2]
            if _cross(a, b, c) <= 1e-9:
                continue
            if any(_point_in_tri(pts[j], a, b, c) for j in idx if j not in (i0, i1, i2)):
                continue
            tris.append([a, b, c])
            del idx[k]
            found = True
            break
        if not found:
            raise ValueError("polygon is not simple; cannot triangulate")
    tris.append([pts[i] for i in idx])
    return tris


def _merge(p, q):
    """Union of two convex CCW polygons that share one edge, or None."""
    for i in range(len(p)):
        a, b = p[i], p[(i + 1) % len(p)]
        for j in range(len(q)):
            if q[j] == b and q[(j + 1) % len(q)] == a:
                # walk p from b to a, then q from a to b
                out = []
                k = (i + 1) % len(p)
                while True:
                    out.append(p[k])
                    if p[k] == a:
                        break
                    k = (k + 1) % len(p)
                k = (j + 2) % len(q)
                while q[k] != b:
                    out.append(q[k])
                    k = (k + 1) % len(q)
                return out
    return None


def convex_pieces(poly, max_vertices=MAX_VERTICES, min_area=2.0):
    """Splits a simple polygon into convex pieces of at most max_vertices vertices: ear clipping, then
    greedy merging of neighbours (Hertel-Mehlhorn) while the union stays convex and small enough."""
    pieces = [t for t in triangulate(poly) if abs(area(t)) > 1e-6]
    merged = True
    while merged:
        merged = False
        best = None
        for i in range(len(pieces)):
            for j in range(i + 1, len(pieces)):
                m = _merge(pieces[i], pieces[j])
                if m is None:
                    continue
                m = simplify_collinear(m)
                if len(m) <= max_vertices and is_convex(m):
                    score = abs(area(m))
                    if best is None or score > best[0]:
                        best = (score, i, j, m)
        if best is not None:
            _, i, j, m = best
            pieces = [p for k, p in enumerate(pieces) if k not in (i, j)] + [m]
            merged = True
    return [ccw(p) for p in pieces if abs(area(p)) >= min_area]


# --- shared checks --------------------------------------------------------------------------------

def part_ok(part, w, h):
    x0, y0, x1, y1 = part.bbox()
    inside = x0 >= -w / 2 and x1 <= w / 2 and y0 >= -h / 2 and y1 <= h / 2
    if part.shape == "circle":
        return inside and part.circle[2] > 0
    return inside and 3 <= len(part.pts) <= MAX_VERTICES and is_convex(part.pts)


def check_body(body):
    w, h = body.size
    for p in body.physics_parts():
        if not part_ok(p, w, h):
            raise ValueError(f"{body.name}: bad part {p.kind} {p.pts or p.circle}")


def free_gaps(parts, y0, y1, x_min=-SCREEN_W / 2, x_max=SCREEN_W / 2):
    """Free horizontal intervals between the parts that reach into the band y0..y1."""
    spans = []
    for p in parts:
        if p.role == "sensor":
            continue
        bx0, by0, bx1, by1 = p.bbox()
        if by1 >= y0 and by0 <= y1:
            spans.append((bx0, bx1))
    spans.sort()
    gaps, x = [], x_min
    for a, b in spans:
        if a > x:
            gaps.append((x, a))
        x = max(x, b)
    if x < x_max:
        gaps.append((x, x_max))
    return gaps


def passable(parts, band=120.0, clearance=BOARD_CLEARANCE):
    """True when every horizontal band of the board's height leaves a gap the board fits through."""
    ys = [v for p in parts for v in (p.bbox()[1], p.bbox()[3])]
    if not ys:
        return True
    y = min(ys) - band
    while y <= max(ys):
        gaps = free_gaps(parts, y, y + band)
        if not any(b - a >= clearance for a, b in gaps):
            return False
        y += band / 4
    return True


# --- boards ---------------------------------------------------------------------------------------
# Every board's deck top sits 46 points above its centre: the ball is welded 1.0 m (32 points) above
# the centre with its lowest point 1.5 m up, and a bounce needs the contact 1.3 m (41.6 points) up.
# Board 7 carries the ball 0.5 m higher, so its deck is 16 points higher. The side nozzles sit at the
# board's exhaust distance from each end with their mouths on the lower edge, where the exhaust
# effects are placed.

DECK_TOP = 46.0
BOARD_H = 112.0


def _nozzle(cx, top, bottom, w_top, w_bottom, kind="nozzle"):
    return Part([(cx - w_bottom / 2, bottom), (cx + w_bottom / 2, bottom), (cx + w_top / 2, top),
                 (cx - w_top / 2, top)], kind=kind)


# Board designs: width, deck profile, nozzle style, fins, colours (painter reads the colours).
BOARD_STYLES = {
    1: dict(w=380, nose=40, belly=-14, noz=(34, 26, 40), fins=0, colours=("#39a7ff", "#1864c8", "#ffd23f")),
    2: dict(w=390, nose=60, belly=-6, noz=(30, 22, 36), fins=1, colours=("#ff8a3d", "#c2410c", "#fff1c1")),
    3: dict(w=400, nose=26, belly=-20, noz=(40, 30, 44), fins=2, colours=("#4be3a4", "#0f8a62", "#d9fff0")),
    4: dict(w=410, nose=80, belly=-10, noz=(44, 32, 46), fins=1, colours=("#b46bff", "#5b21b6", "#f2d9ff")),
    5: dict(w=396, nose=50, belly=-22, noz=(38, 26, 40), fins=3, colours=("#ff4f9a", "#a3165a", "#ffe0ef")),
    6: dict(w=420, nose=34, belly=-16, noz=(46, 36, 48), fins=2, colours=("#ffd23f", "#b88300", "#3b2c00")),
    9: dict(w=404, nose=70, belly=-18, noz=(40, 28, 44), fins=3, colours=("#e8eef7", "#7b8aa3", "#1ee0ff")),
}


def board_body(n, exhaust_distance):
    if n == 7:
        return board7_body()
    if n == 8:
        return hawk_body()
    st = BOARD_STYLES[n]
    w, h = st["w"], BOARD_H
    hw = w / 2
    e = float(exhaust_distance)
    nose = st["nose"]
    parts = []
    # The deck: a flat top with swept ends; the swept ends are lower so a ball that lands on the tip
    # rolls off instead of bouncing.
    top, belly = DECK_TOP, st["belly"]
    deck = [(-hw + 6, top - 30), (-hw + nose, top), (hw - nose, top), (hw - 6, top - 30),
            (hw - nose * 0.6 - 10, belly), (-hw + nose * 0.6 + 10, belly)]
    parts.append(Part(deck, kind="deck"))
    # Side nozzles at the exhaust distance, mouth on the lower edge.
    nt, nb, nh = st["noz"]
    bottom = -h / 2 + 3
    for sx in (-1, 1):
        cx = sx * (hw + 4 - e)   # the picture is 8 points wider than the deck
        parts.append(Part(rect(cx - nt / 2 - 6, belly - 12, cx + nt / 2 + 6, belly + 6), kind="pylon"))
        parts.append(_nozzle(cx, belly - 10, bottom, nt, nb + 8 if st["fins"] == 3 else nb + 2))
    fins = st["fins"]
    if fins == 1:      # a keel in the middle
        parts.append(Part([(-40, belly), (40, belly), (14, belly - 24), (-14, belly - 24)], kind="fin"))
    elif fins == 2:    # two small stabilisers inside the nozzles
        for sx in (-1, 1):
            cx = sx * (hw - e - 70)
            parts.append(Part([(cx - 22, belly), (cx + 22, belly), (cx + 8 * sx, belly - 26)], kind="fin"))
    elif fins == 3:    # a raised spoiler on the tail ends
        for sx in (-1, 1):
            x_in, x_out = sx * (hw - nose - 10), sx * (hw - 8)
            pts = [(x_in, top - 6), (x_out, top - 24), (x_out - sx * 6, top - 2), (x_in + sx * 30, top + 2)]
            parts.append(Part(ccw(hull(pts)), kind="spoiler"))
    body = Body(f"Board_{n}_High", (w + 8, h), parts, board=n, style=st, exhaust=e)
    check_body(body)
    return body


def board7_body():
    """The winged glider: a raised saddle for the ball, no nozzles; wings are separate pictures."""
    w, h = 360.0, 144.0
    hw = w / 2
    top = DECK_TOP + 16
    parts = [
        Part([(-hw + 10, 8), (-hw + 60, top - 8), (-70, top), (70, top), (hw - 60, top - 8), (hw - 10, 8),
              (hw - 80, -30), (-hw + 80, -30)], kind="deck"),
        Part([(-70, -30), (70, -30), (40, -60), (-40, -60)], kind="keel"),
        # tail feathers, drawn only: they sit where the wings hinge and would catch the ball
        Part([(-hw + 4, -6), (-hw + 70, -26), (-hw + 40, -50)], kind="feather", physics=False),
        Part([(hw - 4, -6), (hw - 40, -50), (hw - 70, -26)], kind="feather", physics=False),
    ]
    body = Body("Board_7_High", (w, h), parts, board=7)
    check_body(body)
    return body


WING_SIZE = (170.0, 110.0)


def wing_outline():
    """Left wing in its own picture, origin at its picture centre; the hinge is the lower-right corner."""
    w, h = WING_SIZE
    hx, hy = w / 2, -h / 2
    return [(hx - 2, hy + 2), (hx - 60, hy + 40), (-w / 2 + 4, h / 2 - 6), (-w / 2 + 30, h / 2 - 30),
            (-w / 2 + 20, hy + 44), (hx - 80, hy + 10)]


HAWK_SIZE = (440.0, 200.0)
HAWK_FRAMES = 30


def hawk_outline():
    """The hawk's body seen from behind, ball resting between its shoulders."""
    pts = [(-60, DECK_TOP - 6), (-30, DECK_TOP), (30, DECK_TOP), (60, DECK_TOP - 6), (78, 10), (56, -40),
           (20, -70), (-20, -70), (-56, -40), (-78, 10)]
    return pts


def hawk_body():
    parts = [Part(p, kind="hawk") for p in convex_pieces(hawk_outline())]
    # the wing roots, level with the shoulders
    parts.append(Part([(70, 20), (170, 30), (170, 4), (70, -20)], kind="wingroot"))
    parts.append(Part([(-70, 20), (-70, -20), (-170, 4), (-170, 30)], kind="wingroot"))
    body = Body("Board_8_High", HAWK_SIZE, parts, board=8)
    check_body(body)
    return body


# Boards 10 and 11 share one base outline and one booster outline (one shape each in the files).
BASE_SIZE = (392.0, 88.0)
BOOSTER_SIZE = (72.0, 60.0)


def base_body():
    w, h = BASE_SIZE
    hw = w / 2
    top = h / 2 - 2          # 42 points: the bounce still reaches 1.3 m
    parts = [
        Part([(-hw + 4, top - 22), (-hw + 44, top), (hw - 44, top), (hw - 4, top - 22), (hw - 40, -12),
              (-hw + 40, -12)], kind="deck"),
        Part(chamfer_rect(-46, -h / 2 + 4, 46, -10, 10), kind="mount"),
    ]
    body = Body("Board_10_Base", (w, h), parts)
    check_body(body)
    return body


def booster_body():
    w, h = BOOSTER_SIZE
    parts = [
        Part(chamfer_rect(-24, -4, 24, h / 2 - 2, 10), kind="pod"),
        Part([(-30, -4), (30, -4), (20, -h / 2 + 2), (-20, -h / 2 + 2)], kind="nozzle"),
    ]
    body = Body("Gear_Booster", (w, h), parts)
    check_body(body)
    return body


# --- ring and magic wall --------------------------------------------------------------------------

RING_SIZE = (460.0, 190.0)
RING_RADII = (218.0, 86.0)      # outer ellipse half axes
RING_THICK = 26.0


def ring_body():
    rx, ry = RING_RADII
    ix, iy = rx - RING_THICK, ry - RING_THICK * 0.55
    # The opening is the sensor: the ball completes the ring when it enters it.
    sensor = Part(ngon(0, 0, ix * 0.96, iy * 0.9, n=8, phase=math.pi / 8), role="sensor", kind="opening")
    body = Body("Ring", RING_SIZE, [sensor])
    check_body(body)
    return body


WALL_SIZE = (300.0, 64.0)


def magic_wall_body():
    w, h = WALL_SIZE
    parts = [Part(chamfer_rect(-w / 2 + 6, -h / 2 + 12, w / 2 - 6, h / 2 - 12, 16), kind="wall")]
    body = Body("MagicWall", WALL_SIZE, parts)
    check_body(body)
    return body


# --- hurdles --------------------------------------------------------------------------------------
# A hurdle picture spans the whole screen width; it is placed at the middle of its background. Parts
# are built from a few kinds of element: slabs (solid blocks), spike rows (deadly), saws and mines
# (deadly circles), beams (solid bars at an angle) and rocks (solid convex chunks). Every hurdle leaves
# the board a gap of at least BOARD_CLEARANCE at every height.

HW = SCREEN_W / 2 - 4     # half width usable by parts (the outline stroke needs the rest)


def slab(x0, y0, x1, y1, c=14, kind="slab"):
    return [Part(chamfer_rect(x0, y0, x1, y1, c), kind=kind, box=(x0, y0, x1, y1))]


def spikes(x0, x1, y, height, direction=1, count=None, kind="spike"):
    """A row of deadly teeth standing on the line y between x0 and x1 (up when direction is 1)."""
    length = x1 - x0
    count = count or max(1, int(round(length / (height * 0.9))))
    step = length / count
    out = []
    for i in range(count):
        a = x0 + i * step
        tip = (a + step / 2, y + direction * height)
        out.append(Part(ccw([(a + 1, y), (a + step - 1, y), tip]), role="deadly", kind=kind))
    return out


def side_spikes(x, y0, y1, depth, direction=1, count=None):
    """Teeth on a vertical face at x pointing right (direction 1) or left."""
    length = y1 - y0
    count = count or max(1, int(round(length / (depth * 0.9))))
    step = length / count
    out = []
    for i in range(count):
        b = y0 + i * step
        out.append(Part(ccw([(x, b + 1), (x, b + step - 1), (x + direction * depth, b + step / 2)]),
                        role="deadly", kind="spike"))
    return out


def saw(cx, cy, r, kind="saw"):
    return [Part(circle=(cx, cy, r * 0.86), role="deadly", kind=kind, r=r)]


def beam(cx, cy, length, thick, angle_deg, kind="beam"):
    a = math.radians(angle_deg)
    pts = transform(chamfer_rect(-length / 2, -thick / 2, length / 2, thick / 2, thick * 0.3), cx, cy, a)
    return [Part(pts, kind=kind, angle=a, length=length, thick=thick, centre=(cx, cy))]


def rock(cx, cy, rx, ry, rng, kind="rock"):
    n = 8
    pts = []
    for i in range(n):
        t = 2 * math.pi * (i + rng.uniform(-0.2, 0.2)) / n
        k = rng.uniform(0.85, 1.0)
        pts.append((cx + rx * k * math.cos(t), cy + ry * k * math.sin(t)))
    h = hull(pts)
    while len(h) > MAX_VERTICES:
        h = hull(h[::2] + h[1::2][:-1])
    return [Part(ccw(h), kind=kind)]


def _left(x1, y0, y1, rng, spiky=True, teeth=60, top=True):
    parts = slab(-HW, y0, x1, y1)
    if spiky:
        sy = y1 if top else y0
        d = 1 if top else -1
        span = (x1 - (-HW)) * rng.uniform(0.45, 0.8)
        start = x1 - span - 10
        parts += spikes(start, x1 - 14, sy, teeth, d)
    return parts


def _mirror(parts):
    out = []
    for p in parts:
        if p.shape == "circle":
            cx, cy, r = p.circle
            out.append(Part(circle=(-cx, cy, r), role=p.role, kind=p.kind, **p.data))
        else:
            d = dict(p.data)
            if "box" in d:
                x0, y0, x1, y1 = d["box"]
                d["box"] = (-x1, y0, -x0, y1)
            if "angle" in d:
                d["angle"] = math.pi - d["angle"]
                d["centre"] = (-d["centre"][0], d["centre"][1])
            out.append(Part(mirror_x(p.pts), role=p.role, kind=p.kind, **d))
    return out


def arch_posts(rng):          # type 1: two low posts at the edges, harmless (the first screen)
    parts = slab(-HW, -110, -660, 110, 30) + slab(660, -110, HW, 110, 30)
    return parts


def arch_wall_gap(rng):       # a wall from one side with spikes along its top, the gap on the other side
    x1 = rng.uniform(60, 240)
    return _left(x1, -40, 40, rng)


def arch_centre(rng):         # a spiked island in the middle, gaps on both sides
    half = rng.uniform(200, 300)
    parts = slab(-half, -50, half, 50, 20)
    parts += spikes(-half + 20, half - 20, 50, 56, 1)
    parts += spikes(-half + 20, half - 20, -50, 56, -1)
    return parts


def arch_gate(rng):           # walls from both sides, a gate in the middle lined with teeth
    g = rng.uniform(330, 380)
    off = rng.uniform(-150, 150)
    parts = slab(-HW, -60, off - g, 60) + slab(off + g, -60, HW, 60)
    parts += side_spikes(off - g, -44, 44, 40, 1, 2) + side_spikes(off + g, -44, 44, 40, -1, 2)
    return parts


def arch_zigzag(rng):         # two staggered walls: first go one way, then the other
    a = rng.uniform(0, 150)
    parts = _left(a, 180, 250, rng) + _mirror(_left(a, -250, -180, rng, top=False))
    return parts


def arch_saws(rng):           # saws on arms from both sides
    r = rng.uniform(90, 120)
    y = rng.uniform(-40, 40)
    parts = slab(-HW, y - 24, -700 + r * 0.3, y + 24, 10, kind="arm") + saw(-690, y, r)
    parts += slab(700 - r * 0.3, -y - 24, HW, -y + 24, 10, kind="arm") + saw(690, -y, r)
    return parts


def arch_checker(rng):        # a block on each side above, one in the middle below
    parts = slab(-HW, 140, -360, 230) + slab(360, 140, HW, 230)
    parts += spikes(-HW + 40, -400, 230, 52, 1) + spikes(400, HW - 40, 230, 52, 1)
    w = rng.uniform(200, 260)
    parts += slab(-w, -230, w, -140) + spikes(-w + 14, w - 14, -230, 52, -1)
    return parts


def arch_ramp(rng):           # a tilted beam with teeth on top and a mine at its lower end
    ang = rng.uniform(10, 18)
    parts = beam(-470, 0, 1120, 60, ang)
    a = math.radians(ang)
    ux, uy = math.cos(a), math.sin(a)
    nx, ny = -uy, ux
    for i in range(7):
        t = -360 + i * 110
        bx, by = -470 + ux * t + nx * 30, ux * 0 + uy * t + ny * 30
        tri = [(bx - ux * 48, by - uy * 48), (bx + ux * 48, by + uy * 48), (bx + nx * 58, by + ny * 58)]
        parts.append(Part(ccw(tri), role="deadly", kind="spike"))
    return parts


def arch_rocks(rng):          # a drift of rocks on both sides with a mine among them
    parts = []
    side = rng.choice([-1, 1])
    for sx in (-1, 1):
        x = sx * 820
        parts += rock(x, rng.uniform(-120, 120), rng.uniform(150, 190), rng.uniform(90, 130), rng)
    parts += rock(side * 440, rng.uniform(-260, -160), 120, 80, rng)
    parts += saw(side * 430, 200, 70, kind="mine")
    return parts


def arch_bars(rng):           # two short leaning bars from the sides, teeth at their tips
    parts = []
    for sx in (-1, 1):
        ang = sx * rng.uniform(-15, 15)
        cx = sx * (HW - 330)
        parts += beam(cx, sx * 140, 650, 56, ang)
        tip_x = sx * (HW - 330 - 325 * math.cos(math.radians(ang)))
        tip_y = sx * 140 - 325 * math.sin(math.radians(ang)) * sx
        parts += saw(tip_x, tip_y, 60, kind="mine")
    return parts


def arch_pillars(rng):        # tall pillars at the edges with spikes facing inwards
    parts = []
    for sx in (-1, 1):
        x_in = sx * rng.uniform(560, 640)
        x0, x1 = sorted((x_in, sx * HW))
        parts += slab(x0, -260, x1, 260, 24)
        parts += side_spikes(x_in, -230, 230, 48, -sx, 5)
    return parts


def arch_final(rng):          # the last hurdle of a theme: a wide wall with a spiky hole
    g = 340
    off = rng.uniform(-250, 250)
    parts = slab(-HW, -80, off - g, 80, 20) + slab(off + g, -80, HW, 80, 20)
    parts += spikes(-HW + 40, off - g - 10, 80, 56, 1) + spikes(off + g + 10, HW - 40, 80, 56, 1)
    parts += spikes(-HW + 40, off - g - 10, -80, 56, -1) + spikes(off + g + 10, HW - 40, -80, 56, -1)
    return parts


# Theme 8 flies through rings in the middle of the screen: its hurdles keep to the sides.
def cloud(cx, cy, rx, ry, rng, storm=True):
    """A cloud bank: a flat base with round puffs on it (circles collide as circles)."""
    parts = [Part(chamfer_rect(cx - rx, cy - ry, cx + rx, cy + ry * 0.1, ry * 0.5), kind="cloudbase",
                  storm=storm)]
    n = 3
    for i in range(n):
        t = (i + 0.5) / n
        x = cx - rx * 0.7 + rx * 1.4 * t
        r = ry * rng.uniform(0.75, 0.95) * (1.15 if i == 1 else 1.0)
        parts.append(Part(circle=(x, cy + ry * 0.1, min(r, ry)), kind="puff", storm=storm))
    return parts


def bolt(x, y_top, length, direction=1):
    """A lightning bolt hanging from a cloud: two convex halves of a zigzag (deadly)."""
    d = direction
    upper = [(x - 20 * d, y_top), (x + 22 * d, y_top), (x + 6 * d, y_top - length * 0.5),
             (x - 26 * d, y_top - length * 0.52)]
    lower = [(x - 12 * d, y_top - length * 0.42), (x + 26 * d, y_top - length * 0.5), (x - 8 * d, y_top - length)]
    return [Part(ccw(hull(upper)), role="deadly", kind="bolt"), Part(ccw(hull(lower)), role="deadly", kind="bolt")]


def arch_cloud_posts(rng):    # type 1 of the sky: two fair-weather clouds at the edges
    return cloud(-860, 0, 150, 80, rng, storm=False) + cloud(860, 0, 150, 80, rng, storm=False)


def arch_side_clouds(rng):
    parts = []
    for sx in (-1, 1):
        y = rng.uniform(-120, 160)
        parts += cloud(sx * 860, y, 150, 80, rng)
        parts += bolt(sx * 860 + rng.uniform(-40, 40), y - 80, 150, sx)
    return parts


def arch_side_saw(rng):
    side = rng.choice([-1, 1])
    parts = cloud(side * 850, rng.uniform(-60, 60), 160, 90, rng, storm=False)
    parts += saw(-side * 870, rng.uniform(-200, 200), 120, kind="mine")
    return parts


def arch_side_stack(rng):
    side = rng.choice([-1, 1])
    parts = cloud(side * 860, 190, 150, 70, rng) + bolt(side * 860, 120, 130, side)
    parts += cloud(-side * 860, -170, 150, 80, rng, storm=False)
    parts += cloud(side * 880, -260, 130, 60, rng, storm=False)
    return parts


def arch_side_mines(rng):
    parts = []
    for sx in (-1, 1):
        y = sx * rng.uniform(60, 200)
        parts += saw(sx * 820, y, 90, kind="mine")
        parts += cloud(sx * 900, -y, 110, 60, rng, storm=False)
    return parts


ARCHETYPES = [arch_wall_gap, arch_centre, arch_gate, arch_zigzag, arch_saws, arch_checker, arch_ramp,
              arch_rocks, arch_bars, arch_pillars]
SIDE_ARCHETYPES = [arch_side_clouds, arch_side_saw, arch_side_stack, arch_side_mines]
RING_ZONE = (-690.0, -20.0, 690.0, 480.0)   # where theme 8 rings show, relative to the hurdle centre


def _clear_of_rings(parts):
    x0, y0, x1, y1 = RING_ZONE
    for p in parts:
        bx0, by0, bx1, by1 = p.bbox()
        if bx1 > x0 and bx0 < x1 and by1 > y0 and by0 < y1:
            return False
    return True


def hurdle_body(theme, kind):
    rng = random.Random(theme * 1000 + kind)
    if kind == 1:
        builders = [arch_cloud_posts if theme == 8 else arch_posts]
    elif theme == 8:
        builders = [SIDE_ARCHETYPES[(kind + i) % len(SIDE_ARCHETYPES)] for i in range(len(SIDE_ARCHETYPES))]
    elif kind == 10:
        builders = [arch_final]
    else:
        # each theme takes the archetypes in its own order
        order = list(range(len(ARCHETYPES)))
        random.Random(theme).shuffle(order)
        builders = [ARCHETYPES[order[(kind - 2 + i) % len(order)]] for i in range(len(order))]
    for attempt in range(40):
        build = builders[attempt % len(builders)]
        parts = build(rng)
        if rng.random() < 0.5 and kind != 1:
            parts = _mirror(parts)
        if not passable(parts):
            continue
        if theme == 8 and kind != 1 and not _clear_of_rings(parts):
            continue
        break
    else:
        raise ValueError(f"no passable layout for hurdle {theme}_{kind}")
    top = max(abs(v) for p in parts for v in (p.bbox()[1], p.bbox()[3]))
    h = 2 * math.ceil(top + 6)
    body = Body(f"Hurdle{theme}_{kind}", (float(SCREEN_W), float(h)), parts, theme=theme, seed=theme * 31 + kind)
    check_body(body)
    return body
