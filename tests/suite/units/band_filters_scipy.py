#!/usr/bin/env python3
"""Compares the band filters of the fractional-octave spectrum unit with SciPy's Butterworth designs.

Runs the table program given as the first argument and, for each filter it prints, designs the same filter with
scipy.signal.butter and compares the power responses of both over the whole band from 0 to half the rate. Exits 77
(skipped) when SciPy is missing.
"""
import subprocess
import sys

try:
    import numpy as np
    from scipy import signal
except ImportError:
    print("SciPy is not installed (Debian's python3-scipy): the band filters are not compared with it")
    sys.exit(77)


def main():
    table = subprocess.run([sys.argv[1]], check=True, capture_output=True, text=True).stdout.splitlines()
    failures = 0
    for line in table:
        words = line.split()
        kind, rate, numbers = words[0], float(words[1]), [float(w) for w in words[2:]]
        if kind == "bandpass":
            lower, upper = numbers[:2]
            coefficients = numbers[2:]
            reference = signal.butter(3, [lower, upper], btype="bandpass", fs=rate, output="sos")
        else:
            cutoff, order = numbers[0], int(numbers[1])
            coefficients = numbers[2:]
            reference = signal.butter(order, cutoff, btype="lowpass", fs=rate, output="sos")
        ours = np.array([[c[0], c[1], c[2], 1.0, c[3], c[4]] for c in np.reshape(coefficients, (-1, 5))])
        if len(ours) != len(reference):
            print(f"{line[:60]}: {len(ours)} sections where SciPy has {len(reference)}")
            failures += 1
            continue
        frequencies = np.linspace(0, rate / 2, 4001)[1:-1]
        _, h = signal.sosfreqz(ours, worN=frequencies, fs=rate)
        _, href = signal.sosfreqz(reference, worN=frequencies, fs=rate)
        ours_power, reference_power = np.abs(h) ** 2, np.abs(href) ** 2
        worst = np.max(np.abs(ours_power - reference_power) / (1e-9 + reference_power))
        if worst > 1e-6:
            print(f"{kind} at {rate} Hz {numbers[:2]}: power responses differ by {worst:.3g} (relative)")
            failures += 1
    print(f"{len(table)} filters compared, {failures} differ")
    return 1 if failures or not table else 0


if __name__ == "__main__":
    sys.exit(main())
