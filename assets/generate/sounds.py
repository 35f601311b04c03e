#!/usr/bin/env python3
"""Makes the program's wave clips: PCM, mono, 8-bit.

  VornIncorrec  22050 Hz,  9952 sample bytes  a short "wrong" buzz
  VornAbout      7000 Hz, 13749 sample bytes  a bell chime
  VornVirus     11025 Hz, 21009 sample bytes  an alarm siren
  Beep0..Beep5  11025 Hz, short system beeps: simple, asterisk, exclamation,
                critical stop, question, default

Run from anywhere: python3 assets/generate/sounds.py. Output: assets/sounds/.
Deterministic: the same bytes on every run.
"""
import math
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sounds")


def write(name, rate, samples):
    """Writes float samples in -1..1 as unsigned 8-bit PCM."""
    data = bytes(max(0, min(255, int(round(128 + 127 * s)))) for s in samples)
    # An odd-sized chunk is followed by a pad byte that the RIFF size counts and
    # the data size does not.
    pad = b"\0" * (len(data) % 2)
    fmt = struct.pack("<HHIIHH", 1, 1, rate, rate, 1, 8)
    body = (b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt +
            b"data" + struct.pack("<I", len(data)) + data + pad)
    with open(os.path.join(OUT, name + ".wav"), "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def envelope(t, length, attack=0.005, release=0.03):
    """Soft edges so that no clip clicks at its start or end."""
    a = min(1.0, t / attack) if attack > 0 else 1.0
    r = min(1.0, (length - t) / release) if release > 0 else 1.0
    return max(0.0, min(a, r))


def tone(freq, t, harmonics=((1, 1.0),)):
    return sum(amp * math.sin(2 * math.pi * freq * k * t) for k, amp in harmonics)


def incorrect(rate, count):
    # Two descending buzzy notes, the second longer: "uh-uh".
    length = count / rate
    buzz = ((1, 1.0), (2, 0.5), (3, 0.35), (4, 0.2), (5, 0.12))
    out = []
    for i in range(count):
        t = i / rate
        if t < 0.17:
            s = tone(233.0, t, buzz) * envelope(t, 0.17, release=0.02)
        elif t < 0.2:
            s = 0.0
        else:
            u = t - 0.2
            s = tone(175.0, u, buzz) * envelope(u, length - 0.2, release=0.06)
        out.append(0.42 * s)
    return out


def chime(rate, count):
    # An arpeggio of struck bells, each ringing out under the next one.
    length = count / rate
    notes = ((0.00, 784.0), (0.22, 988.0), (0.44, 1175.0), (0.70, 1568.0))
    out = []
    for i in range(count):
        t = i / rate
        s = 0.0
        for start, freq in notes:
            u = t - start
            if u < 0:
                continue
            partials = [(1, 1.0), (2.0, 0.35), (3.0, 0.12)]
            ring = sum(a * math.sin(2 * math.pi * freq * k * u)
                       for k, a in partials if freq * k < rate / 2 - 300)
            s += ring * math.exp(-u * 3.2) * min(1.0, u / 0.003)
        out.append(0.3 * s * envelope(t, length, attack=0, release=0.08))
    return out


def siren(rate, count):
    # A two-tone siren wailing up and down four times.
    length = count / rate
    period = length / 4
    phase = 0.0
    out = []
    for i in range(count):
        t = i / rate
        sweep = 0.5 - 0.5 * math.cos(2 * math.pi * (t % period) / period)
        freq = 620.0 + 560.0 * sweep
        phase += 2 * math.pi * freq / rate
        s = math.sin(phase) + 0.3 * math.sin(3 * phase) + 0.12 * math.sin(5 * phase)
        out.append(0.6 * s * envelope(t, length, attack=0.01, release=0.05))
    return out


def notes(rate, parts, decay=6.0):
    """Consecutive notes (frequency, seconds), each a soft struck tone."""
    out = []
    for freq, seconds in parts:
        n = int(rate * seconds)
        for i in range(n):
            u = i / rate
            s = tone(freq, u, ((1, 1.0), (2, 0.25))) * math.exp(-u * decay)
            out.append(0.7 * s * envelope(u, seconds, attack=0.003, release=0.02))
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    write("VornIncorrec", 22050, incorrect(22050, 9952))
    write("VornAbout", 7000, chime(7000, 13749))
    write("VornVirus", 11025, siren(11025, 21009))
    beep = 11025
    write("Beep0", beep, notes(beep, [(880.0, 0.15)], decay=4.0))
    write("Beep1", beep, notes(beep, [(1319.0, 0.12), (1760.0, 0.3)]))
    write("Beep2", beep, notes(beep, [(659.0, 0.12), (659.0, 0.25)]))
    write("Beep3", beep, notes(beep, [(392.0, 0.15), (294.0, 0.35)], decay=4.0))
    write("Beep4", beep, notes(beep, [(659.0, 0.12), (880.0, 0.25)]))
    write("Beep5", beep, notes(beep, [(1047.0, 0.2)], decay=8.0))


if __name__ == "__main__":
    main()
