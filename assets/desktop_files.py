#!/usr/bin/python3
"""Writes what a Linux desktop needs to list and launch the game, into an output folder:

  icons/hicolor/NxN/apps/org.zorvane.Zorvane.png   the app icon in the hicolor sizes, painted from the
                                                   game's own board, ball and exhaust art
  org.zorvane.Zorvane.desktop                      the menu entry
  org.zorvane.Zorvane.metainfo.xml                 the AppStream description, with screenshots
  zorvane.6                                        the man page, made from the binary's --help text

Usage: desktop_files.py --out DIR --help-text FILE --version X.Y.Z
Output is deterministic: the same inputs give the same bytes.
"""
import argparse
import math
import os
import re
import sys

from PIL import Image, ImageDraw, ImageFilter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from zgen import objects, outlines

APP_ID = "org.zorvane.Zorvane"
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256, 512)
SUMMARY = "Steer a jet-powered board that carries a bouncing ball up an endless course"
HOMEPAGE = "https://zorvane.org"
SCREENSHOTS = [
    ("docs/pictures/menu.png", "The main menu"),
    ("docs/pictures/play-night-city.png", "Climbing through the night city"),
    ("docs/pictures/shop.png", "The power-up shop"),
    ("docs/pictures/equipment.png", "Choosing a board"),
]


def _vertical_gradient(size, top, bottom):
    w, h = size
    grad = Image.new("RGBA", (1, h))
    for y in range(h):
        t = y / max(1, h - 1)
        grad.putpixel((0, y), tuple(int(round(a + (b - a) * t)) for a, b in zip(top, bottom)))
    return grad.resize((w, h))


def _flame(size):
    """A soft exhaust flame pointing down, white-hot at the nozzle."""
    w, h = size
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for i, (col, k) in enumerate([((255, 120, 30, 200), 1.0), ((255, 200, 60, 230), 0.7),
                                  ((255, 250, 220, 255), 0.4)]):
        half = w * 0.5 * k
        d.polygon([(w / 2 - half, 0), (w / 2 + half, 0), (w / 2, h * k)], fill=col)
    return img.filter(ImageFilter.GaussianBlur(w * 0.06))


def paint_icon(px=1024):
    """The master icon: a rounded sky tile, the board low with two flames and the ball above it."""
    tile = Image.new("RGBA", (px, px), (0, 0, 0, 0))
    sky = _vertical_gradient((px, px), (40, 86, 190, 255), (120, 205, 255, 255))
    mask = Image.new("L", (px, px), 0)
    margin = int(px * 0.06)
    ImageDraw.Draw(mask).rounded_rectangle((margin, margin, px - margin, px - margin), radius=px * 0.18,
                                           fill=255)
    tile.paste(sky, (0, 0), mask)
    # a few stars of sparkle, fixed places
    d = ImageDraw.Draw(tile)
    for fx, fy, r in ((0.22, 0.2, 0.012), (0.78, 0.16, 0.016), (0.84, 0.42, 0.01), (0.16, 0.5, 0.01)):
        cx, cy, rr = fx * px, fy * px, r * px
        d.ellipse((cx - rr, cy - rr, cx + rr, cy + rr), fill=(255, 255, 255, 220))

    board = objects.paint_board(outlines.board_body(1, 60), 1.0)
    bw = int(px * 0.74)
    board = board.resize((bw, int(board.height * bw / board.width)), Image.LANCZOS)
    bx, by = (px - bw) // 2, int(px * 0.56)
    flame = _flame((int(px * 0.14), int(px * 0.24)))
    for fx in (0.3, 0.7):
        tile.alpha_composite(flame, (int(bx + bw * fx - flame.width / 2), by + board.height - int(px * 0.02)))
    tile.alpha_composite(board, (bx, by))

    ball = objects.paint_ball(1, 1.0)
    bs = int(px * 0.36)
    ball = ball.resize((bs, bs), Image.LANCZOS)
    shadow = Image.new("RGBA", (px, px), (0, 0, 0, 0))
    ImageDraw.Draw(shadow).ellipse((px / 2 - bs * 0.35, by - px * 0.015, px / 2 + bs * 0.35, by + px * 0.03),
                                   fill=(0, 0, 40, 90))
    tile.alpha_composite(shadow.filter(ImageFilter.GaussianBlur(px * 0.01)))
    tile.alpha_composite(ball, ((px - bs) // 2, by - bs - int(px * 0.06)))
    # keep the tile's rounded edge clean
    out = Image.new("RGBA", (px, px), (0, 0, 0, 0))
    out.paste(tile, (0, 0), mask)
    return out


def write_icons(out):
    master = paint_icon()
    for size in ICON_SIZES:
        folder = os.path.join(out, "icons", "hicolor", f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        master.resize((size, size), Image.LANCZOS).save(os.path.join(folder, APP_ID + ".png"),
                                                        format="PNG", optimize=False, compress_level=9)


def desktop_entry():
    return "\n".join([
        "[Desktop Entry]",
        "Type=Application",
        "Name=Zorvane",
        "GenericName=Arcade Game",
        f"Comment={SUMMARY}",
        "Exec=zorvane",
        f"Icon={APP_ID}",
        "Terminal=false",
        "Categories=Game;ArcadeGame;",
        "Keywords=arcade;jet;ball;board;climb;",
        "StartupNotify=true",
        f"StartupWMClass={APP_ID}",
        "",
    ])


def metainfo(version, date):
    shots = []
    for i, (path, caption) in enumerate(SCREENSHOTS):
        kind = ' type="default"' if i == 0 else ""
        shots += [f"    <screenshot{kind}>",
                  f"      <caption>{caption}</caption>",
                  f"      <image>{HOMEPAGE}/{path}</image>",
                  "    </screenshot>"]
    return "\n".join([
        '<?xml version="1.0" encoding="UTF-8"?>',
        "<component type=\"desktop-application\">",
        f"  <id>{APP_ID}</id>",
        "  <metadata_license>CC0-1.0</metadata_license>",
        "  <project_license>MIT</project_license>",
        "  <name>Zorvane</name>",
        f"  <summary>{SUMMARY}</summary>",
        "  <developer id=\"org.zorvane\">",
        "    <name>The Zorvane team</name>",
        "  </developer>",
        "  <description>",
        "    <p>Zorvane is an arcade game. You steer a jet-powered board that carries a bouncing ball up an",
        "    endless course of themed worlds: fire the left or the right exhaust to push the board sideways,",
        "    fire both to climb faster, and keep the ball from falling or breaking on deadly hurdles.</p>",
        "    <p>Collect coin bags and suitcases, fly through rings, chain hits on magic walls for rewards,",
        "    and use the magnet and the speed boost. Spend what you earn on new balls, boards and power-up",
        "    packs. Plays with a mouse, a keyboard or a gamepad.</p>",
        "  </description>",
        f"  <launchable type=\"desktop-id\">{APP_ID}.desktop</launchable>",
        f"  <url type=\"homepage\">{HOMEPAGE}</url>",
        "  <screenshots>",
        *shots,
        "  </screenshots>",
        "  <content_rating type=\"oars-1.1\">",
        "    <content_attribute id=\"violence-cartoon\">none</content_attribute>",
        "  </content_rating>",
        "  <supports>",
        "    <control>pointing</control>",
        "    <control>keyboard</control>",
        "    <control>gamepad</control>",
        "  </supports>",
        "  <releases>",
        f"    <release version=\"{version}\" date=\"{date}\"/>",
        "  </releases>",
        "</component>",
        "",
    ])


def _roff(text):
    text = text.replace("\\", "\\\\").replace("-", "\\-")
    return "\\&" + text if text.startswith((".", "'")) else text


def man_page(help_text, version, date):
    """Turns the --help text into a man page: the first line is the usage, option lines start with
    two spaces and a dash, deeper-indented lines continue the option above."""
    lines = help_text.rstrip("\n").split("\n")
    out = [f'.TH ZORVANE 6 "{date}" "zorvane {version}" "Games"',
           ".SH NAME", "zorvane \\- " + _roff(SUMMARY.lower()),
           ".SH SYNOPSIS", ".B zorvane", "[\\fIoptions\\fR]",
           ".SH DESCRIPTION",
           _roff("Hold the left or the right half of the screen (or the Left and Right keys) to fire that "
                 "side's exhaust; hold both to climb. Escape or Backspace is the back key."),
           ".SH OPTIONS"]
    option = re.compile(r"^  (--?\S+(?: \S+)?)\s{2,}(.*)$")
    other = []
    for line in lines[1:]:
        m = option.match(line)
        indent = len(line) - len(line.lstrip(" "))
        if m:
            out += [".TP", "\\fB" + _roff(m.group(1)) + "\\fR", _roff(m.group(2).strip())]
        elif indent > 4 and out[-1] != ".SH OPTIONS":
            # deeper lines under an option (its examples and the note after them) each keep a line of
            # their own, as in --help
            out.append(".br")
            out.append(_roff(line.strip()))
        elif line.strip():
            other.append(line.strip())
    if other:
        out += [".SH NOTES"] + [_roff(t) for t in other]
    out += [".SH FILES", ".TP", "\\fI$XDG_DATA_HOME/zorvane/settings.db\\fR",
            _roff("coins, stock, bought equipment, sound switches and the best score (by default under "
                  "~/.local/share/zorvane)."), ""]
    return "\n".join(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", required=True)
    ap.add_argument("--help-text", required=True, help="file holding the binary's --help output")
    ap.add_argument("--version", required=True)
    ap.add_argument("--date", default="2026-12-24", help="release date for the metainfo and man page")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    write_icons(args.out)
    with open(os.path.join(args.out, APP_ID + ".desktop"), "w", encoding="utf-8") as f:
        f.write(desktop_entry())
    with open(os.path.join(args.out, APP_ID + ".metainfo.xml"), "w", encoding="utf-8") as f:
        f.write(metainfo(args.version, args.date))
    with open(args.help_text, encoding="utf-8") as f:
        help_text = f.read()
    with open(os.path.join(args.out, "zorvane.6"), "w", encoding="utf-8") as f:
        f.write(man_page(help_text, args.version, args.date))
    print(f"desktop files: written to {args.out}")


if __name__ == "__main__":
    main()
