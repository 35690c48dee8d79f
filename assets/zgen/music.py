"""Music: four looping tracks of about a minute and a half, each in sections (intro, verses, chorus,
bridge or breakdown, reprise, turnaround) with its own chords, melodies and instruments.

A track is a Song: a form (sections of bars, each bar one or two chords, optionally transposed),
parts whose notes go at their levels straight into a circular mix and a circular reverb send (tails
past the end land on the start), a circular reverb and a loudness target. The last section turns round into the first, so the loop is heard as one piece.
"""
import numpy as np

from .synth import (RATE, clap, crash, env_adsr, hihat, kick, level, lowpass, mix_at, note_hz, reverb,
                    seconds, shaker, snare, t_axis, tom)

MUSIC_LOUDNESS = -18.0   # LUFS; the effects sit 2 dB above

MAJOR = [0, 2, 4, 5, 7, 9, 11]
MINOR = [0, 2, 3, 5, 7, 8, 10]

# --- instruments -------------------------------------------------------------------------------

_TABLE = 2048
_table_cache = {}


def _table(kind, top):
    """One cycle of a waveform holding harmonics 1..top."""
    key = (kind, top)
    if key not in _table_cache:
        th = 2 * np.pi * np.arange(_TABLE) / _TABLE
        w = np.zeros(_TABLE)
        for k in range(1, top + 1):
            if kind == "saw":
                w += np.sin(k * th) / k
            elif kind == "square" and k % 2:
                w += np.sin(k * th) / k
            elif kind == "pulse25":
                w += (2 / (k * np.pi)) * np.sin(k * np.pi * 0.25) * np.cos(k * (th - np.pi * 0.25))
            elif kind == "pulse12":
                w += (2 / (k * np.pi)) * np.sin(k * np.pi * 0.125) * np.cos(k * (th - np.pi * 0.125))
            elif kind == "organ":
                w += {1: 1.0, 2: 0.55, 3: 0.35, 4: 0.25, 6: 0.12, 8: 0.1}.get(k, 0.0) * np.sin(k * th)
            elif kind == "soft":      # a rounded square: odd harmonics falling fast
                w += (np.sin(k * th) / k ** 2) if k % 2 else 0.0
        _table_cache[key] = np.concatenate([w / (np.max(np.abs(w)) + 1e-12), w[:1] / (np.max(np.abs(w)) + 1e-12)])
    return _table_cache[key]


def osc(kind, freq, n, limit_hz=None, phase=0.0):
    """Wavetable oscillator, band-limited for the highest frequency it plays (cheap for long notes)."""
    f = np.broadcast_to(np.asarray(freq, float), (n,))
    top_hz = limit_hz or RATE / 2 - 1000
    top = max(1, min(40, int(top_hz / (float(np.max(f)) * 1.02))))
    table = _table(kind, top)
    ph = (np.cumsum(f) / RATE + phase) % 1.0 * _TABLE
    i = ph.astype(int)
    frac = ph - i
    return table[i] * (1 - frac) + table[i + 1] * frac


def _vibrato(f, m, depth, rate=5.2, delay=0.18):
    if not depth:
        return f
    t = t_axis(m)
    return f * (1 + depth * np.sin(2 * np.pi * rate * t) * np.clip((t - delay) / 0.25, 0, 1))


def _env(dur, attack, decay, sustain, release):
    return env_adsr(max(1, seconds(dur)), attack, decay, sustain, release)


def play(inst, midi, dur, vib=0.0):
    """One note of an instrument, envelope included (the release rings past dur)."""
    f0 = note_hz(midi)
    if inst in ("square", "pulse25", "pulse12", "soft"):
        e = _env(dur, 0.004, 0.12, 0.55, 0.08)
        m = len(e)
        return osc(inst, _vibrato(np.full(m, f0), m, vib), m, limit_hz=9000) * e
    if inst == "saw":                      # two saws a few cents apart, darkened
        e = _env(dur, 0.01, 0.2, 0.7, 0.12)
        m = len(e)
        f = _vibrato(np.full(m, f0), m, vib)
        return (osc("saw", f * 1.003, m, 3200) + osc("saw", f * 0.997, m, 3200, 0.37)) * 0.5 * e
    if inst == "brass":                    # saw whose brightness swells in and settles, like a horn
        e = _env(dur, 0.02, 0.25, 0.75, 0.1)
        m = len(e)
        f = _vibrato(np.full(m, f0), m, vib)
        t = t_axis(m)
        bright = np.clip(t / 0.04, 0, 1) * (0.35 + 0.65 * np.exp(-t / 0.18))
        return (osc("saw", f, m, 6000) * bright + osc("saw", f, m, 1300) * (1 - bright)) * e
    if inst == "flute":
        e = _env(dur, 0.045, 0.2, 0.8, 0.12)
        m = len(e)
        f = _vibrato(np.full(m, f0), m, max(vib, 0.004))
        ph = 2 * np.pi * np.cumsum(f) / RATE
        return (np.sin(ph) + 0.22 * np.sin(2 * ph) + 0.06 * np.sin(3 * ph)) * e
    if inst == "organ":
        e = _env(dur, 0.008, 0.05, 0.9, 0.06)
        m = len(e)
        trem = 1 + 0.08 * np.sin(2 * np.pi * 6.3 * t_axis(m))
        return osc("organ", f0, m, 8000) * e * trem
    if inst == "strings":
        e = _env(dur, 0.28, 0.6, 0.85, 0.45)
        m = len(e)
        f = _vibrato(np.full(m, f0), m, 0.003, rate=4.6, delay=0.3)
        return (osc("saw", f * 1.004, m, 2600) + osc("saw", f * 0.996, m, 2600, 0.5)
                + osc("saw", f, m, 2600, 0.23)) * e / 3
    if inst == "pad":                      # warm: soft square and its octave below, slow swell
        e = _env(dur, 0.35, 0.8, 0.85, 0.5)
        m = len(e)
        return (osc("soft", f0, m) + 0.5 * osc("soft", f0 * 0.5, m, phase=0.25)) * e / 1.5
    t_len = seconds(dur) + seconds(0.25)
    t = t_axis(t_len)
    ph = 2 * np.pi * f0 * t
    release = np.clip((seconds(dur) + seconds(0.25) - np.arange(t_len)) / seconds(0.25), 0, 1)
    attack = np.clip(t / 0.002, 0, 1)
    if inst == "epiano":                   # FM tine: bright strike, mellow body
        body = np.sin(ph + 1.6 * np.exp(-t / 0.35) * np.sin(ph))
        tine = np.sin(14 * ph) * np.exp(-t / 0.03) * 0.12
        return (body + tine) * np.exp(-t / 1.1) * attack * release
    if inst == "marimba":
        return (np.sin(ph) + 0.35 * np.sin(3.93 * ph) * np.exp(-t / 0.04)) * np.exp(-t / 0.3) * attack * release
    if inst == "bell":
        return np.sin(ph + 1.8 * np.exp(-t / 0.4) * np.sin(3.5 * ph)) * np.exp(-t / 0.7) * attack * release
    if inst == "pluck":
        return np.sin(ph + 2.5 * np.exp(-t / 0.06) * np.sin(ph)) * np.exp(-t / 0.22) * attack * release
    # Basses.
    if inst == "bass_round":
        e = _env(dur, 0.006, 0.25, 0.7, 0.05)
        m = len(e)
        ph = 2 * np.pi * f0 * t_axis(m)
        return (np.sin(ph) + 0.25 * np.sin(2 * ph) + 0.08 * np.sin(3 * ph)) * e
    if inst == "bass_fm":
        e = _env(dur, 0.003, 0.18, 0.6, 0.04)
        m = len(e)
        t = t_axis(m)
        ph = 2 * np.pi * f0 * t
        return np.sin(ph + (0.6 + 2.2 * np.exp(-t / 0.07)) * np.sin(ph)) * e
    if inst == "bass_saw":
        e = _env(dur, 0.003, 0.15, 0.65, 0.04)
        m = len(e)
        return (0.7 * osc("saw", f0, m, 1400) + 0.6 * np.sin(2 * np.pi * f0 * t_axis(m))) * e
    if inst == "bass_pulse":
        e = _env(dur, 0.003, 0.2, 0.7, 0.04)
        m = len(e)
        return (0.6 * osc("pulse25", f0, m, 1800) + 0.6 * np.sin(2 * np.pi * f0 * t_axis(m))) * e
    raise ValueError(inst)


# --- rhythms and patterns ----------------------------------------------------------------------

# One bar of a melody, in sixteenth steps: (start, length).
RHYTHMS = {
    "busy": [
        [(0, 4), (4, 2), (6, 2), (8, 4), (12, 4)],
        [(0, 2), (2, 2), (4, 4), (8, 2), (10, 2), (12, 4)],
        [(0, 4), (4, 4), (8, 2), (10, 2), (12, 2), (14, 2)],
        [(0, 3), (3, 3), (6, 2), (8, 6), (14, 2)],
        [(2, 2), (4, 2), (6, 2), (8, 4), (12, 2), (14, 2)],
    ],
    "calm": [
        [(0, 6), (6, 2), (8, 8)],
        [(0, 4), (4, 4), (8, 8)],
        [(0, 8), (8, 4), (12, 4)],
        [(0, 3), (3, 5), (8, 6), (14, 2)],
        [(2, 6), (8, 4), (12, 4)],
    ],
    "long": [
        [(0, 8), (8, 8)],
        [(0, 12), (12, 4)],
        [(0, 4), (4, 12)],
    ],
}
CADENCE = [(0, 4), (4, 4), (8, 8)]

# Bass: (start, length, degree above the chord root, octave).
BASS = {
    "hold": [(0, 16, 0, 0)],
    "walk": [(0, 4, 0, 0), (4, 4, 4, 0), (8, 4, 0, 0), (12, 4, 2, 0)],
    "halves": [(0, 7, 0, 0), (8, 5, 4, 0), (14, 2, 0, 0)],
    "eighths": [(s, 2, 4 if s in (6, 14) else 0, 0) for s in range(0, 16, 2)],
    "octaves": [(s, 2, 0, 1 if s % 4 else 0) for s in range(0, 16, 2)],
    "drive": [(0, 3, 0, 0), (3, 3, 0, 0), (6, 2, 4, 0), (8, 3, 0, 0), (11, 3, 0, 0), (14, 2, 2, 0)],
    "syncop": [(0, 3, 0, 0), (3, 3, 0, 1), (6, 4, 0, 0), (10, 2, 4, 0), (12, 2, 0, 1), (14, 2, 4, 0)],
    "pedal": [(s, 2, 0, 0) for s in range(0, 16, 2)],
}

# Drums: one character per step; kick, snare (or clap), hat (x closed, o open, s shaker).
DRUMS = {
    "none": None,
    "pulse": {"kick": "x.......x.......", "snare": "................", "hat": "..x...x...x...x."},
    "brush": {"kick": "x.........x.....", "snare": "....x.......x...", "hat": "s.ss.ss.s.ss.ss."},
    "light": {"kick": "x.......x.......", "snare": "....x.......x...", "hat": "..x...x...x...x."},
    "pop": {"kick": "x.......x.x.....", "snare": "....x.......x...", "hat": "x.x.x.x.x.x.x.x."},
    "disco": {"kick": "x...x...x...x...", "snare": "....x.......x...", "hat": "..o...o...o...o."},
    "half": {"kick": "x.........x.....", "snare": "........x.......", "hat": "x.x.x.x.x.x.x.x."},
    "drive": {"kick": "x..x..x.x..x..x.", "snare": "....x.......x...", "hat": "xxxoxxxxxxxoxxxx"},
    "rock": {"kick": "x.x.....x.x.....", "snare": "....x.......x...", "hat": "x.x.x.x.x.x.x.x."},
    "fast": {"kick": "x.x...x.x.x...x.", "snare": "....x..x....x...", "hat": "x.xox.x.x.xox.x."},
    "gallop": {"kick": "x..xx..xx..xx..x", "snare": "....x.......x...", "hat": "x.x.x.x.x.x.x.x."},
}


# --- the song ----------------------------------------------------------------------------------


class Song:
    def __init__(self, bpm, key, scale, seed, form, kit=None):
        """form: [(section name, [chord per bar], transpose in semitones)]. A chord is a scale degree
        (0 = tonic) or a pair of degrees, the second taking over half way through the bar."""
        # A sixteenth in whole samples, rounded to a multiple of 64 so the length of the loop has
        # small factors and the FFTs over the whole track stay quick.
        self.step = 64 * round(seconds(60.0 / bpm / 4) / 64)
        self.key, self.scale = key, scale
        self.rng = np.random.default_rng(seed)
        self.chords, self.shift, self.sections = [], [], []
        for name, chords, shift in form:
            self.sections.append((name, len(self.chords), len(chords)))
            self.chords += list(chords)
            self.shift += [shift] * len(chords)
        self.bars = len(self.chords)
        self.n = self.step * 16 * self.bars
        self.dry = self.wet = None   # the mix and the reverb's input, made by mix()
        kit = kit or {}
        r = self.rng
        self.kit = {
            "kick": [kick(r, pitch=kit.get("kick_hz", 45), decay=kit.get("kick_decay", 0.12)) for _ in range(2)],
            "snare": [clap(r) if kit.get("clap") else snare(r, tone_hz=kit.get("snare_hz", 190),
                                                          noise_decay=kit.get("snare_decay", 0.06))
                      for _ in range(3)],
            "x": [hihat(r) for _ in range(3)],
            "o": [hihat(r, open_=True)],
            "s": [shaker(r) for _ in range(3)],
            "crash": [crash(r)],
            "toms": [tom(r, p) for p in (180, 140, 105)],
        }

    # Pitches.
    def chord_root(self, bar, step=0):
        c = self.chords[bar % self.bars]
        if isinstance(c, tuple):
            return c[0] if step < 8 else c[1]
        return c

    def chord_tones(self, bar, step=0, seventh=False):
        root = self.chord_root(bar, step)
        return [root, root + 2, root + 4] + ([root + 6] if seventh else [])

    def pitch(self, degree, octave, bar):
        o, d = divmod(degree, 7)
        return self.key + self.shift[bar % self.bars] + 12 * (octave + o) + self.scale[d]

    # Mixing.
    def mix(self, levels, sends, echo=0.0):
        """Sets each part's level and reverb send, and the dotted-eighth echo on the lead; comes before
        the first note. Notes go straight into two whole-track buffers, the mix and the reverb's
        input, so no part is held on its own."""
        self.levels, self.sends, self.echo = levels, sends, echo
        self.dry, self.wet = np.zeros(self.n), np.zeros(self.n)

    def add(self, part, sig, step, gain=1.0):
        start = int(step * self.step)
        note = sig * gain
        # The echo repeats the lead a dotted eighth and two dotted eighths later, around the loop.
        taps = [(0, 1.0)]
        if part == "lead" and self.echo:
            taps += [(self.step * 3, self.echo), (self.step * 6, self.echo * self.echo)]
        level, send = self.levels.get(part, 0.3), self.sends.get(part, 0.0)
        for delay, tap in taps:
            mix_at(self.dry, note * (level * tap), start + delay, wrap=True)
            if send:
                mix_at(self.wet, note * (send * level * tap), start + delay, wrap=True)

    def dur(self, steps):
        return steps * self.step / RATE

    # Melodies.
    def motif(self, bars, rhythm="busy"):
        """A melodic idea: a rhythm and the scale steps between its notes, for `bars` bars."""
        patterns, moves = [], []
        pool = RHYTHMS[rhythm]
        for _ in range(bars):
            p = pool[int(self.rng.integers(len(pool)))]
            patterns.append(p)
            moves.append([int(self.rng.choice([-2, -1, -1, 1, 1, 2, 3, -3])) for _ in p])
        return patterns, moves

    def vary(self, motif, how):
        """Development of a motif: 'invert' turns its steps upside down, 'answer' keeps the first bar
        and writes a new second bar, 'shift' moves its rhythm by an eighth into an off-beat feel."""
        patterns, moves = [list(p) for p in motif[0]], [list(m) for m in motif[1]]
        if how == "invert":
            moves = [[-m for m in bar] for bar in moves]
        elif how == "answer":
            p, m = self.motif(1)
            patterns[-1], moves[-1] = p[0], m[0]
        elif how == "shift":
            patterns[0] = [(s + 2, l - 2 if s + l + 2 > 16 else l) for s, l in patterns[0] if s + 2 < 16]
            patterns[0] = [(s, max(1, l)) for s, l in patterns[0]]
            moves[0] = moves[0][:len(patterns[0])]
        return patterns, moves

    def melody(self, first_bar, motif, base, octave, inst, gain=1.0, cadence=False, part="lead",
               double=False):
        patterns, moves = motif
        degree = base
        for b, (pattern, steps) in enumerate(zip(patterns, moves)):
            bar = first_bar + b
            last = cadence and b == len(patterns) - 1
            if last:
                pattern, steps = CADENCE, [0, -1, 0]
            for i, ((start, length), move) in enumerate(zip(pattern, steps)):
                previous = degree
                # Moves that would leave the range turn back instead.
                degree += move if base - 3 <= degree + move <= base + 7 else -move
                tones = self.chord_tones(bar, start)
                if start % 8 == 0 or last:
                    # Strong beats land on the nearest chord tone, moving on from the last note if they can.
                    cands = [t + 7 * k for t in tones for k in (-1, 0, 1, 2)]
                    degree = min(cands, key=lambda c: (c == previous, abs(c - degree), c))
                degree = int(np.clip(degree, base - 3, base + 7))
                if last and i == len(pattern) - 1:
                    degree = min([tones[0] + 7 * k for k in (0, 1)], key=lambda c: abs(c - degree))
                midi = self.pitch(degree, octave, bar)
                note = play(inst, midi, self.dur(length) * 0.9, vib=0.006 if length >= 6 else 0.0)
                # Accents on the beat and a little give in every note, as a player would.
                touch = gain * (1.0 if start % 4 == 0 else 0.85) * self.rng.uniform(0.9, 1.0)
                self.add(part, note, bar * 16 + start, touch)
                if double:
                    self.add(part, play(inst, midi + 12, self.dur(length) * 0.9), bar * 16 + start, touch * 0.35)

    def counter(self, bar, octave, inst, gain=1.0, every=8):
        """A slow second voice on chord tones, moving by the smallest step it can."""
        prev = getattr(self, "_counter_last", 4)
        for s in range(0, 16, every):
            cands = [t + 7 * k for t in self.chord_tones(bar, s) for k in (-1, 0, 1)]
            d = min(cands, key=lambda c: (abs(c - prev), c))
            self.add("counter", play(inst, self.pitch(d, octave, bar), self.dur(every) * 0.95, vib=0.004),
                     bar * 16 + s, gain)
            prev = d
        self._counter_last = prev

    # Accompaniment.
    def comp(self, bar, style, inst, octave, gain=1.0):
        if style == "pad":
            for half in (0, 8) if isinstance(self.chords[bar % self.bars], tuple) else (0,):
                length = 8 if isinstance(self.chords[bar % self.bars], tuple) else 16
                for d in self.chord_tones(bar, half, seventh=inst != "strings"):
                    self.add("comp", play(inst, self.pitch(d, octave, bar), self.dur(length) * 0.97), bar * 16 + half,
                             gain * 0.4)
            return
        if style == "block":        # struck chords on beats one and three, the second softer
            for s, g in ((0, 1.0), (6, 0.5), (8, 0.8), (14, 0.4)):
                for d in self.chord_tones(bar, s, seventh=True):
                    self.add("comp", play(inst, self.pitch(d, octave, bar), self.dur(2)), bar * 16 + s, gain * g * 0.35)
            return
        if style == "stabs":        # off-beat chords
            for s in (2, 6, 10, 14):
                for d in self.chord_tones(bar, s):
                    self.add("comp", play(inst, self.pitch(d, octave, bar), self.dur(1.4)), bar * 16 + s, gain * 0.3)
            return
        every = {"arp": 2, "arp16": 1, "arp3": 3}.get(style, 2)
        starts = list(range(0, 16, every)) if every != 3 else [0, 3, 6, 8, 11, 14]
        for i, s in enumerate(starts):
            tones = self.chord_tones(bar, s)
            order = tones + [tones[0] + 7, tones[2], tones[1]]
            d = order[i % len(order)]
            self.add("comp", play(inst, self.pitch(d, octave, bar), self.dur(max(every, 2)) * 0.7), bar * 16 + s,
                     gain * (0.6 if s % 4 else 0.8))

    def bass(self, bar, pattern, inst, octave, gain=1.0):
        for start, length, interval, up in BASS[pattern]:
            root = self.chord_root(bar, start)
            self.add("bass", play(inst, self.pitch(root + interval, octave + up, bar), self.dur(length) * 0.88),
                     bar * 16 + start, gain)

    def drums(self, bar, pattern, fill=None, crash_=False, gain=1.0):
        def hit(kind, g, step):
            takes = self.kit[kind]
            self.add("drums", takes[int(self.rng.integers(len(takes)))], bar * 16 + step, gain * g)

        if crash_:
            hit("crash", 1.0, 0)
        p = DRUMS[pattern]
        if p is None:
            return
        for s in range(16):
            if fill and s >= 8:
                continue
            if p["kick"][s] == "x":
                hit("kick", 1.0, s)
            if p["snare"][s] == "x":
                hit("snare", 1.0, s)
            c = p["hat"][s]
            if c in "xos":
                hit(c, 1.0 if s % 4 == 0 else 0.65, s)
        if fill == "snare":          # a rising roll into the next section
            for i, s in enumerate(range(8, 16)):
                hit("snare", 0.45 + 0.07 * i, s)
            for s in (13.5, 14.5, 15.5):     # doubled up in the last beats
                hit("snare", 0.8, s)
            hit("kick", 1.0, 8)
        elif fill == "toms":
            for s, k in ((8, 0), (10, 0), (11, 1), (12, 1), (14, 2), (15, 2)):
                self.add("drums", self.kit["toms"][k], bar * 16 + s, gain * 0.9)
            hit("kick", 1.0, 8)
        elif fill:                   # a light lift: snare pick-ups
            for s in (8, 12, 14, 15):
                hit("kick" if s == 8 else "snare", 0.8, s)
        if fill and bar == self.bars - 1:
            hit("o", 0.9, 14)        # the turnaround rings on into the top of the loop

    def render(self, room=1.6):
        """The mix with the shared reverb fed by the parts' sends, levelled to the music loudness."""
        return level(self._with_reverb(room), MUSIC_LOUDNESS, circular=True, give=0.0)

    def _with_reverb(self, room):
        # The buffers are handed over, not kept, so each is freed as soon as it is used up.
        out, self.dry = self.dry, None
        wet = reverb(self._take_wet(), room, damp=4500)
        out += wet
        del wet
        # Keep the low end tidy: nothing below the bass's fundamental range.
        out -= lowpass(out, 28, order=2)
        return out

    def _take_wet(self):
        wet, self.wet = self.wet, None
        return wet

    def perform(self, plan):
        """plan(section name, bar within it, bar) is called for every bar; sections know their length."""
        for name, first, count in self.sections:
            for i in range(count):
                plan(name, i, first + i, count)


def _phrases(song, first, count, motifs, plan, octave, inst, gain=1.0, double=False, part="lead"):
    """Sings 2-bar phrases over a section: plan holds (motif key, base degree, cadence) per phrase."""
    for k in range(0, count, 2):
        key, base, cadence = plan[(k // 2) % len(plan)]
        if key is None:
            continue
        song.melody(first + k, motifs[key], base, octave, inst, gain, cadence=cadence, part=part, double=double)


def _lead_sections(song, table):
    """table: section name -> (motifs plan, octave, instrument, gain, double) or None."""
    for name, first, count in song.sections:
        voicing = table.get(name)
        if voicing:
            plan, octave, inst, gain, double = voicing
            _phrases(song, first, count, song.motifs, plan, octave, inst, gain, double)


def _motifs(song, calm=False):
    a = song.motif(2, "calm" if calm else "busy")
    b = song.motif(2, "calm" if calm else "busy")
    c = song.motif(2, "calm")
    d = song.motif(2, "long" if calm else "calm")
    return {"A": a, "A'": song.vary(a, "answer"), "Ai": song.vary(a, "invert"), "As": song.vary(a, "shift"),
            "B": b, "B'": song.vary(b, "answer"), "C": c, "D": d, "D'": song.vary(d, "answer")}


# --- the tracks ----------------------------------------------------------------------------------

VERSE = [("A", 2, False), ("A'", 2, False), ("B", 4, False), ("C", 0, True)]
VERSE2 = [("As", 2, False), ("Ai", 4, False), ("B'", 4, False), ("C", 0, True)]
CHORUS = [("D", 4, False), ("D'", 4, False), ("D", 5, False), ("C", 2, True)]


def music_menu():
    # Relaxed, C major, 96 bpm: electric piano, flute, warm pad, round bass, brushes.
    I, ii, iii, IV, V, vi = 0, 1, 2, 3, 4, 5
    form = [
        ("intro", [I, vi, IV, V], 0),
        ("a", [I, vi, IV, V, I, vi, ii, V], 0),
        ("b", [IV, V, iii, vi, ii, V, I, (IV, V)], 0),
        ("c", [vi, iii, IV, I, ii, vi, IV, V], 0),
        ("a2", [I, vi, IV, V, I, vi, ii, V], 0),
        ("outro", [IV, V, ii, (IV, V)], 0),
    ]
    s = Song(96, 60, MAJOR, seed=11, form=form, kit={"snare_hz": 230, "snare_decay": 0.09, "kick_decay": 0.1})
    s.mix({"lead": 0.34, "counter": 0.22, "comp": 0.3, "bass": 0.28, "drums": 0.42},
          {"lead": 0.35, "counter": 0.5, "comp": 0.3, "drums": 0.12}, echo=0.25)
    s.motifs = _motifs(s, calm=True)
    _lead_sections(s, {
        "a": (VERSE, 1, "flute", 1.0, False),
        "b": (CHORUS, 1, "flute", 1.0, False),
        "c": ([("B", 2, False), ("Ai", 4, False), ("B'", 2, False), ("C", 0, True)], 1, "marimba", 1.1, False),
        "a2": (VERSE2, 1, "flute", 1.0, False),
    })

    def plan(name, i, bar, count):
        last = i == count - 1
        s.comp(bar, "block", "epiano", 0, 1.0 if name != "c" else 0.7)
        if name in ("intro", "c", "outro"):
            s.comp(bar, "pad", "pad", 0, 0.9)
        if name in ("b", "a2"):
            s.counter(bar, 0, "strings", 1.3)
        s.bass(bar, "hold" if name == "intro" else "halves" if name in ("c", "outro") else "walk", "bass_round", -2)
        drums = {"intro": "pulse", "a": "brush", "b": "brush", "c": "pulse", "a2": "brush", "outro": "pulse"}[name]
        s.drums(bar, drums, fill="light" if last and name != "outro" else None, crash_=(i == 0 and name == "b"),
                gain=0.8)

    s.perform(plan)
    return s.render(room=2.0)


def music_game_1():
    # Bright and bouncy, G major, 128 bpm: pulse lead, marimba, electric-piano stabs, pulse bass, claps.
    I, ii, iii, IV, V, vi = 0, 1, 2, 3, 4, 5
    form = [
        ("intro", [I, V, vi, IV], 0),
        ("verse", [I, V, vi, IV, I, V, IV, V], 0),
        ("pre", [ii, IV, V, V], 0),
        ("chorus", [IV, V, iii, vi, IV, V, I, I], 0),
        ("bridge", [vi, IV, I, V, vi, IV, ii, V], 0),
        ("verse2", [I, V, vi, IV, I, V, IV, V], 0),
        ("chorus2", [IV, V, iii, vi, IV, V, I, I], 2),
        ("outro", [IV, V, ii, (IV, V)], 0),
    ]
    s = Song(128, 55, MAJOR, seed=23, form=form, kit={"clap": True, "kick_hz": 50})
    s.mix({"lead": 0.3, "counter": 0.18, "comp": 0.3, "bass": 0.24, "drums": 0.42},
          {"lead": 0.22, "counter": 0.4, "comp": 0.25, "drums": 0.08}, echo=0.2)
    s.motifs = _motifs(s)
    _lead_sections(s, {
        "verse": (VERSE, 1, "pulse25", 1.0, False),
        "pre": ([("B", 2, False), ("B'", 4, False)], 1, "pulse25", 1.0, False),
        "chorus": (CHORUS, 1, "square", 0.9, True),
        "bridge": ([("C", 2, False), ("Ai", 0, False), ("C", 4, False), ("B'", 2, True)], 1, "flute", 1.1, False),
        "verse2": (VERSE2, 1, "pulse25", 1.0, False),
        "chorus2": (CHORUS, 1, "square", 0.9, True),
    })

    def plan(name, i, bar, count):
        last = i == count - 1
        if name in ("intro", "verse", "verse2", "outro"):
            s.comp(bar, "arp", "marimba", 1, 0.9)
        if name == "outro" and i >= 2:
            s.comp(bar, "pad", "pad", 0, 0.6)
        if name in ("pre", "chorus", "chorus2"):
            s.comp(bar, "stabs", "epiano", 0, 1.0)
            s.comp(bar, "arp16", "pluck", 1, 0.35)
        if name == "bridge":
            s.comp(bar, "pad", "strings", 0, 1.0)
            s.comp(bar, "arp3", "marimba", 1, 0.6)
        if name in ("verse2", "chorus2"):
            s.counter(bar, 0, "organ", 0.9)
        bass = {"intro": "halves", "verse": "eighths", "pre": "pedal", "chorus": "octaves", "bridge": "halves",
                "verse2": "syncop", "chorus2": "octaves", "outro": "eighths"}[name]
        s.bass(bar, bass, "bass_pulse", -1)
        drums = {"intro": "pulse", "verse": "pop", "pre": "light", "chorus": "disco", "bridge": "half",
                 "verse2": "pop", "chorus2": "disco", "outro": "light"}[name]
        fill = "snare" if last and name == "pre" else ("toms" if last and name == "bridge" else last)
        s.drums(bar, drums, fill=fill, crash_=i == 0 and name in ("chorus", "chorus2", "verse2"))

    s.perform(plan)
    return s.render(room=1.3)


def music_game_2():
    # Driving, A minor, 140 bpm: saw lead, sixteenth pulse arpeggio, saw bass, rock drums, strings.
    i_, III, iv, v, VI, VII = 0, 2, 3, 4, 5, 6
    form = [
        ("intro", [i_, VI, III, VII], 0),
        ("a", [i_, VI, III, VII, i_, VI, III, VII], 0),
        ("b", [iv, VI, VII, i_, iv, VI, v, VII], 0),
        ("break", [VI, VII, i_, i_, VI, VII, III, v], 0),
        ("build", [iv, v, VI, VII], 0),
        ("a2", [i_, VI, III, VII, i_, VI, III, VII], 0),
        ("c", [VI, III, VII, i_, VI, III, VII, VII], 0),
        ("outro", [i_, VI, III, VII, iv, VI, v, (VI, VII)], 0),
    ]
    s = Song(140, 57, MINOR, seed=37, form=form, kit={"kick_hz": 48, "snare_hz": 175})
    s.mix({"lead": 0.36, "counter": 0.16, "comp": 0.5, "bass": 0.22, "drums": 0.36},
          {"lead": 0.25, "counter": 0.4, "comp": 0.3, "drums": 0.08}, echo=0.18)
    s.motifs = _motifs(s)
    _lead_sections(s, {
        "a": (VERSE, 1, "saw", 0.9, False),
        "b": ([("B", 3, False), ("B'", 4, False), ("A", 2, False), ("C", 0, True)], 1, "saw", 0.9, False),
        "break": ([("D", 2, False), ("D'", 4, False), ("D", 2, False), ("C", 0, True)], 1, "bell", 1.0, False),
        "a2": (VERSE2, 1, "saw", 0.9, True),
        "c": (CHORUS, 1, "pulse25", 1.0, True),
        "outro": ([("Ai", 2, False), (None, 0, False), ("B'", 2, False), (None, 0, False)], 1, "saw", 0.8, False),
    })

    def plan(name, i, bar, count):
        last = i == count - 1
        if name not in ("break",):
            s.comp(bar, "arp16", "pulse12", 1, 0.45)
        if name in ("break", "build", "c"):
            s.comp(bar, "pad", "strings", 0, 0.45)
        if name in ("a2", "c"):
            s.counter(bar, 0, "organ", 0.8)
        bass = {"intro": "pedal", "a": "drive", "b": "drive", "break": "hold", "build": "pedal", "a2": "drive",
                "c": "syncop", "outro": "drive"}[name]
        s.bass(bar, bass, "bass_saw", -1)
        drums = {"intro": "pulse", "a": "drive", "b": "rock", "break": "none", "build": "light", "a2": "drive",
                 "c": "rock", "outro": "drive"}[name]
        if name == "break" and i >= 4:
            drums = "pulse"
        fill = "snare" if last and name in ("build", "outro") else ("toms" if last and name == "b" else last)
        s.drums(bar, drums, fill=fill, crash_=i == 0 and name in ("a", "a2", "c", "break"))

    s.perform(plan)
    return s.render(room=1.4)


def music_game_3():
    # Urgent, D minor, 152 bpm: brass and pulse leads over organ stabs, FM bass in octaves, fast drums with toms.
    i_, III, iv, v, VI, VII = 0, 2, 3, 4, 5, 6
    form = [
        ("intro", [i_, VII, VI, v], 0),
        ("a", [i_, VII, VI, v, i_, VII, VI, v], 0),
        ("b", [VI, VII, i_, i_, VI, VII, III, v], 0),
        ("lift", [i_, VII, VI, v, i_, VII, VI, v], 2),
        ("break", [iv, iv, i_, i_, VI, VI, v, v], 0),
        ("a2", [i_, VII, VI, v, i_, VII, VI, v], 0),
        ("c", [VI, VII, III, i_, VI, VII, iv, v], 0),
        ("outro", [i_, VII, VI, v, iv, VI, v, (VI, v)], 0),
    ]
    s = Song(152, 62, MINOR, seed=41, form=form, kit={"kick_hz": 52, "kick_decay": 0.09, "snare_hz": 200})
    s.mix({"lead": 0.34, "counter": 0.14, "comp": 0.45, "bass": 0.24, "drums": 0.36},
          {"lead": 0.22, "counter": 0.4, "comp": 0.25, "drums": 0.06}, echo=0.15)
    s.motifs = _motifs(s)
    _lead_sections(s, {
        "a": (VERSE, 1, "brass", 0.9, False),
        "b": ([("B", 3, False), ("B'", 4, False), ("D", 2, False), ("C", 0, True)], 1, "pulse25", 1.0, False),
        "lift": (VERSE2, 1, "square", 0.9, True),
        "break": ([("D", 2, False), ("D'", 0, False), ("D", 2, False), ("C", 0, True)], 0, "saw", 0.9, False),
        "a2": (VERSE, 1, "brass", 0.9, True),
        "c": (CHORUS, 1, "square", 0.9, True),
        "outro": ([("Ai", 2, False), (None, 0, False), ("A'", 2, False), (None, 0, False)], 1, "brass", 0.9,
                  False),
    })

    def plan(name, i, bar, count):
        last = i == count - 1
        if name in ("intro", "a", "a2", "outro", "lift"):
            s.comp(bar, "stabs", "organ", 0, 0.9)
        if name in ("b", "c"):
            s.comp(bar, "arp16", "pulse12", 1, 0.4)
        if name in ("break", "c"):
            s.comp(bar, "pad", "strings", 0, 0.45)
        if name in ("lift", "c"):
            s.counter(bar, 1, "bell", 0.9, every=4)
        bass = {"intro": "octaves", "a": "octaves", "b": "drive", "lift": "octaves", "break": "pedal",
                "a2": "syncop", "c": "octaves", "outro": "octaves"}[name]
        s.bass(bar, bass, "bass_fm", -2 if name != "break" else -1)
        drums = {"intro": "light", "a": "fast", "b": "gallop", "lift": "fast", "break": "half", "a2": "fast",
                 "c": "gallop", "outro": "fast"}[name]
        fill = "toms" if last and name in ("b", "c") else ("snare" if last and name in ("break", "outro") else last)
        s.drums(bar, drums, fill=fill, crash_=i == 0 and name != "intro")

    s.perform(plan)
    return s.render(room=1.2)
