// The map's state: the settings that build its layers, the layers once built, the objects that commands placed and
// the command language itself.
#pragma once

#include "components/maps/common/gis_projection.h"
#include "platform/automation/variant.h"
#include "suite/displays/gis/gis_map_host.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace tv {
// Declares the state behind a map control: settings to fill in first, layers built from them, and
// records of what commands have placed. The expected order is Attach, the settings,
// InitProjections, ConfigureMap, then LoadPointIcons; commands and map events follow.
class Control;
}

namespace jov::maps {

// Latitude and longitude are kept exactly as commanded, since they are the key for renaming and
// deleting.
struct GisPointRecord {
    double latitude, longitude;
    int shapeIndex;
    QString name;
};

// Radius and width are in kilometres. All fields but shapeIndex together identify a circle.
struct GisCircleRecord {
    double latitude, longitude, radius, width;
    std::uint32_t colour;
    int shapeIndex;
};

struct GisTextRecord {
    double latitude, longitude;
    QString text;
    std::uint32_t colour;
    int labelIndex;
};

// Paths of the layer files and pictures; pointIcons is a folder.
struct GisFiles {
    QString baseImage, lines, points, cities, towns, railroads, roads, rivers, lakes, buildings, pointMarker,
        pointIcons;
};

class CGisMapState {
public:
    // Read when the layers or icons are loaded, so a later change does not reach layers already
    // built.
    GisFiles files;
    std::uint32_t background = 0xFFFFFF;
    QString srcProjection = QStringLiteral("+proj=longlat +ellps=WGS84 +datum=WGS84 +no_defs");
    // While empty, map coordinates are taken to be the source's own.
    QString dstProjection;
    // Where a failure that nobody is there to see goes (a picture that was not written); nowhere while unset.
    std::function<void(const QString&)> failed;

    // The map the state drives; null until the operator instance made one.
    void Attach(tv::Control* control);
    tv::Control* Map() const { return control_; }
    bool Configured() const { return configured_; }

    void InitProjections();
    void ConfigureMap();
    void LoadPointIcons();

    void ExecuteCommand(const QString& command);
    void OnMapMouseDown(int button, int x, int y);
    void OnMapExtentsChanged();

    // For the view and the tests.
    const std::vector<GisPointRecord>& PointRecords() const { return points_; }
    const std::vector<GisCircleRecord>& CircleRecords() const { return circles_; }
    const std::vector<GisTextRecord>& TextRecords() const { return texts_; }
    const QStringList& IconNames() const { return iconNames_; }
    bool Locked() const { return locked_; }
    int CursorMode() const { return cursorMode_; }
    bool DetailShown() const { return detailShown_ != 0; }

private:
    tv::gis::MapHost* Host() const;
    void Put(int id, tv::Variant v);
    double ReadScale();
    void RedrawMap();

    void AddPoint(double lat, double lon, const QString& name);
    void AddCircle(double lat, double lon, double r, double w, std::uint32_t colour);
    void AddText(double lat, double lon, const QString& text, std::uint32_t colour);
    void DeletePoint(double lat, double lon);
    void DeleteText(double lat, double lon);
    void DeleteCircle(double lat, double lon, double r, double w, std::uint32_t colour);
    void Clear();
    void ShowRectangle(double lat1, double lon1, double lat2, double lon2);
    void SaveSnapshot(const QString& folder, QString name);
    int CircleCategoryForColour(std::uint32_t colour);
    int TextCategoryForColour(std::uint32_t colour);
    void SetFilters(bool on);

    // Not owned: whoever attaches the control must keep it alive or attach another.
    tv::Control* control_ = nullptr;
    bool configured_ = false;
    bool locked_ = false;
    int cursorMode_ = tv::gis::kPan;
    // 0 while the filters are on, 1 while they are off for a close view.
    int detailShown_ = 0;
    // Scale of the full extent, the reference for OnMapExtentsChanged.
    double startScale_ = 0;
    int drawingHandle_ = -1;
    // Index in the drawing's labels, or -1 while no coordinates are shown.
    int coordinateLabel_ = -1;
    Projection projection_;

    // The indices in these records follow the layers: a deletion lowers each later index by one.
    std::vector<GisTextRecord> texts_;
    std::vector<GisPointRecord> points_;
    std::vector<GisCircleRecord> circles_;
    // In the order in which the icon categories were added.
    QStringList iconNames_;

    std::shared_ptr<tv::gis::ShapeFile> circlesLayer_, userPoints_, lines_, pointsLayer_, cities_, towns_, railroads_,
        roads_, rivers_, lakes_, buildings_;
    std::shared_ptr<tv::gis::Picture> basePicture_, markerPicture_, userMarker_;
};

}  // namespace jov::maps
