#!/usr/bin/env python3
"""Makes report templates and reads reports back with python-docx and openpyxl, for the report component's tests.

  report_files.py make-docx PATH PARAGRAPH...     a document of these paragraphs; "-" reads them from standard
                                                  input as a JSON list
  report_files.py make-xlsx PATH JSON             a workbook: {"sheet": [[cell, ...], ...], ...}, in order;
                                                  "-" reads the JSON from standard input
  report_files.py make-docx-attributes PATH TOOLTIP ALT PARAGRAPH
                                                  a document of a paragraph, a hyperlink with that tooltip and a
                                                  picture with that alternative text
  report_files.py read-docx PATH                  prints the paragraphs' texts as a JSON list
  report_files.py read-docx-attributes PATH       prints {"paragraphs", "tooltips", "alts"} as JSON
  report_files.py zip64 PATH                      writes the package again with a ZIP64 local header for every
                                                  part (sizes 0xFFFFFFFF, the sizes in the extra field)
  report_files.py local-method PATH PART METHOD   names that compression method in the part's local header only
  report_files.py duplicate PATH PART             writes the package again with a second part of that name,
                                                  holding "second", right after it
  report_files.py inflate PATH PART SIZE          pads the part with spaces to SIZE bytes
  report_files.py read-xlsx PATH                  prints {"sheet": [[value, ...], ...]} as JSON
  report_files.py make-xls PATH JSON              the same as a BIFF8 workbook, by xlwt
  report_files.py read-xls PATH                   read back by xlrd
  report_files.py check-zips FOLDER               reads every file of the folder with zipfile, its CRCs too, and
                                                  walks its local entries: each must have its central entry;
                                                  prints {"file": "what is wrong", ...} as JSON
  report_files.py check-xls FOLDER                the same for workbooks, each read whole by xlrd, a report
                                                  counting only when xlrd reads its NAME.template

Exits 77 when a library is missing.
"""
import json
import sys

try:
    import docx
    import openpyxl
except ImportError as error:
    print(f"{error.name} is not installed (python3-docx, python3-openpyxl)", file=sys.stderr)
    sys.exit(77)

from office_templates import mark_zip64, share_strings


def zip_fault(path):
    """What an independent reader finds wrong with a package, or None."""
    import struct
    import zipfile
    try:
        with zipfile.ZipFile(path) as package:
            infos = package.infolist()
            bad = package.testzip()
            if bad is not None:
                return f"bad CRC in {bad}"
            for info in infos:
                package.read(info)
    except Exception as error:  # noqa: BLE001 - any failure of the reader is the finding
        return f"zipfile: {error}"
    raw = open(path, "rb").read()
    end = raw.rfind(b"PK\x05\x06")
    if end < 0 or end + 22 > len(raw):
        return "no end record"
    _, _, _, on_disk, total, _, offset = struct.unpack("<IHHHHII", raw[end:end + 20])
    if on_disk != len(infos) or total != len(infos):
        return f"end record counts {on_disk}/{total} for {len(infos)} entries"
    by_offset = {info.header_offset: info for info in infos}
    p = 0
    while raw[p:p + 4] == b"PK\x03\x04":
        info = by_offset.pop(p, None)
        if info is None:
            return f"local entry at {p} has no central entry"
        flags, = struct.unpack("<H", raw[p + 6:p + 8])
        name_length, extra_length = struct.unpack("<HH", raw[p + 26:p + 30])
        p += 30 + name_length + extra_length + info.compress_size + (16 if flags & 8 else 0)
    if p != offset:
        return f"local entries end at {p}, the directory starts at {offset}"
    if by_offset:
        return f"central entries point at no local entry: {sorted(by_offset)}"
    return None


def tiny_png():
    """A picture of one pixel, for a document to show."""
    import struct
    import zlib

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(b"\x00\xff\x00\x00")) + chunk(b"IEND", b""))


def make_docx_attributes(path, tooltip, alt, paragraph):
    import io
    from docx.opc.constants import RELATIONSHIP_TYPE
    from docx.oxml import OxmlElement
    from docx.oxml.ns import qn
    document = docx.Document()
    document.add_paragraph(paragraph)
    holder = document.add_paragraph()
    link = OxmlElement("w:hyperlink")
    link.set(qn("r:id"), holder.part.relate_to("https://example.org/", RELATIONSHIP_TYPE.HYPERLINK, is_external=True))
    link.set(qn("w:tooltip"), tooltip)
    run, text = OxmlElement("w:r"), OxmlElement("w:t")
    text.text = "ссылка"
    run.append(text)
    link.append(run)
    holder._p.append(link)
    document.add_picture(io.BytesIO(tiny_png()))
    document.inline_shapes[-1]._inline.docPr.set("descr", alt)
    document.save(path)


def rewrite_zip64(path):
    import zipfile
    with zipfile.ZipFile(path) as source:
        parts = [(info, source.read(info)) for info in source.infolist()]
    with zipfile.ZipFile(path, "w") as target:
        for info, data in parts:
            copy = zipfile.ZipInfo(info.filename, info.date_time)
            copy.compress_type = info.compress_type
            with target.open(copy, "w", force_zip64=True) as out:
                out.write(data)
    with open(path, "rb") as f:
        raw = mark_zip64(f.read())
    with open(path, "wb") as f:
        f.write(raw)


def rewrite_part(path, part, change):
    """The package written again with change(name, data) giving each part's list of (name, data) in its place."""
    import warnings
    import zipfile
    with zipfile.ZipFile(path) as source:
        parts = [(info, source.read(info)) for info in source.infolist()]
    with warnings.catch_warnings(), zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as target:
        warnings.simplefilter("ignore")  # of the duplicate name
        for info, data in parts:
            for name, new in change(info.filename, data) if info.filename == part else [(info.filename, data)]:
                target.writestr(name, new)


def set_local_method(path, part, method):
    import struct
    import zipfile
    with zipfile.ZipFile(path) as z:
        offset = z.getinfo(part).header_offset
    raw = bytearray(open(path, "rb").read())
    struct.pack_into("<H", raw, offset + 8, method)
    open(path, "wb").write(raw)


def main(command, path, *rest):
    if command == "make-docx-attributes":
        make_docx_attributes(path, *rest)
    elif command == "read-docx-attributes":
        body = docx.Document(path).element.body
        print(json.dumps({"paragraphs": [p.text for p in docx.Document(path).paragraphs],
                          "tooltips": list(body.xpath(".//w:hyperlink/@w:tooltip")),
                          "alts": list(body.xpath(".//wp:docPr/@descr"))}, ensure_ascii=False))
    elif command == "zip64":
        rewrite_zip64(path)
    elif command == "local-method":
        set_local_method(path, rest[0], int(rest[1]))
    elif command == "duplicate":
        rewrite_part(path, rest[0], lambda name, data: [(name, data), (name, b"second")])
    elif command == "inflate":
        rewrite_part(path, rest[0], lambda name, data: [(name, data + b" " * (int(rest[1]) - len(data)))])
    elif command == "make-docx":
        document = docx.Document()
        for paragraph in json.loads(sys.stdin.read()) if list(rest) == ["-"] else rest:
            document.add_paragraph(paragraph)
        document.save(path)
    elif command == "make-xlsx":
        book = openpyxl.Workbook()
        book.remove(book.active)
        for name, rows in json.loads(sys.stdin.read() if rest[0] == "-" else rest[0]).items():
            sheet = book.create_sheet(name)
            for row in rows:
                sheet.append(row)
        book.save(path)
        share_strings(path)
    elif command == "make-xls":
        import xlwt
        book = xlwt.Workbook()
        for name, rows in json.loads(sys.stdin.read() if rest[0] == "-" else rest[0]).items():
            sheet = book.add_sheet(name)
            for r, row in enumerate(rows):
                for c, value in enumerate(row):
                    if value is not None:
                        sheet.write(r, c, value)
        book.save(path)
    elif command == "read-xls":
        import xlrd
        book = xlrd.open_workbook(path)
        print(json.dumps({s.name: [s.row_values(r) for r in range(s.nrows)] for s in book.sheets()},
                         ensure_ascii=False))
    elif command == "check-zips":
        import os
        faults = {name: zip_fault(os.path.join(path, name)) for name in sorted(os.listdir(path))}
        print(json.dumps({name: fault for name, fault in faults.items() if fault}, ensure_ascii=False))
    elif command == "check-xls":
        import os
        import xlrd

        def fault(file):
            try:
                with open(os.devnull, "w") as quiet:
                    book = xlrd.open_workbook(file, logfile=quiet)
                for sheet in book.sheets():
                    for r in range(sheet.nrows):
                        sheet.row_values(r)
            except Exception as error:  # noqa: BLE001 - any failure of the reader is the finding
                return f"xlrd: {error!r}"
            return None

        # A report that xlrd refuses is a fault of ours only when xlrd takes its damaged template.
        faults = {}
        for name in sorted(n for n in os.listdir(path) if not n.endswith(".template")):
            found = fault(os.path.join(path, name))
            if found and not fault(os.path.join(path, name + ".template")):
                faults[name] = found
        print(json.dumps(faults, ensure_ascii=False))
    elif command == "read-docx":
        print(json.dumps([p.text for p in docx.Document(path).paragraphs], ensure_ascii=False))
    elif command == "read-xlsx":
        book = openpyxl.load_workbook(path)
        print(json.dumps({s.title: [list(r) for r in s.iter_rows(values_only=True)] for s in book.worksheets},
                         ensure_ascii=False))
    else:
        sys.exit(2)


if __name__ == "__main__":
    main(*sys.argv[1:])
