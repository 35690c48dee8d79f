#!/usr/bin/python3
"""Draws one PNG that shows every generated picture and every sheet frame, labelled, for a quick look.

Reads the manifest of a generated asset folder; shows one bucket (High by default) plus the sheets
that have no bucket, grouped by sheet. Frames are cut out of their sheet with their trim restored.
"""
import argparse
import json
import os
import plistlib
import sys

from PIL import Image, ImageDraw, ImageFont

CELL = 176
THUMB = 150
COLS = 14
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
BUCKETS = ("High", "Medium", "Small")


def checker(w, h, step=12):
    img = Image.new("RGBA", (w, h), (205, 205, 205, 255))
    d = ImageDraw.Draw(img)
    for y in range(0, h, step):
        for x in range((y // step) % 2 * step, w, 2 * step):
            d.rectangle((x, y, x + step - 1, y + step - 1), fill=(235, 235, 235, 255))
    return img


def frames_of(folder, sheet_name):
    with open(os.path.join(folder, sheet_name), "rb") as f:
        doc = plistlib.load(f)
    picture = Image.open(os.path.join(folder, doc.get("picture", sheet_name[:-6] + ".png"))).convert("RGBA")
    out = []
    for name, fr in sorted(doc["frames"].items()):
        x, y, w, h = fr["x"], fr["y"], fr["width"], fr["height"]
        crop = picture.crop((x, y, x + w, y + h))
        if fr.get("rotated"):
            crop = crop.transpose(Image.ROTATE_90)
        ow, oh = fr.get("originalWidth", w), fr.get("originalHeight", h)
        full = Image.new("RGBA", (ow, oh), (0, 0, 0, 0))
        full.paste(crop, (fr.get("trimLeft", 0), fr.get("trimTop", 0)))
        out.append((name, full))
    return out


def label_lines(text, font, width):
    lines, cur = [], ""
    for ch in text:
        if font.getlength(cur + ch) > width:
            lines.append(cur)
            cur = ch
        else:
            cur += ch
    lines.append(cur)
    return lines[:2]


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--assets", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--bucket", default="High", choices=BUCKETS)
    args = ap.parse_args()
    with open(os.path.join(args.assets, "manifest.json")) as f:
        manifest = json.load(f)
    others = [b for b in BUCKETS if b != args.bucket]

    def wanted(name):
        return not any(f"_{b}." in name or f"_{b}_" in name or name.endswith(f"_{b}") for b in others)

    groups = []
    pics = [p for p in manifest.get("pictures", []) if wanted(p)]
    if pics:
        items = []
        for p in pics:
            try:
                items.append((p, Image.open(os.path.join(args.assets, p)).convert("RGBA")))
            except OSError as e:
                print(f"contact-sheet: cannot read {p}: {e}", file=sys.stderr)
        groups.append((f"pictures ({args.bucket} bucket)", items))
    for sheet in sorted(manifest.get("sheets", {})):
        if not wanted(sheet):
            continue
        try:
            items = frames_of(args.assets, sheet)
        except (OSError, KeyError, plistlib.InvalidFileException) as e:
            print(f"contact-sheet: cannot read {sheet}: {e}", file=sys.stderr)
            continue
        groups.append((f"{sheet}  ({len(items)} frames)", items))

    small = ImageFont.truetype(FONT, 11)
    head = ImageFont.truetype(BOLD, 18)
    rows = sum(1 + (len(items) + COLS - 1) // COLS for _, items in groups)
    width = COLS * CELL + 20
    height = sum(34 + ((len(items) + COLS - 1) // COLS) * (CELL + 24) for _, items in groups) + 60
    sheet = Image.new("RGBA", (width, max(height, 100)), (46, 52, 64, 255))
    d = ImageDraw.Draw(sheet)
    d.text((10, 10), f"{args.assets}: {sum(len(i) for _, i in groups)} pictures and frames", font=head,
           fill=(255, 255, 255))
    y = 50
    tile = checker(THUMB, THUMB)
    for title, items in groups:
        d.text((10, y), title, font=head, fill=(255, 214, 110))
        y += 34
        for i, (name, img) in enumerate(items):
            cx, cy = 10 + (i % COLS) * CELL, y + (i // COLS) * (CELL + 24)
            sheet.paste(tile, (cx, cy))
            t = img.copy()
            t.thumbnail((THUMB, THUMB), Image.LANCZOS)
            sheet.alpha_composite(t, (cx + (THUMB - t.width) // 2, cy + (THUMB - t.height) // 2))
            for k, line in enumerate(label_lines(f"{name} {img.width}x{img.height}", small, CELL - 8)):
                d.text((cx, cy + THUMB + 3 + k * 13), line, font=small, fill=(230, 230, 230))
        y += ((len(items) + COLS - 1) // COLS) * (CELL + 24)
    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    sheet.convert("RGB").save(args.out, optimize=False)
    print(f"contact-sheet: {rows} rows -> {args.out}")


if __name__ == "__main__":
    main()
