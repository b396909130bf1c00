#!/usr/bin/env python3
"""Compares the fractional-octave bank's band values with SciPy's.

Runs the bank table program (first argument), which feeds eight contiguous blocks of a fixed noise to a third-octave
bank at 25 kHz. Every band at the full rate is designed again with scipy.signal.ellip (a low-pass half at
centre * g, a high-pass half at centre / g, 0.1 dB ripple, 70 and 80 dB down from sqrt 2 times the edge, the least
order of scipy.signal.ellipord), run over the whole signal as second-order sections, and its RMS over each block
must match the bank's value. The decimated bands depend on the decimator's own low-pass and are left to the unit
tests' tones. Exits 77 (skipped) when SciPy is missing.
"""
import json
import subprocess
import sys

try:
    import numpy as np
    from scipy import signal
except ImportError:
    print("SciPy is not installed (Debian's python3-scipy): the octave bank is not compared with it")
    sys.exit(77)


def main():
    output = subprocess.run([sys.argv[1]], check=True, capture_output=True, text=True).stdout
    table = json.loads(output)
    fs, block, fraction = table["fs"], table["block"], table["fraction"]
    x = np.array(table["signal"], dtype=float)
    failures, compared = 0, 0
    for band in table["bands"]:
        if band["decimated"]:
            continue
        centre, g = band["centre"], band["g"]
        y = x
        for btype, edge, attenuation in (("lowpass", centre * g, 70.0),
                                         ("highpass", centre / g, 70.0 if fraction == 0 else 80.0)):
            order, _ = signal.ellipord(1.0, np.sqrt(2.0), 0.1, attenuation, analog=True)
            sos = signal.ellip(order, 0.1, attenuation, edge, btype=btype, fs=fs, output="sos")
            y = signal.sosfilt(sos, y)
        reference = np.sqrt(np.mean(y.reshape(-1, block) ** 2, axis=1))
        ours = np.array(band["values"])
        worst = np.max(np.abs(ours - reference) / reference)
        compared += 1
        if worst > 1e-3:
            failures += 1
            print(f"band {centre} Hz: block values differ from SciPy's by {worst:.3g} (relative)")
    print(f"{compared} bands compared, {failures} differ")
    return 1 if failures or compared == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
