"""Data files, fonts and the blur shader.

inventory.json is hand-written (assets/data/); it is checked here and copied. MagicWall.json is written
from the layout tables below: magic-wall layouts for the transition background, one ring per background
type, the coin layouts flown through during the speed boost, and the rewards of magic-wall chains.

Board tuning in inventory.json, for whoever retunes it: the frame step sets the board's sideways
velocity to the distance factor every run, but the board body has a linear damping of 20000, so Box2D
turns v into a displacement of v / (1/h + 20000) metres per step of h seconds. With two steps per frame
at 60 frames per second the board crosses the screen at about v / 167 m/s of wall-clock time (the
screen is 64 m wide): 900 is a calm 5 m/s, 4500 a fast 27 m/s. The ramp from the initial to the
maximum factor takes 1 / (2 * DistanceIncreaseFactor) s, and the board tilts at twice its
RotationFactor in rad/s, up to 60 degrees.
"""
import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
DATA_DIR = os.path.join(os.path.dirname(HERE), "data")

# Game font name -> (installed font, licence file, licence name in the output). All three are one
# family (Lato, SIL Open Font License) in three weights, so every text the game sets reads alike.
LATO_DIR = "/usr/share/fonts/truetype/lato"
LATO = ("/usr/share/doc/fonts-lato/copyright", "LICENSE-Lato-fonts.txt")
FONTS = {
    "american-typewriter-bold.ttf": (f"{LATO_DIR}/Lato-Bold.ttf", LATO),
    "arial.ttf": (f"{LATO_DIR}/Lato-Regular.ttf", LATO),
    "Hoefler Text Black.ttf": (f"{LATO_DIR}/Lato-Black.ttf", LATO),
}

BOARDS = range(1, 12)
BALLS = range(1, 10)
PACKS = ("magnets5", "magnets10", "magnets15", "tezz5", "tezz10", "tezz15")
BOARD_INTEGERS = ("InitialDistanceFactor", "MaximumDistanceFactor", "Exhuast_Distance")
BOARD_NUMBERS = ("RotationFactor", "DistanceIncreaseFactor")

# --- magic-wall layouts ------------------------------------------------------------------------
# Walls of the transition background: (x, y, angle in degrees, clockwise) on a 2048 x 1536 picture,
# y measured from its lower edge. Walls lean so that the ball ricochets from one to the next; each
# layout leaves a lane at least 500 points wide for the board.
WALL_LAYOUTS = [
    # 1: chevron pointing down, the ball pinballs between the two arms
    [(350, 300, 30), (560, 520, 30), (770, 740, 30), (1280, 740, -30), (1490, 520, -30), (1700, 300, -30)],
    # 2: two staggered ladders at the sides
    [(300, 250, 15), (560, 500, -15), (300, 750, 15), (560, 1000, -15), (300, 1250, 15),
     (1750, 250, -15), (1490, 500, 15), (1750, 750, -15), (1490, 1000, 15), (1750, 1250, -15)],
    # 3: funnel opening upwards
    [(250, 1300, -40), (450, 1000, -40), (650, 700, -40), (1400, 700, 40), (1600, 1000, 40),
     (1800, 1300, 40)],
    # 4: diamond around the middle lane
    [(700, 400, -35), (1350, 400, 35), (450, 800, 0), (1600, 800, 0), (700, 1200, 35), (1350, 1200, -35)],
    # 5: zigzag staircase left to right
    [(250, 200, 20), (550, 400, -20), (850, 600, 20), (1500, 800, -20), (1800, 1000, 20),
     (1500, 1200, -20), (1200, 1400, 20)],
    # 6: two tight columns, the ball rattles between their walls
    [(300, 300, 60), (620, 500, -60), (300, 700, 60), (620, 900, -60), (1430, 300, -60), (1750, 500, 60),
     (1430, 700, -60), (1750, 900, 60)],
    # 7: arc over the lane
    [(300, 500, -60), (450, 850, -40), (700, 1120, -20), (1350, 1120, 20), (1600, 850, 40),
     (1750, 500, 60)],
    # 8: scattered bumpers
    [(350, 350, 45), (1700, 350, -45), (650, 700, -10), (1400, 700, 10), (350, 1050, -45),
     (1700, 1050, 45), (650, 1400, 10), (1400, 1400, -10)],
    # 9: double chevron
    [(400, 250, 25), (650, 450, 25), (1400, 450, -25), (1650, 250, -25), (400, 900, 25), (650, 1100, 25),
     (1400, 1100, -25), (1650, 900, -25)],
]

# One ring per background type 1 to 10: (x, y, angle), y from the background's lower edge.
RINGS = [
    (1024, 900, 0), (700, 1000, -15), (1350, 950, 15), (850, 1100, 10), (1200, 850, -10),
    (600, 950, -20), (1450, 1050, 20), (1024, 1150, 0), (800, 850, 12), (1250, 1100, -12),
]


def _column(x, y0, y1, step, kind="bag"):
    return [(kind, x, y) for y in range(y0, y1 + 1, step)]


# Speed-boost layouts: (kind, x, y), coins strung along the way up.
TEZZ_LAYOUTS = [
    # 1: three columns with a suitcase crowning the middle one
    _column(512, 150, 1150, 250) + _column(1024, 150, 1150, 250) + _column(1536, 150, 1150, 250)
    + [("suitcase", 1024, 1400)],
    # 2: a snake swinging across the screen
    [("bag", int(1024 + 600 * math.sin(i * 0.55)), 120 + i * 110) for i in range(12)]
    + [("suitcase", 1024, 1450)],
    # 3: a V of bags, suitcases at its tips
    [("bag", 1024 - 100 * i, 200 + 110 * i) for i in range(1, 9)]
    + [("bag", 1024 + 100 * i, 200 + 110 * i) for i in range(1, 9)]
    + [("bag", 1024, 200), ("suitcase", 1024 - 850, 1250), ("suitcase", 1024 + 850, 1250)],
    # 4: a diamond with a suitcase in the middle
    [("bag", 1024, 200), ("bag", 824, 400), ("bag", 1224, 400), ("bag", 624, 600), ("bag", 1424, 600),
     ("bag", 424, 800), ("bag", 1624, 800), ("bag", 624, 1000), ("bag", 1424, 1000), ("bag", 824, 1200),
     ("bag", 1224, 1200), ("bag", 1024, 1400), ("suitcase", 1024, 800)],
    # 5: two crossing diagonals with suitcases at the far ends
    [("bag", 300 + 140 * i, 150 + 110 * i) for i in range(11)]
    + [("bag", 1748 - 140 * i, 150 + 110 * i) for i in range(11) if i != 5]
    + [("suitcase", 300, 1400), ("suitcase", 1748, 1400)],
]

# Rewards of a chain of magic-wall hits, by chain class 1 (2 hits) to 11 (46 or more hits).
# Each class lists its variants; a variant is a list of (kind, amount). "Ironman" is the speed boost.
HIT_REWARDS = [
    [[("Coin", 100)], [("Coin", 150)]],
    [[("Coin", 300)], [("Coin", 200), ("Magnet", 1)]],
    [[("Coin", 600)], [("Coin", 300), ("Magnet", 1)], [("Ironman", 1)]],
    [[("Coin", 1000)], [("Coin", 500), ("Ironman", 1)], [("Magnet", 2)]],
    [[("Coin", 1500)], [("Coin", 800), ("Magnet", 2)], [("Coin", 500), ("Revival", 1)]],
    [[("Coin", 2200)], [("Coin", 1200), ("Ironman", 2)], [("Magnet", 2), ("Ironman", 1)]],
    [[("Coin", 3000)], [("Coin", 1500), ("Magnet", 3)], [("Coin", 1000), ("Revival", 1), ("Ironman", 1)]],
    [[("Coin", 4000)], [("Coin", 2000), ("Ironman", 3)], [("Magnet", 3), ("Revival", 1)]],
    [[("Coin", 5500)], [("Coin", 3000), ("Magnet", 3), ("Ironman", 2)]],
    [[("Coin", 7500)], [("Coin", 4000), ("Revival", 2), ("Magnet", 3)]],
    [[("Coin", 10000), ("Magnet", 5), ("Ironman", 5), ("Revival", 3)],
     [("Coin", 15000), ("Ironman", 3)]],
]


def magic_wall_document():
    doc = {}
    for k, walls in enumerate(WALL_LAYOUTS, 1):
        doc[f"Wall{k}_Count"] = len(walls)
        for i, (x, y, angle) in enumerate(walls, 1):
            doc[f"Wall{k}_{i}_X"] = int(x)
            doc[f"Wall{k}_{i}_Y"] = int(y)
            doc[f"Wall{k}_{i}_Angle"] = angle
    for t, (x, y, angle) in enumerate(RINGS, 1):
        doc[f"Ring{t}_X"] = int(x)
        doc[f"Ring{t}_Y"] = int(y)
        doc[f"Ring{t}_Angle"] = angle
    for k, items in enumerate(TEZZ_LAYOUTS, 1):
        doc[f"Tezz{k}_Count"] = len(items)
        for i, (kind, x, y) in enumerate(items, 1):
            doc[f"Tezz{k}_{i}_Type"] = kind
            doc[f"Tezz{k}_{i}_X"] = int(x)
            doc[f"Tezz{k}_{i}_Y"] = int(y)
    for c, variants in enumerate(HIT_REWARDS, 1):
        doc[f"HitCondition{c}_Count"] = len(variants)
        for v, items in enumerate(variants, 1):
            doc[f"HitCondition{c}_{v}_Count"] = len(items)
            for i, (kind, value) in enumerate(items, 1):
                doc[f"HitCondition{c}_{v}_{i}_Type"] = kind
                doc[f"HitCondition{c}_{v}_{i}_Value"] = int(value)
    return doc


def check_inventory(doc):
    """Raises ValueError naming the first member the game would read wrongly."""
    def need_int(key):
        if not isinstance(doc.get(key), int) or isinstance(doc.get(key), bool):
            raise ValueError(f"inventory.json: {key} must be an integer")

    def need_number(key):
        if not isinstance(doc.get(key), (int, float)) or isinstance(doc.get(key), bool):
            raise ValueError(f"inventory.json: {key} must be a number")

    for key in PACKS:
        need_int(key)
    for n in BALLS:
        need_int(f"Ball_{n}")
    for n in BOARDS:
        need_int(f"Board_{n}")
        for m in BOARD_INTEGERS:
            need_int(f"Board_{n}_{m}")
        for m in BOARD_NUMBERS:
            need_number(f"Board_{n}_{m}")
        if doc[f"Board_{n}_MaximumDistanceFactor"] < doc[f"Board_{n}_InitialDistanceFactor"]:
            raise ValueError(f"inventory.json: board {n} maximum distance factor below its initial one")


BLUR_SHADER = """\
// Separable Gaussian blur: one pass along `direction`, `radius` taps each side of the centre.
#ifdef GL_ES
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

uniform sampler2D u_texture;
uniform vec2 pixelSize;
uniform vec2 direction;
uniform int radius;
uniform float weights[64];

void main()
{
    vec2 stepUV = pixelSize * direction;
    vec4 sum = weights[0] * texture2D(u_texture, v_texCoord);
    // GLSL ES 1.00 wants a constant loop bound: run to the table size and stop at radius.
    for (int i = 1; i < 64; ++i) {
        if (i >= radius) {
            break;
        }
        vec2 offset = float(i) * stepUV;
        sum += weights[i] * (texture2D(u_texture, v_texCoord + offset) + texture2D(u_texture, v_texCoord - offset));
    }
    gl_FragColor = sum * v_fragmentColor;
}
"""


def register(reg):
    with open(os.path.join(DATA_DIR, "inventory.json"), encoding="utf-8") as f:
        text = f.read()
    check_inventory(json.loads(text))
    reg.data("inventory.json", text)
    reg.data("MagicWall.json", json.dumps(magic_wall_document(), indent=1) + "\n")

    licences = {}
    for name, (path, (licence, licence_name)) in FONTS.items():
        with open(path, "rb") as f:
            reg.font(name, f.read())
        licences[licence_name] = licence
    for licence_name, licence in sorted(licences.items()):
        with open(licence, "rb") as f:
            reg.file(licence_name, f.read())
    mapping = "".join(f"{name}: {os.path.basename(path)}\n" for name, (path, _) in sorted(FONTS.items()))
    reg.file("FONTS.txt", "Game font names and the free fonts shipped under them:\n" + mapping)

    reg.shader("TextureBlur.fsh", BLUR_SHADER)
