"""What the report's Python checks share: templates laid out as the office programs lay them out."""
import io
import re
import struct
import zipfile


def share_strings(path):
    """Moves the inline strings that openpyxl writes into a shared string table, laid out as Excel keeps one."""
    with zipfile.ZipFile(path) as z:
        parts = [(i.filename, z.read(i.filename)) for i in z.infolist()]
    strings, count = [], 0

    def shared(match):
        nonlocal count
        count += 1
        text = match.group(2)
        if text not in strings:
            strings.append(text)
        return match.group(1) + b' t="s"><v>' + str(strings.index(text)).encode() + b"</v></c>"

    out = []
    for name, data in parts:
        if name.startswith("xl/worksheets/"):
            data = re.sub(rb'(<c r="[A-Z]+[0-9]+"(?: s="[0-9]+")?) t="inlineStr"><is><t[^>]*>(.*?)</t></is></c>',
                          lambda m: shared(m), data)
        out.append((name, data))
    table = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<sst xmlns="http://schemas.openxmlformats.'
             f'org/spreadsheetml/2006/main" count="{count}" uniqueCount="{len(strings)}">').encode()
    table += b"".join(b"<si><t>" + t + b"</t></si>" for t in strings) + b"</sst>"
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in out:
            if name == "[Content_Types].xml":
                data = data.replace(b"</Types>", b'<Override PartName="/xl/sharedStrings.xml" ContentType="application/'
                                    b'vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>')
            if name == "xl/_rels/workbook.xml.rels":
                data = data.replace(b"</Relationships>", b'<Relationship Id="rIdStrings" Type="http://schemas.'
                                    b'openxmlformats.org/officeDocument/2006/relationships/sharedStrings" '
                                    b'Target="sharedStrings.xml"/></Relationships>')
            z.writestr(name, data)
        z.writestr("xl/sharedStrings.xml", table)


def mark_zip64(raw):
    """The package with every local header that carries a ZIP64 block marked as ZIP64 in full: its sizes 0xFFFFFFFF
    and version 4.5, as the newer zipfile writes with force_zip64 (the older keeps the sizes in the header too)."""
    raw = bytearray(raw)
    with zipfile.ZipFile(io.BytesIO(bytes(raw))) as z:
        offsets = [info.header_offset for info in z.infolist()]
    for o in offsets:
        name_length, extra_length = struct.unpack_from("<HH", raw, o + 26)
        p, end = o + 30 + name_length, o + 30 + name_length + extra_length
        while p + 4 <= end:
            block, size = struct.unpack_from("<HH", raw, p)
            if block == 1:
                struct.pack_into("<H", raw, o + 4, 45)
                struct.pack_into("<II", raw, o + 18, 0xFFFFFFFF, 0xFFFFFFFF)
            p += 4 + size
    return bytes(raw)
