// The centre of near seismic waves on one station of four sensors: once every sensor holds an arrival time, the
// point whose distance differences to the sensors best match the time differences, and the apparent wave speed of
// each pair. The operator instance draws the sensors with their times, the pairs, the centre and the pair speeds.
#include "base/component.h"
#include "components/detectors/common/events/event_map.h"
#include "components/detectors/common/events/event_sheet.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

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
        font.setPointSize(8);
        font.setBold(true);
        painter.setFont(font);
        const QFontMetricsF metrics(font, painter.device());
        Labels labels(size, metrics);

        std::array<QPointF, kSensors> sensors;
        for (int k = 0; k < kSensors; ++k)
            sensors[k] = area_.ToPixel(station_.sensors[k].x, station_.sensors[k].y, size);
        // The times first, then the numbers: each where it belongs when that place is free.
        std::array<QRectF, kSensors> times, numbers;
        for (int k = 0; k < kSensors; ++k)
            times[k] = labels.PlaceBeside(sensors[k], -16, QString::asprintf("%.3f (сек)", station_.sensors[k].time));
        for (int k = 0; k < kSensors; ++k)
            numbers[k] = labels.PlaceBeside(sensors[k], 2, QStringLiteral("№ %1").arg(k + 1));
        // The labels touch their own rings as they should; the rings keep the speeds away.
        for (const QPointF& at : sensors)
            labels.Occupy(QRectF(at - QPointF(12, 12), QSizeF(24, 24)));

        for (int k = 0; k < kSensors; ++k) {
            events::DrawRing(painter, sensors[k], 20, events::Argb(100, 0, 160, 0), 3);
            painter.setPen(events::Argb(255, 0, 128, 0));
            DrawText(painter, times[k], QString::asprintf("%.3f (сек)", station_.sensors[k].time));
            painter.setPen(Qt::black);
            DrawText(painter, numbers[k], QStringLiteral("№ %1").arg(k + 1));
        }
        events::DrawSensorPairs(painter, area_, size, station_, events::Argb(150, 0, 0, 160));
        if (station_.solved) {
            const QPointF at = area_.ToPixel(station_.pointX, station_.pointY, size);
            for (const double diameter : {40.0, 20.0, 10.0, 2.0})
                events::DrawRing(painter, at, diameter, events::Argb(100, 255, 0, 0), 2);
            labels.Occupy(QRectF(at - QPointF(21, 21), QSizeF(42, 42)));
        }
        if (showSpeeds_) DrawSpeeds(painter, labels);
    }

private:
    static constexpr int kSensors = seismo::kArrivalSensors;

    static constexpr int kSpeedLine = 15;  // pixels from one speed line to the next

    // Where the texts of the picture go. Each takes the first of its places that lies inside the picture and clear of
    // what was placed before, so that texts near the edges and near each other do not run together; when none is
    // clear, the first place moved inside the picture.
    class Labels {
    public:
        Labels(QSizeF size, const QFontMetricsF& metrics) : picture_(QPointF(0, 0), size), metrics_(metrics) {}

        void Occupy(const QRectF& box) { taken_.push_back(box); }
        QSizeF Extent(const QString& text) const { return {metrics_.horizontalAdvance(text) + 2, metrics_.height()}; }

        // A sensor's label `dy` below the ring's centre: right of the ring, else left of it, else a line further
        // out (up for the time above the ring, down for the number below it), on either side.
        QRectF PlaceBeside(QPointF ring, double dy, const QString& text) {
            const QSizeF extent = Extent(text);
            const double right = ring.x() + 5, left = ring.x() - 5 - extent.width();
            const double y = ring.y() + dy, further = y + (dy < 0 ? -extent.height() : extent.height());
            const double inside = std::clamp(right, 0.0, std::max(0.0, picture_.width() - extent.width()));
            return Place(extent, {{right, y}, {left, y}, {inside, further}, {left, further}, {right, further}});
        }

        // The first clear one of `corners` for a box of `extent`, which is then taken.
        QRectF Place(QSizeF extent, std::initializer_list<QPointF> corners) {
            for (const QPointF corner : corners) {
                const QRectF box(corner, extent);
                if (Clear(box)) {
                    taken_.push_back(box);
                    return box;
                }
            }
            const QPointF first = *corners.begin();
            const QRectF box(std::clamp(first.x(), 0.0, std::max(0.0, picture_.width() - extent.width())),
                             std::clamp(first.y(), 0.0, std::max(0.0, picture_.height() - extent.height())),
                             extent.width(), extent.height());
            taken_.push_back(box);
            return box;
        }

        bool Clear(const QRectF& box) const {
            return picture_.contains(box) &&
                   std::ranges::none_of(taken_, [&box](const QRectF& t) { return t.intersects(box); });
        }
        QSizeF Picture() const { return picture_.size(); }

    private:
        QRectF picture_;
        const QFontMetricsF& metrics_;
        std::vector<QRectF> taken_;
    };

    static void DrawText(QPainter& painter, const QRectF& box, const QString& text) {
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
    }

    // The pair speeds, one line each in pair order, from the upper left corner down. Where that column would cover
    // a sensor, its labels or the located point, it goes to another corner, or in two columns of three lines along
    // the top or the bottom; where nothing is clear, it stays in the corner on a light plate.
    void DrawSpeeds(QPainter& painter, Labels& labels) const {
        std::array<QString, seismo::kArrivalPairs> lines;
        double widest = 0;
        for (int n = 0; n < seismo::kArrivalPairs; ++n) {
            const auto [i, j] = seismo::kArrivalPairOrder[n];
            const double speed = station_.pairSpeeds[n];
            // Equal times give no finite speed.
            const QString value = std::isfinite(speed) ? QString::asprintf("%.2f", speed) : QStringLiteral("∞");
            lines[n] = QStringLiteral("%1-%2: %3").arg(i + 1).arg(j + 1).arg(value);
            widest = std::max(widest, labels.Extent(lines[n]).width());
        }
        const QSizeF picture = labels.Picture();
        const double w = widest, h = labels.Extent(lines[0]).height();
        const double column = kSpeedLine * (seismo::kArrivalPairs - 1) + h;
        const double half = kSpeedLine * (seismo::kArrivalPairs / 2 - 1) + h;
        const double right = picture.width() - 5 - w, bottom = picture.height() - 5;
        const double pairRight = picture.width() - 5 - (2 * w + 10);
        struct Layout {
            QPointF at;
            int rows;  // lines in a column
        };
        const Layout layouts[] = {
            {{5, 5}, 6}, {{right, 5}, 6},     {{5, bottom - column}, 6}, {{right, bottom - column}, 6},
            {{5, 5}, 3}, {{pairRight, 5}, 3}, {{5, bottom - half}, 3},   {{pairRight, bottom - half}, 3}};
        const auto boxOf = [&](const Layout& l) {
            const int columns = seismo::kArrivalPairs / l.rows;
            return QRectF(l.at, QSizeF(columns * w + (columns - 1) * 10, l.rows == 6 ? column : half));
        };
        const Layout* chosen = nullptr;
        for (const Layout& l : layouts)
            if (labels.Clear(boxOf(l))) {
                chosen = &l;
                break;
            }
        if (chosen == nullptr) {
            chosen = &layouts[0];
            painter.fillRect(boxOf(*chosen).adjusted(-3, -2, 3, 2), QColor(255, 255, 255, 210));
        }
        labels.Occupy(boxOf(*chosen));
        painter.setPen(Qt::black);
        for (int n = 0; n < seismo::kArrivalPairs; ++n) {
            const QPointF at = chosen->at + QPointF((n / chosen->rows) * (w + 10), kSpeedLine * (n % chosen->rows));
            DrawText(painter, QRectF(at, labels.Extent(lines[n])), lines[n]);
        }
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
