// The objects a map is made of: points and shapes, extents, pictures, line patterns, drawing options and their
// categories, labels, and shape-file layers read from disk or built in memory. The map view draws them; a map
// component creates and fills them. Colours are 0x00BBGGRR values.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#define TV_GIS_API __attribute__((visibility("default")))

namespace tv::gis {

struct Point {
    double x = 0, y = 0;
};

struct Extents {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    bool Empty() const { return !(xMax > xMin) || !(yMax > yMin); }
};

enum class ShapeType : std::int32_t { Null = 0, Point = 1, Polyline = 3, Polygon = 5, MultiPoint = 8 };

// One shape: its points and where each part starts.
class TV_GIS_API Shape {
public:
    void Create(ShapeType type);
    ShapeType Type() const { return type_; }
    int PointCount() const { return static_cast<int>(points_.size()); }
    int PartCount() const { return static_cast<int>(parts_.size()); }
    // Inserts at `index` (clamped to the ends); answers the index used.
    int InsertPoint(const Point& p, int index);
    // Starts a new part at the point `firstPoint`; answers the part's index.
    int InsertPart(int firstPoint);
    const std::vector<Point>& Points() const { return points_; }
    // The points of part `i`.
    std::pair<int, int> PartRange(int i) const;
    Extents Bounds() const;

private:
    ShapeType type_ = ShapeType::Null;
    std::vector<Point> points_;
    std::vector<int> parts_;
};

class TV_GIS_API Picture {
public:
    bool Open(const QString& path);
    // Writes the picture as PNG; false, with the reason in *error if given, when it was not written.
    [[nodiscard]] bool Save(const QString& path, QString* error = nullptr) const;
    void SetImage(QImage image, const Extents& where);
    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    const QImage& Image() const { return image_; }
    // Where the picture lies in map units: from its world file when it has one, else 0..width by 0..height.
    const Extents& Bounds() const { return bounds_; }

private:
    QImage image_;
    Extents bounds_;
};

enum class StrokeStyle : std::int32_t { Solid = 0, Dash = 1, Dot = 2, DashDot = 3 };

// Strokes drawn over one another along a line, in the order appended.
class TV_GIS_API LinePattern {
public:
    struct Stroke {
        std::uint32_t colour;
        float width;
        StrokeStyle style;
    };
    void AddStroke(std::uint32_t colour, float width, StrokeStyle style) { strokes_.push_back({colour, width, style}); }
    const std::vector<Stroke>& Strokes() const { return strokes_; }

private:
    std::vector<Stroke> strokes_;
};

enum class PointKind : std::int32_t { Symbol = 0, Font = 1, Picture = 2 };

struct DrawingOptions {
    std::uint32_t fillColour = 0xC0C0C0;
    std::uint32_t lineColour = 0x000000;
    float lineWidth = 1;
    float fillTransparency = 255;  // 0 clear .. 255 opaque
    std::int32_t pointShape = 0;   // 0 circle, 1 square, 2 triangle, 3 diamond
    float pointSize = 6;
    PointKind pointKind = PointKind::Symbol;
    std::shared_ptr<Picture> pointPicture;
    std::shared_ptr<LinePattern> linePattern;
    bool useLinePattern = false;
};

struct ShapeCategory {
    QString name, expression;
    DrawingOptions options;
};

struct LabelCategory {
    QString name;
    std::uint32_t textColour = 0;
    bool enabled = true;
};

struct Label {
    QString text;
    double x = 0, y = 0, rotation = 0;
    int category = -1;
    int shape = -1;  // the shape it was made from, or -1
};

// The labels of a layer and how they are drawn.
class TV_GIS_API Labels {
public:
    int Add(const QString& text, double x, double y, double rotation, int category);
    bool Remove(int index);
    void Clear() { labels_.clear(); }
    void ClearCategories() { categories_.clear(); }
    int Count() const { return static_cast<int>(labels_.size()); }
    Label* At(int index);
    const std::vector<Label>& All() const { return labels_; }
    std::vector<Label>& Mutable() { return labels_; }

    int AddCategory(const QString& name);
    int CategoryCount() const { return static_cast<int>(categories_.size()); }
    LabelCategory* CategoryAt(int index);
    const LabelCategory* CategoryAt(int index) const;

    std::uint32_t textColour = 0;
    std::uint32_t haloColour = 0xFFFFFF;
    bool halo = false;
    std::uint32_t frameColour = 0xFFFFFF;  // a filled box behind each label
    bool frame = false;
    double offsetX = 0, offsetY = 0;  // pixels, right and up
    std::int32_t alignment = 0;       // 0 centre, 1 left, 2 right, 7 below, 8 above
    QString expression;               // which labels of shapes are drawn; empty: all

private:
    std::vector<Label> labels_;
    std::vector<LabelCategory> categories_;
};

// The parsed form of a selection expression; nullopt when it cannot be read (which selects every shape).
struct Term {
    QString field, value;
    bool equal = true;
};
struct Expression {
    std::vector<std::vector<Term>> anyOf;  // or of ands
};
TV_GIS_API std::optional<Expression> ParseExpression(const QString& text);

class TV_GIS_API Layer {
public:
    virtual ~Layer() = default;
    virtual Extents Bounds() const = 0;
};

class TV_GIS_API PictureLayer final : public Layer {
public:
    explicit PictureLayer(std::shared_ptr<Picture> p) : picture(std::move(p)) {}
    Extents Bounds() const override { return picture ? picture->Bounds() : Extents{}; }
    std::shared_ptr<Picture> picture;
};

// Shapes with attributes, from a shape file or made in memory.
class TV_GIS_API ShapeFile final : public Layer {
public:
    // Reads the shapes and their attribute table; false leaves the layer empty.
    bool Open(const QString& path);
    void CreateNew(ShapeType type);
    ShapeType Type() const { return type_; }

    int ShapeCount() const { return static_cast<int>(shapes_.size()); }
    const Shape* ShapeAt(int index) const;
    // Inserts at `index` (clamped to the ends); answers the index used.
    int InsertShape(const Shape& shape, int index);
    bool DeleteShape(int index);
    void DeleteAllShapes();

    // The attribute table: field names, and one text per field and shape.
    const QStringList& Fields() const { return fields_; }
    QString Value(int shape, const QString& field) const;

    void SetShapeCategory(int shape, int category);
    int ShapeCategoryOf(int shape) const;
    void SetShapeName(int shape, const QString& name);
    QString ShapeName(int shape) const;

    // Which shapes are drawn: [FIELD] = "text" terms joined by "and" / "or"; empty draws all.
    void SetExpression(const QString& expression);
    bool Selected(int shape) const;
    bool Matches(int shape, const QString& expression) const;
    // With an expression read once: null selects every shape.
    bool Matches(int shape, const Expression* parsed) const;

    // One label per shape from a field expression such as "[NAME]"; method 6 places it along the middle of a line,
    // any other at the shape's centre (a point's place). Answers the number made.
    int GenerateLabels(const QString& fieldExpression, int method);

    DrawingOptions& Options() { return options_; }
    const DrawingOptions& Options() const { return options_; }
    std::vector<ShapeCategory>& Categories() { return categories_; }
    const std::vector<ShapeCategory>& Categories() const { return categories_; }
    Labels& LabelSet() { return labels_; }
    const Labels& LabelSet() const { return labels_; }

    Extents Bounds() const override;

private:
    struct Record {
        Shape shape;
        QStringList values;
        int category = -1;
        QString name;
    };
    ShapeType type_ = ShapeType::Null;
    std::vector<Record> shapes_;
    QStringList fields_;
    std::shared_ptr<const Expression> parsed_;
    DrawingOptions options_;
    std::vector<ShapeCategory> categories_;
    Labels labels_;
};

}  // namespace tv::gis
