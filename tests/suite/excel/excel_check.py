#!/usr/bin/env python3
"""Checks the workbook object model against openpyxl.

openpyxl makes the template; the tool (first argument) fills it once through a script run by the engine (the
program is the second argument) and once through the client's dispatch calls, and openpyxl reads both results
back: every written value, the formula kept as its text, the cells and styles left alone. A new workbook made by
the object model opens in openpyxl too. A seeded round of damaged templates follows: the tool must answer an
error or a good workbook, never crash. Exits 77 (skipped) when openpyxl is missing.
"""
import os
import random
import subprocess
import sys
import tempfile
import zipfile

try:
    import openpyxl
    from openpyxl.styles import Font
except ImportError as error:
    print(f"{error.name} is not installed (python3-openpyxl): nothing is compared")
    sys.exit(77)

TOOL, PROGRAM = sys.argv[1], sys.argv[2]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


def tool(*args):
    return subprocess.run([TOOL, *args], capture_output=True, timeout=60, text=True)


def template(path):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Отчёт"
    sheet["A1"] = "старое"
    sheet["B1"] = "Мир"
    sheet["B1"].font = Font(bold=True)
    sheet["B2"] = 7
    sheet["D5"] = "&Name/& и &Name/&"
    sheet["E6"] = "&Name/&"
    sheet["F7"] = "=B2*2"
    data = book.create_sheet("Данные")
    data["A2"] = "x"
    book.save(path)


def filled(path, how, script=False):
    book = openpyxl.load_workbook(path)
    check(book.sheetnames == ["Отчёт", "Данные"], f"{how}: sheets {book.sheetnames}")
    sheet = book["Отчёт"]
    expected = {
        "A1": "Привет",
        "A2": 42.5,
        "B1": "Мир",
        "B2": 7,
        "C3": "=SUM(A2:B2)",
        "B4": "Мир!",
        "D5": "Иванов и Иванов",
        "E6": "Иванов",
        "F7": "=B2*2",
    }
    for cell, value in expected.items():
        check(sheet[cell].value == value, f"{how}: {cell} is {sheet[cell].value!r}, not {value!r}")
    if script:
        # The cells' default member, read and put.
        check(sheet["B5"].value == "Мир?", f"{how}: B5 is {sheet['B5'].value!r}")
    check(sheet["B1"].font.b, f"{how}: B1 lost its bold font")
    check(book["Данные"]["A1"].value is True, f"{how}: Данные!A1 is {book['Данные']['A1'].value!r}")
    check(book["Данные"]["A2"].value == "x", f"{how}: Данные!A2 is {book['Данные']['A2'].value!r}")


def main():
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "шаблон.xlsx")
        template(source)
        original = open(source, "rb").read()

        target = os.path.join(tmp, "script.xlsx")
        result = tool("script", PROGRAM, source, target)
        check(result.returncode == 0, f"script: {result.returncode} {result.stdout}")
        if result.returncode == 0:
            filled(target, "script", script=True)
            # The parts that hold no written cell come back byte for byte.
            with zipfile.ZipFile(source) as before, zipfile.ZipFile(target) as after:
                check(after.testzip() is None, "script: a part fails its CRC")
                changed = {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml", "xl/workbook.xml"}
                for name in before.namelist():
                    if name not in changed:
                        check(before.read(name) == after.read(name), f"script: part {name} changed")
        check(open(source, "rb").read() == original, "script: the template was changed")

        target = os.path.join(tmp, "dispatch.xlsx")
        result = tool("dispatch", source, target)
        check(result.returncode == 0, f"dispatch: {result.returncode} {result.stdout}")
        if result.returncode == 0:
            filled(target, "dispatch")

        target = os.path.join(tmp, "new.xlsx")
        result = tool("new", target)
        check(result.returncode == 0, f"new: {result.returncode} {result.stdout}")
        if result.returncode == 0:
            sheet = openpyxl.load_workbook(target).active
            check(sheet.title == "Лист1", f"new: sheet {sheet.title!r}")
            got = [[sheet.cell(r, c).value for c in (1, 2)] for r in (1, 2)]
            check(got == [["т1", "т2"], ["т3", "т4"]], f"new: array {got}")
            check(sheet["C3"].value == -0.125, f"new: C3 {sheet['C3'].value!r}")
            check(sheet["XFD1048576"].value == " пробелы ", f"new: last cell {sheet['XFD1048576'].value!r}")

        # Damaged templates: flipped bytes, cut ends, and parts that are no XML.
        rng = random.Random(34)
        for round_ in range(60):
            data = bytearray(original)
            kind = round_ % 3
            if kind == 0:
                for _ in range(rng.randint(1, 8)):
                    data[rng.randrange(len(data))] = rng.randrange(256)
            elif kind == 1:
                del data[rng.randrange(1, len(data)) :]
            else:
                damaged = os.path.join(tmp, "parts.xlsx")
                with zipfile.ZipFile(source) as zin, zipfile.ZipFile(damaged, "w") as zout:
                    victim = rng.choice([n for n in zin.namelist() if n.endswith(".xml")])
                    for item in zin.infolist():
                        body = zin.read(item.filename)
                        if item.filename == victim:
                            body = body[: rng.randrange(len(body))] + b"<<"
                        zout.writestr(item, body)
                data = bytearray(open(damaged, "rb").read())
            path = os.path.join(tmp, f"damaged{round_}.xlsx")
            open(path, "wb").write(bytes(data))
            result = tool("open", path)
            check(result.returncode in (0, 3), f"damaged {round_}: the tool ended with {result.returncode}")

    if failures:
        print(f"{len(failures)} failures")
        sys.exit(1)


main()
