#!/usr/bin/env python3
"""Makes report templates and reads reports back with python-docx and openpyxl, for the report component's tests.

  report_files.py make-docx PATH PARAGRAPH...     a document of these paragraphs
  report_files.py make-xlsx PATH JSON             a workbook: {"sheet": [[cell, ...], ...], ...}, in order;
                                                  "-" reads the JSON from standard input
  report_files.py read-docx PATH                  prints the paragraphs' texts as a JSON list
  report_files.py read-xlsx PATH                  prints {"sheet": [[value, ...], ...]} as JSON
  report_files.py make-xls PATH JSON              the same as a BIFF8 workbook, by xlwt
  report_files.py read-xls PATH                   read back by xlrd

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

from office_templates import share_strings


def main(command, path, *rest):
    if command == "make-docx":
        document = docx.Document()
        for paragraph in rest:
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
