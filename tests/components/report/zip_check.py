#!/usr/bin/env python3
"""Checks the report's ZIP package against Python's zipfile.

Every package here is written by zipfile; the tool (first argument) loads it, edits parts and saves it, and
zipfile then reads the result back: its CRCs, its names in order and every part's bytes. A seeded round of
mutations follows: the tool must neither crash nor leave a package that zipfile rejects, nor touch an older
report when it fails.
"""
import io
import os
import random
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

from office_templates import mark_zip64

TOOL = sys.argv[1]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


def run(source, target, *edits):
    result = subprocess.run([TOOL, source, target, *edits], capture_output=True, timeout=60)
    return result


class Unseekable(io.RawIOBase):
    """A stream that zipfile cannot seek, so that it writes data descriptors after each part."""

    def __init__(self):
        self.buffer = bytearray()

    def writable(self):
        return True

    def write(self, b):
        self.buffer += b
        return len(b)


PARTS = [
    ("[Content_Types].xml", b'<?xml version="1.0"?><Types/>', zipfile.ZIP_DEFLATED),
    ("word/document.xml", ("<w:t>&amp;name& \u0437\u043d\u0430\u0447\u0435\u043d\u0438\u0435</w:t>" * 40).encode(),
     zipfile.ZIP_DEFLATED),
    ("word/media/image1.png", bytes(range(256)) * 3, zipfile.ZIP_STORED),
    ("word/empty.xml", b"", zipfile.ZIP_DEFLATED),
    ("word/stored-empty.bin", b"", zipfile.ZIP_STORED),
    ("word/still-empty.xml", b"", zipfile.ZIP_DEFLATED),
    ("word/signature.bin", b"xxPK\x03\x04yyPK\x01\x02zzPK\x05\x06", zipfile.ZIP_DEFLATED),
]


def write_parts(z, parts, zip64):
    for name, data, method in parts:
        info = zipfile.ZipInfo(name, (2024, 1, 2, 3, 4, 6))
        if zip64:
            # Every local header marks its sizes as too small and gives them in a ZIP64 extra field.
            info.compress_type = method
            with z.open(info, "w", force_zip64=True) as out:
                out.write(data)
        else:
            z.writestr(info, data, compress_type=method)


def make(path, parts, unseekable=False, zip64=False):
    if unseekable:
        stream = Unseekable()
        with zipfile.ZipFile(stream, "w") as z:
            write_parts(z, parts, zip64)
        with open(path, "wb") as f:
            f.write(stream.buffer)
    else:
        with zipfile.ZipFile(path, "w") as z:
            write_parts(z, parts, zip64)
    if zip64:
        with open(path, "rb") as f:
            raw = mark_zip64(f.read())
        with open(path, "wb") as f:
            f.write(raw)


def read_back(path):
    with zipfile.ZipFile(path) as z:
        bad = z.testzip()
        return bad, [(i.filename, z.read(i.filename), i.compress_type) for i in z.infolist()]


def local_headers(raw):
    """(offset, flags, crc, compressed, uncompressed, name) of every local header, walked from the central
    directory's offsets."""
    with zipfile.ZipFile(io.BytesIO(raw)) as z:
        out = []
        for info in z.infolist():
            o = info.header_offset
            sig, _, flags, _, _, _, crc, csize, usize, nlen, elen = struct.unpack_from("<IHHHHHIIIHH", raw, o)
            assert sig == 0x04034B50
            out.append((o, flags, crc, csize, usize, raw[o + 30:o + 30 + nlen].decode()))
        return out


def expected_after(parts, edits, renames):
    out = []
    for name, data, method in parts:
        data = edits.get(name, data)
        out.append((renames.get(name, name), data, method))
    return out


def round_trip(tmp, label, parts, unseekable, zip64=False):
    source = os.path.join(tmp, label + ".zip")
    target = os.path.join(tmp, label + "-out.zip")
    make(source, parts, unseekable, zip64)
    new_text = "<w:t>\u0418\u0432\u0430\u043d\u043e\u0432 &amp; \u041f\u0435\u0442\u0440\u043e\u0432</w:t>" * 100
    edits = {"word/document.xml": new_text.encode(), "word/empty.xml": b"<now-filled/>"}
    renames = {"word/media/image1.png": "word/media/image1.jpeg"}
    result = run(source, target, *[f"{k}={v.decode()}" for k, v in edits.items()],
                 *[f"{k}>{v}" for k, v in renames.items()])
    check(result.returncode == 0, f"{label}: tool answered {result.returncode} {result.stdout!r}")
    if result.returncode != 0:
        return
    bad, entries = read_back(target)
    check(bad is None, f"{label}: zipfile finds a bad CRC in {bad}")
    want = expected_after(parts, edits, renames)
    check([e[0] for e in entries] == [w[0] for w in want], f"{label}: names {[e[0] for e in entries]}")
    for (name, data, method), (wname, wdata, wmethod) in zip(entries, want):
        check(data == wdata, f"{label}: {name} has other bytes")
        check(method == wmethod, f"{label}: {name} written with method {method}, was {wmethod}")
    raw = open(target, "rb").read()
    for o, flags, crc, csize, usize, name in local_headers(raw):
        if unseekable:
            check(flags & 8, f"{label}: {name} lost its descriptor flag")
            check(crc == 0 and csize == 0 and usize == 0, f"{label}: {name} header sizes are no longer zero")
        else:
            data = dict((e[0], e[1]) for e in entries)[name]
            check(usize == len(data), f"{label}: {name} header size {usize} for {len(data)} bytes")
    # The stored picture's bytes are written unchanged, stored.
    stored = raw.find(bytes(range(256)) * 3)
    check(stored > 0, f"{label}: stored part not written as it was")


def deflate(data):
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    return packer.compress(data) + packer.flush()


def hand_made(entries):
    """A package laid out by hand from (name, local method, central method, data as it stands, CRC, size)."""
    local, directory = b"", b""
    for name, local_method, central_method, data, crc, size in entries:
        name = name.encode()
        directory += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, central_method, 0, 0x21, crc, len(data),
                                 size, len(name), 0, 0, 0, 0, 0, len(local)) + name
        local += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, local_method, 0, 0x21, crc, len(data), size,
                             len(name), 0) + name + data
    return local + directory + struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(directory),
                                           len(local), 0)


def spaces_deflated(size):
    """size spaces as one raw deflate stream, with their CRC, made a mebibyte at a time."""
    packer, chunk, crc, out, left = zlib.compressobj(1, zlib.DEFLATED, -15), b" " * (1 << 20), 0, [], size
    while left:
        piece = chunk[:min(left, len(chunk))]
        out.append(packer.compress(piece))
        crc = zlib.crc32(piece, crc)
        left -= len(piece)
    out.append(packer.flush())
    return b"".join(out), crc


def refused(tmp, label, raw, code):
    """Runs the tool on a package that must be refused with that answer, over an older report that must stay."""
    source = os.path.join(tmp, label + ".zip")
    older = os.path.join(tmp, label + "-older.zip")
    open(source, "wb").write(raw)
    open(older, "wb").write(b"older report")
    result = run(source, older)
    answered = result.returncode > 0 and f"load {code}".encode() in result.stdout
    check(answered, f"{label}: tool answered {result.stdout!r}")
    check(open(older, "rb").read() == b"older report", f"{label}: older report touched")


def reorder_central(raw):
    """The same package with its central directory in reverse order, offsets unchanged."""
    end = raw.rfind(b"PK\x05\x06")
    _, _, _, count, total, size, offset, clen = struct.unpack_from("<IHHHHIIH", raw, end)
    entries, p = [], offset
    for _ in range(count):
        nlen, elen, comlen = struct.unpack_from("<HHH", raw, p + 28)
        length = 46 + nlen + elen + comlen
        entries.append(raw[p:p + length])
        p += length
    return raw[:offset] + b"".join(reversed(entries)) + raw[offset + size:]


def main():
    with tempfile.TemporaryDirectory() as tmp:
        round_trip(tmp, "plain", PARTS, unseekable=False)
        round_trip(tmp, "descriptors", PARTS, unseekable=True)
        round_trip(tmp, "zip64", PARTS, unseekable=False, zip64=True)
        round_trip(tmp, "zip64-descriptors", PARTS, unseekable=True, zip64=True)

        # A part that the directory names and whose local entry cannot be read (its ZIP64 sizes gone) refuses the
        # whole package: the older report stays.
        source = os.path.join(tmp, "unreadable.zip")
        make(source, PARTS, zip64=True)
        raw = bytearray(open(source, "rb").read())
        with zipfile.ZipFile(source) as z:
            info = z.getinfo("word/document.xml")
        extra_at = info.header_offset + 30 + len(info.filename.encode())
        check(raw[extra_at:extra_at + 2] == b"\x01\x00", "unreadable: the test package has no ZIP64 block")
        raw[extra_at:extra_at + 2] = b"\x99\x99"
        open(source, "wb").write(raw)
        older = os.path.join(tmp, "older.zip")
        open(older, "wb").write(b"older report")
        result = run(source, older)
        check(result.returncode > 0 and b"load -101" in result.stdout, f"unreadable: tool answered {result.stdout!r}")
        check(open(older, "rb").read() == b"older report", "unreadable: older report touched")

        # Central entries in another order than the local headers: each keeps its own part.
        source = os.path.join(tmp, "reordered.zip")
        make(source, PARTS)
        raw = reorder_central(open(source, "rb").read())
        open(source, "wb").write(raw)
        target = os.path.join(tmp, "reordered-out.zip")
        result = run(source, target, "word/document.xml=<changed/>")
        check(result.returncode == 0, f"reordered: tool answered {result.returncode}")
        if result.returncode == 0:
            bad, entries = read_back(target)
            check(bad is None, f"reordered: bad CRC in {bad}")
            want = dict((n, d) for n, d, _ in PARTS)
            want["word/document.xml"] = b"<changed/>"
            check(sorted(e[0] for e in entries) == sorted(want), "reordered: names differ")
            for name, data, _ in entries:
                check(data == want[name], f"reordered: {name} holds another part's bytes")

        # Damage: a flipped byte inside compressed data fails the load and leaves the older report alone.
        source = os.path.join(tmp, "damaged.zip")
        make(source, PARTS)
        raw = bytearray(open(source, "rb").read())
        with zipfile.ZipFile(source) as z:
            info = z.getinfo("word/document.xml")
        data_start = info.header_offset + 30 + len(info.filename.encode())
        raw[data_start + 5] ^= 0x55
        open(source, "wb").write(raw)
        older = os.path.join(tmp, "older.zip")
        open(older, "wb").write(b"older report")
        result = run(source, older)
        check(result.returncode != 0 and result.returncode > 0, f"damaged: tool answered {result.returncode}")
        check(open(older, "rb").read() == b"older report", "damaged: older report touched")

        # A part whose central entry was lost is kept, and the package written names it.
        source = os.path.join(tmp, "orphan.zip")
        make(source, PARTS)
        raw = open(source, "rb").read()
        end = raw.rfind(b"PK\x05\x06")
        count, size, offset = struct.unpack("<HII", raw[end + 10:end + 20])
        first_length = 46 + sum(struct.unpack("<HHH", raw[offset + 28:offset + 34]))
        central = raw[offset + first_length:offset + size]
        record = bytearray(raw[end:])
        record[8:20] = struct.pack("<HHII", count - 1, count - 1, size - first_length, offset)
        open(source, "wb").write(raw[:offset] + central + bytes(record))
        target = os.path.join(tmp, "orphan-out.zip")
        result = run(source, target)
        check(result.returncode == 0, f"orphan: tool answered {result.returncode}")
        if result.returncode == 0:
            bad, entries = read_back(target)
            check(bad is None, f"orphan: bad CRC in {bad}")
            check(sorted(e[0] for e in entries) == sorted(n for n, _, _ in PARTS), "orphan: a part went missing")

        # A data descriptor without its optional signature: the deflated part ends where its stream does.
        data = ("без подписи " * 50).encode()
        packer = zlib.compressobj(9, zlib.DEFLATED, -15)
        deflated = packer.compress(data) + packer.flush()
        crc = zlib.crc32(data)
        name = b"word/document.xml"
        local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 8, 8, 0, 0x21, 0, 0, 0, len(name), 0) + name
        local += deflated + struct.pack("<III", crc, len(deflated), len(data))
        directory = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 8, 8, 0, 0x21, crc, len(deflated),
                                len(data), len(name), 0, 0, 0, 0, 0, 0) + name
        package = local + directory + struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, len(directory), len(local), 0)
        source = os.path.join(tmp, "unsigned.zip")
        open(source, "wb").write(package)
        with zipfile.ZipFile(source) as z:
            check(z.read(name.decode()) == data, "unsigned: the test package itself is unreadable")
        target = os.path.join(tmp, "unsigned-out.zip")
        result = run(source, target, "word/document.xml=<changed/>")
        check(result.returncode == 0, f"unsigned: tool answered {result.returncode} {result.stdout!r}")
        if result.returncode == 0:
            bad, entries = read_back(target)
            check(bad is None, f"unsigned: bad CRC in {bad}")
            check([(e[0], e[1]) for e in entries] == [(name.decode(), b"<changed/>")], f"unsigned: {entries!r}")

        # A local header whose method differs from the directory's: the part is read by the method that its data
        # has, stored or deflate, and written with that one in both headers, so that zipfile reads it.
        text = ("метод сжатия " * 100).encode()
        crc = zlib.crc32(text)
        for local_method, central_method, data, want in [(99, 8, deflate(text), 8), (12, 8, deflate(text), 8),
                                                         (65535, 8, deflate(text), 8), (8, 99, deflate(text), 8),
                                                         (99, 0, text, 0)]:
            label = f"method {local_method}/{central_method}"
            source = os.path.join(tmp, "method.zip")
            target = os.path.join(tmp, "method-out.zip")
            open(source, "wb").write(hand_made([("word/document.xml", local_method, central_method, data, crc,
                                                 len(text))]))
            result = run(source, target)
            check(result.returncode == 0, f"{label}: tool answered {result.returncode} {result.stdout!r}")
            if result.returncode != 0:
                continue
            try:
                bad, entries = read_back(target)
            except Exception as error:  # noqa: BLE001 - any failure of the reader is the finding
                check(False, f"{label}: zipfile refuses the report: {error!r}")
                continue
            check(bad is None and entries == [("word/document.xml", text, want)], f"{label}: read back {entries!r}")
            raw = open(target, "rb").read()
            check(struct.unpack_from("<H", raw, 8)[0] == want, f"{label}: the local header names another method")
        # Data that is neither stored nor deflated is refused, whatever both headers say.
        import bz2
        packed = bz2.compress(text)
        refused(tmp, "bzip2", hand_made([("word/document.xml", 12, 12, packed, crc, len(text))]), -104)

        # Two parts of one name: readers take the second, a fill the first, so the package is refused.
        import warnings
        twice = io.BytesIO()
        with warnings.catch_warnings(), zipfile.ZipFile(twice, "w") as z:
            warnings.simplefilter("ignore")
            z.writestr("[Content_Types].xml", b"<Types/>")
            z.writestr("word/document.xml", b"<w:t>&amp;a/&amp;</w:t>")
            z.writestr("word/document.xml", b"<w:t>second</w:t>")
        refused(tmp, "duplicate", twice.getvalue(), -108)

        # Parts that inflate past 256 MiB, one alone or two together, are refused before they are inflated.
        over, over_crc = spaces_deflated((256 << 20) + 1)
        refused(tmp, "one too large", hand_made([("word/document.xml", 8, 8, over, over_crc, (256 << 20) + 1)]), -107)
        half, half_crc = spaces_deflated((128 << 20) + 1)
        refused(tmp, "two too large", hand_made([("word/document.xml", 8, 8, half, half_crc, (128 << 20) + 1),
                                                 ("word/styles.xml", 8, 8, half, half_crc, (128 << 20) + 1)]), -107)

        # Names are carried into the report as they stand, "../" and a leading "/" too: nothing is extracted, so
        # no name becomes a path, and the report is the one file written.
        nested = os.path.join(tmp, "names", "a", "b")
        os.makedirs(nested)
        named = [("../../x", b"up", zipfile.ZIP_DEFLATED), ("/abs/y", b"absolute", zipfile.ZIP_STORED),
                 ("word/document.xml", b"<w:t/>", zipfile.ZIP_DEFLATED)]
        source = os.path.join(nested, "names.zip")
        with zipfile.ZipFile(source, "w") as z:
            for name, data, method in named:
                z.writestr(zipfile.ZipInfo(name, (2024, 1, 2, 3, 4, 6)), data, compress_type=method)
        target = os.path.join(nested, "names-out.zip")
        result = run(source, target)
        check(result.returncode == 0, f"names: tool answered {result.returncode} {result.stdout!r}")
        if result.returncode == 0:
            bad, entries = read_back(target)
            check(bad is None and entries == named, f"names: read back {entries!r}")
        written = sorted(os.path.relpath(os.path.join(d, f), os.path.join(tmp, "names"))
                         for d, _, files in os.walk(os.path.join(tmp, "names")) for f in files)
        check(written == ["a/b/names-out.zip", "a/b/names.zip"], f"names: files written {written}")

        # Cut before its end record, a package is refused and the older report stays.
        source = os.path.join(tmp, "cut.zip")
        open(source, "wb").write(open(os.path.join(tmp, "plain.zip"), "rb").read()[:-22])
        result = run(source, older)
        check(result.returncode > 0, f"cut: tool answered {result.returncode}")
        check(open(older, "rb").read() == b"older report", "cut: older report touched")

        # A seeded round of mutations: no crash, and whatever is saved is a sound package that zipfile reads whole,
        # whatever version, method or flags the damaged template claimed.
        rng = random.Random(20240611)
        base = open(os.path.join(tmp, "plain.zip"), "rb").read()
        saved = 0
        for round_ in range(300):
            raw = bytearray(base)
            for _ in range(rng.randint(1, 8)):
                choice = rng.random()
                if choice < 0.6:
                    raw[rng.randrange(len(raw))] = rng.randrange(256)
                elif choice < 0.8:
                    del raw[rng.randrange(len(raw)):][:rng.randint(1, 64)]
                else:
                    at = rng.randrange(len(raw))
                    raw[at:at] = bytes(rng.randrange(256) for _ in range(rng.randint(1, 16)))
            source = os.path.join(tmp, "mutant.zip")
            target = os.path.join(tmp, "mutant-out.zip")
            open(source, "wb").write(raw)
            if os.path.exists(target):
                os.remove(target)
            result = run(source, target)
            check(result.returncode >= 0, f"mutation {round_}: the tool died of signal {-result.returncode}")
            if result.returncode == 0 and b"load 0" in result.stdout:
                saved += 1
                try:
                    with zipfile.ZipFile(target) as z:
                        bad = z.testzip()
                    check(bad is None, f"mutation {round_}: saved package has a bad CRC in {bad}")
                except (NotImplementedError, RuntimeError, zipfile.BadZipFile) as error:
                    # Bytes that are no package at all give an empty one, which zipfile reads too.
                    check(False, f"mutation {round_}: saved package unreadable: {error}")
        print(f"{saved} of 300 mutants loaded and saved")

    if failures:
        print(f"{len(failures)} failures")
        return 1
    print("all checks passed")
    return 0


sys.exit(main())
