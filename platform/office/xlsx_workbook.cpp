// Reading the cells of a workbook package and writing back only those that changed, on the parsed worksheet parts.
#include "platform/office/xlsx_workbook.h"

#include "platform/files/safe_write.h"
#include "platform/office/zip_file.h"

#include <QFile>

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace tv::office {

namespace {

using Key = std::uint64_t;

// The row fills the high 32 bits and the column the low 32, so a map sorted by key runs row by row
// and, within a row, column by column. Row 2, column 3 gives 0x0000000200000003. ForEachCell and
// the search for the next element in WriteChanges depend on this order.
Key KeyOf(int row, int column) {
    return (Key(std::uint32_t(row)) << 32) | std::uint32_t(column);
}
int RowOf(Key key) {
    return int(key >> 32);
}
int ColumnOf(Key key) {
    return int(key & 0xFFFFFFFFu);
}

// Whitespace-only text is kept because a string such as a single space would otherwise read as
// empty. It also leaves the line breaks between elements in the tree as text nodes, which is why
// the loops below test for node_element. The XML declaration is kept so that it goes back out with
// the part.
constexpr unsigned kParse = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata;

// Collects what pugixml writes. The library hands over its output in chunks, so each call appends
// to the bytes.
class ByteWriter final : public pugi::xml_writer {
public:
    void write(const void* data, size_t size) override {
        bytes.append(static_cast<const char*>(data), qsizetype(size));
    }
    QByteArray bytes;
};

// Raw format adds no indentation or line breaks; the whitespace kept by kParse goes back as it was
// read.
QByteArray Serialize(const pugi::xml_document& doc) {
    ByteWriter writer;
    doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return writer.bytes;
}

// Empty input counts as a failure. load_buffer works on its own copy, so the bytes may go away or
// be replaced while the document lives on.
bool Parse(pugi::xml_document& doc, const QByteArray& bytes) {
    return bytes.size() > 0 && doc.load_buffer(bytes.constData(), size_t(bytes.size()), kParse);
}

QString Text(const char* s) {
    return QString::fromUtf8(s);
}

// The local name of an element or attribute: "x:sheet" reads as "sheet".
QByteArray LocalName(const char* name) {
    const QByteArray n(name);
    const qsizetype colon = n.indexOf(':');
    return colon < 0 ? n : n.mid(colon + 1);
}

// The first child element with that local name, whatever its prefix. Without one the result is a
// null node, and pugixml answers calls on a null node with empty results, so calls can be nested
// and only the last result tested.
pugi::xml_node Child(pugi::xml_node parent, const char* local) {
    for (pugi::xml_node n : parent.children())
        if (n.type() == pugi::node_element && LocalName(n.name()) == local) return n;
    return {};
}

// A relationship's target as a part name: relative to the folder of the part that owns it, or from the root.
QByteArray ResolveTarget(const QByteArray& folder, QByteArray target) {
    QList<QByteArray> parts;
    // A leading slash means the root of the package, so the owner's folder is left out and the
    // path starts from nothing.
    if (target.startsWith('/'))
        target = target.mid(1);
    else if (!folder.isEmpty())
        parts = folder.split('/');
    // From folder "xl/worksheets" the target "../media/a.xml" first drops "worksheets", then adds
    // two steps, giving "xl/media/a.xml". A ".." at the root is ignored, and empty or "." steps
    // add nothing.
    for (const QByteArray& step : target.split('/')) {
        if (step == "..") {
            if (!parts.isEmpty()) parts.removeLast();
        } else if (!step.isEmpty() && step != ".") {
            parts.push_back(step);
        }
    }
    return parts.join('/');
}

// The folder comes without its trailing slash, and is empty for a part at the root.
QByteArray FolderOf(const QByteArray& part) {
    const qsizetype slash = part.lastIndexOf('/');
    return slash < 0 ? QByteArray() : part.left(slash);
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". An empty part name stands for the package
// itself and gives "_rels/.rels", which LoadBytes uses to find the workbook.
QByteArray RelationshipsOf(const QByteArray& part) {
    const QByteArray folder = FolderOf(part);
    const QByteArray file = part.mid(folder.isEmpty() ? 0 : folder.size() + 1);
    return (folder.isEmpty() ? QByteArray() : folder + '/') + "_rels/" + file + ".rels";
}

// The text of a string item: its runs joined, phonetic hints left out.
QString ItemText(pugi::xml_node item) {
    QString text;
    for (pugi::xml_node n : item.children()) {
        if (n.type() != pugi::node_element) continue;
        const QByteArray name = LocalName(n.name());
        if (name == "t")
            text += Text(n.text().get());
        else if (name == "r")
            text += Text(Child(n, "t").text().get());
    }
    return text;
}

// from_chars ignores the locale, so the decimal separator is a point on every system. The whole
// text has to be consumed, which refuses "12abc", and the finite test refuses "inf" and "nan",
// which from_chars accepts.
bool ParseDouble(const char* text, double& value) {
    const char* end = text + std::strlen(text);
    const auto [p, ec] = std::from_chars(text, end, value);
    return ec == std::errc() && p == end && std::isfinite(value);
}

// Without a precision to_chars gives the shortest text that reads back as the same double, such as
// "0.1". The longest such text has 24 characters, so the buffer is large enough.
QByteArray FormatDouble(double value) {
    char buffer[32];
    const auto [p, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? QByteArray(buffer, p - buffer) : QByteArray("0");
}

// The bytes of a new package: one empty worksheet, a style sheet with the default font, and what ties them.
QByteArray NewPackage(const QStringList& sheetNames) {
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                           "\r\n";
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QByteArray pkg = "http://schemas.openxmlformats.org/package/2006/relationships";
    const QByteArray sheetType = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
    QByteArray overrides, sheets, relationships;
    // One number ties the three entries of a sheet together: the second sheet has the part
    // sheet2.xml, sheetId 2 and relationship rId2. Names are escaped because they go into an
    // attribute.
    for (qsizetype i = 0; i < sheetNames.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        overrides += "<Override PartName=\"/xl/worksheets/sheet" + n + ".xml\" ContentType=\"" + sheetType + "\"/>";
        sheets += "<sheet name=\"" + sheetNames[i].toHtmlEscaped().toUtf8() + "\" sheetId=\"" + n + "\" r:id=\"rId" +
                  n + "\"/>";
        relationships += "<Relationship Id=\"rId" + n + "\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet" +
                         n + ".xml\"/>";
    }
    // The styles take the first id after the sheets, rId3 for two sheets, so it cannot clash with
    // a sheet's id.
    const QByteArray styles = "rId" + QByteArray::number(sheetNames.size() + 1);
    jov::report::CZipFile zip;
    // There is no shared strings part: WriteCell puts plain texts into the cells themselves, so a
    // new package can do without the table.
    zip.AddPart(
        "[Content_Types].xml",
        xml +
            R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
            R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
            R"(<Default Extension="xml" ContentType="application/xml"/>)"
            R"(<Override PartName="/xl/workbook.xml" ContentType=")"
            "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"
            R"("/>)" +
            overrides +
            R"(<Override PartName="/xl/styles.xml" ContentType=")"
            "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"
            R"("/>)"
            R"(</Types>)");
    zip.AddPart("_rels/.rels", xml + "<Relationships xmlns=\"" + pkg + "\"><Relationship Id=\"rId1\" Type=\"" + rel +
                                   "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    zip.AddPart("xl/workbook.xml", xml + "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel + "\"><sheets>" + sheets +
                                       "</sheets></workbook>");
    zip.AddPart("xl/_rels/workbook.xml.rels", xml + "<Relationships xmlns=\"" + pkg + "\">" + relationships +
                                                  "<Relationship Id=\"" + styles + "\" Type=\"" + rel +
                                                  "/styles\" Target=\"styles.xml\"/></Relationships>");
    // Each sheet starts with an empty sheetData, which LoadBytes requires, and with a dimension
    // element, which WriteChanges updates only where it exists.
    for (qsizetype i = 0; i < sheetNames.size(); ++i)
        zip.AddPart("xl/worksheets/sheet" + QByteArray::number(i + 1) + ".xml",
                    xml + "<worksheet xmlns=\"" + main + "\"><dimension ref=\"A1\"/><sheetData/></worksheet>");
    zip.AddPart("xl/styles.xml",
                xml + "<styleSheet xmlns=\"" + main +
                    "\"><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
                    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill>"
                    "<patternFill patternType=\"gray125\"/></fill></fills><borders count=\"1\"><border>"
                    "<left/><right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs "
                    "count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
                    "</cellStyleXfs><cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
                    "borderId=\"0\" xfId=\"0\"/></cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" "
                    "xfId=\"0\" builtinId=\"0\"/></cellStyles></styleSheet>");
    return zip.SaveBytes();
}

}  // namespace

// Rows and columns count from 1; anything out of range gives an empty string.
QString CellReference(int row, int column) {
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns) return {};
    QString letters;
    // Column letters are base 26 without a zero digit, hence the c - 1 in both places. Column 28:
    // 27 % 26 = 1 gives B, 27 / 26 = 1 remains and gives A, so "AB". Column 26 gives Z and stops,
    // since 25 / 26 is 0.
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

// Reads ASCII letters followed by ASCII digits, in either letter case; "$" signs and ranges are
// refused. "AB12" gives column 1 * 26 + 2 = 28 and row 12. The outputs are set only on success, so
// a caller's defaults survive a failure.
bool ParseCellReference(QStringView reference, int& row, int& column) {
    qsizetype i = 0;
    long long c = 0;
    while (i < reference.size() && reference[i].isLetter() && reference[i].unicode() < 128) {
        c = c * 26 + (reference[i].toUpper().unicode() - u'A' + 1);
        // The limit is tested after each letter, and likewise after each digit below, so an
        // overlong reference is refused before the sum can overflow.
        if (c > kMaxColumns) return false;
        ++i;
    }
    // Letters alone, or no letters at all, are no cell reference.
    if (i == 0 || i == reference.size()) return false;
    long long r = 0;
    for (qsizetype j = i; j < reference.size(); ++j) {
        if (!reference[j].isDigit() || reference[j].unicode() >= 128) return false;
        r = r * 10 + (reference[j].unicode() - u'0');
        if (r > kMaxRows) return false;
    }
    if (r < 1) return false;
    row = int(r);
    column = int(c);
    return true;
}

// One worksheet: its parsed part, and its cells with the elements that hold them in the part.
struct Sheet {
    QString name;
    QByteArray part;
    // Owns the nodes that sheetData, rows and elements refer to. Those are handles into this tree,
    // so they are valid only as long as the document is neither reloaded nor destroyed.
    pugi::xml_document doc;
    pugi::xml_node sheetData;
    // Holds the cells that are not blank. An element that carries only a style is found in
    // elements but not here.
    std::map<Key, CellValue> cells;
    std::map<int, pugi::xml_node> rows;
    // Covers every cell element of the part, blank ones too, so that a later write finds the
    // existing element and keeps its style, and new elements land in the right column order.
    std::map<Key, pugi::xml_node> elements;
    std::set<Key> changed;  // cells written since the last save
};

struct XlsxWorkbook::Impl {
    jov::report::CZipFile zip;
    QByteArray workbookPart;
    std::vector<std::unique_ptr<Sheet>> sheets;
    // Set by SetCell and not cleared by a save; it goes back to false when a load replaces the
    // Impl.
    bool formulasWritten = false;

    // An index out of range gives nullptr, which the public methods turn into an empty answer or
    // false.
    Sheet* At(int sheet) const {
        return sheet >= 0 && sheet < int(sheets.size()) ? sheets[size_t(sheet)].get() : nullptr;
    }
};

XlsxWorkbook::XlsxWorkbook() : impl_(std::make_unique<Impl>()) {}
XlsxWorkbook::~XlsxWorkbook() = default;

// Drops whatever was loaded so far, so a failed load leaves an empty workbook instead of half of
// one. References into the old Impl dangle afterwards, so LoadBytes returns at once after calling
// this.
int XlsxWorkbook::Fail(int result, QString text) {
    impl_ = std::make_unique<Impl>();
    lastError_ = std::move(text);
    return result;
}

int XlsxWorkbook::Load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return Fail(kUnreadable, file.errorString());
    return LoadBytes(file.readAll());
}

// The new package goes through LoadBytes like any file, so a new workbook and a loaded one have
// the same state. An empty list gives one sheet with a default name.
void XlsxWorkbook::New(const QStringList& sheetNames) {
    LoadBytes(NewPackage(sheetNames.isEmpty() ? QStringList{QStringLiteral("Лист1")} : sheetNames));
}

// Goes from the package's relationships to the workbook part, then to the shared strings, then to
// the worksheets in workbook order. The previous workbook is gone from the first line on, whether
// or not the load succeeds, and pointers obtained from Cell go with it.
int XlsxWorkbook::LoadBytes(const QByteArray& bytes) {
    impl_ = std::make_unique<Impl>();
    lastError_.clear();
    Impl& w = *impl_;
    if (w.zip.LoadBytes(bytes) != 0 || w.zip.LocalEntries().empty())
        return Fail(kNotAPackage, QStringLiteral("not a workbook package"));

    // A missing part and one that does not parse are treated alike.
    auto parsePart = [&](pugi::xml_document& doc, const QByteArray& part) {
        jov::report::ZipLocalEntry* entry = w.zip.Find(part);
        return entry != nullptr && Parse(doc, entry->data);
    };
    // part name of each relationship id of a part, with its type
    auto relationships = [&](const QByteArray& part) {
        std::map<QByteArray, std::pair<QByteArray, QByteArray>> found;
        pugi::xml_document doc;
        // A part without relationships is normal and gives an empty map.
        if (!parsePart(doc, RelationshipsOf(part))) return found;
        for (pugi::xml_node r : Child(doc, "Relationships").children()) {
            if (r.type() != pugi::node_element || LocalName(r.name()) != "Relationship") continue;
            // An external target is an address outside the package, not a part name.
            if (QByteArray(r.attribute("TargetMode").value()) == "External") continue;
            found[r.attribute("Id").value()] = {r.attribute("Type").value(),
                                                ResolveTarget(FolderOf(part), r.attribute("Target").value())};
        }
        return found;
    };

    // The type is matched by its ending because the strict and transitional forms of the format
    // use different prefixes for it.
    for (const auto& [id, rel] : relationships({}))
        if (rel.first.endsWith("/officeDocument")) w.workbookPart = rel.second;
    if (w.workbookPart.isEmpty()) w.workbookPart = "xl/workbook.xml";
    pugi::xml_document book;
    if (!parsePart(book, w.workbookPart)) return Fail(kNoWorkbook, QStringLiteral("no workbook part"));
    const auto bookRels = relationships(w.workbookPart);

    // Cells refer to shared strings by position, so the table is read before the sheets. Empty
    // items are kept as well, since leaving one out would shift all later indices.
    std::vector<QString> strings;
    for (const auto& [id, rel] : bookRels) {
        if (!rel.first.endsWith("/sharedStrings")) continue;
        pugi::xml_document sst;
        if (!parsePart(sst, rel.second)) return Fail(kNoWorkbook, QStringLiteral("the shared strings do not parse"));
        for (pugi::xml_node si : Child(sst, "sst").children())
            if (si.type() == pugi::node_element && LocalName(si.name()) == "si") strings.push_back(ItemText(si));
    }

    for (pugi::xml_node s : Child(Child(book, "workbook"), "sheets").children()) {
        if (s.type() != pugi::node_element || LocalName(s.name()) != "sheet") continue;
        QByteArray id;
        // The relationship id is the prefixed attribute, usually "r:id". The prefix may differ, so
        // the local name is compared, and an attribute "id" without a prefix does not count.
        for (pugi::xml_attribute a : s.attributes())
            if (LocalName(a.name()) == "id" && QByteArray(a.name()).contains(':')) id = a.value();
        const auto rel = bookRels.find(id);
        if (rel == bookRels.end()) return Fail(kNoWorkbook, QStringLiteral("a sheet without its part"));
        // Chart, dialog and macro sheets are no worksheets; they stay in the package as they are.
        if (!rel->second.first.endsWith("/worksheet")) continue;
        auto sheet = std::make_unique<Sheet>();
        sheet->name = Text(s.attribute("name").value());
        sheet->part = rel->second.second;
        const QString where = QStringLiteral("worksheet \"%1\"").arg(sheet->name);
        if (!parsePart(sheet->doc, sheet->part)) return Fail(kBadWorksheet, where + QStringLiteral(" does not parse"));
        sheet->sheetData = Child(Child(sheet->doc, "worksheet"), "sheetData");
        // An empty sheetData is accepted, but it has to exist, because WriteChanges inserts new
        // rows into it.
        if (!sheet->sheetData) return Fail(kBadWorksheet, where + QStringLiteral(" has no cells"));
        int lastRow = 0;
        for (pugi::xml_node row : sheet->sheetData.children()) {
            if (row.type() != pugi::node_element || LocalName(row.name()) != "row") continue;
            // A row without a number follows the one before it. An unreadable number becomes 0 and
            // fails the next test. Row numbers have to rise: 3, none, 7 reads as 3, 4, 7, while 3,
            // none, 4 is refused because 4 comes twice. WriteChanges needs that order to insert
            // rows in place.
            int r = lastRow + 1;
            if (pugi::xml_attribute a = row.attribute("r")) r = a.as_int(0);
            if (r <= lastRow || r > kMaxRows) return Fail(kBadWorksheet, where + QStringLiteral(": rows out of order"));
            lastRow = r;
            // Cells written back later need their references; a row without them gets them now.
            if (!row.attribute("r")) row.append_attribute("r").set_value(r);
            sheet->rows[r] = row;
            int lastColumn = 0;
            for (pugi::xml_node c : row.children()) {
                if (c.type() != pugi::node_element || LocalName(c.name()) != "c") continue;
                // These are the defaults for a cell without a reference: this row, and the column
                // after the last one. A written reference has to name this row and a column
                // further right, so duplicates are refused.
                int cr = r, cc = lastColumn + 1;
                if (pugi::xml_attribute a = c.attribute("r")) {
                    if (!ParseCellReference(QString::fromUtf8(a.value()), cr, cc) || cr != r || cc <= lastColumn)
                        return Fail(kBadWorksheet, where + QStringLiteral(": a bad cell reference"));
                } else {
                    if (cc > kMaxColumns) return Fail(kBadWorksheet, where + QStringLiteral(": too many cells"));
                    c.append_attribute("r").set_value(CellReference(r, cc).toUtf8().constData());
                }
                lastColumn = cc;
                CellValue value;
                const QByteArray type = c.attribute("t").value();
                const pugi::xml_node v = Child(c, "v");
                const char* vt = v.text().get();
                if (type == "s") {
                    // A missing or empty value gives -1 and is refused like an index past the end
                    // of the table.
                    const int index = v.text().as_int(-1);
                    if (index < 0 || index >= int(strings.size()))
                        return Fail(kBadWorksheet, where + QStringLiteral(": a string that the table lacks"));
                    value = CellValue::Text(strings[size_t(index)]);
                } else if (type == "inlineStr") {
                    value = CellValue::Text(ItemText(Child(c, "is")));
                } else if (type == "str" || type == "d") {
                    // An ISO date, type "d", is kept as its text and not converted. Without a v
                    // element the value stays blank, here and in the two cases below.
                    if (v) value = CellValue::Text(Text(vt));
                } else if (type == "b") {
                    if (v) value = CellValue::Boolean(QByteArray(vt) == "1" || QByteArray(vt) == "true");
                } else if (type == "e") {
                    // The error's text, such as "#N/A", is kept as it stands.
                    if (v) value = CellValue::Error(Text(vt));
                } else if (v && *vt != 0) {
                    double d = 0;
                    if (!ParseDouble(vt, d)) return Fail(kBadWorksheet, where + QStringLiteral(": a bad number"));
                    value = CellValue::Number(d);
                }
                // The formula stands beside the cached result, which has already set the kind of
                // the value.
                value.formula = Text(Child(c, "f").text().get());
                const Key key = KeyOf(r, cc);
                // The element is recorded even when the value is blank, so that the style of an
                // empty cell survives a later write.
                sheet->elements[key] = c;
                if (!value.IsBlank()) sheet->cells[key] = std::move(value);
            }
        }
        // Sheets are numbered by worksheets alone. With a chart sheet between two worksheets, the
        // second worksheet has index 1, not 2.
        w.sheets.push_back(std::move(sheet));
    }
    if (w.sheets.empty()) return Fail(kNoWorkbook, QStringLiteral("a workbook without worksheets"));
    return kOk;
}

int XlsxWorkbook::SheetCount() const {
    return int(impl_->sheets.size());
}

QString XlsxWorkbook::SheetName(int sheet) const {
    const Sheet* s = impl_->At(sheet);
    return s != nullptr ? s->name : QString();
}

// The pointer leads into the sheet's map and holds until that cell is cleared or another workbook
// is loaded; setting other cells does not move it. A blank cell and a bad index both give nullptr.
const CellValue* XlsxWorkbook::Cell(int sheet, int row, int column) const {
    const Sheet* s = impl_->At(sheet);
    if (s == nullptr) return nullptr;
    const auto it = s->cells.find(KeyOf(row, column));
    return it == s->cells.end() ? nullptr : &it->second;
}

// Changes only the values in memory; the XML follows in SaveBytes. A blank value clears the cell.
bool XlsxWorkbook::SetCell(int sheet, int row, int column, CellValue value) {
    Sheet* s = impl_->At(sheet);
    if (s == nullptr || row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns) return false;
    const Key key = KeyOf(row, column);
    // This has to be read before the value is moved into the map.
    if (!value.formula.isEmpty()) impl_->formulasWritten = true;
    if (value.IsBlank())
        s->cells.erase(key);
    else
        s->cells[key] = std::move(value);
    // Cleared cells are marked too, since their elements still hold the old value and have to be
    // emptied on saving.
    s->changed.insert(key);
    return true;
}

// Visits the non-blank cells row by row until visit returns false. The visitor must not clear
// cells of this sheet, as erasing the current one would break the iteration.
void XlsxWorkbook::ForEachCell(int sheet, const std::function<bool(int, int, const CellValue&)>& visit) const {
    const Sheet* s = impl_->At(sheet);
    if (s == nullptr) return;
    for (const auto& [key, value] : s->cells)
        if (!visit(RowOf(key), ColumnOf(key), value)) return;
}

namespace {

// Puts a cell's value into its element, keeping its style.
void WriteCell(pugi::xml_node c, const CellValue* value, const QByteArray& prefix) {
    const auto name = [&](const char* local) { return prefix + local; };
    // The old content goes completely, formula and inline string included. Of the attributes only
    // the type is removed, so the reference and the style index stay.
    while (pugi::xml_node child = c.first_child())
        c.remove_child(child);
    c.remove_attribute("t");
    if (value == nullptr) return;
    // The formula goes in ahead of the value, the order that the format's schema asks for.
    if (!value->formula.isEmpty())
        c.append_child(name("f").constData()).text().set(value->formula.toUtf8().constData());
    switch (value->kind) {
        // A formula without a value leaves just its f element, to be computed by the program that
        // opens the file.
        case CellValue::Kind::Empty:
            break;
        case CellValue::Kind::Number:
            c.append_child(name("v").constData()).text().set(FormatDouble(value->number).constData());
            break;
        case CellValue::Kind::Boolean:
            c.append_attribute("t").set_value("b");
            c.append_child(name("v").constData()).text().set(value->number != 0 ? "1" : "0");
            break;
        case CellValue::Kind::Error:
            c.append_attribute("t").set_value("e");
            c.append_child(name("v").constData()).text().set(value->text.toUtf8().constData());
            break;
        case CellValue::Kind::Text:
            // A formula's text result is of type "str" with the text in v; inline strings are for
            // plain texts.
            if (!value->formula.isEmpty()) {
                c.append_attribute("t").set_value("str");
                c.append_child(name("v").constData()).text().set(value->text.toUtf8().constData());
                break;
            }
            // The text is stored in the cell, so the shared string table needs no new entry and
            // the indices of other cells stay valid.
            c.append_attribute("t").set_value("inlineStr");
            pugi::xml_node t = c.append_child(name("is").constData()).append_child(name("t").constData());
            // Without this attribute a reader may drop spaces at the ends of the text.
            if (value->text != value->text.trimmed()) t.append_attribute("xml:space").set_value("preserve");
            t.text().set(value->text.toUtf8().constData());
            break;
    }
}

// Brings the part's tree in line with the changed cells, creating rows and cells where they are
// missing, then renews the dimension. The row and element maps are kept in step with the tree, so
// later saves can go on from it.
void WriteChanges(Sheet& s) {
    // New elements take the prefix under which the part names its elements.
    const QByteArray own(s.sheetData.name());
    // "x:sheetData" gives "x:". Without a colon indexOf returns -1, so left(0) gives an empty
    // prefix.
    const QByteArray prefix = own.left(own.indexOf(':') + 1);
    const QByteArray rowName = prefix + "row", cellName = prefix + "c";
    for (const Key key : s.changed) {
        const auto found = s.cells.find(key);
        const CellValue* value = found == s.cells.end() ? nullptr : &found->second;
        auto element = s.elements.find(key);
        if (element == s.elements.end()) {
            // The cell was set and cleared again between two saves, or was never there, so there
            // is nothing to remove.
            if (value == nullptr) continue;
            const int r = RowOf(key);
            auto row = s.rows.find(r);
            if (row == s.rows.end()) {
                // Rows have to stay in rising order. With rows 2 and 7 present, a new row 5 finds
                // 7 as the next one and goes in before it; past the last row it is appended.
                const auto next = s.rows.upper_bound(r);
                pugi::xml_node node = next == s.rows.end()
                                          ? s.sheetData.append_child(rowName.constData())
                                          : s.sheetData.insert_child_before(rowName.constData(), next->second);
                node.append_attribute("r").set_value(r);
                row = s.rows.emplace(r, node).first;
            }
            // The row's hint of the columns it spans no longer holds.
            row->second.remove_attribute("spans");
            // The next element counts only if it is in the same row. With B3 and E3 present, C3
            // goes in before E3, while F3 finds nothing further in row 3 and is appended.
            const auto next = s.elements.upper_bound(key);
            pugi::xml_node c = next != s.elements.end() && RowOf(next->first) == r
                                   ? row->second.insert_child_before(cellName.constData(), next->second)
                                   : row->second.append_child(cellName.constData());
            c.append_attribute("r").set_value(CellReference(r, ColumnOf(key)).toUtf8().constData());
            element = s.elements.emplace(key, c).first;
        }
        WriteCell(element->second, value, prefix);
        // A cell left with neither value nor style is no cell at all.
        if (value == nullptr && !element->second.attribute("s")) {
            // The node is taken out of the tree first, while the map entry still holds its handle.
            // The row element stays, even when it is now empty.
            element->second.parent().remove_child(element->second);
            s.elements.erase(element);
        }
    }
    s.changed.clear();
    pugi::xml_node dimension = Child(Child(s.doc, "worksheet"), "dimension");
    if (!dimension) return;
    QString ref = QStringLiteral("A1");
    if (!s.cells.empty()) {
        // The range starts inverted, so the first cell sets all four bounds. Only cells with
        // content count; without any the reference stays "A1".
        int top = kMaxRows, left = kMaxColumns, bottom = 1, right = 1;
        for (const auto& [key, value] : s.cells) {
            top = std::min(top, RowOf(key));
            bottom = std::max(bottom, RowOf(key));
            left = std::min(left, ColumnOf(key));
            right = std::max(right, ColumnOf(key));
        }
        ref = CellReference(top, left);
        // A single cell is written as "B2", a larger range as "B2:D9".
        if (top != bottom || left != right) ref += u':' + CellReference(bottom, right);
    }
    dimension.attribute("ref").set_value(ref.toUtf8().constData());
}

}  // namespace

// Writes the changed sheets into the package and returns its bytes. On failure the bytes are
// empty, the code goes to *result if the caller passed one, and the reason goes to lastError_.
QByteArray XlsxWorkbook::SaveBytes(int* result) {
    Impl& w = *impl_;
    auto answer = [&](int r, QByteArray bytes) {
        if (result != nullptr) *result = r;
        return bytes;
    };
    // The name is empty when nothing has been loaded or the last load failed, as Fail installs a
    // fresh Impl.
    if (w.workbookPart.isEmpty()) {
        lastError_ = QStringLiteral("no workbook");
        return answer(kNoWorkbook, {});
    }
    for (const auto& sheet : w.sheets) {
        // A sheet without changes is not serialized again, so its part is left alone.
        if (sheet->changed.empty()) continue;
        WriteChanges(*sheet);
        w.zip.SetData(sheet->part, Serialize(sheet->doc));
    }
    if (w.formulasWritten) {
        // Formulas written here carry no value; a reader that computes should do so when it opens the file.
        pugi::xml_document book;
        // LoadBytes does not keep the parsed workbook part, so it is parsed again here. If that
        // fails, the part stays as it is and the save goes on without the flag.
        if (jov::report::ZipLocalEntry* entry = w.zip.Find(w.workbookPart); entry && Parse(book, entry->data)) {
            pugi::xml_node root = Child(book, "workbook");
            pugi::xml_node calc = Child(root, "calcPr");
            if (!calc) {
                // Its place is before the workbook's trailing elements.
                pugi::xml_node after;
                // The names are in schema order, so the first one present is the earliest of the
                // trailing elements, and calcPr goes in before it. With none present it is
                // appended.
                for (const char* later :
                     {"oleSize", "customWorkbookViews", "pivotCaches", "smartTagPr", "smartTagTypes", "webPublishing",
                      "fileRecoveryPr", "webPublishObjects", "extLst"})
                    if (!after) after = Child(root, later);
                const QByteArray own(root.name());
                const QByteArray name = own.left(own.indexOf(':') + 1) + "calcPr";
                calc = after ? root.insert_child_before(name.constData(), after) : root.append_child(name.constData());
            }
            // The attribute is added only where it is missing and then set in both cases, so an
            // existing "0" becomes "1" without a duplicate attribute.
            if (!calc.attribute("fullCalcOnLoad")) calc.append_attribute("fullCalcOnLoad");
            calc.attribute("fullCalcOnLoad").set_value("1");
            w.zip.SetData(w.workbookPart, Serialize(book));
        }
    }
    int status = 0;
    QByteArray bytes = w.zip.SaveBytes(&status);
    if (status != 0) {
        lastError_ = w.zip.LastError();
        return answer(kWriteFailed, {});
    }
    return answer(kOk, std::move(bytes));
}

// The whole package is built in memory first, so when that fails the file at path is not touched.
int XlsxWorkbook::Save(const QString& path) {
    int status = kOk;
    const QByteArray bytes = SaveBytes(&status);
    if (status != kOk) return status;
    QString error;
    if (!WriteFileSafely(path, bytes, &error)) {
        lastError_ = error;
        return kWriteFailed;
    }
    return kOk;
}

}  // namespace tv::office
