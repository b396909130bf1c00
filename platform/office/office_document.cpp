// Byte-level editing of the parts of Word and Excel packages.
#include "platform/office/office_document.h"

#include <QFile>

#include <charconv>
#include <cmath>

namespace jov::report {
namespace {

// A cell whose value is a shared string: the offsets of its markers in a worksheet part.
struct StringCell {
    qsizetype start = -1;
    qsizetype attribute = -1;
    qsizetype valueStart = -1;  // just after "<v>"
    qsizetype valueEnd = -1;    // at "</v></c>"
};

const QByteArray kCellStart = "<c ";
const QByteArray kStringAttribute = "t=\"s\"";
const QByteArray kValueStart = "<v>";
const QByteArray kValueEnd = "</v></c>";

bool ParseWholeInt(const QByteArray& text, int& out) {
    if (text.isEmpty()) return false;
    const char* end = text.constData() + text.size();
    const auto [ptr, ec] = std::from_chars(text.constData(), end, out, 10);
    return ec == std::errc() && ptr == end;
}

// The next occurrence of a marker at or after a position that only grows: a search is made only when the position
// has passed the occurrence found last, so that a walk over a part reads it once.
class NextMarker {
public:
    NextMarker(const QByteArray& text, const QByteArray& marker) : text_(text), marker_(marker) {}
    qsizetype From(qsizetype p) {
        if (!searched_ || (found_ >= 0 && found_ < p)) {
            found_ = text_.indexOf(marker_, p);
            searched_ = true;
        }
        return found_;
    }

private:
    const QByteArray& text_;
    const QByteArray& marker_;
    qsizetype found_ = -1;
    bool searched_ = false;
};

// Walks the cells of a worksheet part from "<sheetData>"; visit gets each cell that has the shared-string
// attribute before its value. The walk goes on after the cell's value in every case.
template <typename Visit>
void ForEachStringCell(const QByteArray& sheet, Visit&& visit) {
    qsizetype p = sheet.indexOf("<sheetData>");
    if (p < 0) return;
    NextMarker cells(sheet, kCellStart), attributes(sheet, kStringAttribute), values(sheet, kValueStart),
        valueEnds(sheet, kValueEnd);
    while ((p = cells.From(p)) >= 0) {
        StringCell cell;
        cell.start = p;
        cell.attribute = attributes.From(p);
        const qsizetype v = values.From(p);
        cell.valueEnd = valueEnds.From(p);
        if (cell.attribute < 0 || v < 0 || cell.valueEnd < 0) return;
        cell.valueStart = v + kValueStart.size();
        if (cell.start < cell.attribute && cell.attribute < v && v < cell.valueEnd) visit(cell);
        p = cell.valueEnd + kValueEnd.size();
    }
}

// The registered media type of a picture file by its extension, in any case; "image/" and the extension in lower
// case for one the table lacks.
QByteArray PictureContentType(const QByteArray& extension) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {"jpg", "image/jpeg"},  {"jpeg", "image/jpeg"}, {"jpe", "image/jpeg"},    {"png", "image/png"},
        {"gif", "image/gif"},   {"bmp", "image/bmp"},   {"tif", "image/tiff"},    {"tiff", "image/tiff"},
        {"emf", "image/x-emf"}, {"wmf", "image/x-wmf"}, {"svg", "image/svg+xml"},
    };
    const QByteArray lower = extension.toLower();
    for (const auto& [ext, type] : kTypes)
        if (lower == ext) return type;
    return "image/" + lower;
}

// Bytes as they stand in an attribute value of a part.
QByteArray EscapeAttribute(const QByteArray& bytes) {
    QByteArray out;
    for (const char c : bytes) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else if (c == '\'')
            out += "&apos;";
        else
            out += c;
    }
    return out;
}

// Whether the content types declare a default for the extension; extensions compare without case.
bool HasDefaultType(const QByteArray& types, const QByteArray& extension) {
    const QByteArray lower = extension.toLower();
    qsizetype p = 0;
    while ((p = types.indexOf("Extension=\"", p)) >= 0) {
        p += 11;
        const qsizetype end = types.indexOf('"', p);
        if (end < 0) return false;
        if (types.mid(p, end - p).toLower() == lower) return true;
        p = end;
    }
    return false;
}

}  // namespace

bool IsFiniteDecimal(const QByteArray& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Blanks before the number are read over, as the C library reads them.
    while (i < n && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    qsizetype digits = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9')
        ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && text[i] >= '0' && text[i] <= '9')
            ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        qsizetype exponent = 0;
        while (i < n && text[i] >= '0' && text[i] <= '9')
            ++i, ++exponent;
        if (exponent == 0) return false;
    }
    if (i != n) return false;
    double value = 0;
    const char* begin = text.constData() + start + (text[start] == '+' ? 1 : 0);
    const auto [ptr, ec] = std::from_chars(begin, text.constData() + n, value);
    return ec == std::errc() && ptr == text.constData() + n && std::isfinite(value);
}

COfficeBase::~COfficeBase() {
    Close();
}

int COfficeBase::Open(const QString& path) {
    if (path.isEmpty()) return -1;
    SetFileName(path);
    selected_.clear();
    const int loaded = Load();
    if (loaded > 0 || loaded == kTooLarge || loaded == kDuplicatePart) return loaded;
    if (loaded != kOk) return -1;
    return SelectMainPart() == 0 && Selected() ? 0 : -1;
}

int COfficeBase::SaveAs(const QString& path) {
    SetFileName(path);
    return Save();
}

int COfficeBase::SelectPart(const QByteArray& name) {
    if (!CZipFile::Find(name)) return -1;
    selected_ = name;
    return 0;
}

ZipLocalEntry* COfficeBase::Selected() {
    return selected_.isEmpty() ? nullptr : CZipFile::Find(selected_);
}

QByteArray COfficeBase::Part() const {
    for (const ZipLocalEntry& e : LocalEntries())
        if (!selected_.isEmpty() && e.name == selected_) return e.data;
    return {};
}

int COfficeBase::FindBytes(const QByteArray& pattern, int from) const {
    const QByteArray part = Part();
    if (from < 0 || from > part.size() || pattern.isEmpty()) return -1;
    return int(part.indexOf(pattern, from));
}

int COfficeBase::Find(const QString& text, int from) const {
    return FindBytes(text.toUtf8(), from);
}

int COfficeBase::Replace(const QString& find, const QString& replacement, int from) {
    return ReplaceBytes(find.toUtf8(), replacement.toUtf8(), from);
}

int COfficeBase::ReplaceBytes(const QByteArray& pattern, const QByteArray& replacement, int from) {
    const int at = FindBytes(pattern, from);
    if (at < 0) return -1;
    Splice(at, int(pattern.size()), replacement);
    return at + int(replacement.size());
}

int COfficeBase::Splice(int position, int removeCount, const QByteArray& bytes) {
    ZipLocalEntry* e = Selected();
    if (!e) return position;
    e->data.replace(position, removeCount, bytes);
    e->uncompressedSize = uint32_t(e->data.size());
    if (!e->hasDescriptor) e->headerUncompressedSize = e->uncompressedSize;
    return position;
}

int CExcelXlsx::ReplaceImage(const QString& path) {
    if (path.isEmpty()) return kNoImagePath;
    const QByteArray relsName = "xl/drawings/_rels/drawing1.xml.rels";
    const QByteArray typesName = "[Content_Types].xml";
    if (SelectPart(relsName) != 0 || !CZipFile::Find(typesName)) return kImagePartsMissing;
    const QByteArray rels = Part();
    qsizetype p = 0;
    qsizetype imageAt = -1;
    while ((p = rels.indexOf("Type=", p)) >= 0) {
        const qsizetype start = p + 6;
        const qsizetype end = rels.indexOf('"', start);
        if (end < 0) break;
        if (rels.mid(start, end - start).contains("relationships/image")) {
            imageAt = end;
            break;
        }
        p = end;
    }
    if (imageAt < 0) return kNoImageRelationship;
    const qsizetype target = rels.indexOf("Target=", imageAt);
    // The target ends at its closing quote, whatever attribute follows it.
    const qsizetype targetEnd = target < 0 ? -1 : rels.indexOf('"', target + 8);
    if (target < 0 || targetEnd - (target + 8) < 3) return kEmptyImageTarget;
    // Excel links the picture as "../media/...", relative to the drawing; other writers give the absolute name.
    QByteArray partName = rels.mid(target + 8, targetEnd - (target + 8));
    if (partName.startsWith('/'))
        partName.remove(0, 1);
    else
        partName.replace(0, 2, "xl");
    if (!CZipFile::Find(partName)) return kImagePartsMissing;

    // The file's own last extension names the new part and its content type.
    const QString fileName = path.section(u'/', -1);
    const qsizetype fileDot = fileName.lastIndexOf(u'.');
    const QByteArray extension = fileDot < 0 ? QByteArray() : fileName.mid(fileDot + 1).toUtf8();
    const qsizetype slash = partName.lastIndexOf('/');
    const qsizetype partDot = partName.indexOf('.', slash + 1);
    const QByteArray stem = partDot < 0 ? partName : partName.left(partDot);
    const QByteArray newName = extension.isEmpty() ? partName : stem + '.' + extension;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return kImageUnreadable;
    const QByteArray picture = file.readAll();

    SetData(partName, picture);
    Rename(partName, newName);
    // The new name goes into the relations and the content types as an attribute value, whatever the file's
    // extension holds.
    const QByteArray escapedName = EscapeAttribute(newName);
    SelectPart(relsName);
    ReplaceBytes(partName.mid(2), escapedName.mid(2));
    SelectPart(typesName);
    ReplaceBytes("/" + partName + "\"", "/" + escapedName + "\"");
    if (!extension.isEmpty()) {
        const QByteArray type = EscapeAttribute(PictureContentType(extension));
        // The picture's own Override, when it has one, gets the type of the new file; no other part's type changes.
        const QByteArray types = Part();
        const qsizetype named = types.indexOf("\"/" + escapedName + "\"");
        const qsizetype elementStart = named < 0 ? -1 : types.lastIndexOf('<', named);
        const qsizetype elementEnd = named < 0 ? -1 : types.indexOf('>', named);
        const qsizetype typeAt = elementStart < 0 ? -1 : types.indexOf("ContentType=\"", elementStart);
        const qsizetype typeEnd = typeAt < 0 ? -1 : types.indexOf('"', typeAt + 13);
        if (typeAt >= 0 && typeEnd >= 0 && typeEnd < elementEnd) {
            Splice(int(typeAt + 13), int(typeEnd - (typeAt + 13)), type);
        } else if (!HasDefaultType(types, EscapeAttribute(extension))) {
            // A picture part that is named nowhere still needs its type declared by its extension.
            const int close = FindBytes("</Types>");
            if (close >= 0)
                Splice(close, 0,
                       "<Default Extension=\"" + EscapeAttribute(extension) + "\" ContentType=\"" + type + "\"/>");
        }
    }
    SelectMainPart();
    return kImageReplaced;
}

int CExcelXlsx::ConvertNumericStrings() {
    CollectSharedStrings();
    ConvertSheetCells();
    FixStringCounts();
    RemoveConvertedStrings();
    RenumberSheetCells();
    SelectMainPart();
    return 0;
}

void CExcelXlsx::CollectSharedStrings() {
    strings_.clear();
    if (SelectMainPart() != 0) return;
    const QByteArray table = Part();
    qsizetype p = 0;
    while ((p = table.indexOf("<si>", p)) >= 0) {
        const qsizetype end = table.indexOf("</si>", p);
        if (end < 0) break;
        SharedStringEntry entry;
        const qsizetype start = p + 7;
        if (end - 4 > start) entry.text = table.mid(start, end - 4 - start);
        if (const qsizetype comma = entry.text.indexOf(','); comma >= 0) entry.text[comma] = '.';
        entry.numeric = IsFiniteDecimal(entry.text);
        strings_.push_back(std::move(entry));
        p = end;
    }
}

QList<QByteArray> CExcelXlsx::WorksheetParts() const {
    // Every worksheet part, whatever its number: a gap in the numbering must not leave later sheets behind.
    QList<QByteArray> names;
    for (const ZipLocalEntry& e : LocalEntries()) {
        const QByteArray& n = e.name;
        if (n.startsWith("xl/worksheets/sheet") && n.endsWith(".xml") && n.count('/') == 2) names.append(n);
    }
    return names;
}

// Edits the string cells of every worksheet whose value indexes a shared string that `wanted` accepts: `edit`
// appends to the new part what stands in place of the cell from its start to its value's end. Each part is built
// anew in one pass.
template <class Wanted, class Edit>
void CExcelXlsx::EditSheetStringCells(Wanted wanted, Edit edit) {
    const int count = int(strings_.size());
    for (const QByteArray& name : WorksheetParts()) {
        SelectPart(name);
        const QByteArray sheet = Part();
        QByteArray out;
        qsizetype copied = 0;
        ForEachStringCell(sheet, [&](const StringCell& cell) {
            int index = -1;
            const QByteArray value = sheet.mid(cell.valueStart, cell.valueEnd - cell.valueStart);
            if (!ParseWholeInt(value, index) || index < 0 || index >= count || !wanted(strings_[size_t(index)])) return;
            if (out.isEmpty()) out.reserve(sheet.size());
            out.append(sheet.constData() + copied, cell.start - copied);
            edit(sheet, cell, strings_[size_t(index)], out);
            copied = cell.valueEnd;
        });
        if (copied == 0) continue;
        out.append(sheet.constData() + copied, sheet.size() - copied);
        Splice(0, int(sheet.size()), out);
    }
}

void CExcelXlsx::ConvertSheetCells() {
    EditSheetStringCells(
        [](const SharedStringEntry& entry) { return entry.numeric; },
        [](const QByteArray& sheet, const StringCell& cell, SharedStringEntry& entry, QByteArray& out) {
            // The cell without its " t=\"s\"", its value the number itself.
            out.append(sheet.constData() + cell.start, cell.attribute - 1 - cell.start);
            const qsizetype after = cell.attribute + kStringAttribute.size();
            out.append(sheet.constData() + after, cell.valueStart - after);
            out.append(entry.text);
            ++entry.useCount;
        });
}

void CExcelXlsx::FixStringCounts() {
    if (SelectMainPart() != 0) return;
    const QByteArray table = Part();
    auto number = [&](const QByteArray& key, qsizetype& at, qsizetype& end, int& value) {
        at = table.indexOf(key);
        if (at < 0) return false;
        at += key.size();
        end = table.indexOf('"', at);
        return end >= 0 && ParseWholeInt(table.mid(at, end - at), value);
    };
    qsizetype countAt = 0, countEnd = 0, uniqueAt = 0, uniqueEnd = 0;
    int count = 0, unique = 0;
    if (!number("count=\"", countAt, countEnd, count) || !number("uniqueCount=\"", uniqueAt, uniqueEnd, unique)) return;
    for (const SharedStringEntry& e : strings_) {
        count -= e.useCount;
        if (e.useCount > 0) --unique;
    }
    // The later number first, so that the earlier offsets still hold.
    const QByteArray countText = QByteArray::number(count), uniqueText = QByteArray::number(unique);
    if (uniqueAt > countAt) {
        Splice(int(uniqueAt), int(uniqueEnd - uniqueAt), uniqueText);
        Splice(int(countAt), int(countEnd - countAt), countText);
    } else {
        Splice(int(countAt), int(countEnd - countAt), countText);
        Splice(int(uniqueAt), int(uniqueEnd - uniqueAt), uniqueText);
    }
}

void CExcelXlsx::RemoveConvertedStrings() {
    int next = 0;
    for (SharedStringEntry& e : strings_)
        if (e.useCount == 0) e.newIndex = QByteArray::number(next++);
    if (SelectMainPart() != 0) return;
    const QByteArray table = Part();
    QByteArray out;
    qsizetype p = 0, copied = 0;
    for (const SharedStringEntry& e : strings_) {
        p = table.indexOf("<si>", p);
        const qsizetype end = p < 0 ? -1 : table.indexOf("</si>", p);
        if (end < 0) break;
        if (e.useCount > 0) {
            if (out.isEmpty()) out.reserve(table.size());
            out.append(table.constData() + copied, p - copied);
            copied = end + 5;
        }
        p = end + 5;
    }
    if (copied == 0) return;
    out.append(table.constData() + copied, table.size() - copied);
    Splice(0, int(table.size()), out);
}

void CExcelXlsx::RenumberSheetCells() {
    EditSheetStringCells(
        [](const SharedStringEntry& entry) { return entry.useCount <= 0; },
        [](const QByteArray& sheet, const StringCell& cell, const SharedStringEntry& entry, QByteArray& out) {
            out.append(sheet.constData() + cell.start, cell.valueStart - cell.start);
            out.append(entry.newIndex);
        });
}

}  // namespace jov::report
