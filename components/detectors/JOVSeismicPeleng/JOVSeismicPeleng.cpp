// The centre of distant seismic waves from three stations of four sensors: each station whose four arrival times lie
// within its window finds the bearing toward the source, and the bearing lines of two or three stations meet, in the
// least-squares sense, at the centre. The operator instance draws the map with the sensors, bearings and centre.
#include "base/component.h"
#include "components/detectors/common/events/event_map.h"
#include "components/detectors/common/events/event_sheet.h"
#include "platform/drawing/drawing.h"
#include "platform/files/paths.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace seismo = jov::detectors::seismo;
namespace events = jov::detectors::events;

class CJOVSeismicPelengCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVSeismicPelengCtrl>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

    // The defaults are set here rather than at window creation, so that what a project's exchange gives before
    // creation is kept.
    CJOVSeismicPelengCtrl() {
        for (int s = 0; s < kStations; ++s) {
            const double xc = (s - 1) * 50000.0;
            const double offsets[4][2] = {{520, -480}, {500, 500}, {-480, 480}, {-500, -520}};
            for (int k = 0; k < seismo::kArrivalSensors; ++k) {
                stations_[s].sensors[k].x = xc + offsets[k][0];
                stations_[s].sensors[k].y = offsets[k][1];
            }
            stations_[s].speed = 250;
        }
    }

    bool HasAppearance() const override { return IsOperatorInstance(); }

    void OnDraw(QPainter& painter, const tv::Rect& bounds) override {
        if (!IsOperatorInstance()) return;
        const QSizeF size(bounds.Width(), bounds.Height());
        painter.setRenderHint(QPainter::Antialiasing);
        DrawBackground(painter, size);
        if (!area_.Drawable()) return;
        for (const seismo::StationRecord& station : stations_)
            events::DrawSensorRings(painter, area_, size, station, events::Argb(100, 0, 0, 160));
        for (const seismo::StationRecord& station : stations_)
            events::DrawSensorPairs(painter, area_, size, station, events::Argb(150, 0, 160, 0));
        for (const seismo::StationRecord& station : stations_)
            if (station.solved) DrawBearing(painter, size, station);
        if (resultValid_) {
            const QPointF at = area_.ToPixel(resultX_, resultY_, size);
            events::DrawRing(painter, at, 2, events::Argb(255, 255, 0, 0), 4);
            events::DrawRing(painter, at, 16, events::Argb(185, 255, 0, 0), 8);
            events::DrawRing(painter, at, 40, events::Argb(115, 255, 0, 0), 12);
            events::DrawRing(painter, at, 76, events::Argb(65, 255, 0, 0), 20);
        }
    }

private:
    static constexpr int kStations = 3;
    static constexpr int kPins = kStations * seismo::kArrivalSensors;
    static constexpr double kArrowInset = 10;  // pixels: half the anchor of a ray 8 wide, and a little
    static inline const QString kCaption = QStringLiteral("Обнаружение дальних СВ (3 СС по 4 датчика)");

    void OnCreate() override {
        SetNumberedCaption(kCaption);
        // Tall enough in the scheme for its twelve pins; the map is square in the operator's view.
        ApplyStandardSize(115, 200, 400, 400, true);
        for (int p = 1; p <= kPins; ++p)
            AddPin(jov::Input(p, jov::PinType::IN_SIGNAL, "Время сигнала", "Время сигнала")
                       .Kind(jov::kind::kFloat)
                       .At(0, static_cast<float>(p) / 13)
                       .Flags(false, false));
        for (seismo::StationRecord& station : stations_)
            seismo::ComputeStationGeometry(station);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        if (std::min(LoadedVersion(), DefaultVersion()) >= 0x10000) {
            for (seismo::StationRecord& station : stations_) {
                px.Exchange(QStringLiteral("направление на предполагаемый центр сейсмических волн"), station.bearing,
                            0.0);
                px.Exchange(QStringLiteral("координата X центра станции"), station.centreX, 0.0);
                px.Exchange(QStringLiteral("координата Y центра станции"), station.centreY, 0.0);
                px.Exchange(QStringLiteral("скорость распространения волны"), station.speed);
                px.Exchange(QStringLiteral("флаг результата работы станции"), station.solved, false);
                events::ExchangeSensorCoordinates(px, station);
            }
            events::ExchangeAreaAndImage(px, area_, background_);
            px.Exchange(QStringLiteral("координата X центра сейсмических волн"), resultX_, 0.0);
            px.Exchange(QStringLiteral("координата Y сейсмических волн"), resultY_, 0.0);
            px.Exchange(QStringLiteral("флаг нахождения центра сейсмических волн"), resultValid_, false);
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        // The result stays as it was.
        for (seismo::StationRecord& station : stations_)
            seismo::RestartStation(station);
        Invalidate();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.kind == jov::kind::kFloat && in.pin >= 1 && in.pin <= kPins) {
            seismo::StationRecord& station = stations_[(in.pin - 1) / seismo::kArrivalSensors];
            if (seismo::AcceptWindowedArrival(station, (in.pin - 1) % seismo::kArrivalSensors, in.AsFloat()))
                resultValid_ = false;
        }
        SolveStations();
        Invalidate();
        CJovBasicOle::RefreshData(in);
    }

    void SolveStations() {
        int solved = 0;
        for (seismo::StationRecord& station : stations_) {
            if (seismo::HasAllArrivals(station) && !station.solved) {
                seismo::ComputeTimeDifferences(station);
                seismo::BuildPairConics(station);
                seismo::SearchBearing(station);
            }
            solved += station.solved ? 1 : 0;
        }
        if (solved < 2) return;
        // Parallel bearings give no single point: the result is then marked invalid rather than left at a division
        // by zero.
        const seismo::WaveCentre centre = seismo::IntersectBearings(stations_);
        resultValid_ = centre.valid;
        if (centre.valid) {
            resultX_ = centre.x;
            resultY_ = centre.y;
        }
    }

    tv::LResult WindowProc(tv::Message message, tv::WParam wParam, tv::LParam lParam) override {
        if (message == jov::message::kOpenSettings) {
            ShowSettings();
            return 1;
        }
        return CJovBasicOle::WindowProc(message, wParam, lParam);
    }

    void ShowSettings() {
        static const events::EventSheetText text{
            .stations = {{QStringLiteral("Первая сейсмостанция"), QStringLiteral("cредняя скорость волны"), 233},
                         {QStringLiteral("Вторая сейсмостанция"), QStringLiteral("средняя скорость волны"), 234},
                         {QStringLiteral("Третья сейсмостанция"), QStringLiteral("средняя скорость волны"), 235}},
            .xLabel = QStringLiteral("координата Х"),
            .yLabel = QStringLiteral("координата Y"),
            .firstField = 201,
            .areaField = 229,
            .useImageField = 226};
        const events::EventSettings settings{
            .stations = {stations_.begin(), stations_.end()}, .area = area_, .background = background_};
        const auto confirmed = events::EditEventSettings(settings, text, Handle());
        if (!confirmed) return;
        // The geometry follows at the next change of run mode.
        for (std::size_t s = 0; s < stations_.size(); ++s)
            events::TakeEditedStation(stations_[s], confirmed->stations[s]);
        area_ = confirmed->area;
        background_ = confirmed->background;
        SetModifiedFlag();
        Invalidate();
    }

    void DrawBackground(QPainter& painter, QSizeF size) {
        const QString path = tv::NativePath(background_.fileName);
        // A missing file or a folder gives the white page.
        if (!background_.useImage || path.isEmpty() || !tv::FileExists(path)) {
            painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
            return;
        }
        // The image is read again when the name changes and when the file does, so that a picture replaced on disk,
        // or one that could not be read before, is shown as it now is.
        const QFileInfo file(path);
        const ImageStamp stamp{path, file.lastModified(), file.size()};
        if (stamp != imageStamp_) {
            image_.load(path);
            imageStamp_ = stamp;
        }
        // A file that is no image leaves the area undrawn.
        if (!image_.isNull()) painter.drawImage(QRectF(QPointF(0, 0), size), image_);
    }

    // How far the ray from (x, y) along (dx, dy), of unit length, runs inside the area; the area's diagonal from a
    // point outside it.
    double ReachInside(double x, double y, double dx, double dy) const {
        const double diagonal = std::hypot(area_.xMax - area_.xMin, area_.yMax - area_.yMin);
        if (x < area_.xMin || x > area_.xMax || y < area_.yMin || y > area_.yMax) return diagonal;
        double reach = diagonal;
        if (dx > 0) reach = std::min(reach, (area_.xMax - x) / dx);
        if (dx < 0) reach = std::min(reach, (area_.xMin - x) / dx);
        if (dy > 0) reach = std::min(reach, (area_.yMax - y) / dy);
        if (dy < 0) reach = std::min(reach, (area_.yMin - y) / dy);
        return reach;
    }

    // The bearing as a solid arrow toward the source and its dashed continuation the other way. Each runs one length
    // along the bearing, to the edge of the map, so that the ray keeps its angle on an area that is no square and
    // its arrow stays in sight.
    void DrawBearing(QPainter& painter, QSizeF size, const seismo::StationRecord& station) const {
        const double ux = std::cos(station.bearing), uy = std::sin(station.bearing);
        const double ahead = ReachInside(station.centreX, station.centreY, ux, uy);
        const double behind = ReachInside(station.centreX, station.centreY, -ux, -uy);
        const QPointF centre = area_.ToPixel(station.centreX, station.centreY, size);
        // The arrow anchors are centred on the end points: the ends stop short of the edge by half an anchor.
        const auto inside = [&](double reach, double sign) {
            const QPointF end =
                area_.ToPixel(station.centreX + sign * reach * ux, station.centreY + sign * reach * uy, size);
            const QPointF d = end - centre;
            const double length = std::hypot(d.x(), d.y());
            return length > kArrowInset ? end - d * (kArrowInset / length) : end;
        };
        QPen pen(events::Argb(150, 255, 0, 0), 8);
        tv::draw::DrawLine(painter, pen, centre, inside(ahead, 1), tv::draw::Cap::ArrowAnchor,
                           tv::draw::Cap::ArrowAnchor);
        pen.setStyle(Qt::DashLine);
        tv::draw::DrawLine(painter, pen, centre, inside(behind, -1), tv::draw::Cap::Flat, tv::draw::Cap::ArrowAnchor);
    }

    std::array<seismo::StationRecord, kStations> stations_{};
    events::MapArea area_{-200000, 200000, -200000, 200000};
    events::Background background_;
    double resultX_ = 0, resultY_ = 0;
    bool resultValid_ = false;
    struct ImageStamp {
        QString path;
        QDateTime modified;
        qint64 size = -1;
        bool operator==(const ImageStamp&) const = default;
    };
    ImageStamp imageStamp_;
    QImage image_;
};

JOV_COMPONENT(CJOVSeismicPelengCtrl, {.progId = "JOV.SeismicPelengCtrl.1",
                                      .name = "Обнаружение дальних СВ (3 СС по 4 датчика)",
                                      .group = jov::Group::Seismic,
                                      .icon = "⇶",
                                      .inOperate = true,
                                      .help = "Находит центр дальних сейсмических волн по пеленгам трёх сейсмостанций "
                                              "из четырёх датчиков и рисует его на карте участка"});
