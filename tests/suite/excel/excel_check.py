#!/usr/bin/env python3
"""Checks the workbook object model against openpyxl, xlwt and xlrd.

openpyxl makes the template; the tool (first argument) fills it once through a script run by the engine (the
program is the second argument) and once through the client's dispatch calls, and openpyxl reads both results
back: every written value, the formula kept as its text, the cells and styles left alone. A new workbook made by
the object model opens in openpyxl too. The same script fills an .xls template made by xlwt, saved as .xls (read
by xlrd) and as .xlsx (read by openpyxl), and the .xlsx template saved as .xls is read by xlrd. A seeded round of
damaged templates follows: the tool must answer an error or a good workbook, never crash. Exits 77 (skipped) when
a library is missing.
"""
import os
import random
import subprocess
import sys
import tempfile
import zipfile

try:
    import openpyxl
    import xlrd
    import xlwt
    from openpyxl.styles import Font
except ImportError as error:
    print(f"{error.name} is not installed (python3-openpyxl, python3-xlrd, python3-xlwt): nothing is compared")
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


def xls_template(path):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Отчёт")
    sheet.write(0, 0, "старое")
    sheet.write(0, 1, "Мир", xlwt.easyxf("font: bold on"))
    sheet.write(1, 1, 7)
    sheet.write(4, 3, "&Name/& и &Name/&")
    sheet.write(5, 4, "&Name/&")
    sheet.write(6, 5, xlwt.Formula("B2*2"))
    book.add_sheet("Данные").write(1, 0, "x")
    book.save(path)


def xls_filled(path, source):
    book = xlrd.open_workbook(path, formatting_info=True)
    check(book.sheet_names() == ["Отчёт", "Данные"], f"xls: sheets {book.sheet_names()}")
    sheet = book.sheet_by_index(0)
    # An .xls sheet keeps a written formula as its text and a boolean as 1.
    expected = {(0, 0): "Привет", (1, 0): 42.5, (0, 1): "Мир", (1, 1): 7.0, (2, 2): "=SUM(A2:B2)",
                (3, 1): "Мир!", (4, 1): "Мир?", (4, 3): "Иванов и Иванов", (5, 4): "Иванов"}
    for (r, c), value in expected.items():
        got = sheet.cell_value(r, c) if r < sheet.nrows and c < sheet.ncols else None
        check(got == value, f"xls: ({r}, {c}) is {got!r}, not {value!r}")
    # A formula read from the file keeps what the file kept for it.
    kept = xlrd.open_workbook(source).sheet_by_index(0).cell(6, 5)
    got = sheet.cell(6, 5)
    check((got.ctype, got.value) == (kept.ctype, kept.value), f"xls: the formula cell became {got!r}, not {kept!r}")
    font = book.font_list[book.xf_list[sheet.cell_xf_index(0, 1)].font_index]
    check(font.bold, "xls: B1 lost its bold font")
    data = book.sheet_by_index(1)
    check(data.cell_value(0, 0) == 1.0 and data.cell_value(1, 0) == "x", f"xls: Данные {data.row_values(0)}")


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
        template_bytes = open(source, "rb").read()

        target = os.path.join(tmp, "script.xlsx")
        result = tool("script", PROGRAM, source, target, "51")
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
        check(open(source, "rb").read() == template_bytes, "script: the template was changed")

        # An .xlsx workbook saved as .xls is made anew in that format, its cells carried over.
        target = os.path.join(tmp, "from-xlsx.xls")
        result = tool("script", PROGRAM, source, target, "56")
        check(result.returncode == 0, f"script to xls: {result.returncode} {result.stdout}")
        if result.returncode == 0:
            book = xlrd.open_workbook(target, formatting_info=True)
            check(book.sheet_names() == ["Отчёт", "Данные"], f"xlsx to xls: sheets {book.sheet_names()}")
            sheet = book.sheet_by_index(0)
            for (r, c), value in {(0, 0): "Привет", (1, 0): 42.5, (1, 1): 7.0, (2, 2): "=SUM(A2:B2)",
                                  (4, 3): "Иванов и Иванов", (6, 5): "=B2*2"}.items():
                got = sheet.cell_value(r, c) if r < sheet.nrows and c < sheet.ncols else None
                check(got == value, f"xlsx to xls: ({r}, {c}) is {got!r}, not {value!r}")

        xls_source = os.path.join(tmp, "шаблон.xls")
        xls_template(xls_source)
        target = os.path.join(tmp, "script.xls")
        result = tool("script", PROGRAM, xls_source, target, "56")
        check(result.returncode == 0, f"script xls: {result.returncode} {result.stdout}")
        if result.returncode == 0:
            xls_filled(target, xls_source)
        target = os.path.join(tmp, "from-xls.xlsx")
        result = tool("script", PROGRAM, xls_source, target, "51")
        check(result.returncode == 0, f"script xls to xlsx: {result.returncode} {result.stdout}")
        if result.returncode == 0:
            sheet = openpyxl.load_workbook(target)["Отчёт"]
            # The formula's text is not in the .xls cell: the converted workbook holds the value the file kept.
            kept = xlrd.open_workbook(xls_source).sheet_by_index(0).cell_value(6, 5)
            for cell, value in {"A1": "Привет", "A2": 42.5, "B2": 7, "C3": "=SUM(A2:B2)", "D5": "Иванов и Иванов",
                                "F7": kept}.items():
                check(sheet[cell].value == value, f"xls to xlsx: {cell} is {sheet[cell].value!r}, not {value!r}")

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
            data = bytearray(template_bytes)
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

        # Damaged .xls templates: flipped bytes and cut ends of the compound file.
        xls_bytes = open(xls_source, "rb").read()
        for round_ in range(30):
            data = bytearray(xls_bytes)
            if round_ % 2 == 0:
                for _ in range(rng.randint(1, 8)):
                    data[rng.randrange(len(data))] = rng.randrange(256)
            else:
                del data[rng.randrange(1, len(data)) :]
            path = os.path.join(tmp, f"damaged{round_}.xls")
            open(path, "wb").write(bytes(data))
            result = tool("open", path)
            check(result.returncode in (0, 3), f"damaged xls {round_}: the tool ended with {result.returncode}")

    if failures:
        print(f"{len(failures)} failures")
        sys.exit(1)


main()
