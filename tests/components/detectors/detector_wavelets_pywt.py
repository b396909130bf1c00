#!/usr/bin/env python3
"""Compares the detectors' wavelets and packet decompositions with PyWavelets.

Runs the table program (first argument) in its "wavelets" mode. The stored decomposition low-pass filters must be
the published ones: "dbN" and "coifN" (N >= 2) as PyWavelets has them, "sym1" to "sym7" the symlets 4 to 10 in
reverse. The other three filters must be the orthogonal filter bank that PyWavelets derives from the
reconstruction low-pass filter; "Haar" has its own explicit filters. A decomposition to level 3 must be PyWavelets'
periodic packet decomposition in frequency order, of the block delayed by (taps / 2 - 1) * (2^level - 1) samples:
the tree's steps read x[2i + 1 - k] where PyWavelets reads x[2i + taps / 2 - k].
Exits 77 (skipped) when PyWavelets is missing.
"""
import json
import subprocess
import sys

try:
    import numpy as np
    import pywt
except ImportError:
    print("PyWavelets is not installed (Debian's python3-pywt): the detectors' wavelets are not compared with it")
    sys.exit(77)

HAAR = [[0.5, 0.5], [-0.5, 0.5], [1.0, 1.0], [1.0, -1.0]]
COIF1 = [0.226584271, 0.745687544, 0.607491612, -0.077161558, -0.126969129, 0.038580779]


def published_low_pass(name):
    if name.startswith("sym"):
        return pywt.Wavelet(f"sym{int(name[3:]) + 3}").dec_lo[::-1]
    if name == "coif1":
        return COIF1
    return pywt.Wavelet(name).dec_lo


def check(row):
    name, problems = row["name"], []
    ours = [np.array(f) for f in row["filters"]]
    if name == "Haar":
        expected = [np.array(f) for f in HAAR]
        reference = pywt.Wavelet("haar")
        scale = (0.5 / np.sqrt(0.5)) ** row["level"]
    else:
        low = np.array(published_low_pass(name))
        bank = pywt.orthogonal_filter_bank(low[::-1])
        expected = [low] + [np.array(f) for f in bank[1:]]
        reference = pywt.Wavelet(name + "-as-stored", filter_bank=bank)
        scale = 1.0
    for label, a, b in zip(("decomposition low-pass", "decomposition high-pass", "reconstruction low-pass",
                            "reconstruction high-pass"), ours, expected):
        if len(a) != len(b) or np.max(np.abs(a - b)) > 1e-7:
            problems.append(f"{label} differs: {a[:4]} ... against {b[:4]} ...")
    if not row["forward"]:
        return problems + ["Forward failed"]
    level, taps = row["level"], len(ours[0])
    delay = (taps // 2 - 1) * (2**level - 1)
    block = np.roll(np.array(row["block"], dtype=np.float64), delay)
    packet = pywt.WaveletPacket(block, reference, mode="periodization", maxlevel=level)
    expected_bands = [node.data * scale for node in packet.get_level(level, order="freq")]
    worst = max(np.max(np.abs(np.array(a) - b)) for a, b in zip(row["bands"], expected_bands))
    if worst > 2e-5:
        problems.append(f"the level-{level} bands differ from PyWavelets' by up to {worst:.3g}")
    return problems


def main():
    output = subprocess.run([sys.argv[1], "wavelets"], check=True, capture_output=True, text=True).stdout
    rows = [json.loads(line) for line in output.splitlines()]
    failures = 0
    for row in rows:
        problems = check(row)
        for problem in problems:
            print(f"{row['name']}: {problem}")
        failures += bool(problems)
    print(f"{len(rows)} wavelets compared, {failures} differ")
    return 1 if failures or len(rows) != 23 else 0


if __name__ == "__main__":
    sys.exit(main())
