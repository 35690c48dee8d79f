"""Synthesis building blocks shared by the effects, the engine loops and the music.

Everything is mono 44.1 kHz floating point. Loops are built circular: noise is shaped in the
frequency domain of the whole buffer, tones have a whole number of periods in it, note tails that
run past the end are folded back onto the start, and the reverb and the limiter work circularly,
so the last sample leads straight into the first.
"""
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


CHUNK = 1 << 18  # samples per step where whole-track arrays are worked through in pieces


def chunks(n):
    """(start, end) pieces covering range(n). Work done element by element gives the same numbers
    piecewise as on the whole array, without whole-array temporaries."""
    return ((a, min(n, a + CHUNK)) for a in range(0, n, CHUNK))


def lowpass(x, cutoff, order=2):
    """Zero-phase circular low-pass through the FFT (also keeps loops seamless)."""
    spectrum = np.fft.rfft(x)
    f = np.fft.rfftfreq(len(x), 1 / RATE)
    for a, b in chunks(len(f)):
        spectrum[a:b] /= np.sqrt(1 + (f[a:b] / cutoff) ** (2 * order))
    del f
    return np.fft.irfft(spectrum, len(x))


def highpass(x, cutoff, order=2):
    spectrum = np.fft.rfft(x)
    f = np.fft.rfftfreq(len(x), 1 / RATE)
    for a, b in chunks(len(f)):
        spectrum[a:b] /= np.sqrt(1 + (cutoff / np.maximum(f[a:b], 1e-3)) ** (2 * order))
    del f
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


def kick(rng, gain=1.0, pitch=45, punch=110, decay=0.12):
    n = seconds(0.35)
    t = t_axis(n)
    f = pitch + punch * np.exp(-t / 0.03)
    click = rng.standard_normal(n) * np.exp(-t / 0.003) * 0.3
    return (sine(f, n) * np.exp(-t / decay) + click) * gain


def snare(rng, gain=1.0, tone_hz=190, noise_decay=0.06, bright=1200):
    n = seconds(0.3)
    t = t_axis(n)
    noise = highpass(rng.standard_normal(n), bright) * np.exp(-t / noise_decay)
    body = sine(tone_hz * (1 + 0.3 * np.exp(-t / 0.01)), n) * np.exp(-t / 0.04)
    return (noise * 0.45 + body * 0.6) * gain


def clap(rng, gain=1.0):
    n = seconds(0.3)
    t = t_axis(n)
    noise = lowpass(highpass(rng.standard_normal(n), 900), 5000)
    bursts = sum(np.exp(-np.maximum(t - d, 0) / 0.006) * (t >= d) for d in (0.0, 0.011, 0.022))
    tail = np.exp(-np.maximum(t - 0.03, 0) / 0.07) * (t >= 0.03)
    return noise * (0.6 * bursts + 0.5 * tail) * 0.6 * gain


def hihat(rng, gain=1.0, open_=False):
    n = seconds(0.25 if open_ else 0.06)
    t = t_axis(n)
    noise = highpass(rng.standard_normal(n), 7000, order=3)
    return noise * np.exp(-t / (0.08 if open_ else 0.015)) * 0.35 * gain


def shaker(rng, gain=1.0):
    n = seconds(0.08)
    t = t_axis(n)
    noise = highpass(rng.standard_normal(n), 5000, order=2)
    return noise * np.clip(t / 0.012, 0, 1) * np.exp(-t / 0.025) * 0.25 * gain


def crash(rng, gain=1.0):
    n = seconds(1.8)
    t = t_axis(n)
    noise = highpass(rng.standard_normal(n), 4000, order=2)
    return noise * np.exp(-t / 0.55) * np.clip(t / 0.002, 0, 1) * 0.3 * gain


def tom(rng, pitch, gain=1.0):
    n = seconds(0.4)
    t = t_axis(n)
    f = pitch * (1 + 0.5 * np.exp(-t / 0.04))
    return (sine(f, n) * np.exp(-t / 0.16) + rng.standard_normal(n) * np.exp(-t / 0.005) * 0.15) * gain


# --- space and level ---------------------------------------------------------------------------


def reverb(x, seconds_=1.6, seed=1, damp=5000):
    """Circular convolution with a decaying noise tail (a small, dark hall); returns the wet part only."""
    n = len(x)
    spectrum = np.fft.rfft(x)
    del x  # a whole track is long: let the input go as soon as its spectrum is taken
    rng = np.random.default_rng(seed)
    m = min(n, seconds(seconds_ * 1.5))
    t = t_axis(m)
    ir = rng.standard_normal(m) * np.exp(-t * 6.9 / seconds_) * np.clip(t / 0.02, 0, 1)
    ir = lowpass(np.pad(ir, (0, n - m)), damp, order=1)
    ir /= np.sqrt(np.sum(ir * ir)) + 1e-12
    spectrum *= np.fft.rfft(ir)
    del ir
    return np.fft.irfft(spectrum, n)


def _biquad_response(b, a, w):
    z = np.exp(-1j * w)
    return (b[0] + b[1] * z + b[2] * z * z) / (a[0] + a[1] * z + a[2] * z * z)


def k_weight(x, rate=RATE):
    """K-weighting (a +4 dB high shelf near 1.7 kHz and a high-pass near 38 Hz, as loudness meters use)
    applied by its magnitude in the frequency domain; loudness depends on power only, so the phase
    does not matter."""
    f = np.fft.rfftfreq(len(x), 1 / rate)
    f0, gain, q = 1681.974450955533, 3.999843853973347, 0.7071752369554196
    k = np.tan(np.pi * f0 / rate)
    vh = 10 ** (gain / 20)
    vb = vh ** 0.4996667741545416
    a0 = 1 + k / q + k * k
    shelf = ([(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0],
             [1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0])
    f0, q = 38.13547087602444, 0.5003270373238773
    k = np.tan(np.pi * f0 / rate)
    a0 = 1 + k / q + k * k
    high = ([1, -2, 1], [1, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0])
    spectrum = np.fft.rfft(x)
    for a, b in chunks(len(f)):
        w = 2 * np.pi * f[a:b] / rate
        spectrum[a:b] *= np.abs(_biquad_response(*shelf, w) * _biquad_response(*high, w))
    del f
    return np.fft.irfft(spectrum, len(x))


def lufs(mean_square):
    return -0.691 + 10 * np.log10(np.maximum(mean_square, 1e-20))


def block_powers(y, circular, rate=RATE):
    """Mean squares of 400 ms blocks every 100 ms (one block when the sound is shorter)."""
    block, hop = int(0.4 * rate), int(0.1 * rate)
    n = len(y)
    if n <= block:
        return np.array([np.mean(y * y)])
    starts = np.arange(0, n, hop) if circular else np.arange(0, n - block + 1, hop)
    # Running sum of the squares (wrapped round by one block when circular), built in place.
    c = np.empty(n + 1 + (block if circular else 0))
    c[0] = 0.0
    np.multiply(y, y, out=c[1:n + 1])
    if circular:
        c[n + 1:] = c[1:block + 1]
    del y
    np.cumsum(c[1:], out=c[1:])
    return (c[starts + block] - c[starts]) / block


def loudness(x, circular=False, rate=RATE):
    """Integrated loudness in LUFS: K-weighted blocks, absolute gate -70, relative gate -10."""
    powers = block_powers(k_weight(x, rate), circular, rate)
    powers = powers[lufs(powers) > -70]
    if len(powers) == 0:
        return -70.0
    powers = powers[lufs(powers) > lufs(np.mean(powers)) - 10]
    return float(lufs(np.mean(powers)))


def limit(x, ceiling, circular=False, block=32, hold=6):
    """Peak limiter: a gain that dips just enough around each peak, smoothed over a few ms either side."""
    n = len(x)
    whole = n // block
    a = np.empty(-(-n // block))
    for lo, hi in chunks(whole):
        a[lo:hi] = np.abs(x[lo * block:hi * block].reshape(-1, block)).max(axis=1)
    if whole < len(a):
        a[whole] = np.abs(x[whole * block:]).max()
    need = np.minimum(1.0, ceiling / np.maximum(a, 1e-12))
    mode = "wrap" if circular else "edge"
    g = np.pad(need, hold, mode=mode)
    g = np.min(np.stack([g[i:i + len(need)] for i in range(2 * hold + 1)]), axis=0)
    g = np.pad(g, hold // 2, mode=mode)
    g = np.mean(np.stack([g[i:i + len(need)] for i in range(2 * (hold // 2) + 1)]), axis=0)
    centres = np.arange(len(g)) * block + block / 2
    if circular:
        centres = np.concatenate([[centres[-1] - len(g) * block], centres, [centres[0] + len(g) * block]])
        g = np.concatenate([[g[-1]], g, [g[0]]])
    y = np.empty(n)
    for lo, hi in chunks(n):
        np.clip(x[lo:hi] * np.interp(np.arange(lo, hi), centres, g), -ceiling, ceiling, out=y[lo:hi])
    return y


def level(x, target, ceiling=0.75, circular=False, give=1.5):
    """Scales a sound to the target loudness (LUFS) and keeps its peaks under the ceiling. A peaky
    sound is allowed to fall up to `give` dB short of the target before the limiter squeezes it."""
    x = x - np.mean(x)
    y = x * 10 ** ((target - loudness(x, circular)) / 20)
    del x
    over = np.max(np.abs(y)) / ceiling
    if over > 1:
        y = y / min(over, 10 ** (give / 20))
    for _ in range(3):
        if np.max(np.abs(y)) <= ceiling:
            break
        y = limit(y, ceiling, circular)
        y = y * 10 ** ((target - give - loudness(y, circular)) / 20)
    return limit(y, ceiling, circular)
