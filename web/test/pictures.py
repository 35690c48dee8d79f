"""Compares two pictures of the same frame (the browser's and the native build's).

Two renderers (Chromium's SwiftShader WebGL and Mesa's llvmpipe) round and filter a little
differently, so a picture matches when almost every pixel is within a small difference per channel
and the average difference is small; a missing picture, a shifted layout or a wrong colour moves
thousands of pixels far off and fails.
"""
from dataclasses import dataclass

import numpy
from PIL import Image

PIXEL_TOLERANCE = 24     # per channel, out of 255
MAX_OFF_FRACTION = 0.02  # share of pixels allowed beyond the tolerance (particles drift a little)
MAX_MEAN = 3.0           # mean absolute difference per channel


@dataclass
class Comparison:
    ok: bool
    size_ok: bool
    off_fraction: float
    mean: float

    def __str__(self):
        if not self.size_ok:
            return "sizes differ"
        return (f"{self.off_fraction * 100:.2f}% of pixels off by more than {PIXEL_TOLERANCE} "
                f"(at most {MAX_OFF_FRACTION * 100:.0f}%), mean difference {self.mean:.2f} (at most {MAX_MEAN})")


def compare(expected_path, actual_path, diff_path=None):
    a = numpy.asarray(Image.open(expected_path).convert("RGB"), dtype=numpy.int16)
    b = numpy.asarray(Image.open(actual_path).convert("RGB"), dtype=numpy.int16)
    if a.shape != b.shape:
        return Comparison(False, False, 1.0, 255.0)
    diff = numpy.abs(a - b)
    per_pixel = diff.max(axis=2)
    off = float((per_pixel > PIXEL_TOLERANCE).mean())
    mean = float(diff.mean())
    if diff_path:
        Image.fromarray(numpy.clip(per_pixel * 4, 0, 255).astype(numpy.uint8)).save(diff_path)
    return Comparison(off <= MAX_OFF_FRACTION and mean <= MAX_MEAN, True, off, mean)
