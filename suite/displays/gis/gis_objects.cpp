// The map's objects: points, shapes, extents, pictures, line patterns, labels and shape-file layers.
#include "suite/displays/gis/gis_objects.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QTextStream>

#include <shapefil.h>

#include <algorithm>
#include <cmath>

namespace tv::gis {

// Stores map geometry, pictures and labels, and loads pictures through Qt and shape files through
// shapelib. A shape is a flat list of points plus the sorted indices where its parts start.
// ShapeFile keeps shapes, table values, category and name together in one record, while labels
// refer to shapes by index, so inserting and deleting shapes also renumbers the labels.
// ParseExpression turns selection text into groups of terms, and Matches tests them against a
// shape's table values. Opening a shape file clears the old contents first, then reads geometry
// and table row by row under the same index.
void Shape::Create(ShapeType type) {
    type_ = type;
    points_.clear();
    parts_.clear();
    if (type != ShapeType::Null) parts_.push_back(0);
}

int Shape::InsertPoint(const Point& p, int index) {
    index = std::clamp(index, 0, PointCount());
    points_.insert(points_.begin() + index, p);
    return index;
}

int Shape::InsertPart(int firstPoint) {
    // The clamp means points go in before the parts that divide them: on a shape with no points
    // yet, a start of 4 becomes 0.
    firstPoint = std::clamp(firstPoint, 0, PointCount());
    // Create has already recorded a part at 0, so asking for one there again answers the existing
    // part and adds no empty one.
    if (!parts_.empty() && parts_.back() == firstPoint && firstPoint == 0) return 0;
    parts_.push_back(firstPoint);
    // PartRange takes the next start as the end of a part, so the starts must stay in ascending
    // order.
    std::sort(parts_.begin(), parts_.end());
    return static_cast<int>(std::find(parts_.begin(), parts_.end(), firstPoint) - parts_.begin());
}

// The range is half open: with 10 points and starts 0 and 4, part 0 is 0..4 and part 1 is 4..10,
// the end not included. An unknown part gives an empty range.
std::pair<int, int> Shape::PartRange(int i) const {
    if (i < 0 || i >= PartCount()) return {0, 0};
    const int begin = std::clamp(parts_[static_cast<std::size_t>(i)], 0, PointCount());
    const int end =
        i + 1 < PartCount() ? std::clamp(parts_[static_cast<std::size_t>(i) + 1], begin, PointCount()) : PointCount();
    return {begin, end};
}

// A shape without points gives all zeros, which a caller cannot tell from a point at the origin;
// ShapeFile::Bounds checks the point count first for that reason.
Extents Shape::Bounds() const {
    if (points_.empty()) return {};
    Extents e{points_[0].x, points_[0].y, points_[0].x, points_[0].y};
    for (const Point& p : points_) {
        e.xMin = std::min(e.xMin, p.x);
        e.yMin = std::min(e.yMin, p.y);
        e.xMax = std::max(e.xMax, p.x);
        e.yMax = std::max(e.yMax, p.y);
    }
    return e;
}

namespace {

// A world file beside the picture: pixel size, two rotations, negative pixel height, and the upper-left pixel's
// centre.
std::optional<Extents> ReadWorldFile(const QString& path, int w, int h) {
    const QFileInfo info(path);
    const QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
    const QString suffix = info.suffix();
    // Besides .wld, the name is built from the first and last letter of the suffix plus w, so
    // map.tif looks for map.tfw and map.png for map.pgw.
    const QStringList candidates = {base + QStringLiteral(".wld"),
                                    base + QLatin1Char('.') + suffix.left(1) + suffix.right(1) + QLatin1Char('w')};
    for (const QString& c : candidates) {
        QFile f(c);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) continue;
        QTextStream in(&f);
        double v[6];
        bool ok = true;
        for (double& x : v) {
            bool one = false;
            x = in.readLine().trimmed().toDouble(&one);
            ok = ok && one;
        }
        // Accepts only pictures with a positive pixel width and a negative pixel height, that is,
        // with rows running downward. Otherwise the next candidate is tried.
        if (!ok || !(v[0] > 0) || !(v[3] < 0)) continue;
        // The file gives the centre of the first pixel, so half a pixel is taken off to reach the
        // outer corner. With sizes 2 and -2 and centre 101, 199 the corner is 100, 200, and a 50
        // by 50 picture covers 100..200 both ways.
        const double left = v[4] - v[0] / 2, top = v[5] - v[3] / 2;
        return Extents{left, top + v[3] * h, left + v[0] * w, top};
    }
    return std::nullopt;
}

}  // namespace

bool Picture::Open(const QString& path) {
    // Cleared first, so a failed open leaves an empty picture and not the previous one.
    image_ = QImage();
    bounds_ = {};
    if (path.isEmpty()) return false;
    QImageReader reader(path);
    // The limit is in megabytes and is a static setting in Qt, so it holds for all image readers
    // in the process. A picture needing more fails to read.
    reader.setAllocationLimit(512);
    QImage image = reader.read();
    if (image.isNull()) return false;
    image_ = std::move(image);
    // Without a usable world file one pixel counts as one map unit, with the lower-left corner at
    // the origin.
    bounds_ = ReadWorldFile(path, image_.width(), image_.height())
                  .value_or(Extents{0, 0, static_cast<double>(image_.width()), static_cast<double>(image_.height())});
    return true;
}

bool Picture::Save(const QString& path, QString* error) const {
    // The format is fixed here, so the path's suffix does not choose it.
    QImageWriter writer(path, "PNG");
    if (writer.write(image_)) return true;
    if (error != nullptr) *error = writer.errorString();
    return false;
}

void Picture::SetImage(QImage image, const Extents& where) {
    image_ = std::move(image);
    bounds_ = where;
}

int Labels::Add(const QString& text, double x, double y, double rotation, int category) {
    // Shape -1 marks a label as placed by hand; that is what keeps it when labels are regenerated
    // or all shapes are deleted.
    labels_.push_back({text, x, y, rotation, category, -1});
    return Count() - 1;
}

// Later labels move down by one, so indices kept by a caller beyond this one no longer fit.
bool Labels::Remove(int index) {
    if (index < 0 || index >= Count()) return false;
    labels_.erase(labels_.begin() + index);
    return true;
}

// The pointer leads into the vector and lasts only until labels are added or removed.
Label* Labels::At(int index) {
    return index >= 0 && index < Count() ? &labels_[static_cast<std::size_t>(index)] : nullptr;
}

int Labels::AddCategory(const QString& name) {
    // Copies the text colour of this moment; changing the general colour later does not reach
    // existing categories.
    categories_.push_back({name, textColour, true});
    return CategoryCount() - 1;
}

LabelCategory* Labels::CategoryAt(int index) {
    return index >= 0 && index < CategoryCount() ? &categories_[static_cast<std::size_t>(index)] : nullptr;
}

const LabelCategory* Labels::CategoryAt(int index) const {
    return index >= 0 && index < CategoryCount() ? &categories_[static_cast<std::size_t>(index)] : nullptr;
}

namespace {

// The Z and M variants fold into the plain types, as only x and y are read from a file.
ShapeType TypeOfShapelib(int t) {
    switch (t) {
        case SHPT_POINT:
        case SHPT_POINTZ:
        case SHPT_POINTM:
            return ShapeType::Point;
        case SHPT_ARC:
        case SHPT_ARCZ:
        case SHPT_ARCM:
            return ShapeType::Polyline;
        case SHPT_POLYGON:
        case SHPT_POLYGONZ:
        case SHPT_POLYGONM:
            return ShapeType::Polygon;
        case SHPT_MULTIPOINT:
        case SHPT_MULTIPOINTZ:
        case SHPT_MULTIPOINTM:
            return ShapeType::MultiPoint;
        default:
            return ShapeType::Null;
    }
}

// The index beside a shape file must not claim more records than it holds: its header gives its own length, from
// which the reader sizes its tables.
bool IndexFitsItsFile(const QString& path) {
    const QFileInfo info(path);
    const QString base = info.path() + QLatin1Char('/') + info.completeBaseName();
    for (const QString& suffix : {QStringLiteral(".shx"), QStringLiteral(".SHX")}) {
        QFile index(base + suffix);
        // Both spellings of the suffix are tried for file systems that tell upper and lower case
        // apart.
        if (!index.open(QIODevice::ReadOnly)) continue;
        const QByteArray header = index.read(100);
        if (header.size() < 100) return false;
        const auto* b = reinterpret_cast<const unsigned char*>(header.constData());
        // Bytes 24 to 27 hold the file length in 16-bit words, highest byte first. A value of 54
        // means 108 bytes: the 100 byte header and one 8 byte entry.
        const qint64 words = (qint64{b[24]} << 24) | (b[25] << 16) | (b[26] << 8) | b[27];
        return words * 2 <= index.size();
    }
    return true;  // the reader refuses a shape file without an index itself
}

}  // namespace

bool ShapeFile::Open(const QString& path) {
    CreateNew(ShapeType::Null);
    if (path.isEmpty()) return false;
    // Has to come before SHPOpen, which is what sizes its tables from the index header.
    if (!IndexFitsItsFile(path)) return false;
    const QByteArray name = QFile::encodeName(path);
    SHPHandle shp = SHPOpen(name.constData(), "rb");
    if (shp == nullptr) return false;
    int count = 0, type = 0;
    SHPGetInfo(shp, &count, &type, nullptr, nullptr);
    type_ = TypeOfShapelib(type);
    // The attribute table is optional: without it the shapes load with no fields and no values.
    DBFHandle dbf = DBFOpen(name.constData(), "rb");
    const int records = dbf != nullptr ? DBFGetRecordCount(dbf) : 0;
    if (dbf != nullptr) {
        for (int f = 0; f < DBFGetFieldCount(dbf); ++f) {
            char field[XBASE_FLDNAME_LEN_READ + 1] = {};
            DBFGetFieldInfo(dbf, f, field, nullptr, nullptr);
            fields_.push_back(QString::fromUtf8(field));
        }
    }
    // Each record adds exactly one entry, a Null shape when it cannot be read. Skipping it would
    // shift later shapes against their table rows.
    for (int i = 0; i < count; ++i) {
        SHPObject* o = SHPReadObject(shp, i);
        Record r;
        if (o != nullptr) {
            r.shape.Create(TypeOfShapelib(o->nSHPType));
            for (int v = 0; v < o->nVertices; ++v)
                r.shape.InsertPoint({o->padfX[v], o->padfY[v]}, v);
            // Starts at 1 because Create has already made the part that begins at point 0.
            for (int p = 1; p < o->nParts; ++p)
                r.shape.InsertPart(o->panPartStart[p]);
            SHPDestroyObject(o);
        } else {
            r.shape.Create(ShapeType::Null);
        }
        // A table shorter than the shape list leaves the remaining shapes without values, and
        // Value answers an empty text for them.
        if (dbf != nullptr && i < records)
            for (int f = 0; f < fields_.size(); ++f)
                r.values.push_back(QString::fromUtf8(DBFReadStringAttribute(dbf, i, f)).trimmed());
        shapes_.push_back(std::move(r));
    }
    if (dbf != nullptr) DBFClose(dbf);
    SHPClose(shp);
    return true;
}

// Removes shapes, fields and labels but keeps the drawing options, categories, label style and
// expression, so a reloaded layer looks as before.
void ShapeFile::CreateNew(ShapeType type) {
    type_ = type;
    shapes_.clear();
    fields_.clear();
    labels_.Clear();
}

const Shape* ShapeFile::ShapeAt(int index) const {
    return index >= 0 && index < ShapeCount() ? &shapes_[static_cast<std::size_t>(index)].shape : nullptr;
}

int ShapeFile::InsertShape(const Shape& shape, int index) {
    index = std::clamp(index, 0, ShapeCount());
    Record r;
    r.shape = shape;
    shapes_.insert(shapes_.begin() + index, std::move(r));
    // Labels at or after the insertion point move up with their shapes: after an insert at 2, the
    // label of shape 2 belongs to shape 3. The new shape itself has no table values and no
    // category.
    for (Label& l : labels_.Mutable())
        if (l.shape >= index) ++l.shape;
    return index;
}

bool ShapeFile::DeleteShape(int index) {
    if (index < 0 || index >= ShapeCount()) return false;
    shapes_.erase(shapes_.begin() + index);
    auto& labels = labels_.Mutable();
    // The shape's own labels must go before the renumbering. Done the other way round when
    // deleting shape 2, the label of shape 3 would first become 2 and then be removed.
    labels.erase(std::remove_if(labels.begin(), labels.end(), [&](const Label& l) { return l.shape == index; }),
                 labels.end());
    for (Label& l : labels)
        if (l.shape > index) --l.shape;
    return true;
}

void ShapeFile::DeleteAllShapes() {
    shapes_.clear();
    auto& labels = labels_.Mutable();
    labels.erase(std::remove_if(labels.begin(), labels.end(), [](const Label& l) { return l.shape >= 0; }),
                 labels.end());
}

// Field names ignore case and the first match counts. An unknown shape, an unknown field and a
// missing value all give an empty text.
QString ShapeFile::Value(int shape, const QString& field) const {
    if (shape < 0 || shape >= ShapeCount()) return {};
    qsizetype f = -1;
    for (qsizetype i = 0; i < fields_.size() && f < 0; ++i)
        if (fields_[i].compare(field, Qt::CaseInsensitive) == 0) f = i;
    const QStringList& values = shapes_[static_cast<std::size_t>(shape)].values;
    return f >= 0 && f < values.size() ? values[f] : QString();
}

void ShapeFile::SetShapeCategory(int shape, int category) {
    if (shape >= 0 && shape < ShapeCount()) shapes_[static_cast<std::size_t>(shape)].category = category;
}

int ShapeFile::ShapeCategoryOf(int shape) const {
    return shape >= 0 && shape < ShapeCount() ? shapes_[static_cast<std::size_t>(shape)].category : -1;
}

void ShapeFile::SetShapeName(int shape, const QString& name) {
    if (shape >= 0 && shape < ShapeCount()) shapes_[static_cast<std::size_t>(shape)].name = name;
}

QString ShapeFile::ShapeName(int shape) const {
    return shape >= 0 && shape < ShapeCount() ? shapes_[static_cast<std::size_t>(shape)].name : QString();
}

// Parsed once here because Selected runs for each shape on each paint. Empty or unreadable text
// stores null, which selects every shape.
void ShapeFile::SetExpression(const QString& expression) {
    const std::optional<Expression> e = ParseExpression(expression);
    parsed_ = e ? std::make_shared<const Expression>(*e) : nullptr;
}

bool ShapeFile::Matches(int shape, const Expression* parsed) const {
    if (parsed == nullptr) return true;
    // One group whose terms all hold is enough. For [A] = "1" and [B] <> "2" or [C] = "3", a shape
    // with A 1, B 2 and C 3 fails the first group and passes by the second.
    for (const auto& all : parsed->anyOf) {
        bool ok = true;
        // Comparing the result with t.equal serves both operators. Values must match in full, case
        // included, and a missing field counts as empty text, so it satisfies <> "x".
        for (const Term& t : all)
            ok = ok && ((Value(shape, t.field) == t.value) == t.equal);
        if (ok) return true;
    }
    return false;
}

// Parses the text on every call; a loop over many shapes is better served by the overload that
// takes a parsed expression.
bool ShapeFile::Matches(int shape, const QString& text) const {
    const std::optional<Expression> e = ParseExpression(text);
    return Matches(shape, e ? &*e : nullptr);
}

bool ShapeFile::Selected(int shape) const {
    return Matches(shape, parsed_.get());
}

int ShapeFile::GenerateLabels(const QString& fieldExpression, int method) {
    const QString field = fieldExpression.trimmed().remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    auto& labels = labels_.Mutable();
    // Labels from an earlier run are replaced, while hand-placed ones stay.
    labels.erase(std::remove_if(labels.begin(), labels.end(), [](const Label& l) { return l.shape >= 0; }),
                 labels.end());
    int made = 0;
    for (int i = 0; i < ShapeCount(); ++i) {
        const QString text = Value(i, field);
        const Shape& s = shapes_[static_cast<std::size_t>(i)].shape;
        // Shapes without text or points get no label, so the number made can be lower than the
        // shape count.
        if (text.isEmpty() || s.PointCount() == 0) continue;
        Point at;
        if (method == 6 && s.Type() == ShapeType::Polyline) {
            // The middle is counted in points, not measured along the line: with 5 points it is
            // index 2, with 4 also index 2.
            at = s.Points()[static_cast<std::size_t>(s.PointCount() / 2)];
        } else if (s.Type() == ShapeType::Point) {
            at = s.Points()[0];
        } else {
            const Extents b = s.Bounds();
            // The centre of the bounding box, which for a bent or hollow shape may lie outside the
            // shape itself.
            at = {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
        }
        labels.push_back({text, at.x, at.y, 0, -1, i});
        ++made;
    }
    return made;
}

// Covers all shapes that have points, including those the expression leaves out. It starts from
// the first such shape, because starting from zeros would always draw in the origin.
Extents ShapeFile::Bounds() const {
    Extents e;
    bool any = false;
    for (const Record& r : shapes_) {
        if (r.shape.PointCount() == 0) continue;
        const Extents b = r.shape.Bounds();
        if (!any) {
            e = b;
            any = true;
        } else {
            e.xMin = std::min(e.xMin, b.xMin);
            e.yMin = std::min(e.yMin, b.yMin);
            e.xMax = std::max(e.xMax, b.xMax);
            e.yMax = std::max(e.yMax, b.yMax);
        }
    }
    return e;
}

std::optional<Expression> ParseExpression(const QString& text) {
    Expression e;
    // Terms go into the last group and "or" opens a new one, so "and" binds tighter than "or".
    // There are no brackets for grouping.
    e.anyOf.emplace_back();
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skip = [&] {
        while (i < n && text[i].isSpace())
            ++i;
    };
    for (;;) {
        skip();
        // Empty text ends here as unreadable, which callers treat as no filter.
        if (i >= n || text[i] != QLatin1Char('[')) return std::nullopt;
        const qsizetype close = text.indexOf(QLatin1Char(']'), i);
        if (close < 0) return std::nullopt;
        Term t;
        t.field = text.mid(i + 1, close - i - 1);
        i = close + 1;
        skip();
        if (text.mid(i, 2) == u"<>") {
            t.equal = false;
            i += 2;
        } else if (i < n && text[i] == QLatin1Char('=')) {
            ++i;
        } else {
            return std::nullopt;
        }
        skip();
        if (i >= n || text[i] != QLatin1Char('"')) return std::nullopt;
        // The value runs to the next quote and there is no escape, so a value cannot contain a
        // quote itself.
        const qsizetype end = text.indexOf(QLatin1Char('"'), i + 1);
        if (end < 0) return std::nullopt;
        t.value = text.mid(i + 1, end - i - 1);
        i = end + 1;
        e.anyOf.back().push_back(std::move(t));
        skip();
        // The only successful way out: text may end only after a complete term.
        if (i >= n) return e;
        const QString word = text.mid(i, 4).toLower();
        // The word must be followed by a space or the end, so "order" is not read as "or". A
        // trailing "or" is accepted here, but the next round finds no field and rejects the whole
        // text.
        if (word.startsWith(u"or") && (i + 2 >= n || text[i + 2].isSpace())) {
            i += 2;
            e.anyOf.emplace_back();
        } else if (word.startsWith(u"and") && (i + 3 >= n || text[i + 3].isSpace())) {
            i += 3;
        } else {
            return std::nullopt;
        }
    }
}

}  // namespace tv::gis
