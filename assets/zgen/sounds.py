"""Sound effects and engine loops, synthesised with numpy, and the music (zgen.music); all encoded to
MP3 with lame.

Every sound is levelled to one loudness (music a little under it) with its peaks kept under -2.5 dBFS,
so the codec's overshoot stays below -1 dBFS. Loops are circular (see zgen.synth), and lame writes its
gapless header (encoder delay and padding) because it encodes to a real file, so a gapless decoder
gives back exactly the samples made here. Output is deterministic: fixed seeds, and lame is
deterministic.
"""
import os
import shutil
import subprocess
import tempfile
import wave

import numpy as np

from .music import music_game_1, music_game_2, music_game_3, music_menu
from .synth import (RATE, band, fade_out, level, lowpass, mix_at, normalise, note_hz, pulse, seconds,
                    shaped_noise, sine, t_axis, tone, triangle)

EFFECT_LOUDNESS = -16.0   # LUFS, effects and engine loops alike
# Sounds heard far more often than the rest sit under that level: the bounce comes about once a
# second all game long, the pickup chime in bursts.
EFFECT_OFFSET = {"ball silver and coffee.mp3": -6.0, "IconSpawn.mp3": -3.0}


def effect_loudness(name):
    return EFFECT_LOUDNESS + EFFECT_OFFSET.get(name, 0.0)

# --- engine loops ------------------------------------------------------------------------------


def loop_exhaust():
    # Jet roar: broad filtered noise with a low rumble under it and a little hiss on top, its level
    # wandering slowly and fluttering a little; 6 s, so the noise does not repeat audibly.
    rng = np.random.default_rng(5)
    n = seconds(6.0)
    roar = shaped_noise(n, lambda f: band(180, 1800, 1.0)(f) / np.sqrt(np.maximum(f, 20) / 200), rng)
    rumble = shaped_noise(n, band(28, 110, 2), rng)
    hiss = shaped_noise(n, band(2500, 7000, 1.5), rng)
    # Slow surges and a fast flutter; both are circular noise too, so the loop has no seam.
    surge = shaped_noise(n, band(0.3, 2.0, 2), rng)
    flutter = shaped_noise(n, band(9, 28, 2), rng)
    body = roar * (1 + 0.12 * surge + 0.1 * flutter) + rumble * (0.6 + 0.1 * surge) + hiss * 0.2
    return body


def _flaps(n, period, count, rng, strength):
    """Wing beats: a down-stroke and a softer up-stroke per period, away from the loop's seam."""
    out = np.zeros(n)
    m = seconds(0.45)
    t = t_axis(m)
    shape = (1 - np.exp(-t / 0.04)) * np.exp(-t / 0.1)
    for k in range(count):
        for offset, gain in ((0.2, 1.0), (0.62, 0.5)):
            burst = shaped_noise(m, band(150, 900, 1.5), rng) * shape
            at = seconds((k + offset) * period + rng.uniform(-0.01, 0.01))
            mix_at(out, burst * gain * strength * rng.uniform(0.9, 1.05), at, wrap=True)
    return out


def loop_hawk(boost):
    # Steady wind over the craft with soft wing beats in it (faster under full thrust); the beats are
    # kept shallow so the loop sounds even, and none sits on the seam.
    rng = np.random.default_rng(17 if boost else 13)
    period, count = (0.6, 8) if boost else (1.05, 4)
    n = seconds(period) * count
    wind = shaped_noise(n, band(300, 3000, 1.2), rng) * (0.5 if boost else 0.45)
    wind *= 1 + 0.1 * shaped_noise(n, band(0.2, 1.5, 2), rng)
    if boost:
        wind += shaped_noise(n, band(50, 240, 2), rng) * 0.5
    return wind + _flaps(n, period, count, rng, 0.55 if boost else 0.5)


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
    buf = boom * 0.6 + shimmer   # the boom is felt more than heard; kept under the sparkle
    for i, m in enumerate((84, 88, 91, 96, 91, 96)):
        mix_at(buf, tone(m, 0.05, "pulse", 0.25, 0.3, decay=0.03, sustain=0.2, release=0.03),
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


def sfx_revival_offer():
    """A hopeful rising call: the game is not over yet."""
    buf = np.zeros(seconds(1.0))
    for i, m in enumerate((67, 71, 74, 79)):
        mix_at(buf, _bell(m, 0.5, 0.6), seconds(0.09 * i), False)
    return normalise(fade_out(buf, 0.2))


def sfx_insufficient():
    # "Denied": two short falling tones, the second bending down a little; soft square with a body
    # an octave under it.
    buf = np.zeros(seconds(0.42))
    for midi, at, dur, bend in ((63, 0.0, 0.1, 0.0), (58, 0.14, 0.2, -0.06)):
        n = seconds(dur)
        t = t_axis(n)
        f = note_hz(midi) * (1 + bend * t / dur)
        e = np.clip(t / 0.005, 0, 1) * np.clip((dur - t) / 0.03, 0, 1) * (0.75 + 0.25 * np.exp(-t / 0.05))
        note = lowpass(pulse(f, n, 0.5, 10), 2200) + 0.5 * triangle(f * 0.5, n)
        mix_at(buf, note * e, seconds(at), wrap=False)
    return buf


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
    return normalise(fade_out(crack * 0.5 + thud * 0.8 + glass * 1.6 + tinkles * 1.4, 0.1))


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
    "RevivalOffer.mp3": (sfx_revival_offer, False),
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


def _make(name, work):
    synth, music = SOUNDS[name]
    samples = synth()
    if not music:
        loop = name in LOOPS   # noise and steady loops lose nothing to the limiter; one-shots may give a little
        samples = level(samples, effect_loudness(name), circular=loop, give=0.0 if loop else 1.5)
    return encode(samples, music, work, name)


def register(reg):
    if shutil.which("lame") is None:
        raise RuntimeError("lame is needed to encode sounds (Debian package lame)")
    # Each sound is made and encoded in a worker while the pictures render. A music track holds
    # a few whole-track buffers while it is mixed, so the registry runs the tracks one at a time.
    os.makedirs(reg.out, exist_ok=True)
    work = tempfile.mkdtemp(prefix=".sounds-", dir=reg.out)
    reg.on_finish(lambda: shutil.rmtree(work, ignore_errors=True))
    for name in sorted(SOUNDS):
        reg.later(_make, name, work, heavy=SOUNDS[name][1], done=lambda data, name=name: reg.sound(name, data))
