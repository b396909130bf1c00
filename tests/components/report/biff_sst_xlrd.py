#!/usr/bin/env python3
"""Checks the shared string table's CONTINUE layout against xlrd.

A BIFF8 stream of one sheet is built here by hand, its cells naming shared strings 0 to N-1; the tool (first
argument) puts our table of those strings into it, and xlrd reads every cell back. The strings are long, short,
8-bit and 16-bit, so that the table is split inside strings of both widths and starts new parts. Exits 77
(skipped) when xlrd is missing.
"""
import os
import random
import struct
import subprocess
import sys
import tempfile

try:
    import xlrd
except ImportError:
    print("xlrd is not installed (Debian's python3-xlrd): the shared string table is not compared with it")
    sys.exit(77)

TOOL = sys.argv[1]


def record(code, data):
    return struct.pack("<HH", code, len(data)) + data


def stream(rows):
    bof_globals = record(0x0809, struct.pack("<HHHHII", 0x0600, 0x0005, 6560, 1997, 0xC0C9, 0x0306))
    codepage = record(0x0042, struct.pack("<H", 1200))
    name = "Лист1".encode("utf-16-le")
    sst = record(0x00FC, struct.pack("<II", 0, 0))
    eof = record(0x000A, b"")

    def boundsheet(position):
        return record(0x0085, struct.pack("<IBBBB", position, 0, 0, 5, 1) + name)

    head = bof_globals + codepage + boundsheet(0) + sst + eof
    sheet = record(0x0809, struct.pack("<HHHHII", 0x0600, 0x0010, 6560, 1997, 0xC0C9, 0x0306))
    sheet += record(0x0200, struct.pack("<IIHHH", 0, rows, 0, 1, 0))
    for row in range(rows):
        sheet += record(0x00FD, struct.pack("<HHHI", row, 0, 15, row))
    sheet += eof
    head = bof_globals + codepage + boundsheet(len(head)) + sst + eof
    return head + sheet


def main():
    rng = random.Random(7)
    strings = []
    for i in range(400):
        kind = i % 4
        if kind == 0:
            strings.append("".join(rng.choice("abcdefé") for _ in range(rng.randint(1, 3000))))
        elif kind == 1:
            strings.append("".join(rng.choice("абвгдЖ1") for _ in range(rng.randint(1, 2500))))
        elif kind == 2:
            strings.append(f"строка {i}")
        else:
            strings.append("x" * rng.randint(1, 20))
    with tempfile.TemporaryDirectory() as tmp:
        source, target, listing = (os.path.join(tmp, n) for n in ("in.bin", "out.bin", "strings.txt"))
        open(source, "wb").write(stream(len(strings)))
        open(listing, "w", encoding="utf-8").write("\n".join(strings) + "\n")
        result = subprocess.run([TOOL, source, target, listing], capture_output=True, timeout=60)
        if result.returncode != 0:
            print(f"tool answered {result.returncode}")
            return 1
        raw = open(target, "rb").read()
        book = xlrd.open_workbook(file_contents=raw)
        sheet = book.sheet_by_index(0)
        bad = [r for r in range(len(strings)) if sheet.cell_value(r, 0) != strings[r]]
        print(f"{len(strings)} strings, {len(raw)} bytes, {len(bad)} differ")
        if bad or sheet.nrows != len(strings) or sheet.name != "Лист1":
            print("differing rows:", bad[:10])
            return 1
    print("all checks passed")
    return 0


sys.exit(main())
