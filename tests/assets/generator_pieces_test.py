#!/usr/bin/python3
"""The asset generator works through whole tracks and full-screen gradients in pieces to stay small.
Each piecewise step must give exactly the numbers of the same step done on the whole array (the
generated files stay byte for byte the same), at lengths that end inside a piece and inside a
limiter block; and the music mix, which adds each note straight into the mix and the reverb send,
must match mixing each part on its own first."""
import os
import sys
import unittest

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets"))
from zgen import draw, music, synth  # noqa: E402

RATE = synth.RATE


# --- the same steps on whole arrays -------------------------------------------------------------
def whole_lowpass(x, cutoff, order):
    spectrum = np.fft.rfft(x)
    spectrum /= np.sqrt(1 + (np.fft.rfftfreq(len(x), 1 / RATE) / cutoff) ** (2 * order))
    return np.fft.irfft(spectrum, len(x))


def whole_highpass(x, cutoff, order):
    spectrum = np.fft.rfft(x)
    f = np.maximum(np.fft.rfftfreq(len(x), 1 / RATE), 1e-3)
    spectrum /= np.sqrt(1 + (cutoff / f) ** (2 * order))
    return np.fft.irfft(spectrum, len(x))


def whole_k_weight(x):
    w = 2 * np.pi * np.fft.rfftfreq(len(x), 1 / RATE) / RATE
    f0, gain, q = 1681.974450955533, 3.999843853973347, 0.7071752369554196
    k = np.tan(np.pi * f0 / RATE)
    vh = 10 ** (gain / 20)
    vb = vh ** 0.4996667741545416
    a0 = 1 + k / q + k * k
    shelf = synth._biquad_response(
        [(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0],
        [1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0], w)
    f0, q = 38.13547087602444, 0.5003270373238773
    k = np.tan(np.pi * f0 / RATE)
    a0 = 1 + k / q + k * k
    high = synth._biquad_response([1, -2, 1], [1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0], w)
    return np.fft.irfft(np.fft.rfft(x) * np.abs(shelf * high), len(x))


def whole_block_powers(y, circular):
    block, hop = int(0.4 * RATE), int(0.1 * RATE)
    sq = y * y
    if circular:
        sq = np.concatenate([sq, sq[:block]])
        starts = np.arange(0, len(y), hop)
    else:
        starts = np.arange(0, len(y) - block + 1, hop)
    c = np.concatenate([[0.0], np.cumsum(sq)])
    return (c[starts + block] - c[starts]) / block


def whole_limit(x, ceiling, circular, block=32, hold=6):
    n = len(x)
    a = np.abs(np.pad(x, (0, (-n) % block))).reshape(-1, block).max(axis=1)
    need = np.minimum(1.0, ceiling / np.maximum(a, 1e-12))
    mode = "wrap" if circular else "edge"
    g = np.pad(need, hold, mode=mode)
    g = np.min(np.stack([g[i:i + len(need)] for i in range(2 * hold + 1)]), axis=0)
    g = np.pad(g, hold // 2, mode=mode)
    g = np.mean(np.stack([g[i:i + len(need)] for i in range(2 * (hold // 2) + 1)]), axis=0)
    centres = np.arange(len(g)) * block + block / 2
    pos = np.arange(n)
    if circular:
        gain = np.interp(pos, np.concatenate([[centres[-1] - len(g) * block], centres, [centres[0] + len(g) * block]]),
                         np.concatenate([[g[-1]], g, [g[0]]]))
    else:
        gain = np.interp(pos, centres, g)
    return np.clip(x * gain, -ceiling, ceiling)


def whole_gradient(gradient, w, h):
    import math
    a = math.radians(gradient.angle)
    dx, dy = math.cos(a), math.sin(a)
    xs = (np.arange(w, dtype=np.float32) + 0.5) / w - 0.5
    ys = (np.arange(h, dtype=np.float32) + 0.5) / h - 0.5
    t = (xs[None, :] * dx + ys[:, None] * dy) / (abs(dx) + abs(dy)) + 0.5
    return draw.ramp(t, gradient.stops)


class SmallPieces(unittest.TestCase):
    """Pieces far smaller than real ones, so every test crosses many piece edges."""

    def setUp(self):
        self.saved = synth.CHUNK, draw._RAMP_PIXELS
        synth.CHUNK = 1000
        draw._RAMP_PIXELS = 700
        rng = np.random.default_rng(7)
        # Lengths ending inside a piece and inside a 32-sample limiter block, one piece long, one short.
        self.sounds = [rng.standard_normal(n) * 0.6 for n in (20_011, 18_000, 1000, 777)]
        quiet_but_last = rng.standard_normal(5001) * 0.01   # its only peak in the last, partial block
        quiet_but_last[-2] = 0.9
        self.sounds.append(quiet_but_last)

    def tearDown(self):
        synth.CHUNK, draw._RAMP_PIXELS = self.saved

    def test_filters_match_whole_array(self):
        for x in self.sounds:
            with self.subTest(n=len(x)):
                np.testing.assert_array_equal(synth.lowpass(x, 900, 2), whole_lowpass(x, 900, 2))
                np.testing.assert_array_equal(synth.lowpass(x, 28, 1), whole_lowpass(x, 28, 1))
                np.testing.assert_array_equal(synth.highpass(x, 3000, 3), whole_highpass(x, 3000, 3))
                np.testing.assert_array_equal(synth.k_weight(x), whole_k_weight(x))

    def test_loudness_blocks_match_whole_array(self):
        x = np.random.default_rng(3).standard_normal(3 * RATE + 123)
        for circular in (False, True):
            with self.subTest(circular=circular):
                np.testing.assert_array_equal(synth.block_powers(x, circular), whole_block_powers(x, circular))

    def test_limiter_matches_whole_array(self):
        for x in self.sounds:
            for circular in (False, True):
                with self.subTest(n=len(x), circular=circular):
                    np.testing.assert_array_equal(synth.limit(x, 0.5, circular), whole_limit(x, 0.5, circular))

    def test_gradient_matches_whole_picture(self):
        stops = [(0, (255, 0, 0, 255)), (0.4, (10, 200, 30, 128)), (1, (0, 0, 255, 0))]
        for angle in (90, 0, 33):
            for w, h in ((97, 41), (700, 3), (5, 300)):
                with self.subTest(angle=angle, size=(w, h)):
                    g = draw.Gradient(stops, angle)
                    np.testing.assert_array_equal(np.asarray(g.image(w, h)), whole_gradient(g, w, h))


class MusicMix(unittest.TestCase):
    def test_notes_mixed_straight_in_match_parts_mixed_after(self):
        song = music.Song(120, 60, music.MAJOR, seed=1, form=[("a", [0, 4], 0)])
        levels, sends, echo = {"lead": 0.5, "bass": 0.25}, {"lead": 0.4, "drums": 0.2}, 0.3
        song.mix(levels, sends, echo=echo)
        rng = np.random.default_rng(5)
        # Notes whose tails and echoes run past the end of the loop and land on its start.
        notes = [("lead", rng.standard_normal(9000), 28, 0.8), ("bass", rng.standard_normal(5000), 3, 1.0),
                 ("drums", rng.standard_normal(700), 31.5, 0.6), ("lead", rng.standard_normal(300), 0, 1.0)]
        parts = {}
        for part, sig, step, gain in notes:
            song.add(part, sig, step, gain)
            parts.setdefault(part, np.zeros(song.n))
            synth.mix_at(parts[part], sig * gain, int(step * song.step), wrap=True)
        dry, wet = np.zeros(song.n), np.zeros(song.n)
        for name, buf in parts.items():
            if name == "lead":
                buf = buf + echo * np.roll(buf, song.step * 3) + echo * echo * np.roll(buf, song.step * 6)
            dry += levels.get(name, 0.3) * buf
            wet += sends.get(name, 0.0) * levels.get(name, 0.3) * buf
        np.testing.assert_allclose(song.dry, dry, rtol=0, atol=1e-12)
        np.testing.assert_allclose(song.wet, wet, rtol=0, atol=1e-12)


if __name__ == "__main__":
    unittest.main()
