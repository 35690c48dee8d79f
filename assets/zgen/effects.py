"""Particle effects: exhausts, pickup glows, collection bursts, blasts and menu backdrops.

Each effect is a property list in the engine's particle format (docs/particle-format.md). Textures are
small white pictures (tinted by the particle colours) registered as plain images named fx_*.png.
Fire, sparkles and magic use additive blending; shards, leaves and confetti use normal blending.
"""
import numpy as np
from PIL import Image

TEX = 128  # texture size in points (64 pixels at the plain-image scale)

# --- textures ----------------------------------------------------------------------------------


def _grid(scale):
    n = max(8, int(round(TEX * scale)))
    c = (np.arange(n) + 0.5) / n * 2 - 1
    x, y = np.meshgrid(c, -c)
    return n, x, y


def _picture(alpha):
    a = np.clip(alpha, 0, 1)
    rgba = np.empty(a.shape + (4,), np.uint8)
    rgba[..., :3] = 255
    rgba[..., 3] = (a * 255 + 0.5).astype(np.uint8)
    return Image.fromarray(rgba, "RGBA")


def _glow(scale):
    _, x, y = _grid(scale)
    r2 = x * x + y * y
    return _picture(np.exp(-r2 * 4.5) * (1 - np.clip(r2, 0, 1)))


def _spark(scale):
    # Four-pointed twinkle with a bright core.
    _, x, y = _grid(scale)
    ax, ay = np.abs(x), np.abs(y)
    rays = np.exp(-(ax * 14 + ay * 1.8)) + np.exp(-(ay * 14 + ax * 1.8))
    core = np.exp(-(x * x + y * y) * 30)
    edge = 1 - np.clip(x * x + y * y, 0, 1)
    return _picture((rays * 0.9 + core) * edge)


def _star(scale):
    # Five-pointed star with soft edges.
    _, x, y = _grid(scale)
    ang = np.arctan2(x, y)
    r = np.hypot(x, y)
    k = np.cos(np.pi / 5) / np.cos((np.mod(ang, 2 * np.pi / 5)) - np.pi / 5)
    outline = 0.42 + 0.5 * (k - np.cos(np.pi / 5)) / (1 - np.cos(np.pi / 5))
    return _picture(np.clip((outline * 1.05 - r) * 18, 0, 1) + 0.35 * np.exp(-r * r * 6))


def _shard(scale):
    # A thin, jagged triangle.
    _, x, y = _grid(scale)
    inside = (y > -0.8) & (np.abs(x) < (y + 0.8) * 0.35) & (y < 0.85 - np.abs(x) * 2)
    return _picture(inside.astype(float))


def _leaf(scale):
    _, x, y = _grid(scale)
    w = 0.42 * np.sqrt(np.clip(1 - y * y, 0, 1)) * (1 - 0.25 * y)
    body = np.clip((w - np.abs(x + 0.08 * y * y)) * 20, 0, 1) * (np.abs(y) < 0.92)
    vein = np.exp(-((x + 0.08 * y * y) ** 2) * 900) * 0.45
    stem = ((np.abs(x) < 0.03) & (y < -0.85) & (y > -0.98)).astype(float)
    return _picture(np.clip(body - vein, 0, 1) + stem)


def _confetti(scale):
    _, x, y = _grid(scale)
    return _picture(np.clip((0.8 - np.abs(x)) * 12, 0, 1) * np.clip((0.45 - np.abs(y)) * 12, 0, 1))


def _ring(scale):
    _, x, y = _grid(scale)
    r = np.hypot(x, y)
    return _picture(np.exp(-((r - 0.75) ** 2) * 160))


TEXTURES = {
    "fx_glow.png": _glow,
    "fx_spark.png": _spark,
    "fx_star.png": _star,
    "fx_shard.png": _shard,
    "fx_leaf.png": _leaf,
    "fx_confetti.png": _confetti,
    "fx_ring.png": _ring,
}

# --- particle files ----------------------------------------------------------------------------

_ORDER = [
    "duration", "maxParticles", "emissionRate", "life", "lifeVariance", "startSize", "startSizeVariance",
    "endSize", "endSizeVariance", "startColor", "startColorVariance", "endColor", "endColorVariance",
    "startSpin", "startSpinVariance", "endSpin", "endSpinVariance", "angle", "angleVariance",
    "positionVarianceX", "positionVarianceY", "mode", "gravityX", "gravityY", "speed", "speedVariance",
    "radialAcceleration", "radialAccelerationVariance", "tangentialAcceleration",
    "tangentialAccelerationVariance", "startRadius", "startRadiusVariance", "endRadius", "endRadiusVariance",
    "rotatePerSecond", "rotatePerSecondVariance", "texture", "blend", "positionType",
]
_INTEGERS = {"maxParticles"}
_STRINGS = {"mode", "texture", "blend", "positionType"}


def _real(v):
    text = f"{float(v):.4f}".rstrip("0")
    return text + "0" if text.endswith(".") else text


def particle_xml(settings):
    unknown = set(settings) - set(_ORDER)
    if unknown:
        raise ValueError(f"unknown particle keys: {sorted(unknown)}")
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<plist version="1.0">', "<dict>",
             "  <key>format</key><string>zen-particles-1</string>"]
    for key in _ORDER:
        if key not in settings:
            continue
        v = settings[key]
        if key in _STRINGS:
            value = f"<string>{v}</string>"
        elif key in _INTEGERS:
            value = f"<integer>{int(v)}</integer>"
        elif isinstance(v, (tuple, list)):
            if len(v) != 4:
                raise ValueError(f"{key} needs four components")
            value = "<array>" + "".join(f"<real>{_real(c)}</real>" for c in v) + "</array>"
        else:
            value = f"<real>{_real(v)}</real>"
        lines.append(f"  <key>{key}</key>{value}")
    lines += ["</dict>", "</plist>", ""]
    return "\n".join(lines)


def _flame(core, tail, size, speed, life, rate, spread=9, width=6, alpha=0.5, texture="fx_glow.png"):
    """A downward jet: hot core colour fading to a transparent tail colour. Additive particles pile up,
    so each one stays half transparent and the overlap makes the bright heart."""
    return {
        "duration": -1, "maxParticles": int(rate * life * 1.6) + 10, "emissionRate": rate,
        "life": life, "lifeVariance": life * 0.3,
        "startSize": size, "startSizeVariance": size * 0.25, "endSize": size * 0.3, "endSizeVariance": size * 0.1,
        "startColor": core + (alpha,), "startColorVariance": (0.05, 0.08, 0.05, 0.1),
        "endColor": tail + (0.0,),
        "angle": 270, "angleVariance": spread, "positionVarianceX": width, "positionVarianceY": 2,
        "mode": "gravity", "speed": speed, "speedVariance": speed * 0.25,
        "texture": texture, "blend": "additive", "positionType": "free",
    }


def _exhaust_pair(core, tail, size):
    normal = _flame(core, tail, size, speed=190, life=0.3, rate=70, alpha=0.45)
    boost = _flame(core, tail, size * 1.6, speed=480, life=0.34, rate=170, spread=6, width=9, alpha=0.4)
    # The boost flame carries a white-hot heart.
    boost["startColor"] = tuple(min(1.0, c + 0.2) for c in core) + (0.4,)
    return normal, boost


def _burst(texture, colour, colour_var, speed, life, count, size, end_size, gravity=0.0, blend="additive",
           spin=0.0, **extra):
    """A one-shot burst of `count` particles in all directions."""
    s = {
        "duration": 0.1, "maxParticles": count, "emissionRate": count * 10.0,
        "life": life, "lifeVariance": life * 0.3,
        "startSize": size, "startSizeVariance": size * 0.3, "endSize": end_size,
        "startColor": colour, "startColorVariance": colour_var,
        "endColor": colour[:3] + (0.0,),
        "angle": 90, "angleVariance": 180, "mode": "gravity", "gravityY": gravity,
        "speed": speed, "speedVariance": speed * 0.4,
        "texture": texture, "blend": blend, "positionType": "free",
    }
    if spin:
        s.update({"startSpinVariance": 180, "endSpin": spin, "endSpinVariance": spin})
    s.update(extra)
    return s


def _orbit(colour, radius, texture="fx_spark.png", rate=14, size=34, turn=110):
    """Sparkles circling an item and closing in on it; moves with its item."""
    return {
        "duration": -1, "maxParticles": int(rate * 1.6) + 4, "emissionRate": rate,
        "life": 1.3, "lifeVariance": 0.3, "startSize": size, "startSizeVariance": size * 0.3, "endSize": 4,
        "startColor": colour, "startColorVariance": (0.05, 0.1, 0.1, 0.0), "endColor": colour[:3] + (0.0,),
        "startSpinVariance": 90, "endSpin": 180,
        "angle": 0, "angleVariance": 180, "mode": "radius",
        "startRadius": radius, "startRadiusVariance": radius * 0.15, "endRadius": radius * 0.35,
        "rotatePerSecond": turn, "rotatePerSecondVariance": turn * 0.3,
        "texture": texture, "blend": "additive", "positionType": "grouped",
    }


def _effects():
    fx = {}

    # Exhausts: one colour family per group of boards.
    families = {
        "board 2&3": ((1.0, 0.78, 0.32), (1.0, 0.22, 0.04), 42),          # boards 1-3: orange flame
        "board 4 5 6": ((0.55, 0.88, 1.0), (0.15, 0.3, 1.0), 44),         # boards 4-6: blue plasma
        "board 9": ((0.95, 0.55, 1.0), (0.45, 0.08, 0.85), 46),           # board 9: violet
        "board 10& 11": ((1.0, 0.85, 0.45), (0.95, 0.15, 0.05), 60),      # boosters: big jet
        "tezz": ((1.0, 0.95, 0.7), (1.0, 0.2, 0.45), 58),                 # speed boost rocket
    }
    for family, (core, tail, size) in families.items():
        normal, boost = _exhaust_pair(core, tail, size)
        suffix = " (1)" if family == "board 9" else ""
        fx[f"{family} fire normal{suffix}.plist"] = normal
        fx[f"{family} fire boost{suffix}.plist"] = boost
    # The booster jet and the boost rocket throw a longer, wider plume.
    for name in ("board 10& 11 fire boost.plist", "tezz fire boost.plist"):
        fx[name].update({"speed": 620, "life": 0.4, "positionVarianceX": 14, "emissionRate": 200,
                         "maxParticles": 140})

    # Pickups.
    fx["on and behind icon.plist"] = _orbit((1.0, 0.9, 0.45, 1.0), 75)
    fx["on coin bag.plist"] = _orbit((1.0, 0.82, 0.25, 1.0), 60, rate=18)
    fx["on suitcase.plist"] = _orbit((0.6, 1.0, 0.55, 1.0), 80, texture="fx_star.png", rate=16, size=30, turn=-90)

    # Collections and breakage.
    fx["coin bag suitcase collection.plist"] = _burst(
        "fx_spark.png", (1.0, 0.86, 0.3, 1.0), (0.0, 0.12, 0.15, 0.0), speed=380, life=0.7, count=50,
        size=46, end_size=8, gravity=-700, spin=360)
    fx["particle magnet explosion.plist"] = _burst(
        "fx_glow.png", (0.55, 0.4, 1.0, 1.0), (0.45, 0.3, 0.0, 0.0), speed=420, life=0.55, count=70,
        size=52, end_size=0, tangentialAcceleration=500, tangentialAccelerationVariance=200)
    fx["ball broken.plist"] = _burst(
        "fx_shard.png", (0.9, 0.9, 0.92, 1.0), (0.1, 0.1, 0.1, 0.0), speed=320, life=0.9, count=36,
        size=34, end_size=18, gravity=-900, blend="normal", spin=720)

    # Magic-wall blasts: a spray of magic sparks, then a spreading glow.
    fx["magic wall 1-1.plist"] = _burst(
        "fx_spark.png", (0.7, 0.45, 1.0, 1.0), (0.3, 0.4, 0.0, 0.0), speed=520, life=0.6, count=80,
        size=48, end_size=6, radialAcceleration=-350, duration=0.25, emissionRate=320)
    fx["magic wall 2-1.plist"] = _burst(
        "fx_ring.png", (0.95, 0.45, 1.0, 0.9), (0.05, 0.3, 0.0, 0.1), speed=40, life=0.6, count=6,
        size=80, end_size=520, duration=0.2, emissionRate=30)

    # Game-over page.
    fx["score page.plist"] = {
        "duration": 0.6, "maxParticles": 120, "emissionRate": 180, "life": 2.4, "lifeVariance": 0.6,
        "startSize": 26, "startSizeVariance": 8, "endSize": 20,
        "startColor": (0.6, 0.6, 0.6, 1.0), "startColorVariance": (0.4, 0.4, 0.4, 0.0),
        "endColor": (0.6, 0.6, 0.6, 0.0), "endColorVariance": (0.4, 0.4, 0.4, 0.0),
        "startSpinVariance": 180, "endSpin": 540, "endSpinVariance": 360,
        "angle": 90, "angleVariance": 65, "positionVarianceX": 120, "mode": "gravity", "gravityY": -420,
        "speed": 620, "speedVariance": 200, "texture": "fx_confetti.png", "blend": "normal",
        "positionType": "free",
    }
    fx["score page elements.plist"] = {
        "duration": -1, "maxParticles": 24, "emissionRate": 9, "life": 1.6, "lifeVariance": 0.5,
        "startSize": 42, "startSizeVariance": 14, "endSize": 0,
        "startColor": (1.0, 0.92, 0.6, 0.9), "startColorVariance": (0.0, 0.08, 0.3, 0.1),
        "endColor": (1.0, 0.8, 0.3, 0.0), "startSpinVariance": 45, "endSpin": 90,
        "angle": 90, "angleVariance": 180, "positionVarianceX": 110, "positionVarianceY": 55,
        "mode": "gravity", "speed": 18, "speedVariance": 10, "texture": "fx_spark.png", "blend": "additive",
        "positionType": "relative",
    }
    for side, angle in (("left", 105), ("right", 75)):
        fx[f"score page trophy {side}.plist"] = {
            "duration": -1, "maxParticles": 30, "emissionRate": 12, "life": 1.8, "lifeVariance": 0.4,
            "startSize": 36, "startSizeVariance": 12, "endSize": 8,
            "startColor": (1.0, 0.85, 0.3, 1.0), "startColorVariance": (0.0, 0.1, 0.2, 0.0),
            "endColor": (1.0, 0.6, 0.1, 0.0), "startSpinVariance": 180, "endSpin": 200, "endSpinVariance": 90,
            "angle": angle, "angleVariance": 22, "positionVarianceX": 30, "mode": "gravity", "gravityY": -30,
            "speed": 110, "speedVariance": 35, "texture": "fx_star.png", "blend": "additive",
            "positionType": "relative",
        }

    # Pause backdrop: soft motes rising from the bottom edge.
    fx["pause bottom.plist"] = {
        "duration": -1, "maxParticles": 70, "emissionRate": 22, "life": 2.6, "lifeVariance": 0.6,
        "startSize": 70, "startSizeVariance": 25, "endSize": 12,
        "startColor": (0.55, 0.85, 1.0, 0.55), "startColorVariance": (0.1, 0.1, 0.0, 0.15),
        "endColor": (0.7, 0.6, 1.0, 0.0), "angle": 90, "angleVariance": 12,
        "positionVarianceX": 480, "mode": "gravity", "gravityX": 0, "gravityY": 15,
        "speed": 170, "speedVariance": 60, "texture": "fx_glow.png", "blend": "additive",
        "positionType": "relative",
    }

    # Main-menu backdrops behind the buttons.
    fx["behind play button 3.plist"] = {
        "duration": -1, "maxParticles": 90, "emissionRate": 40, "life": 2.0, "lifeVariance": 0.4,
        "startSize": 90, "startSizeVariance": 30, "endSize": 20,
        "startColor": (1.0, 0.75, 0.3, 0.8), "startColorVariance": (0.0, 0.15, 0.2, 0.1),
        "endColor": (1.0, 0.35, 0.6, 0.0), "angle": 0, "angleVariance": 180, "mode": "radius",
        "startRadius": 40, "startRadiusVariance": 20, "endRadius": 320, "endRadiusVariance": 40,
        "rotatePerSecond": 45, "rotatePerSecondVariance": 10, "texture": "fx_glow.png", "blend": "additive",
        "positionType": "relative",
    }
    fx["behind ball.plist"] = _orbit((0.45, 0.8, 1.0, 0.9), 190, texture="fx_glow.png", rate=24, size=60, turn=70)
    fx["behind board.plist"] = {
        "duration": -1, "maxParticles": 60, "emissionRate": 26, "life": 1.6, "lifeVariance": 0.4,
        "startSize": 70, "startSizeVariance": 20, "endSize": 10,
        "startColor": (1.0, 0.6, 0.2, 0.85), "startColorVariance": (0.0, 0.2, 0.1, 0.1),
        "endColor": (1.0, 0.15, 0.05, 0.0), "angle": 90, "angleVariance": 15,
        "positionVarianceX": 160, "positionVarianceY": 20, "mode": "gravity", "gravityY": 60,
        "speed": 140, "speedVariance": 40, "texture": "fx_glow.png", "blend": "additive",
        "positionType": "relative",
    }
    fx["behind shop.plist"] = {
        "duration": -1, "maxParticles": 40, "emissionRate": 16, "life": 2.2, "lifeVariance": 0.5,
        "startSize": 40, "startSizeVariance": 14, "endSize": 6,
        "startColor": (0.7, 1.0, 0.45, 0.95), "startColorVariance": (0.3, 0.0, 0.2, 0.0),
        "endColor": (1.0, 0.85, 0.3, 0.0), "startSpinVariance": 90, "endSpin": 180,
        "angle": 90, "angleVariance": 30, "positionVarianceX": 150, "positionVarianceY": 60,
        "mode": "gravity", "gravityY": 25, "speed": 60, "speedVariance": 25,
        "texture": "fx_star.png", "blend": "additive", "positionType": "relative",
    }

    # Equipment scene: leaves drifting up from the bottom corners towards the middle.
    for side, angle in (("left", 65), ("right", 115)):
        fx[f"ball board leaves {side}.plist"] = {
            "duration": -1, "maxParticles": 20, "emissionRate": 4, "life": 4.0, "lifeVariance": 1.0,
            "startSize": 46, "startSizeVariance": 14, "endSize": 40,
            "startColor": (0.45, 0.8, 0.25, 1.0), "startColorVariance": (0.25, 0.15, 0.1, 0.0),
            "endColor": (0.85, 0.65, 0.15, 0.0), "endColorVariance": (0.1, 0.1, 0.05, 0.0),
            "startSpinVariance": 180, "endSpin": 360, "endSpinVariance": 270,
            "angle": angle, "angleVariance": 15, "positionVarianceX": 120, "positionVarianceY": 30,
            "mode": "gravity", "gravityX": 0, "gravityY": -25, "speed": 130, "speedVariance": 40,
            "tangentialAcceleration": 0, "tangentialAccelerationVariance": 30,
            "texture": "fx_leaf.png", "blend": "normal", "positionType": "relative",
        }

    # Shop and equipment purchase: stars and sparks thrown up and falling back.
    fx["power up buy.plist"] = _burst(
        "fx_star.png", (1.0, 0.9, 0.4, 1.0), (0.0, 0.1, 0.3, 0.0), speed=520, life=1.1, count=60,
        size=50, end_size=10, gravity=-600, spin=360, duration=0.3, emissionRate=240)
    return fx


def register(reg):
    for name, draw in TEXTURES.items():
        reg.image(name, draw)
    for name, settings in sorted(_effects().items()):
        reg.particle(name, particle_xml(settings))
