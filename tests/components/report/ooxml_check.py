#!/usr/bin/env python3
"""Checks the report's Office Open XML documents against python-docx and openpyxl.

The templates are made by those libraries; the tool (first argument) fills them as the report does, and the same
libraries read the reports back: every text and cell value is compared with what was filled. Exits 77 (skipped)
when a library is missing.
"""
import io
import os
import random
import re
import subprocess
import sys
import tempfile
import zipfile
from xml.etree import ElementTree

from office_templates import share_strings

try:
    import docx
    import openpyxl
    from openpyxl.drawing.image import Image
    from PIL import Image as Picture
except ImportError as error:
    print(f"{error.name} is not installed (python3-docx, python3-openpyxl, python3-pil): nothing is compared")
    sys.exit(77)

TOOL = sys.argv[1]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


def run(kind, source, target, *args):
    result = subprocess.run([TOOL, kind, source, target, *args], capture_output=True, timeout=60)
    check(result.returncode == 0, f"{kind}: tool answered {result.returncode}: {result.stdout!r}")
    return result


def word(tmp):
    source, target = os.path.join(tmp, "t.docx"), os.path.join(tmp, "r.docx")
    d = docx.Document()
    d.add_paragraph("Оператор: &Name/&")
    d.add_paragraph("Дата: &Date/& и снова &Date/&")
    split = d.add_paragraph("")
    split.add_run("&Spl")
    split.add_run("it/&")
    d.add_table(rows=1, cols=1).cell(0, 0).text = "Ячейка &Cell/&"
    d.save(source)
    run("docx", source, target, "Name=Иванов И.И.", "Date=29.12.2026", "Cell=x &Cell/& y", "Split=no")
    r = docx.Document(target)
    texts = [p.text for p in r.paragraphs]
    check(texts[0] == "Оператор: Иванов И.И.", f"docx: {texts[0]!r}")
    # Only the first occurrence of a placeholder is filled in a Word report.
    check(texts[1] == "Дата: 29.12.2026 и снова &Date/&", f"docx: {texts[1]!r}")
    # A placeholder split over two runs is not found.
    check(texts[2] == "&Split/&", f"docx: {texts[2]!r}")
    check(r.tables[0].cell(0, 0).text == "Ячейка x &Cell/& y", f"docx: cell {r.tables[0].cell(0, 0).text!r}")


def move_sheet(path, old, new):
    """Renames a worksheet part, so that the numbering has a gap."""
    with zipfile.ZipFile(path) as z:
        parts = [(i.filename, z.read(i.filename)) for i in z.infolist()]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in parts:
            if name == f"xl/worksheets/{old}":
                name = f"xl/worksheets/{new}"
            data = data.replace(old.encode(), new.encode())
            z.writestr(name, data)


def excel(tmp):
    source, target = os.path.join(tmp, "t.xlsx"), os.path.join(tmp, "r.xlsx")
    png, jpg = os.path.join(tmp, "p.png"), os.path.join(tmp, "photo.v2.jpg")
    Picture.new("RGB", (8, 8), (255, 0, 0)).save(png)
    Picture.new("RGB", (16, 4), (0, 0, 255)).save(jpg)
    wb = openpyxl.Workbook()
    s1 = wb.active
    s1.title = "Первый"
    s1["A1"], s1["A2"], s1["A3"], s1["A4"] = "&N/&", "текст", "&T/&", "до &N/& после"
    s1.add_image(Image(png), "C3")
    s2 = wb.create_sheet("Второй")
    s2["A1"], s2["B1"], s2["C1"] = "текст", "&N/&", "&Z/&"
    s3 = wb.create_sheet("Третий")
    s3["A1"], s3["A2"], s3["A3"], s3["A4"] = "&L/&", "&N/&", "&Inf/&", "&Ctl/&"
    s3["A5"], s3["A6"] = "&Sp/&", "&Hex/&"
    wb.save(source)
    share_strings(source)
    move_sheet(source, "sheet3.xml", "sheet7.xml")
    run("xlsx", source, target, "N=3,5", "T=Петров", "Z=-0.25e1", "L=&L/&!", "Inf=inf", "Ctl=a\x01b<c>",
        "Sp= 7", "Hex=0x10", "--image", jpg)
    r = openpyxl.load_workbook(target)
    a, b, c = r["Первый"], r["Второй"], r["Третий"]
    expect = [
        (a["A1"].value, 3.5), (a["A2"].value, "текст"), (a["A3"].value, "Петров"), (a["A4"].value, "до 3,5 после"),
        (b["A1"].value, "текст"), (b["B1"].value, 3.5), (b["C1"].value, -2.5),
        # a value holding its own placeholder is filled once; "inf" stays a text
        (c["A1"].value, "&L/&!"), (c["A2"].value, 3.5), (c["A3"].value, "inf"),
        # markup goes in as text, and a control character that XML cannot carry is left out
        (c["A4"].value, "ab<c>"),
        # blanks before a number are read over as the C library reads them; hexadecimal stays a text
        (c["A5"].value, 7), (c["A6"].value, "0x10"),
    ]
    for got, want in expect:
        check(got == want and type(got) is type(want), f"xlsx: {got!r} where {want!r} was filled")
    with zipfile.ZipFile(target) as z:
        check(z.testzip() is None, "xlsx: bad CRC")
        names = z.namelist()
        check("xl/media/image1.jpg" in names and "xl/media/image1.png" not in names, f"xlsx: parts {names}")
        rels = z.read("xl/drawings/_rels/drawing1.xml.rels").decode()
        check("image1.jpg" in rels and "image1.png" not in rels, f"xlsx: {rels}")
        types = z.read("[Content_Types].xml").decode()
        check('Extension="jpg" ContentType="image/jpeg"' in types or
              ('image1.jpg" ContentType="image/jpeg"' in types), f"xlsx: jpg has no content type: {types}")
        table = z.read("xl/sharedStrings.xml").decode()
        # thirteen string cells of ten strings; five cells of three strings became numbers
        check('count="8"' in table and 'uniqueCount="7"' in table and table.count("<si>") == 7, f"xlsx: {table}")
        check(z.read("xl/media/image1.jpg") == open(jpg, "rb").read(), "xlsx: picture bytes differ")
    check(len(r["Первый"]._images) == 1, "xlsx: openpyxl finds no picture")


def picture_extension(tmp):
    """A picture whose extension holds markup characters goes in with the parts still well formed."""
    source, target = os.path.join(tmp, "e.xlsx"), os.path.join(tmp, "e-out.xlsx")
    png, odd = os.path.join(tmp, "e.png"), os.path.join(tmp, "photo.p\"n&g<")
    Picture.new("RGB", (8, 8), (0, 255, 0)).save(png)
    Picture.new("RGB", (8, 8), (0, 0, 255)).save(odd, format="PNG")
    wb = openpyxl.Workbook()
    wb.active["A1"] = "&N/&"
    wb.active.add_image(Image(png), "C3")
    wb.save(source)
    share_strings(source)
    run("xlsx", source, target, "N=1", "--image", odd)
    with zipfile.ZipFile(target) as z:
        check('xl/media/image1.p"n&g<' in z.namelist(), f"xlsx: parts {z.namelist()}")
        for name in ("xl/drawings/_rels/drawing1.xml.rels", "[Content_Types].xml"):
            try:
                ElementTree.fromstring(z.read(name))
            except ElementTree.ParseError as error:
                check(False, f"xlsx: {name} is not well formed: {error}")
        rels = ElementTree.fromstring(z.read("xl/drawings/_rels/drawing1.xml.rels"))
        targets = [r.get("Target") for r in rels]
        check(any(t.endswith('media/image1.p"n&g<') for t in targets), f"xlsx: targets {targets}")
    check(len(openpyxl.load_workbook(target).active._images) == 1, "xlsx: openpyxl finds no picture")


def number_cells(tmp):
    """Many number cells and one text cell after them: each is read back as openpyxl wrote it."""
    source, target = os.path.join(tmp, "n.xlsx"), os.path.join(tmp, "n-out.xlsx")
    wb = openpyxl.Workbook()
    for r in range(1, 2001):
        wb.active.cell(r, 1, r * 0.5)
        wb.active.cell(r, 2, f"{r},25" if r % 2 else f"т{r}")
    wb.active.cell(2001, 1, "конец &N/&")
    wb.save(source)
    share_strings(source)
    run("xlsx", source, target, "N=7")
    r = openpyxl.load_workbook(target).active
    for row in range(1, 2001):
        want = (row * 0.5, row + 0.25 if row % 2 else f"т{row}")
        got = (r.cell(row, 1).value, r.cell(row, 2).value)
        if got != want:
            check(False, f"xlsx: row {row} reads {got!r} where {want!r} was written")
            break
    check(r.cell(2001, 1).value == "конец 7", f"xlsx: last cell {r.cell(2001, 1).value!r}")


def mutations(tmp):
    """A seeded round of damaged parts: cut, doubled and overwritten markup in the parts that the fill edits. The
    tool must end without a crash, and what it saves must be a package that zipfile reads."""
    rng = random.Random(20241229)
    saved = 0
    for kind in ("docx", "xlsx"):
        with zipfile.ZipFile(os.path.join(tmp, f"t.{kind}")) as z:
            parts = [(i.filename, z.read(i.filename)) for i in z.infolist()]
        edited = [n for n, _ in parts if n in ("word/document.xml", "xl/sharedStrings.xml") or "worksheets/sheet" in n]
        for round_ in range(60):
            victim = rng.choice(edited)
            damaged = []
            for name, data in parts:
                if name == victim and data:
                    data = bytearray(data)
                    for _ in range(rng.randint(1, 6)):
                        at = rng.randrange(len(data))
                        choice = rng.random()
                        if choice < 0.4:
                            del data[at:at + rng.randint(1, 40)]
                        elif choice < 0.7:
                            data[at:at] = rng.choice([b"<si>", b"</si>", b"<c ", b't="s"', b"<v>", b"</v></c>",
                                                      b"count=\"", b"&amp;", b"/&amp;", b"<sheetData>"])
                        else:
                            data[at] = rng.randrange(256)
                    data = bytes(data)
                damaged.append((name, data))
            source, target = os.path.join(tmp, f"m.{kind}"), os.path.join(tmp, f"m-out.{kind}")
            with zipfile.ZipFile(source, "w", zipfile.ZIP_DEFLATED) as z:
                for name, data in damaged:
                    z.writestr(name, data)
            if os.path.exists(target):
                os.remove(target)
            result = subprocess.run([TOOL, kind, source, target, "N=3,5", "Name=x"], capture_output=True, timeout=60)
            check(result.returncode >= 0, f"{kind} mutation {round_}: the tool died of signal {-result.returncode}")
            if result.returncode == 0:
                saved += 1
                with zipfile.ZipFile(target) as z:
                    check(z.testzip() is None, f"{kind} mutation {round_}: bad CRC")
    print(f"{saved} of 120 damaged templates filled and saved")


def main():
    with tempfile.TemporaryDirectory() as tmp:
        word(tmp)
        excel(tmp)
        picture_extension(tmp)
        number_cells(tmp)
        mutations(tmp)
    if failures:
        print(f"{len(failures)} failures")
        return 1
    print("all checks passed")
    return 0


sys.exit(main())
