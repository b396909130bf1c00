// The centre of near seismic waves on one station of four sensors: once every sensor holds an arrival time, the
// point whose distance differences to the sensors best match the time differences, and the apparent wave speed of
// each pair. The operator instance draws the sensors with their times, the pairs, the centre and the pair speeds.
#include "base/component.h"
#include "components/detectors/common/events/event_map.h"
#include "components/detectors/common/events/event_sheet.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace seismo = jov::detectors::seismo;
namespace events = jov::detectors::events;

class CJOVSeismicControlCtrl final : public CJovBasicOle {
public:
    static void Describe(tv::Members<CJOVSeismicControlCtrl>& m) {
        m.Method(-552, "AboutBox", "О компоненте", &CJovBasicOle::AboutBox);
    }

    // The defaults are set here rather than at window creation, so that what a project's exchange gives before
    // creation is kept.
    CJOVSeismicControlCtrl() {
        const double sensors[4][2] = {{1.4, 3.2}, {1.2, 10.7}, {9.2, 10.7}, {9.1, 3.3}};
        for (int k = 0; k < seismo::kArrivalSensors; ++k) {
            station_.sensors[k].x = sensors[k][0];
            station_.sensors[k].y = sensors[k][1];
        }
        station_.speed = 250;
    }

    bool HasAppearance() const override { return IsOperatorInstance(); }

    void OnDraw(QPainter& painter, const tv::Rect& bounds) override {
        if (!IsOperatorInstance()) return;
        const QSizeF size(bounds.Width(), bounds.Height());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
        if (!area_.Drawable()) return;
        QFont font(QStringLiteral("Arial"));
        font.setStyleHint(QFont::SansSerif);
        font.setPixelSize(11);  // 8 points on a screen of 96 dots an inch
        font.setBold(true);
        painter.setFont(font);
        for (int k = 0; k < seismo::kArrivalSensors; ++k) {
            const seismo::SensorArrival& sensor = station_.sensors[k];
            const QPointF at = area_.ToPixel(sensor.x, sensor.y, size);
            events::DrawRing(painter, at, 20, events::Argb(100, 0, 160, 0), 3);
            painter.setPen(events::Argb(255, 0, 128, 0));
            DrawText(painter, size, at + QPointF(5, -16), QString::asprintf("%.3f (сек)", sensor.time));
            painter.setPen(Qt::black);
            DrawText(painter, size, at + QPointF(5, 2), QStringLiteral("№ %1").arg(k + 1));
        }
        events::DrawSensorPairs(painter, area_, size, station_, events::Argb(150, 0, 0, 160));
        if (station_.solved) {
            const QPointF at = area_.ToPixel(station_.pointX, station_.pointY, size);
            for (const double diameter : {40.0, 20.0, 10.0, 2.0})
                events::DrawRing(painter, at, diameter, events::Argb(100, 255, 0, 0), 2);
        }
        if (showSpeeds_) {
            // The lines cross the map's upper left corner, where sensors often stand: a light plate keeps them
            // readable.
            const int widest = painter.fontMetrics().horizontalAdvance(QStringLiteral("0-0: 000000.00"));
            painter.fillRect(QRectF(2, 3, widest + 6, 15 * seismo::kArrivalPairs + 2), QColor(255, 255, 255, 210));
            painter.setPen(Qt::black);
            for (int n = 0; n < seismo::kArrivalPairs; ++n) {
                const auto [i, j] = seismo::kArrivalPairOrder[n];
                const double speed = station_.pairSpeeds[n];
                // Equal times give no finite speed.
                const QString value = std::isfinite(speed) ? QString::asprintf("%.2f", speed) : QStringLiteral("∞");
                DrawText(painter, size, QPointF(5, 5 + 15 * n),
                         QStringLiteral("%1-%2: %3").arg(i + 1).arg(j + 1).arg(value));
            }
        }
    }

private:
    static constexpr int kSensors = seismo::kArrivalSensors;

    // A line of text from its top left corner; one that would run past the right or bottom edge is moved back in.
    static void DrawText(QPainter& painter, QSizeF size, QPointF at, const QString& text) {
        const QRectF box = painter.fontMetrics().boundingRect(text);
        const double x = std::clamp(at.x(), 0.0, std::max(0.0, size.width() - box.width() - 1));
        const double y = std::clamp(at.y(), 0.0, std::max(0.0, size.height() - box.height()));
        painter.drawText(QRectF(x, y, box.width() + 2, box.height()), Qt::AlignLeft | Qt::AlignTop, text);
    }

    void OnCreate() override {
        ApplyStandardSize(115, 84, 256, 256, true);
        SetNumberedCaption(QStringLiteral("Обнаружение близких СВ"));
        for (int k = 1; k <= kSensors; ++k) {
            const QByteArray name = QByteArray("t датчика ") + QByteArray::number(k);
            const QByteArray description = "Время сигнала от " + QByteArray::number(k) + "-го датчика";
            AddPin(jov::Input(k, jov::PinType::IN_SIGNAL, name.constData(), description.constData())
                       .Kind(jov::kind::kFloat)
                       .At(0, static_cast<float>(k) / 5)
                       .Flags(false, false));
        }
        seismo::ComputeStationGeometry(station_);
    }

    void DoPropExchange(tv::PropExchange& px) override {
        ExchangeBaseProperties(px, 0x10000);
        if (std::min(LoadedVersion(), DefaultVersion()) >= 0x10000) {
            events::ExchangeSensorCoordinates(px, station_);
            events::ExchangeAreaAndImage(px, area_, background_);
            px.Exchange(QStringLiteral("координата X центра сейсмических волн"), station_.pointX, 0.0);
            px.Exchange(QStringLiteral("координата Y сейсмических волн"), station_.pointY, 0.0);
            px.Exchange(QStringLiteral("координата X центра станции"), station_.centreX, 0.0);
            px.Exchange(QStringLiteral("координата Y центра станции"), station_.centreY, 0.0);
            px.Exchange(QStringLiteral("скорость распространения волны"), station_.speed);
            px.Exchange(QStringLiteral("флаг результата работы станции"), station_.solved, false);
            px.Exchange(QStringLiteral("флаг расчёта скорости волны между парами датчиков"), showSpeeds_, false);
        }
        ClearExchangeBaseFlag();
        SetModifiedFlag();
    }

    void SetRunMode(bool run) override {
        CJovBasicOle::SetRunMode(run);
        // The pair speeds and the located point stay as they were.
        seismo::RestartStation(station_);
        Invalidate();
    }

    void RefreshData(const tv::Arrival& in) override {
        if (in.kind == jov::kind::kFloat) {
            if (in.pin >= 1 && in.pin <= kSensors) seismo::TakeArrival(station_, in.pin - 1, in.AsFloat());
            if (seismo::HasAllArrivals(station_)) {
                seismo::ComputeTimeDifferences(station_);
                seismo::BuildPairConics(station_);
                seismo::SearchSourcePoint(station_);
                seismo::ComputePairSpeeds(station_);
            }
        }
        Invalidate();
        CJovBasicOle::RefreshData(in);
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
            .stations = {{QStringLiteral("Координаты датчиков сйсмостанции"), QStringLiteral("средняя скорость волны"),
                          209}},
            .xLabel = QStringLiteral("Координата X"),
            .yLabel = QStringLiteral("Координата Y"),
            .firstField = 201,
            .areaField = 210,
            .useImageField = 214,
            .speedsCheck = QStringLiteral("Выводить результаты вычисления скорости волны"),
            .speedsField = 217};
        const events::EventSettings settings{
            .stations = {station_}, .area = area_, .background = background_, .showSpeeds = showSpeeds_};
        const auto confirmed = events::EditEventSettings(settings, text, Handle());
        if (!confirmed) return;
        // The geometry follows at the next change of run mode.
        events::TakeEditedStation(station_, confirmed->stations[0]);
        area_ = confirmed->area;
        background_ = confirmed->background;
        showSpeeds_ = confirmed->showSpeeds.value_or(showSpeeds_);
        SetModifiedFlag();
        Invalidate();
    }

    seismo::StationRecord station_;
    events::MapArea area_{-4, 17, -4, 17};
    events::Background background_;  // kept and edited, not drawn
    bool showSpeeds_ = false;
};

JOV_COMPONENT(CJOVSeismicControlCtrl, {.progId = "JOV.SeismicCtrl.1",
                                       .name = "Обнаружитель близких СВ",
                                       .group = jov::Group::Seismic,
                                       .icon = "◎",
                                       .inOperate = true,
                                       .help = "Находит центр близких сейсмических волн на сейсмостанции из четырёх "
                                               "датчиков и скорости волны между парами датчиков"});
