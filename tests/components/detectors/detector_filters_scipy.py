#!/usr/bin/env python3
"""Compares the detectors' IIR designs with SciPy's.

Runs the table program (first argument) in its "filters" mode. Each Butterworth half is designed again with
scipy.signal.butter at the cut-off and order the filter chose; each fractional-octave band is designed again with
scipy.signal.ellip, its low-pass half at centre * g and its high-pass half at centre / g. The power responses
(freqz of our taps, sosfreqz of SciPy's sections) and the impulse responses of the filters themselves must agree.
Our filters run in direct form, as the designs are given, so at low relative frequencies their responses move by
up to a few thousandths from those of SciPy's second-order sections; SciPy's own direct form moves as far. The
taps of an octave band are therefore also compared with SciPy's direct form, where the tolerance is tight.
Exits 77 (skipped) when SciPy is missing.
"""
import json
import subprocess
import sys

try:
    import numpy as np
    from scipy import signal
except ImportError:
    print("SciPy is not installed (Debian's python3-scipy): the detectors' filters are not compared with it")
    sys.exit(77)


def power_difference(b, a, sos, fs):
    """The worst difference of two power responses over 0 .. fs/2: relative where the reference is above -60 dB,
    absolute (in units of the pass band) below."""
    frequencies = np.linspace(0, fs / 2, 8001)[1:-1]
    _, ours = signal.freqz(b, a, worN=frequencies, fs=fs)
    _, reference = signal.sosfreqz(sos, worN=frequencies, fs=fs)
    p, q = np.abs(ours) ** 2, np.abs(reference) ** 2
    loud = q > 1e-6
    relative = np.max(np.abs(p[loud] - q[loud]) / q[loud]) if loud.any() else 0.0
    quiet = np.max(np.abs(p[~loud] - q[~loud])) if (~loud).any() else 0.0
    return relative, quiet


def impulse_difference(ours, reference):
    ours, reference = np.asarray(ours), np.asarray(reference)
    return np.max(np.abs(ours - reference)) / np.max(np.abs(reference))


def check_butter(row):
    problems = []
    if not row["ready"]:
        return ["not ready"]
    fs, cutoff, order = row["fs"], row["cutoff"], row["order"]
    sos = signal.butter(order, cutoff, btype=row["btype"], fs=fs, output="sos")
    taps = np.array(row["taps"])
    relative, quiet = power_difference(taps[: order + 1], taps[order + 1 :], sos, fs)
    if relative > 2e-4 or quiet > 1e-9:
        problems.append(f"power responses differ by {relative:.3g} (relative), {quiet:.3g} (absolute)")
    impulse = np.zeros(len(row["impulse"]))
    impulse[0] = 1
    tolerance = 1e-6 if row["precision"] == "double" else 2e-4
    worst = impulse_difference(row["impulse"], signal.sosfilt(sos, impulse))
    if worst > tolerance:
        problems.append(f"impulse responses differ by {worst:.3g} of the peak")
    return problems


def check_octave(row):
    if not row["ready"]:
        return ["not ready"]
    problems = []
    fs, centre, g, fraction = row["fs"], row["centre"], row["g"], row["fraction"]
    # Pass-band ripple 0.1 dB; a stop band from sqrt 2 times the edge on, 70 dB down (80 dB for the high-pass half
    # of a fractional band). The order is the least that SciPy's own rule gives for that.
    halves = [("low", "lowpass", centre * g, 70.0), ("high", "highpass", centre / g, 70.0 if fraction == 0 else 80.0)]
    sections = []
    for key, btype, edge, attenuation in halves:
        order, _ = signal.ellipord(1.0, np.sqrt(2.0), 0.1, attenuation, analog=True)
        taps = np.array(row[key])
        ours_order = len(taps) // 2 - 1
        if ours_order != order:
            problems.append(f"{btype} half of order {ours_order} where SciPy's rule gives {order}")
            continue
        sos = signal.ellip(order, 0.1, attenuation, edge, btype=btype, fs=fs, output="sos")
        sections.append(sos)
        b, a = signal.ellip(order, 0.1, attenuation, edge, btype=btype, fs=fs, output="ba")
        worst = max(np.max(np.abs(taps[: order + 1] - b)) / np.max(np.abs(b)),
                    np.max(np.abs(taps[order + 1 :] - a)) / np.max(np.abs(a)))
        if worst > 1e-7:
            problems.append(f"{btype} half: taps differ from SciPy's by {worst:.3g} of the largest")
        frequencies = np.linspace(0, fs / 2, 8001)[1:-1]
        _, ours = signal.freqz(taps[: order + 1], taps[order + 1 :], worN=frequencies, fs=fs)
        _, reference = signal.sosfreqz(sos, worN=frequencies, fs=fs)
        worst = np.max(np.abs(np.abs(ours) - np.abs(reference)))
        if worst > 5e-3:
            problems.append(f"{btype} half: amplitude responses differ by up to {worst:.3g}")
    if len(sections) == 2:
        impulse = np.zeros(len(row["impulse"]))
        impulse[0] = 1
        reference = signal.sosfilt(sections[1], signal.sosfilt(sections[0], impulse))
        worst = impulse_difference(row["impulse"], reference)
        if worst > 5e-3:
            problems.append(f"impulse responses differ by {worst:.3g} of the peak")
    return problems


def main():
    output = subprocess.run([sys.argv[1], "filters"], check=True, capture_output=True, text=True).stdout
    rows = [json.loads(line) for line in output.splitlines()]
    failures = 0
    for row in rows:
        problems = check_butter(row) if row["type"] == "butter" else check_octave(row)
        for problem in problems:
            described = {k: v for k, v in row.items() if not isinstance(v, list)}
            print(f"{described}: {problem}")
        failures += bool(problems)
    print(f"{len(rows)} filters compared, {failures} differ")
    return 1 if failures or not rows else 0


if __name__ == "__main__":
    sys.exit(main())
