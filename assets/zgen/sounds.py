"""Sound effects, engine loops and music, synthesised with numpy and encoded to MP3 with lame.

Everything is mono 44.1 kHz. Loops are built circular: noise is shaped in the frequency domain of the
whole buffer, tones have a whole number of periods in it, and note tails that run past the end are
folded back onto the start, so the last sample leads straight into the first. lame writes its gapless
header (encoder delay and padding) because it encodes to a real file, so a gapless decoder gives back
exactly the samples made here. Output is deterministic: fixed seeds, and lame is deterministic.
"""
import concurrent.futures
import os
import shutil
import subprocess
import tempfile
import wave

import numpy as np

RATE = 44100
PEAK = 0.85  # headroom for the codec's overshoot

# --- building blocks ---------------------------------------------------------------------------


def seconds(n):
    return int(round(n * RATE))


def t_axis(n):
    return np.arange(n) / RATE


def env_ad(n, attack, decay_tau):
    """Quick attack, exponential decay (time constants in seconds)."""
    t = t_axis(n)
    a = np.clip(t / max(attack, 1e-4), 0, 1)
    return a * np.exp(-t / decay_tau)


def env_adsr(n, attack=0.005, decay=0.08, sustain=0.6, release=0.06):
    """Envelope of a held note of n samples followed by its release tail (returned length n + release)."""
    r = seconds(release)
    t = t_axis(n)
    e = np.minimum(1.0, t / attack) if attack > 0 else np.ones(n)
    e = e * (sustain + (1 - sustain) * np.exp(-np.maximum(t - attack, 0) / decay))
    tail = e[-1] * np.exp(-t_axis(r) / (release / 4))
    return np.concatenate([e, tail])


def fade_out(x, tail):
    n = min(len(x), seconds(tail))
    x[-n:] *= np.linspace(1, 0, n) ** 2
    return x


def sine(freq, n, phase=0.0):
    """freq may be a number or a per-sample array (Hz)."""
    f = np.broadcast_to(np.asarray(freq, float), (n,))
    return np.sin(2 * np.pi * np.cumsum(f) / RATE + phase)


def pulse(freq, n, duty=0.5, harmonics=14):
    """Band-limited pulse wave built from its harmonics (no DC)."""
    f = np.broadcast_to(np.asarray(freq, float), (n,))
    ph = 2 * np.pi * np.cumsum(f) / RATE
    top = min(harmonics, int((RATE / 2) / max(float(np.max(f)), 1.0)))
    out = np.zeros(n)
    for k in range(1, max(top, 1) + 1):
        out += (2 / (k * np.pi)) * np.sin(k * np.pi * duty) * np.cos(k * (ph - np.pi * duty))
    return out * 1.2


def triangle(freq, n, harmonics=9):
    f = np.broadcast_to(np.asarray(freq, float), (n,))
    ph = 2 * np.pi * np.cumsum(f) / RATE
    out = np.zeros(n)
    for i, k in enumerate(range(1, 2 * harmonics, 2)):
        if k * float(np.max(f)) >= RATE / 2:
            break
        out += ((-1) ** i) * np.sin(k * ph) / (k * k)
    return out * (8 / np.pi ** 2)


def shaped_noise(n, shape, rng):
    """Circular noise of n samples with spectrum magnitude shape(freqs); loops without a seam."""
    freqs = np.fft.rfftfreq(n, 1 / RATE)
    spectrum = (rng.standard_normal(len(freqs)) + 1j * rng.standard_normal(len(freqs))) * shape(freqs)
    spectrum[0] = 0
    x = np.fft.irfft(spectrum, n)
    return x / (np.max(np.abs(x)) + 1e-12)


def band(lo, hi, soft=1.5):
    """Smooth band-pass magnitude between lo and hi Hz."""
    def shape(f):
        f = np.maximum(f, 1e-3)
        return 1 / (1 + (lo / f) ** (2 * soft)) / (1 + (f / hi) ** (2 * soft))
    return shape


def lowpass(x, cutoff, order=2):
    """Zero-phase circular low-pass through the FFT (also keeps loops seamless)."""
    spectrum = np.fft.rfft(x)
    f = np.fft.rfftfreq(len(x), 1 / RATE)
    spectrum /= np.sqrt(1 + (f / cutoff) ** (2 * order))
    return np.fft.irfft(spectrum, len(x))


def highpass(x, cutoff, order=2):
    spectrum = np.fft.rfft(x)
    f = np.maximum(np.fft.rfftfreq(len(x), 1 / RATE), 1e-3)
    spectrum /= np.sqrt(1 + (cutoff / f) ** (2 * order))
    return np.fft.irfft(spectrum, len(x))


def normalise(x, peak=PEAK):
    x = x - np.mean(x)
    m = np.max(np.abs(x))
    return x * (peak / m) if m > 0 else x


def mix_at(buf, sig, start, wrap):
    """Adds sig into buf at start; with wrap the part past the end lands on the start."""
    n = len(buf)
    if wrap:
        start %= n
        while len(sig):
            take = min(n - start, len(sig))
            buf[start:start + take] += sig[:take]
            sig, start = sig[take:], 0
    else:
        end = min(n, start + len(sig))
        if start < n:
            buf[start:end] += sig[:end - start]


def note_hz(midi):
    return 440.0 * 2 ** ((midi - 69) / 12)


def tone(midi, dur, wave="pulse", duty=0.5, gain=1.0, attack=0.005, decay=0.08, sustain=0.6, release=0.06,
         vibrato=0.0):
    n = seconds(dur)
    e = env_adsr(n, attack, decay, sustain, release)
    m = len(e)
    f = note_hz(midi)
    if vibrato:
        t = t_axis(m)
        f = f * (1 + vibrato * np.sin(2 * np.pi * 5.5 * t) * np.clip((t - 0.15) / 0.2, 0, 1))
    if wave == "pulse":
        w = pulse(f, m, duty)
    elif wave == "triangle":
        w = triangle(f, m)
    else:
        w = sine(f, m)
    return w * e * gain


# --- drums -------------------------------------------------------------------------------------


def kick(rng, gain=1.0):
    n = seconds(0.3)
    t = t_axis(n)
    f = 45 + 110 * np.exp(-t / 0.03)
    click = rng.standard_normal(n) * np.exp(-t / 0.003) * 0.3
    return (sine(f, n) * np.exp(-t / 0.12) + click) * gain


def snare(rng, gain=1.0):
    n = seconds(0.22)
    t = t_axis(n)
    noise = highpass(rng.standard_normal(n), 1200) * np.exp(-t / 0.06)
    body = sine(190 * (1 + 0.3 * np.exp(-t / 0.01)), n) * np.exp(-t / 0.04)
    return (noise * 0.45 + body * 0.6) * gain


def hihat(rng, gain=1.0, open_=False):
    n = seconds(0.25 if open_ else 0.06)
    t = t_axis(n)
    noise = highpass(rng.standard_normal(n), 7000, order=3)
    return noise * np.exp(-t / (0.08 if open_ else 0.015)) * 0.35 * gain


# --- music -------------------------------------------------------------------------------------

MAJOR = [0, 2, 4, 5, 7, 9, 11]
MINOR = [0, 2, 3, 5, 7, 8, 10]

# Rhythms of one bar of a melody, in sixteenth steps: (start, length).
RHYTHMS = [
    [(0, 4), (4, 2), (6, 2), (8, 4), (12, 4)],
    [(0, 2), (2, 2), (4, 4), (8, 2), (10, 2), (12, 4)],
    [(0, 6), (6, 2), (8, 8)],
    [(0, 4), (4, 4), (8, 2), (10, 2), (12, 2), (14, 2)],
    [(0, 3), (3, 3), (6, 2), (8, 6), (14, 2)],
]
CADENCE = [(0, 4), (4, 4), (8, 8)]


class Song:
    """A loop of bars over a chord progression: melody, arpeggio, bass and drums."""

    def __init__(self, bpm, key, scale, chords, seed, style):
        self.step = seconds(60.0 / bpm / 4)         # one sixteenth, whole samples
        self.key, self.scale, self.chords = key, scale, chords
        self.rng = np.random.default_rng(seed)
        self.style = style
        self.bars = len(chords)
        self.n = self.step * 16 * self.bars
        self.parts = {name: np.zeros(self.n) for name in ("lead", "arp", "bass", "drums")}
        # A few takes of each drum, reused like a sampler's kit (and quick to make).
        self.kit = {
            "kick": [kick(self.rng) for _ in range(2)],
            "snare": [snare(self.rng) for _ in range(3)],
            "hat": [hihat(self.rng) for _ in range(3)],
            "open": [hihat(self.rng, open_=True)],
        }

    def pitch(self, degree, octave):
        """MIDI note of a scale degree (any integer) in an octave above the key's C."""
        o, d = divmod(degree, 7)
        return self.key + 12 * (octave + o) + self.scale[d]

    def chord_tones(self, bar):
        root = self.chords[bar % self.bars]
        return [root, root + 2, root + 4]

    def add(self, part, sig, step):
        mix_at(self.parts[part], sig, step * self.step, wrap=True)

    def dur(self, steps):
        return steps * self.step / RATE

    def motif(self, bars):
        """A melodic contour: rhythm and step sizes for `bars` bars, realised later against chords."""
        rhythm, moves = [], []
        for b in range(bars):
            pattern = RHYTHMS[int(self.rng.integers(len(RHYTHMS)))]
            rhythm.append(pattern)
            moves.append([int(self.rng.choice([-2, -1, -1, 1, 1, 2, 3, -3])) for _ in pattern])
        return rhythm, moves

    def melody(self, first_bar, motif, base, octave, cadence=False):
        rhythm, moves = motif
        degree = base
        for b, (pattern, steps) in enumerate(zip(rhythm, moves)):
            bar = first_bar + b
            last = cadence and b == len(rhythm) - 1
            if last:
                pattern, steps = CADENCE, [0, -1, 0]
            tones = self.chord_tones(bar)
            for i, ((start, length), move) in enumerate(zip(pattern, steps)):
                previous = degree
                # Moves that would leave the range turn back instead.
                degree += move if base - 3 <= degree + move <= base + 7 else -move
                if start % 8 == 0 or last:
                    # Strong beats land on the nearest chord tone, moving on from the last note if they can.
                    cands = [t + 7 * k for t in tones for k in (-1, 0, 1, 2)]
                    degree = min(cands, key=lambda c: (c == previous, abs(c - degree), c))
                degree = int(np.clip(degree, base - 3, base + 7))
                if last and i == len(pattern) - 1:
                    degree = min([t + 7 * k for t in tones[:1] for k in (0, 1)], key=lambda c: abs(c - degree))
                midi = self.pitch(degree, octave)
                self.add("lead", tone(midi, self.dur(length) * 0.92, "pulse", self.style["duty"], 1.0,
                                      decay=0.12, sustain=0.55, release=0.08,
                                      vibrato=0.006 if length >= 6 else 0.0), bar * 16 + start)

    def arpeggio(self, bar, octave, every=2, duty=0.125, gain=0.5):
        tones = self.chord_tones(bar)
        order = tones + [tones[0] + 7, tones[2], tones[1]]
        for i, s in enumerate(range(0, 16, every)):
            midi = self.pitch(order[i % len(order)], octave)
            self.add("arp", tone(midi, self.dur(every) * 0.7, "pulse", duty, gain, decay=0.05, sustain=0.3,
                                 release=0.03), bar * 16 + s)

    def pad(self, bar, octave, gain=0.35):
        for d in self.chord_tones(bar):
            self.add("arp", tone(self.pitch(d, octave), self.dur(16) * 0.98, "triangle", gain=gain,
                                 attack=0.15, decay=0.5, sustain=0.8, release=0.25), bar * 16)

    def bassline(self, bar, octave, pattern):
        root = self.chords[bar % self.bars]
        for start, length, interval in pattern:
            midi = self.pitch(root + interval, octave)
            self.add("bass", tone(midi, self.dur(length) * 0.85, "triangle", gain=1.0, decay=0.2,
                                  sustain=0.7, release=0.04), bar * 16 + start)

    def drum_bar(self, bar, pattern, fill=False):
        def hit(kind, gain, step):
            takes = self.kit[kind]
            self.add("drums", takes[int(self.rng.integers(len(takes)))] * gain, bar * 16 + step)

        for s in range(16):
            if pattern["kick"][s] == "x":
                hit("kick", 1.0, s)
            fill_hit = fill and s in (12, 14, 15)
            if pattern["snare"][s] == "x" or fill_hit:
                hit("snare", 0.8 if fill_hit else 1.0, s)
            if pattern["hat"][s] == "x":
                hit("hat", 1.0 if s % 4 == 0 else 0.6, s)
            elif pattern["hat"][s] == "o":
                hit("open", 0.8, s)

    def render(self, levels, echo=0.0):
        lead = self.parts["lead"]
        if echo:
            # A circular dotted-eighth echo: the roll keeps the loop seamless.
            lead = lead + echo * np.roll(lead, self.step * 3) + echo * echo * np.roll(lead, self.step * 6)
        out = (levels["lead"] * lead + levels["arp"] * self.parts["arp"] + levels["bass"] * self.parts["bass"]
               + levels["drums"] * self.parts["drums"])
        return normalise(out, 0.8)


def _arrange(song, lead_octave, arp_octave, bass_octave, bass_pattern, drums, pad=False, arp_every=2,
             drums_from=0):
    # Sixteen bars: two eight-bar halves of the form A B A C (two bars each, C ending on the root);
    # the second half sings the same motifs a third higher.
    a, b, c = song.motif(2), song.motif(2), song.motif(2)
    for half in (0, 8):
        lift = 2 if half else 0
        for first, motif, base, cadence in ((0, a, 2, False), (2, b, 4, False), (4, a, 2, False),
                                            (6, c, 0, True)):
            song.melody(half + first, motif, base + lift, lead_octave, cadence=cadence)
    for bar in range(song.bars):
        if pad:
            song.pad(bar, arp_octave)
        else:
            song.arpeggio(bar, arp_octave, every=arp_every)
        song.bassline(bar, bass_octave, bass_pattern)
        if bar >= drums_from:
            song.drum_bar(bar, drums, fill=(bar % 8 == 7))


BASS_WALK = [(0, 4, 0), (4, 4, 4), (8, 4, 0), (12, 4, 7)]
BASS_EIGHTHS = [(s, 2, 7 if s in (6, 14) else 0) for s in range(0, 16, 2)]
BASS_DRIVE = [(0, 3, 0), (3, 3, 0), (6, 2, 7), (8, 3, 0), (11, 3, 0), (14, 2, 4)]

DRUMS_LIGHT = {"kick": "x.......x.......", "snare": "....x.......x...", "hat": "..x...x...x...x."}
DRUMS_POP = {"kick": "x.......x.x.....", "snare": "....x.......x...", "hat": "x.x.x.x.x.x.x.x."}
DRUMS_DRIVE = {"kick": "x..x..x.x..x..x.", "snare": "....x.......x...", "hat": "xxxoxxxxxxxoxxxx"}
DRUMS_FAST = {"kick": "x.x...x.x.x...x.", "snare": "....x..x....x...", "hat": "x.xox.x.x.xox.x."}

LEVELS = {"lead": 0.30, "arp": 0.12, "bass": 0.34, "drums": 0.34}


def music_menu():
    # Relaxed, C major, I-vi-IV-V.
    s = Song(100, 60, MAJOR, [0, 5, 3, 4] * 4, seed=11, style={"duty": 0.5})
    _arrange(s, 1, 0, -2, BASS_WALK, DRUMS_LIGHT, pad=True)
    return s.render(dict(LEVELS, arp=0.22, drums=0.22), echo=0.3)


def music_game_1():
    # Bright and bouncy, G major, I-V-vi-IV.
    s = Song(132, 55, MAJOR, [0, 4, 5, 3] * 4, seed=23, style={"duty": 0.25})
    _arrange(s, 1, 1, -1, BASS_EIGHTHS, DRUMS_POP)
    return s.render(LEVELS, echo=0.2)


def music_game_2():
    # Driving, A minor, i-VI-III-VII.
    s = Song(140, 57, MINOR, [0, 5, 2, 6] * 4, seed=37, style={"duty": 0.5})
    _arrange(s, 1, 1, -1, BASS_DRIVE, DRUMS_DRIVE, arp_every=1)
    return s.render(dict(LEVELS, arp=0.09), echo=0.18)


def music_game_3():
    # Urgent, D minor, i-VII-VI-v.
    s = Song(152, 62, MINOR, [0, 6, 5, 4] * 4, seed=41, style={"duty": 0.25})
    _arrange(s, 1, 0, -2, BASS_EIGHTHS, DRUMS_FAST)
    return s.render(LEVELS, echo=0.15)


# --- engine loops ------------------------------------------------------------------------------


def loop_exhaust():
    # Jet idle: a rumble, a hiss and a faint turbine whine, with a slow flutter; 2 s.
    rng = np.random.default_rng(5)
    n = seconds(2.0)
    t = t_axis(n)
    rumble = shaped_noise(n, band(40, 220, 2), rng)
    hiss = shaped_noise(n, band(1500, 6000, 1.5), rng)
    whine = sine(np.full(n, 1760.0), n) * 0.05 + sine(np.full(n, 880.0), n) * 0.04   # whole periods in 2 s
    flutter = 1 + 0.18 * np.sin(2 * np.pi * 6.0 * t) + 0.08 * np.sin(2 * np.pi * 13.5 * t)
    return normalise((rumble * 0.9 + hiss * 0.35) * flutter + whine, 0.8)


def _flaps(n, period, strength, rng):
    out = np.zeros(n)
    t = t_axis(seconds(0.45))
    for k in range(int(round(n / seconds(period)))):
        for offset, gain in ((0.0, 1.0), (0.45, 0.45)):   # down-stroke, then the softer up-stroke
            burst = shaped_noise(len(t), band(120, 900, 1.5), rng)
            shape = (1 - np.exp(-t / 0.03)) * np.exp(-t / 0.09)
            mix_at(out, burst * shape * gain * strength, seconds(k * period + offset * period), wrap=True)
    return out


def loop_hawk(boost):
    rng = np.random.default_rng(17 if boost else 13)
    if boost:
        period, count = 0.6, 4        # the wings beat faster under full thrust
    else:
        period, count = 1.05, 2
    n = seconds(period) * count
    flaps = _flaps(n, period, 1.0, rng)
    wind = shaped_noise(n, band(300, 3000, 1.2), rng) * (0.35 if boost else 0.18)
    if boost:
        wind += shaped_noise(n, band(60, 250, 2), rng) * 0.35
    return normalise(flaps + wind, 0.8)


# --- effects -----------------------------------------------------------------------------------


def sfx_click():
    n = seconds(0.06)
    t = t_axis(n)
    return normalise(sine(1900 * (1 - 0.3 * t / 0.06), n) * np.exp(-t / 0.008)
                     + sine(900, n) * np.exp(-t / 0.015) * 0.4)


def _notes(seq, wave="pulse", duty=0.5, gap=0.0, tail=0.3, **kw):
    """Consecutive notes [(midi, seconds)], each ringing out; returns the mixed buffer."""
    total = sum(d for _, d in seq) + tail
    buf = np.zeros(seconds(total))
    pos = 0.0
    for midi, d in seq:
        if midi is not None:
            mix_at(buf, tone(midi, d - gap, wave, duty, **kw), seconds(pos), wrap=False)
        pos += d
    return buf


def _bell(midi, dur, gain=1.0, ratio=3.5, index=2.0):
    """A small FM bell."""
    n = seconds(dur)
    t = t_axis(n)
    f = note_hz(midi)
    mod = index * np.exp(-t / (dur * 0.3)) * np.sin(2 * np.pi * f * ratio * t)
    return np.sin(2 * np.pi * f * t + mod) * np.exp(-t / (dur * 0.35)) * gain


def sfx_coin():
    buf = np.zeros(seconds(0.4))
    mix_at(buf, tone(83, 0.07, "pulse", 0.25, decay=0.05, sustain=0.4, release=0.03), 0, False)
    mix_at(buf, tone(88, 0.22, "pulse", 0.25, decay=0.08, sustain=0.3, release=0.08), seconds(0.07), False)
    return normalise(fade_out(buf, 0.05))


def sfx_ring():
    n = seconds(0.8)
    t = t_axis(n)
    rng = np.random.default_rng(3)
    whoosh = shaped_noise(n, band(600, 5000), rng) * np.sin(np.pi * np.clip(t / 0.35, 0, 1)) ** 2 * 0.5
    buf = whoosh
    for i, m in enumerate((76, 80, 83, 88)):
        mix_at(buf, _bell(m, 0.45, 0.5), seconds(0.12 + 0.06 * i), False)
    return normalise(fade_out(buf, 0.1))


def sfx_magic_wall():
    rng = np.random.default_rng(9)
    n = seconds(0.8)
    t = t_axis(n)
    boom = sine(70 + 90 * np.exp(-t / 0.05), n) * np.exp(-t / 0.15)
    shimmer = shaped_noise(n, band(3000, 9000), rng) * np.exp(-t / 0.25) * 0.3
    buf = boom + shimmer
    for i, m in enumerate((84, 88, 91, 96, 91, 96)):
        mix_at(buf, tone(m, 0.05, "pulse", 0.125, 0.35, decay=0.03, sustain=0.2, release=0.03),
               seconds(0.03 * i), False)
    return normalise(fade_out(buf, 0.1))


def sfx_level_up():
    seq = [(72, 0.1), (76, 0.1), (79, 0.1), (84, 0.12), (None, 0.06), (79, 0.1), (84, 0.45)]
    lead = _notes(seq, "pulse", 0.25, gap=0.01, tail=0.35, decay=0.1, sustain=0.6, release=0.2, vibrato=0.005)
    bass = _notes([(48, 0.34), (55, 0.25), (60, 0.55)], "triangle", tail=0.35, decay=0.3, sustain=0.7,
                  release=0.2)
    n = max(len(lead), len(bass))
    return normalise(fade_out(np.pad(lead, (0, n - len(lead))) + 0.6 * np.pad(bass, (0, n - len(bass))), 0.2))


def sfx_game_over():
    seq = [(67, 0.22), (66, 0.22), (65, 0.22), (64, 0.7)]
    lead = _notes(seq, "pulse", 0.5, gap=0.02, tail=0.5, decay=0.2, sustain=0.6, release=0.3, vibrato=0.012)
    bass = _notes([(43, 0.44), (41, 0.22), (36, 0.7)], "triangle", tail=0.5, decay=0.4, sustain=0.7, release=0.3)
    n = max(len(lead), len(bass))
    return normalise(fade_out(np.pad(lead, (0, n - len(lead))) + 0.7 * np.pad(bass, (0, n - len(bass))), 0.3))


def sfx_insufficient():
    buf = _notes([(46, 0.14), (None, 0.04), (41, 0.26)], "pulse", 0.5, gap=0.01, tail=0.08, decay=0.3,
                 sustain=0.8, release=0.04)
    return normalise(lowpass(buf, 2500))


def sfx_purchase():
    buf = np.zeros(seconds(1.0))
    for i, m in enumerate((79, 84, 88, 91)):
        mix_at(buf, _bell(m, 0.6, 0.6, ratio=2.0, index=1.5), seconds(0.05 * i), False)
    mix_at(buf, _bell(96, 0.5, 0.4), seconds(0.25), False)
    return normalise(fade_out(buf, 0.15))


def sfx_splash_jingle():
    # A warm four-bell phrase with a soft chord under it, about 2.3 s.
    buf = np.zeros(seconds(2.4))
    for i, (m, at) in enumerate(((72, 0.0), (76, 0.18), (79, 0.36), (84, 0.62))):
        mix_at(buf, _bell(m, 1.6, 0.5, ratio=1.0 if i % 2 else 2.0, index=1.2), seconds(at), False)
    for m in (60, 64, 67):
        mix_at(buf, tone(m, 1.2, "triangle", gain=0.25, attack=0.3, decay=0.6, sustain=0.7, release=0.6),
               seconds(0.55), False)
    return normalise(fade_out(buf, 0.4))


def sfx_restart():
    n = seconds(0.5)
    t = t_axis(n)
    f = 220 * 2 ** (t / 0.5 * 2.5)
    return normalise(fade_out(pulse(f, n, 0.25, 8) * np.exp(-t / 0.35) * np.clip(t / 0.01, 0, 1), 0.08))


def sfx_ball_broken():
    rng = np.random.default_rng(21)
    n = seconds(0.6)
    t = t_axis(n)
    crack = shaped_noise(n, band(800, 8000), rng) * np.exp(-t / 0.05)
    thud = sine(120 * (1 + np.exp(-t / 0.02)), n) * np.exp(-t / 0.06) * 0.6
    glass = sum(np.sin(2 * np.pi * f * t) * np.exp(-t / d) * a
                for f, d, a in ((2637, 0.18, 0.18), (3951, 0.12, 0.14), (5274, 0.09, 0.1), (3320, 0.15, 0.1)))
    tinkles = np.zeros(n)
    for k in range(6):
        at = seconds(0.05 + 0.06 * k + rng.uniform(0, 0.03))
        mix_at(tinkles, _bell(96 + int(rng.integers(0, 8)), 0.12, 0.15), at, False)
    return normalise(fade_out(crack + thud + glass + tinkles, 0.1))


def sfx_bounce():
    n = seconds(0.16)
    t = t_axis(n)
    f = 180 + 260 * np.exp(-t / 0.025)
    return normalise(sine(f, n) * np.exp(-t / 0.05) * np.clip(t / 0.002, 0, 1)
                     + sine(f * 2.01, n) * np.exp(-t / 0.02) * 0.25)


def sfx_power_activate():
    rng = np.random.default_rng(31)
    n = seconds(0.8)
    t = t_axis(n)
    f = 300 * 2 ** (np.clip(t / 0.45, 0, 1) * 2)
    rise = pulse(f, n, 0.5, 10) * np.clip(t / 0.02, 0, 1) * np.exp(-np.maximum(t - 0.45, 0) / 0.1) * 0.5
    sparkle = shaped_noise(n, band(4000, 10000), rng) * np.exp(-np.abs(t - 0.45) / 0.08) * 0.3
    buf = rise + sparkle
    mix_at(buf, _bell(91, 0.35, 0.6), seconds(0.42), False)
    return normalise(fade_out(buf, 0.1))


# name -> (synth, is music)
SOUNDS = {
    "preview.mp3": (sfx_click, False),
    "IconSpawn.mp3": (sfx_coin, False),
    "RingCompletion.mp3": (sfx_ring, False),
    "Magicwall.mp3": (sfx_magic_wall, False),
    "Levelup.mp3": (sfx_level_up, False),
    "Gameover.mp3": (sfx_game_over, False),
    "InSufficientCoins.mp3": (sfx_insufficient, False),
    "OnEquipmentEarned.mp3": (sfx_purchase, False),
    "QuillmothCompletion.mp3": (sfx_splash_jingle, False),
    "RESTART effect.mp3": (sfx_restart, False),
    "ball broken.mp3": (sfx_ball_broken, False),
    "ball silver and coffee.mp3": (sfx_bounce, False),
    "manually power activate in game play.mp3": (sfx_power_activate, False),
    "ExhaustNormal.mp3": (loop_exhaust, False),
    "HawkNormal.mp3": (lambda: loop_hawk(False), False),
    "HawkBoost.mp3": (lambda: loop_hawk(True), False),
    "BackgroundLoop.mp3": (music_menu, True),
    "Game 1-3.mp3": (music_game_1, True),
    "Game 4-7.mp3": (music_game_2, True),
    "Game 8-10.mp3": (music_game_3, True),
}
LOOPS = {"ExhaustNormal.mp3", "HawkNormal.mp3", "HawkBoost.mp3", "BackgroundLoop.mp3", "Game 1-3.mp3",
         "Game 4-7.mp3", "Game 8-10.mp3"}


def pcm16(x):
    return (np.clip(x, -1, 1) * 32767).astype("<i2").tobytes()


def encode(samples, music, work_dir, name):
    """MP3 bytes of mono samples. lame reads a WAV and writes a real file, so that its gapless header
    (encoder delay and padding) is filled in."""
    stem = os.path.join(work_dir, "".join(c if c.isalnum() else "_" for c in name))
    with wave.open(stem + ".wav", "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm16(samples))
    bitrate = "128" if music else "96"
    subprocess.run(["lame", "--quiet", "-m", "m", "-b", bitrate, "--noreplaygain", stem + ".wav", stem + ".mp3"],
                   check=True)
    with open(stem + ".mp3", "rb") as f:
        return f.read()


def _make(name):
    synth, music = SOUNDS[name]
    return synth(), music


def register(reg):
    if shutil.which("lame") is None:
        raise RuntimeError("lame is needed to encode sounds (Debian package lame)")
    names = sorted(SOUNDS)
    os.makedirs(reg.out, exist_ok=True)
    work = tempfile.mkdtemp(prefix=".sounds-", dir=reg.out)
    try:
        # Synthesis is numpy-bound and quick; the encoders run side by side.
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(2, reg.jobs)) as pool:
            futures = {}
            for name in names:
                samples, music = _make(name)
                futures[name] = pool.submit(encode, samples, music, work, name)
            for name in names:
                reg.sound(name, futures[name].result())
    finally:
        shutil.rmtree(work, ignore_errors=True)
