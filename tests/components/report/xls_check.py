#!/usr/bin/env python3
"""Checks the .xls workbook document against xlwt and xlrd.

Templates are made by xlwt (several sheets, shared strings, strings long enough for CONTINUE parts, numbers of every
kind, a formula, merged cells, column widths, a custom number format) or built here record by record from the
format's published layout (formulas with their attached ARRAY, shared formula and TABLE records and text results,
an embedded chart, a chart sheet), and wrapped in a compound file by xlwt. The tool (first argument) fills them as
the report does; xlrd reads the reports back and every cell value is compared with what was filled. A template
round-trips with every record we do not rebuild carried through byte for byte. A seeded round of mutations
follows: no crash, and a template that is refused says why and leaves no report. Exits 77 (skipped) when xlwt or
xlrd is missing.
"""
import os
import random
import struct
import subprocess
import sys
import tempfile

try:
    import xlrd
    import xlrd.compdoc
    import xlwt
    import xlwt.CompoundDoc
except ImportError as error:
    print(f"{error.name} is not installed (python3-xlwt, python3-xlrd): nothing is compared")
    sys.exit(77)

TOOL = sys.argv[1]
failures = []

# Records that the document rebuilds from its grid, and so are compared by value, not by bytes.
CELLS = {0x0006, 0x00BD, 0x00BE, 0x00FD, 0x0201, 0x0203, 0x0205, 0x027E, 0x0207, 0x0221, 0x00BC, 0x04BC, 0x0036,
         0x0236}
REBUILT = CELLS | {0x00FC, 0x00FF, 0x020B, 0x0200, 0x0208, 0x00D7, 0x00E5}


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


def run(*args):
    return subprocess.run([TOOL, *map(str, args)], capture_output=True, timeout=120)


def record(code, data=b""):
    return struct.pack("<HH", code, len(data)) + data


def records(stream):
    """(code, data, part lengths) of each record, CONTINUE parts joined to theirs; the padding after the end is
    left out."""
    out, p = [], 0
    while p + 4 <= len(stream):
        code, n = struct.unpack_from("<HH", stream, p)
        if code == 0 and not any(stream[p:]):
            break
        data = bytes(stream[p + 4:p + 4 + n])
        if code == 0x003C and out:
            c, d, parts = out[-1]
            out[-1] = (c, d + data, parts + (n,))
        else:
            out.append((code, data, (n,)))
        p += 4 + n
    return out


def workbook_stream(path):
    return xlrd.compdoc.CompDoc(open(path, "rb").read()).get_named_stream("Workbook")


def kept(recs):
    """The records a save must carry through as they were, BOUNDSHEET without its stream position."""
    out = []
    for code, data, parts in recs:
        if code in REBUILT:
            continue
        if code == 0x041E and struct.unpack_from("<H", data)[0] < 164:
            continue  # built-in formats are not written
        if code == 0x0085:
            data = data[4:]
        out.append((code, data, parts))
    return out


def wrap(stream, path):
    xlwt.CompoundDoc.XlsDoc().save(path, stream)


# The template made by xlwt.
LONG_WIDE = "Длинная строка отчёта; " * 420
LONG_NARROW = "a long latin text line " * 480
STRINGS = [f"строка {i} " + "ж" * (i % 37) for i in range(400)]


def xlwt_template(path):
    book = xlwt.Workbook(encoding="utf-8")
    dated = xlwt.easyxf(num_format_str="DD.MM.YYYY")
    bold = xlwt.easyxf("font: bold on")
    first = book.add_sheet("Отчёт")
    first.write(0, 0, "Оператор: &Name/&")
    first.write(0, 1, "Дата: &Date/& и &Date/&")
    first.write(1, 0, "общая")
    for column, value in enumerate([0.5, 7, 12345.67, -3, 1e10, 1.5, 2.5, 3.25, 1.234, 2 ** 40]):
        first.write(1, column + 1, value)
    first.write(2, 0, True)
    first.write(3, 0, LONG_WIDE)
    first.write(4, 0, LONG_NARROW)
    first.write(5, 0, xlwt.Formula("B2*2"))
    first.write_merge(6, 7, 0, 2, "объединено &Name/&")
    first.write(8, 0, 45000, dated)
    first.write(9, 0, "жирный", bold)
    first.col(0).width = 8000
    second = book.add_sheet("Data")
    second.write(0, 0, "общая")
    second.write(0, 1, "&Value/&")
    for row, text in enumerate(STRINGS):
        second.write(row + 1, row % 5, text)
    second.write(450, 3, 2.5)
    third = book.add_sheet("Третий")
    third.write(0, 0, "общая")
    third.write(2, 2, "&Missing/&")
    book.save(path)


VALUES = {"Name": "Иванов И.И.", "Date": "29.12.2026", "Value": "x &Value/& y"}


def filled(text):
    for name, value in VALUES.items():
        text = text.replace(f"&{name}/&", value)
    return text


def compare_books(template, report, fill, label):
    t = xlrd.open_workbook(template, formatting_info=True)
    r = xlrd.open_workbook(report, formatting_info=True)
    check(t.sheet_names() == r.sheet_names(), f"{label}: sheet names {r.sheet_names()}")
    for ts, rs in zip(t.sheets(), r.sheets()):
        check(rs.nrows <= ts.nrows and rs.ncols <= ts.ncols, f"{label}: {ts.name} extent {rs.nrows}x{rs.ncols}")
        bad = []
        for row in range(ts.nrows):
            for column in range(ts.ncols):
                tc = ts.cell(row, column)
                if tc.ctype == xlrd.XL_CELL_EMPTY or tc.ctype == xlrd.XL_CELL_BLANK:
                    continue
                rc = rs.cell(row, column)
                want = filled(tc.value) if fill and tc.ctype == xlrd.XL_CELL_TEXT else tc.value
                if rc.value != want or rc.xf_index != tc.xf_index:
                    bad.append((row, column, tc.value if len(str(tc.value)) < 40 else "...", rc.value))
        check(not bad, f"{label}: {ts.name}: {len(bad)} cells differ, first {bad[:3]}")
        check(sorted(ts.merged_cells) == sorted(rs.merged_cells), f"{label}: {ts.name} merged {rs.merged_cells}")
        widths = lambda s: {c: i.width for c, i in s.colinfo_map.items()}
        check(widths(ts) == widths(rs), f"{label}: {ts.name} column widths {widths(rs)}")
    return t, r


def xlwt_round(tmp):
    template, report, again = (os.path.join(tmp, n) for n in ("t.xls", "r.xls", "same.xls"))
    xlwt_template(template)
    source = records(workbook_stream(template))
    check(any(c == 0x00FC and len(parts) > 1 for c, _, parts in source), "the template's SST has no CONTINUE part")

    result = run(template, report, *(f"{k}={v}" for k, v in VALUES.items()))
    check(result.returncode == 0, f"fill: tool answered {result.returncode}: {result.stdout!r}")
    t, r = compare_books(template, report, True, "fill")
    first = r.sheet_by_index(0)
    check(first.cell_value(0, 0) == "Оператор: Иванов И.И.", f"fill: {first.cell_value(0, 0)!r}")
    check(r.sheet_by_index(1).cell_value(0, 1) == "x &Value/& y", "fill: a value holding its own placeholder")
    check(r.sheet_by_index(2).cell_value(2, 2) == "&Missing/&", "fill: an unknown placeholder stays")
    check(first.cell_value(3, 0) == LONG_WIDE and first.cell_value(4, 0) == LONG_NARROW, "fill: long strings")
    xf = r.xf_list[first.cell_xf_index(8, 0)]
    check(r.format_map[xf.format_key].format_str == "DD.MM.YYYY", "fill: the custom number format")
    # One table item for each text, however many cells on however many sheets name it.
    out = records(workbook_stream(report))
    total, unique = struct.unpack_from("<II", [d for c, d, _ in out if c == 0x00FC][0])
    texts, labels, sheet = {}, [], -1
    for code, data, _ in out:
        sheet += code == 0x0809 and 1 or 0
        if code == 0x00FD:
            row, column, _, index = struct.unpack_from("<3HI", data)
            labels.append(index)
            texts.setdefault(index, set()).add(r.sheet_by_index(sheet - 1).cell_value(row, column))
    check(total == len(labels) and sorted(texts) == list(range(unique)),
          f"fill: SST counts {total}/{unique} for {len(labels)} text cells")
    check(all(len(t) == 1 for t in texts.values()) and len({min(t) for t in texts.values()}) == unique,
          "fill: SST items and texts do not pair")
    check(sum(1 for i in labels if texts[i] == {"общая"}) == 3, "fill: the text on three sheets")

    # Nothing filled: every record we do not rebuild comes through byte for byte, in its order.
    result = run(template, again)
    check(result.returncode == 0, f"round trip: tool answered {result.returncode}")
    compare_books(template, again, False, "round trip")
    out = records(workbook_stream(again))
    check(kept(source) == kept(out), "round trip: the records we do not rebuild differ")
    if kept(source) != kept(out):
        a, b = kept(source), kept(out)
        for i, (x, y) in enumerate(zip(a, b)):
            if x != y:
                print("first difference at", i, hex(x[0]), hex(y[0]))
                break
        print(len(a), len(b))
    check(any(c == 0x00FC and len(p) > 1 for c, _, p in out), "round trip: the report's SST has no CONTINUE part")


# Streams built from the record layout.
def bof(kind):
    return record(0x0809, struct.pack("<HHHHII", 0x0600, kind, 0x0DBB, 0x07CC, 0x41, 0x06))


def sst(strings):
    data = struct.pack("<II", len(strings), len(strings))
    for s in strings:
        data += struct.pack("<HB", len(s), 1) + s.encode("utf-16-le")
    return record(0x00FC, data)


def globals_(sheets, strings, sheet_lengths):
    """The workbook globals, with BOUNDSHEET positions that follow from the sheets' lengths."""
    def build(positions):
        out = bof(0x0005) + record(0x0042, struct.pack("<H", 1200))
        out += record(0x003D, struct.pack("<9H", 0, 0, 0x3000, 0x2000, 0x38, 0, 0, 1, 600))
        out += record(0x0031, struct.pack("<5H4B", 200, 0, 0x7FFF, 400, 0, 0, 0, 0, 0) + b"\x05\x00Arial")
        for _ in range(16):
            out += record(0x00E0, struct.pack("<3H4B2IH", 0, 0, 0xFFF5, 0x20, 0, 0, 0, 0, 0, 0x20C0))
        for (name, kind), at in zip(sheets, positions):
            out += record(0x0085, struct.pack("<IBB", at, 0, kind) + bytes([len(name), 1]) + name.encode("utf-16-le"))
        return out + sst(strings) + record(0x000A)
    length = len(build([0] * len(sheets)))
    positions, at = [], length
    for n in sheet_lengths:
        positions.append(at)
        at += n
    return build(positions)


def formula(row, col, value, rgce, options=0):
    return record(0x0006, struct.pack("<3HdHI", row, col, 0, value, options, 0) + rgce)


ONE_PLUS_TWO = struct.pack("<H", 7) + b"\x1e\x01\x00\x1e\x02\x00\x03"


def exp(row, col, kind=0x01):
    return struct.pack("<H", 5) + bytes([kind]) + struct.pack("<HH", row, col)


def attached_sheet():
    rows = b"".join(record(0x0208, struct.pack("<6HI", r, 0, 2, 255, 0, 0, 0x100)) for r in range(5))
    cells = formula(0, 0, 3.0, exp(0, 0), options=0x0001)
    cells += record(0x0221, struct.pack("<HHBBHI", 0, 0, 0, 0, 0, 0) + ONE_PLUS_TWO)
    cells += formula(1, 0, 3.0, exp(1, 0), options=0x0008)
    cells += record(0x04BC, struct.pack("<HHBBH", 1, 2, 0, 0, 2) + ONE_PLUS_TWO)
    cells += formula(2, 0, 3.0, exp(1, 0), options=0x0008)
    cells += formula(3, 0, 0.0, exp(3, 0, kind=0x02))
    cells += record(0x0236, struct.pack("<HHBBH4H", 3, 3, 0, 0, 0, 0, 1, 0, 1))
    text_result = struct.unpack("<d", bytes([0, 0, 0, 0, 0, 0, 0xFF, 0xFF]))[0]
    cells += formula(4, 0, text_result, struct.pack("<H", 4) + b"\x17\x01\x00x")
    cells += record(0x0207, struct.pack("<HB", 5, 1) + "текст".encode("utf-16-le"))
    cells += record(0x00FD, struct.pack("<3HI", 4, 1, 0, 0))
    chart = bof(0x0020) + record(0x1002, struct.pack("<4I", 0, 0, 100, 100)) + record(0x000A)
    window2 = record(0x023E, struct.pack("<7HI", 0x06B6, 0, 0, 64, 0, 0, 0, 0))
    body = record(0x0200, struct.pack("<IIHHH", 0, 5, 0, 2, 0)) + rows + cells
    dbcell = record(0x00D7, struct.pack("<I", len(rows) + len(cells)) + struct.pack("<5H", 0, 0, 0, 0, 0))
    return bof(0x0010) + body + dbcell + record(0x0862, b"\x62\x08" + bytes(10)) + chart + window2 + record(0x000A)


def attached_round(tmp):
    sheet = attached_sheet()
    stream = globals_([("Формулы", 0)], ["рядом"], [len(sheet)]) + sheet
    template, report = os.path.join(tmp, "f.xls"), os.path.join(tmp, "fr.xls")
    wrap(stream, template)
    result = run(template, report)
    check(result.returncode == 0, f"formulas: tool answered {result.returncode}: {result.stdout!r}")
    if result.returncode != 0:
        return
    r = xlrd.open_workbook(report)
    s = r.sheet_by_index(0)
    check([s.cell_value(i, 0) for i in range(4)] == [3.0] * 3 + [0.0], "formulas: cached results")
    check(s.cell_value(4, 0) == "текст" and s.cell_value(4, 1) == "рядом", "formulas: the text result")
    source, out = records(stream), records(workbook_stream(report))
    for code in (0x0221, 0x04BC, 0x0236, 0x0207):
        want = [(c, d) for c, d, _ in source if c == code]
        got = [(c, d) for c, d, _ in out if c == code]
        check(want == got and want, f"formulas: record 0x{code:04X} not carried as read")
    # The formula of a shared range's second row has nothing attached: the next row's formula follows it, as the
    # empty cell beside it makes no record.
    follows = [out[i + 1][0] for i, (c, d, _) in enumerate(out) if c == 0x0006]
    check(follows[:5] == [0x0221, 0x04BC, 0x0006, 0x0236, 0x0207], f"formulas: after each FORMULA {follows}")
    options = [struct.unpack_from("<H", d, 14)[0] for c, d, _ in out if c == 0x0006]
    check(options == [1, 8, 8, 0, 0], f"formulas: options {options}")
    # The embedded chart and the sheet's own records between cells and window.
    check(kept(source) == kept(out), "formulas: the records we do not rebuild differ")


def refused_round(tmp):
    sheet = bof(0x0010) + record(0x0200, struct.pack("<IIHHH", 0, 0, 0, 0, 0)) + record(0x000A)
    chart = bof(0x0020) + record(0x000A)
    after = bof(0x0010) + record(0x000A)
    stream = globals_([("Лист", 0), ("Диаграмма", 2), ("Позже", 0)], [], [len(sheet), len(chart), len(after)])
    template, report = os.path.join(tmp, "chart.xls"), os.path.join(tmp, "chart-r.xls")
    wrap(stream + sheet + chart + after, template)
    result = run(template, report)
    check(result.returncode == 1 and b"load 0 a chart or macro sheet" in result.stdout and not os.path.exists(report),
          f"chart sheet: {result.returncode} {result.stdout!r}")
    plain = os.path.join(tmp, "plain.xls")
    open(plain, "wb").write(b"not a compound file at all" * 40)
    result = run(plain, report)
    check(result.returncode == 1 and b"load 0 no compound file" in result.stdout and not os.path.exists(report),
          f"no compound file: {result.returncode} {result.stdout!r}")


def mutate(rng, base):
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
    return bytes(raw)


def reader_takes(source, bare, tmp):
    path = source
    if bare:
        path = os.path.join(tmp, "mutant-wrapped.xls")
        wrap(open(source, "rb").read(), path)
    try:
        xlrd.open_workbook(path)
        return True
    except Exception:  # noqa: BLE001
        return False


def mutation_round(tmp):
    rng = random.Random(20261229)
    template = os.path.join(tmp, "t.xls")
    stream = workbook_stream(template)
    whole = open(template, "rb").read()
    source, target = os.path.join(tmp, "mutant"), os.path.join(tmp, "mutant-out.xls")
    counts = {"saved": 0, "refused": 0, "unreadable both": 0}
    for round_ in range(400):
        bare = round_ % 4 != 3
        open(source, "wb").write(mutate(rng, stream if bare else whole))
        if os.path.exists(target):
            os.remove(target)
        result = run(*(["--stream"] if bare else []), source, target)
        check(result.returncode >= 0, f"mutation {round_}: the tool died of signal {-result.returncode}")
        if result.returncode == 0:
            counts["saved"] += 1
            try:
                xlrd.open_workbook(target)
            except Exception as error:  # noqa: BLE001
                # A report that xlrd refuses is a fault of ours only when xlrd took the damaged template.
                check(not reader_takes(source, bare, tmp), f"mutation {round_}: xlrd refuses the report: {error!r}")
                counts["unreadable both"] += 1
        elif result.returncode == 1:
            counts["refused"] += 1
            check(b"load 0 " in result.stdout and len(result.stdout.strip()) > 7,
                  f"mutation {round_}: refused without a reason: {result.stdout!r}")
            check(not os.path.exists(target), f"mutation {round_}: a refused template left a report")
        else:
            check(False, f"mutation {round_}: tool answered {result.returncode}")
    print("mutations:", ", ".join(f"{n} {what}" for what, n in counts.items()))
    check(counts["refused"] > 0 and counts["saved"] > 0, f"mutations: {counts}")


def main():
    with tempfile.TemporaryDirectory() as tmp:
        xlwt_round(tmp)
        attached_round(tmp)
        refused_round(tmp)
        mutation_round(tmp)
    if failures:
        print(f"{len(failures)} checks failed")
        return 1
    print("all checks passed")
    return 0


sys.exit(main())
