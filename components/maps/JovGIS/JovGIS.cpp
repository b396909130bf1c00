// The map: shape-file layers over a background picture on the run screen, and on top of them the points, circles
// and texts that commands on the one input pin place, move and remove; a right click tells the place clicked.
#include "base/component.h"
#include "components/maps/JovGIS/gis_map_state.h"
#include "platform/automation/registry.h"

#include <QPainter>

#include <memory>

namespace {

using jov::maps::CGisMapState;

// Given to the map control when it is created and compared in OnChildEvent to tell its events from
// those of other children.
constexpr int kMapId = 1001;

// The component owns the map control through map_ and lends a plain pointer to state_, which
// carries out the commands. OnCreate makes and attaches the control, the first start of a run
// configures it, RefreshDataU then passes on command texts and OnChildEvent brings mouse and
// extent events back. OnClose closes the control and detaches it.
class CJovGISCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJovGISCtrl>& m) {
        using C = CJovGISCtrl;
        m.Property(1, "baseImageFile", "Рисунок подложки карты", &C::GetBase, &C::SetBase);
        m.Property(2, "riversShapeFile", "Файл слоя рек", &C::GetRivers, &C::SetRivers);
        m.Property(3, "lakesShapeFile", "Файл слоя озёр", &C::GetLakes, &C::SetLakes);
        m.Property(4, "townsShapeFile", "Файл слоя населённых пунктов", &C::GetTowns, &C::SetTowns);
        m.Property(5, "citiesShapeFile", "Файл слоя городов", &C::GetCities, &C::SetCities);
        m.Property(6, "railroadsShapeFile", "Файл слоя железных дорог", &C::GetRailroads, &C::SetRailroads);
        m.Property(7, "autoShapeFile", "Файл слоя автодорог", &C::GetRoads, &C::SetRoads);
        m.Property(8, "pointShapeFile", "Файл слоя точек интереса", &C::GetPoints, &C::SetPoints);
        m.Property(9, "lineShapeFile", "Файл слоя линий", &C::GetLines, &C::SetLines);
        m.Property(10, "pointMarkerFile", "Рисунок значка точек интереса", &C::GetMarker, &C::SetMarker);
        m.Property(11, "srcProjection", "Проекция координат в командах (определение PROJ)", &C::GetSrc, &C::SetSrc);
        m.Property(12, "dstProjection", "Проекция самой карты (определение PROJ)", &C::GetDst, &C::SetDst);
        m.Property(13, "buildingsShapeFile", "Файл слоя зданий", &C::GetBuildings, &C::SetBuildings);
        m.Property(14, "pointIconsDir", "Папка значков PNG для точек", &C::GetIcons, &C::SetIcons);
        m.Property(15, "BackgroundColor", "Цвет фона карты", &C::GetBack, &C::SetBack);
    }

// Each use defines a getter and setter pair for one field of state_.files. The false lets an empty
// text through, so these names can be cleared.
#define JOV_GIS_FILE(Get, Set, field)                   \
    QString Get() const {                               \
        return state_.files.field;                      \
    }                                                   \
    void Set(QString v) {                               \
        Store(state_.files.field, std::move(v), false); \
    }
    JOV_GIS_FILE(GetBase, SetBase, baseImage)
    JOV_GIS_FILE(GetRivers, SetRivers, rivers)
    JOV_GIS_FILE(GetLakes, SetLakes, lakes)
    JOV_GIS_FILE(GetTowns, SetTowns, towns)
    JOV_GIS_FILE(GetCities, SetCities, cities)
    JOV_GIS_FILE(GetRailroads, SetRailroads, railroads)
    JOV_GIS_FILE(GetRoads, SetRoads, roads)
    JOV_GIS_FILE(GetPoints, SetPoints, points)
    JOV_GIS_FILE(GetLines, SetLines, lines)
    JOV_GIS_FILE(GetBuildings, SetBuildings, buildings)
    JOV_GIS_FILE(GetIcons, SetIcons, pointIcons)
#undef JOV_GIS_FILE
    QString GetMarker() const {
        return state_.files.pointMarker;
    }
    void SetMarker(QString v) {
        Store(state_.files.pointMarker, std::move(v), true);
    }
    QString GetSrc() const {
        return state_.srcProjection;
    }
    void SetSrc(QString v) {
        Store(state_.srcProjection, std::move(v), true);
    }
    QString GetDst() const {
        return state_.dstProjection;
    }
    void SetDst(QString v) {
        Store(state_.dstProjection, std::move(v), true);
    }
    std::int32_t GetBack() const {
        return static_cast<std::int32_t>(state_.background);
    }
    void SetBack(std::int32_t v) {
        // Automation passes the colour as a signed number while the state keeps it unsigned; the
        // casts preserve the bits both ways, so GetBack returns what was set.
        const auto colour = static_cast<std::uint32_t>(v);
        if (colour != state_.background) {
            state_.background = colour;
            // Before the control has a window the colour is only kept in the state.
            if (map_ != nullptr && map_->HasWindow()) {
                tv::Variant arg[] = {colour};
                map_->Invoke(tv::gis::map_id::kBackColor, tv::InvokeKind::PropertyPut, arg, nullptr);
            }
        }
        SetModifiedFlag();
    }

    // Closes the control while the component it reports to still exists. OnClose does not reset
    // map_, so after a normal close this is a second Close on the same control.
    ~CJovGISCtrl() override {
        if (map_ != nullptr) map_->Close();
    }

    bool HasAppearance() const override {
        return IsOperatorInstance();
    }

    // Seen only where no map covers the window.
    void OnDraw(QPainter& p, const tv::Rect& bounds) override {
        if (!IsOperatorInstance()) return;
        p.fillRect(QRect(0, 0, bounds.Width(), bounds.Height()), Qt::white);
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        // One pixel less each way, because a one-pixel outline extends past the rectangle's width
        // and height and would be cut off.
        p.drawEllipse(QRect(0, 0, bounds.Width() - 1, bounds.Height() - 1));
    }

    const CGisMapState& State() const {
        return state_;
    }

private:
    enum Pin { kCommand = 1 };

    // With ignoreEmpty an empty text leaves the old value, as for the marker and the two
    // projections. Only the field changes here, the map is not touched, and the component is
    // marked modified even when the value stays the same.
    void Store(QString& field, QString v, bool ignoreEmpty) {
        if (!(ignoreEmpty && v.isEmpty()) && v != field) field = std::move(v);
        SetModifiedFlag();
    }

    void OnCreate() override {
        SetNumberedCaption(QStringLiteral("Карта"));
        ApplyStandardSize(115, 100, 640, 480, true);
        AddPin(jov::Input(kCommand, jov::PinType::IN_STRING, "Команда", "Добавление или изменение объектов на карте")
                   .At(0.5f)
                   .Kind(jov::kind::kText)
                   .Flags(true, false));
        // Outside the operator instance map_ stays null, which is why the other methods test it
        // before use.
        if (IsOperatorInstance()) {
            auto control = tv::classes::Create(QUuid(QStringLiteral("{54F4C2F7-ED40-43B7-9D6F-E45965DF7F95}")));
            if (control != nullptr) {
                control->InitNew();
                // The control starts with an empty rectangle, and FitMap sizes it afterwards. If
                // creation fails, the local pointer destroys the control and map_ stays null.
                if (control->CreateControl(this, this, kMapId, tv::Rect{}, true)) {
                    // Ownership moves first, since Attach takes its pointer from map_ and the
                    // local pointer is empty from here on.
                    map_ = std::move(control);
                    state_.Attach(map_.get());
                    // The callback captures this, which is sound because state_ is a member and
                    // cannot outlive the component.
                    state_.failed = [this](const QString& text) { ReportFailure(text); };
                    FitMap();
                }
            }
        }
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        if (!IsOperatorInstance() || !run) return;
        // The wheel reaches the map under the pointer as it is, once per notch: nothing to relay.
        if (map_ != nullptr && map_->HasWindow() && !state_.Configured()) {
            // Skipped once state_ reports itself configured, so stopping and starting again does
            // not repeat the setup.
            state_.InitProjections();
            state_.ConfigureMap();
            state_.LoadPointIcons();
        }
    }

    void RefreshDataU(const tv::TypedArrival& in) override {
        // Commands count only in the operator instance during a run. Other arrivals skip this
        // block but still reach the base class.
        if (IsOperatorInstance() && RunFlag() && in.pin == kCommand && in.value != nullptr) {
            last_ = *in.value;
            if (last_.kind == jov::kind::kText)
                if (const QString* text = last_.Text(); text != nullptr && map_ != nullptr && map_->HasWindow())
                    state_.ExecuteCommand(QString(*text));
        }
        CJovBasicOle::RefreshDataU(in);
    }

    void OnChildEvent(tv::Control& child, tv::DispId event, std::span<tv::Variant> args) override {
        // map_ is set only after CreateControl has returned, so events raised during creation are
        // dropped here.
        if (child.ControlId() != kMapId || map_ == nullptr || !map_->HasWindow()) return;
        if (event == tv::gis::kMouseDownEvent && args.size() >= 4) {
            // Arguments 0, 2 and 3 are the button and the x and y positions; argument 1 is not
            // used. The test below checks that each value was readable, not that it is nonzero, so
            // a click at x = 0 counts.
            const auto button = args[0].Get<std::int16_t>();
            const auto x = args[2].Get<std::int32_t>(), y = args[3].Get<std::int32_t>();
            if (button && x && y) state_.OnMapMouseDown(*button, *x, *y);
        } else if (event == tv::gis::kExtentsChangedEvent) {
            state_.OnMapExtentsChanged();
        }
    }

    void OnSize(int type, int cx, int cy) override {
        CJovBasicOle::OnSize(type, cx, cy);
        FitMap();
    }

    void PublishPins() override {
        CJovBasicOle::PublishPins();
        FitMap();
    }

    void OnClose() override {
        // The map is closed and detached before the base class closes, so state_ keeps no pointer
        // to a closed control.
        if (map_ != nullptr) map_->Close();
        state_.Attach(nullptr);
        CJovBasicOle::OnClose();
    }

    // Equal margins on all sides: the map keeps its offsets and fills the rest.
    void FitMap() {
        if (map_ == nullptr || !map_->HasWindow()) return;
        const tv::Rect r = map_->WindowRect();
        // The left and top offsets are repeated on the right and bottom: offsets of 10 in a 640 by
        // 480 window give a map of 620 by 460. The lower limit of 0 covers a window smaller than
        // its margins, where 15 - 20 would be negative.
        map_->MoveWindow(r.left, r.top, std::max(0, width_ - 2 * r.left), std::max(0, height_ - 2 * r.top), true);
    }

    // Declared before map_ and so destroyed after it: the control goes while the state still
    // exists.
    CGisMapState state_;
    std::unique_ptr<tv::Control> map_;
    tv::TypedValue last_;
};

}  // namespace

JOV_COMPONENT(CJovGISCtrl,
              {.progId = "JOV.GIS.1",
               .name = "Карта",
               .group = jov::Group::Chart,
               .icon = "GIS",
               .inOperate = true,
               .help = "Географическая карта из слоёв шейп-файлов с точками, кругами и надписями по командам",
               .classId = "{FFB0BF0C-C080-47AB-92A6-E1990531EFAF}",
               .compInfoOperator = 0})
